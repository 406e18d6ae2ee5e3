// Copies the pinned npm libraries the pages load into the page root's vendor folders.
// The copies are build products (ignored by git) and are embedded into the executable.
import { copyFileSync, mkdirSync, statSync, existsSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const nm = (p) => join(root, 'node_modules', p);

const copies = [
  ['@e965/xlsx/dist/xlsx.full.min.js', 'ui/legacy/vendor/xlsx.full.min.js'],
  ['exceljs/dist/exceljs.min.js', 'ui/legacy/vendor/exceljs.min.js'],
  ['three/build/three.module.js', 'ui/vendor/three/three.module.js'],
  ['three/build/three.core.js', 'ui/vendor/three/three.core.js'],
  ['three/examples/jsm/controls/OrbitControls.js', 'ui/vendor/three/OrbitControls.js'],
  ['web-ifc/web-ifc-api.js', 'ui/vendor/web-ifc/web-ifc-api.js'],
  ['web-ifc/web-ifc.wasm', 'ui/vendor/web-ifc/web-ifc.wasm'],
];

for (const [from, to] of copies) {
  const src = nm(from);
  const dst = join(root, to);
  if (!existsSync(src)) throw new Error(`paket npm belum terpasang: ${from} (jalankan npm ci)`);
  if (existsSync(dst) && statSync(dst).mtimeMs >= statSync(src).mtimeMs) continue;
  mkdirSync(dirname(dst), { recursive: true });
  copyFileSync(src, dst);
}
