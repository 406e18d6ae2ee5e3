// Estimate-engine figures over the full database, each as a ratio to a plain baseline measured
// in the same run: the working-copy write, the stored parts, automatic prices, the list view
// and HSPK/SSH matching.
import { applyAuto, buildHM, hsdView } from '../ui/legacy/engine/prices.js';
import { matchRows } from '../ui/legacy/engine/ssh.js';
import { S, workingJSON, parts } from '../ui/legacy/engine/state.js';
import { time, setupEngine } from './support/engine.mjs';

setupEngine();
S.rab = S.ahsp.slice(0, 300).map((a, i) => ({ id: 'r' + i, a: a.k, v: 10 + i, b: 'b1' }));
S.bag = [{ id: 'b1', n: 'Pekerjaan' }];
buildHM();

const raw = time(() => JSON.stringify(S.hsd));
const line = (label, ms, base, baseLabel) => console.log(`${label}: ${ms.toFixed(3)} ms = ${(ms / base).toFixed(2)} × ${baseLabel}`);

line(`engine applyAuto (${S.hsd.length} components)`, time(() => applyAuto(true)), raw, 'JSON.stringify of the price list');
line('engine working copy (JSON text)', time(() => workingJSON()), raw, 'JSON.stringify of the price list');
line('engine stored parts', time(() => parts()), raw, 'JSON.stringify of the price list');
line('engine price list view (300 RAB rows, all filters)', time(() => hsdView({ filter: 'all', q: 'beton' })), raw, 'JSON.stringify of the price list');

const rows = [['Uraian', 'Satuan', 'Harga']].concat(S.hsd.slice(0, 2000).map((e, i) => [`${e.n} kualitas ${i % 7}`, e.s, 1000 + i]));
const scan = time(() => rows.filter((r) => String(r[0]).toLowerCase().includes('semen')), 100);
line(`engine HSPK/SSH match (${rows.length - 1} rows)`, time(() => matchRows(rows, { name: 0, unit: 1, price: 2 }), 5), scan, 'one lower-case scan of the rows');
