// `calc` of a 10,000-row RAB over the real analyses with automatic prices, median of repeated
// runs, printed beside a plain baseline measured in the same run (one pass summing volume ×
// a fixed number over the same rows).
import { applyAuto, buildHM } from '../ui/legacy/engine/prices.js';
import { calc } from '../ui/legacy/engine/rab.js';
import { S } from '../ui/legacy/engine/state.js';
import { time, setupEngine } from './support/engine.mjs';

const ROWS = 10000;
setupEngine();
S.set.rhs = 100;
applyAuto(true);
S.bag = Array.from({ length: 12 }, (_, i) => ({ id: 'b' + i, n: 'Bagian ' + i }));
S.rab = Array.from({ length: ROWS }, (_, i) => ({ id: 'r' + i, a: S.ahsp[(i * 7) % S.ahsp.length].k, v: 1 + (i % 97) / 4, b: 'b' + (i % 12) }));
buildHM();

let sink = 0;
const base = time(() => { let t = 0; for (const r of S.rab) t += r.v * 1234.5; sink += t; }, 200);
const ms = time(() => { sink += calc().total; }, 60);
const c = calc();
console.log(`rab calc (${ROWS} rows, ${c.used.length} analyses, ${c.need.size} components): ${ms.toFixed(2)} ms median (goal < 10 ms) = ${(ms / base).toFixed(1)} × one pass over the rows`);
if (!Number.isFinite(sink)) console.log('unexpected total');
