// Generated component codes must not depend on which other analyses exist or
// in which order they are read: a project keeps its prices by component code.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { build } from '../../tools/ahsp/build.mjs';
import { xNumbers, nameKey } from '../../tools/ahsp/components.mjs';

const SUFFIXED = /(~\d+|-[^.]+)$/;
const isX = (code) => /\.X\d{4}$/.test(code);

test('identity of a component without a code keeps its numbers', () => {
  const same = [['Crawler Crane (10 Ton)', 'Crawler Crane 10 Ton'], ['Excavator', 'EXCAVATOR'], ['Sémen (PC)', 'semen pc']];
  for (const [a, b] of same) assert.equal(nameKey(a), nameKey(b), `${a} / ${b}`);
  const apart = [['Batu W = 30-50 kg', 'Batu W = 1000-2000 kg'], ['Mobile Crane 25 ton', 'Mobile Crane 50 ton'], ['Excavator Standar 1', 'Excavator Standar 2']];
  for (const [a, b] of apart) assert.notEqual(nameKey(a), nameKey(b), `${a} / ${b}`);
});

test('an X number depends only on its own key, whatever else is numbered', () => {
  const keys = Array.from({ length: 40 }, (_, i) => `M|barang ${i}|m3`).concat(['E|alat|Jam']);
  const all = xNumbers(keys).codes;
  const alone = new Map(keys.map((k) => [k, xNumbers([k]).codes.get(k)]));
  assert.deepEqual(all, alone);
  assert.deepEqual(xNumbers([...keys].reverse()).codes, all);
  assert.match(all.get('E|alat|Jam'), /^E\.X\d{4}$/);
});

/** Two keys of one prefix whose hashes land on the same number. */
function collidingPair() {
  const home = new Map();
  for (let i = 0; i < 5000; i++) {
    const key = `M|benda ${i}|kg`;
    const code = xNumbers([key]).codes.get(key);
    if (home.has(code)) return [home.get(code), key];
    home.set(code, key);
  }
  throw new Error('no collision found');
}

test('colliding keys: the first in key order keeps the number, the next takes the following free one', () => {
  const [a, b] = collidingPair().sort();
  const home = Number(xNumbers([a]).codes.get(a).slice(3));
  const want = new Map([[a, `M.X${String(home).padStart(4, '0')}`], [b, `M.X${String((home + 1) % 10000).padStart(4, '0')}`]]);
  for (const keys of [[a, b], [b, a]]) {
    const got = xNumbers(keys);
    assert.deepEqual(got.codes, want);
    assert.equal(got.moved, 1);
  }
});

const componentsOf = (db, a) => a[5].map(([i, q, n]) => [db.h[i][0], q, n ?? '']);

/**
 * Every analysis of `reduced` has the same components under the same codes as
 * in `full`, and every component keeps its unit and class.
 */
function assertCodesKept(full, reduced) {
  const fullA = new Map(full.a.map((a) => [a[0], a]));
  const fullH = new Map(full.h.map((c) => [c[0], c]));
  for (const c of reduced.h) assert.deepEqual(fullH.get(c[0])?.slice(2), c.slice(2), `component ${c[0]}`);
  for (const a of reduced.a) {
    assert.ok(fullA.has(a[0]), `analysis ${a[0]}`);
    assert.deepEqual(componentsOf(reduced, a), componentsOf(full, fullA.get(a[0])), `analysis ${a[0]}`);
  }
}

const base = build();

/**
 * Printed codes whose stored form depends on their other uses: those with a
 * suffixed sibling, and equipment whose per-day rows are turned into hours
 * because another row prices it per hour.
 */
function sharedCodes() {
  const { db, analyses } = base;
  const classOf = new Map(db.h.map((c) => [c[0], c[3]]));
  const shared = new Set(db.h.filter((c) => SUFFIXED.test(c[0])).map((c) => c[0].replace(SUFFIXED, '')));
  for (const x of analyses.filter((a) => a.nt.includes('1 hari = 7 jam'))) {
    for (const c of x.comps) if (classOf.get(c.code) === 'C') shared.add(c.code);
  }
  return shared;
}

/**
 * Appendix analyses that use none of the shared codes and are no base of a
 * derived variant: every fifth of those holding an X component, plus every
 * 40th of the rest, so removals fall all over the list.
 */
function unrelatedAnalyses() {
  const { analyses } = base;
  const shared = sharedCodes();
  const derivedFrom = new Set(analyses.map((x) => x.from).filter(Boolean));
  const eligible = analyses.filter((x) => x.kind === 0 && !derivedFrom.has(x.code)
    && !x.comps.some((c) => shared.has(c.code.replace(SUFFIXED, ''))));
  const withX = eligible.filter((x) => x.comps.some((c) => isX(c.code)));
  const rest = eligible.filter((x) => !withX.includes(x));
  return [...withX.filter((_, i) => i % 5 === 0), ...rest.filter((_, i) => i % 40 === 0)];
}

/**
 * True when the removed analyses take away an X component first used before
 * the first use of one that stays: numbering by first use would shift it.
 */
function removesEarlierX(codes) {
  const first = new Map();
  const kept = new Set();
  base.analyses.forEach((x, i) => x.comps.filter((c) => isX(c.code)).forEach((c) => {
    if (!first.has(c.code)) first.set(c.code, i);
    if (!codes.has(x.code)) kept.add(c.code);
  }));
  const gone = [...first.keys()].filter((k) => !kept.has(k)).map((k) => first.get(k));
  return gone.length > 0 && Math.min(...gone) < Math.max(...[...kept].map((k) => first.get(k)));
}

/** The workbook rows with the analyses in reverse order, each analysis's own rows kept in order. */
function analysesReversed(rows) {
  const groups = new Map();
  for (const r of rows) groups.set(r.kode_ahsp, [...(groups.get(r.kode_ahsp) || []), r]);
  return [...groups.values()].reverse().flat();
}

test('removing unrelated appendix analyses renames no component', () => {
  const drop = unrelatedAnalyses();
  const codes = new Set(drop.map((x) => x.code));
  assert.ok(removesEarlierX(codes), 'an X component used first before others goes with the removed analyses');
  const reduced = build({ omit: codes }).db;
  assert.equal(reduced.a.length, base.db.a.length - codes.size);
  assertCodesKept(base.db, reduced);
  const xLeft = reduced.h.filter((c) => isX(c[0])).length;
  assert.ok(xLeft > 0 && xLeft < base.db.h.filter((c) => isX(c[0])).length, 'some X components went with the removed analyses, others stayed');
});

test('reading the buildings-field analyses in another order, one left out, renames no component', () => {
  const groups = [...new Set(base.analyses.filter((x) => x.kind === 3).map((x) => x.code.slice(3)))];
  const left = groups[Math.floor(groups.length / 2)];
  const reduced = build({ supplements: (rows) => analysesReversed(rows.filter((r) => r.kode_ahsp !== left)) }).db;
  assert.equal(reduced.a.length, base.db.a.length - 1);
  assertCodesKept(base.db, reduced);
});
