// Similarity match: tokens, idf scoring, unit and dimension rules.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { tokenize, ahspMatch, normUnit, unitDim } from '../../ui/legacy/engine/match.js';

const A = (k, n, s = 'm3') => ({ k, n, s, c: [] });

test('tokens: stop words, stems, fc, fractions, commas', () => {
  const cases = [
    ['Pekerjaan Penggalian tanah dan urugan', ['galian', 'tanah', 'urug']],
    ["Beton f'c 25 MPa", ['beton', 'fc', '25', 'mpa']],
    ['Pipa 1/2 inch', ['pipa', '1x2', 'inch']],
    ['Pasangan batu, tebal 0,5 m1', ['batu', '0,5']],
    ['Pemasangan begisting kosen', ['bekisting', 'kusen']],
    ['dan atau untuk', []],
  ];
  for (const [text, want] of cases) assert.deepEqual(tokenize(text), want, text);
});

test('units and their dimensions', () => {
  const cases = [['M³', 'm3', 3], ["m'", 'm', 1], ['m1', 'm1', 1], ['M2', 'm2', 2], ['unit', '', null], ['kg', 'kg', null], ['Bh.', 'bh', null]];
  for (const [u, norm, dim] of cases) assert.deepEqual([normUnit(u), unitDim(u)], [norm, dim], u);
});

const list = [
  A('G.1', 'Galian tanah biasa sedalam 1 m'),
  A('G.2', 'Galian tanah berbatu'),
  A('P.1', 'Pasangan batu kali 1:4'),
  A('B.1', 'Pembongkaran pasangan batu'),
  A('K.1', 'Pengadaan kawat bronjong', 'kg'),
];

test('no usable token gives nothing', () => {
  assert.deepEqual(ahspMatch(list, 'dan untuk yang'), []);
  assert.deepEqual(ahspMatch(list, ''), []);
});

test('best match first, at most six, scores within 0..1', () => {
  const r = ahspMatch(list, 'galian tanah biasa');
  assert.equal(r[0].a.k, 'G.1');
  assert.ok(r.every((x) => x.s >= 0 && x.s <= 1));
  const many = Array.from({ length: 10 }, (_, i) => A(`T.${i}`, `Galian tanah ${i}`));
  assert.equal(ahspMatch(many, 'galian tanah').length, 6);
});

test('a unit of another dimension costs 0.3, the same unit earns 0.1', () => {
  const base = ahspMatch(list, 'galian tanah biasa', 'kg')[0];
  const other = ahspMatch(list, 'galian tanah biasa', 'm2').find((x) => x.a.k === base.a.k);
  const same = ahspMatch(list, 'galian tanah biasa', 'M³').find((x) => x.a.k === base.a.k);
  assert.ok(Math.abs(base.s - other.s - 0.3) < 1e-9, `${base.s} vs ${other.s}`);
  assert.ok(Math.abs(Math.min(1, base.s + 0.1) - same.s) < 1e-9);
});

test('demolition and procurement words cost 0.2 unless asked for', () => {
  const r = ahspMatch(list, 'pasangan batu');
  assert.deepEqual(r.map((x) => x.a.k).slice(0, 2), ['P.1', 'B.1']);
  const asked = ahspMatch(list, 'bongkar pasangan batu');
  assert.equal(asked[0].a.k, 'B.1');
});

test('template descriptions join the index, and the index follows the list size', () => {
  const own = list.slice();
  const templates = new Map([['K.1', ['Bronjong kawat galvanis']]]);
  assert.equal(ahspMatch(own, 'galvanis', null, { templates })[0].a.k, 'K.1');
  assert.deepEqual(ahspMatch(own, 'galvanis'), [], 'without templates the word is unknown');
  own.push(A('N.1', 'Pintu air sorong'));
  assert.equal(ahspMatch(own, 'pintu sorong')[0].a.k, 'N.1');
});
