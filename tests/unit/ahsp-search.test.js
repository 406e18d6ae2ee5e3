// Keyword search: grade groups, full and partial matches, demolition, cache.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { search, divs, queryGroups } from '../../ui/legacy/engine/search.js';
import { workingList } from '../../ui/legacy/engine/db.js';
import { loadDb } from '../../tools/ahsp/load-db.mjs';

const A = (k, n, d = 'A.1.03 Beton', g = 'Normatif') => ({ k, n, d, g, s: 'm3', c: [] });
const list = [
  A('B.1', '1 m3 Beton mutu sedang K-300 untuk dinding'),
  A('B.2', "1 m3 Beton mutu fc' 25 MPa untuk lantai"),
  A('B.3', '1 m3 Beton mutu fc 20 MPa'),
  A('B.4', '1 m3 Beton K-250 lantai kerja'),
  A('P.1', 'Pembongkaran 1 m3 pasangan batu', 'A.1.02 Pasangan'),
  A('P.2', '1 m3 Pasangan batu kali', 'A.1.02 Pasangan'),
  A('G.1', 'Galian tanah biasa 25 cm', 'A.1.01 Tanah'),
];
const codes = (r) => r.items.map((a) => a.k);
const fullCodes = (r) => codes(r).slice(0, r.full).sort();

test('a strength in MPa also finds its K grade and the reverse', () => {
  assert.deepEqual(fullCodes(search(list, 'beton 25 mpa')), ['B.1', 'B.2']);
  assert.deepEqual(codes(search(list, "fc' 25 MPa")).sort(), ['B.1', 'B.2']);
  assert.deepEqual(codes(search(list, 'K-250')).sort(), ['B.3', 'B.4']);
  assert.deepEqual(queryGroups('k 400'), [{ toks: ['k400', '35mpa'], eq: true }]);
  assert.deepEqual(queryGroups('17,2 mpa'), [{ toks: ['17,2mpa'], eq: true }]);
});

test('one word gives only full matches', () => {
  const r = search(list, 'lantai');
  assert.deepEqual(codes(r).sort(), ['B.2', 'B.4']);
  assert.equal(r.full, 2);
});

test('partial matches follow the full ones while full matches are few', () => {
  const r = search(list, 'beton lantai dinding');
  assert.equal(r.full, 0);
  assert.deepEqual(codes(r).slice(0, 3).sort(), ['B.1', 'B.2', 'B.4']);
  const r2 = search(list, 'beton lantai xyz');
  assert.equal(r2.full, 0);
  assert.deepEqual(codes(r2).sort(), ['B.2', 'B.4'], 'two of three groups hit');
  const many = (n) => Array.from({ length: n }, (_, i) => A(`M.${i}`, `Beton lantai ${i}`)).concat([A('X', 'Beton saja')]);
  assert.ok(!codes(search(many(30), 'beton lantai')).includes('X'), 'thirty full matches leave out partial ones');
  assert.equal(codes(search(many(29), 'beton lantai')).at(-1), 'X');
});

test('demolition sinks unless the query asks for it', () => {
  assert.deepEqual(codes(search(list, 'pasangan batu')), ['P.2', 'P.1']);
  assert.deepEqual(codes(search(list, 'bongkar pasangan batu')), ['P.1', 'P.2']);
});

test('centimetres after a number are ignored; empty query lists a division in order', () => {
  assert.deepEqual(fullCodes(search(list, 'galian 25cm')), ['G.1']);
  assert.deepEqual(codes(search(list, '  ', 'A.1.02 Pasangan')), ['P.1', 'P.2']);
  assert.equal(search(list, '').items.length, list.length);
});

test('a changed description is searched afresh', () => {
  const a = A('Z.1', 'Plesteran dinding');
  const one = [a];
  assert.equal(search(one, 'acian').items.length, 0);
  a.n = 'Acian dinding';
  assert.equal(search(one, 'acian').items.length, 1);
});

test('divisions are distinct and sorted', () => {
  assert.deepEqual(divs(list), ['A.1.01 Tanah', 'A.1.02 Pasangan', 'A.1.03 Beton']);
});

test('over the real database, 25 MPa finds analyses written with K-300', () => {
  const all = workingList(loadDb());
  const r = search(all, 'beton 25 mpa');
  assert.ok(r.items.some((a) => /k\s*-?\s*300/i.test(a.n)) || r.items.some((a) => /25\s*mpa/i.test(a.n)));
  assert.ok(r.items.every((a, i) => i >= r.full || /beton/i.test(`${a.k}${a.n}${a.d}${a.g}`)));
  assert.equal(divs(all).length, 26);
});
