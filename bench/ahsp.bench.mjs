// AHSP search and match over the full database. One line per figure; the
// keystroke search is also given as a ratio to one plain pass over the list.
import { performance } from 'node:perf_hooks';
import { loadDb } from '../tools/ahsp/load-db.mjs';
import { workingList } from '../ui/legacy/engine/db.js';
import { search } from '../ui/legacy/engine/search.js';
import { ahspMatch } from '../ui/legacy/engine/match.js';

const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const time = (fn) => { const t = performance.now(); fn(); return performance.now() - t; };

const list = workingList(loadDb());
const typed = 'pasangan batu kali 1 pc 4 ps k-250';
const keystrokes = Array.from({ length: typed.length }, (_, i) => typed.slice(0, i + 1));
search(list, 'warm up');
const perKey = [];
for (let round = 0; round < 20; round++) for (const q of keystrokes) perKey.push(time(() => search(list, q)));
const baseline = median(Array.from({ length: 200 }, () => time(() => list.filter((a) => a.n.toLowerCase().includes('batu')))));
console.log(`ahsp search per keystroke (${list.length} analyses): median ${median(perKey).toFixed(3)} ms = ${(median(perKey) / baseline).toFixed(1)} × one lower-case scan`);

const build = time(() => ahspMatch(list.slice(), 'galian tanah'));
console.log(`ahsp match index build: ${build.toFixed(1)} ms`);
const texts = ['Galian tanah biasa sedalam 1 m', 'Pasangan batu kali campuran 1:4', 'Beton K-225 lantai kerja', 'Bronjong kawat galvanis 2x1x0,5', 'Pembesian beton ulir'];
const perMatch = [];
for (let round = 0; round < 40; round++) for (const t of texts) perMatch.push(time(() => ahspMatch(list, t, 'm3')));
console.log(`ahsp match of one description: median ${perMatch.length && median(perMatch).toFixed(3)} ms`);
