// Full redraw of the RAB tab with 2,000 rows in Chromium against serve mode, median of
// repeated redraws (layout included), beside a baseline measured in the same page: setting
// the text of the whole table, every row drawn, into a detached element. The redraw draws the
// rows near the window at once and fills the rest in later tasks; the time until the last
// row is in the page is printed too.
import { existsSync } from 'node:fs';
import { startServe, ambarlisBin } from '../tests/e2e/support/serve.mjs';
import { launchBrowser } from '../tests/e2e/support/browser.mjs';

const ROWS = 2000;
if (!existsSync(ambarlisBin)) {
  console.log(`rab redraw: skipped, program not built (${ambarlisBin})`);
  process.exit(0);
}
const app = await startServe();
const { page, close } = await launchBrowser();
try {
  await page.goto(app.authUrl);
  await page.goto(`${app.origin}/legacy/index.html`);
  await page.waitForSelector('#tabs button');
  const r = await page.evaluate(async (n) => {
    const { S } = await import('./engine/state.js');
    const { buildHM } = await import('./engine/prices.js');
    const { rabHtml } = await import('./engine/views/rab.js');
    const { go } = await import('./engine/main.js');
    S.hsd.forEach((e, i) => { e.h = 1000 + i; });
    buildHM();
    S.bag = Array.from({ length: 10 }, (_, i) => ({ id: 'bb' + i, n: 'Bagian ' + i }));
    S.rab = Array.from({ length: n }, (_, i) => ({ id: 'rr' + i, a: S.ahsp[(i * 7) % S.ahsp.length].k, v: 1 + i / 4, b: 'bb' + Math.floor((i * 10) / n) }));
    const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];
    const times = (fn, k) => Array.from({ length: k }, () => { const t = performance.now(); fn(); return performance.now() - t; });
    go('rab');
    const redraw = median(times(() => { go('rab'); void document.body.offsetHeight; }, 9));
    const html = rabHtml();
    const box = document.createElement('div');
    const base = median(times(() => { box.innerHTML = html; }, 9));
    // Rows away from the window are filled in the tasks after the paint; count them once done.
    const t0 = performance.now();
    while (document.querySelector('.rab-chunk:empty')) await new Promise((ok) => setTimeout(ok, 5));
    const rest = performance.now() - t0;
    return { redraw, base, rest, rows: document.querySelectorAll('table.rab tr[data-id]').length };
  }, ROWS);
  console.log(`rab redraw (${r.rows} rows, Chromium): ${r.redraw.toFixed(1)} ms median (goal < 150 ms) = ${(r.redraw / r.base).toFixed(2)} × parsing the same HTML (every row) into a detached element; remaining rows filled ${r.rest.toFixed(0)} ms later`);
} finally {
  await close();
  await app.stop();
}
