import test from 'node:test';
import assert from 'node:assert/strict';
import { num, rpNum, numID, rp, fq, fmtIn, fmtRp, fmtTyping, checkTyped } from '../../ui/legacy/engine/num.js';
import { ROUND, ROUNDDOWN, ROUNDUP } from '../../ui/legacy/engine/round.js';

test('typed inputs read by num, rpNum and numID', () => {
  // [typed, num, rpNum, numID]
  const cases = [
    ['12.50 m3', 12.5, 12.5, 12.5],
    ['12,5', 12.5, 12.5, 12.5],
    ['1.250.000', 1250000, 1250000, 1250000],
    ['1,250.5', 1250.5, 1250.5, 1250.5],
    ['1.250,5', 1250.5, 1250.5, 1250.5],
    ['150.000', 150, 150000, 150000],
    ['Rp 150.000', 150, 150000, 150],
    ['rp.1.500,25', 1500.25, 1500.25, 1500.25],
    ['1.250', 1.25, 1250, 1250],
    ['1.25', 1.25, 1.25, 1.25],
    ['-1.250', -1.25, -1.25, -1250],
    ['1,2,3', 123, 123, 123],
    ['abc', 0, 0, 0],
    ['', 0, 0, 0],
    [null, 0, 0, 0],
    [7.5, 7.5, 7.5, 7.5],
    [NaN, 0, 0, 0],
    [Infinity, 0, 0, 0],
  ];
  for (const [typed, n, r, id] of cases) {
    assert.equal(num(typed), n, `num(${typed})`);
    assert.equal(rpNum(typed), r, `rpNum(${typed})`);
    assert.equal(numID(typed), id, `numID(${typed})`);
  }
});

test('display of money, quantities and edit fields', () => {
  const cases = [
    [rp(1250000), 'Rp 1.250.000'], [rp(999.5), 'Rp 1.000'], [rp(-2.5), 'Rp -3'], [rp(NaN), 'Rp 0'],
    [fq(1.23456), '1,2346'], [fq(2), '2'], [fq(0.00004), '0'], [fq(1234.5), '1234,5'],
    [fmtIn(''), ''], [fmtIn('x'), ''], [fmtIn(1.5), '1,5'], [fmtIn(1234.56789), '1234,5679'],
    [fmtRp(1234567.891), '1.234.567,89'], [fmtRp(null), ''], [fmtRp(1000), '1.000'],
  ];
  for (const [got, want] of cases) assert.equal(got, want);
});

test('price fields format themselves while typing and keep the caret after the same digits', () => {
  const cases = [
    // [text, caret, result, caret after]
    ['1234567', 7, '1.234.567', 9],
    ['0012345,678', 6, '12.345,67', 5],
    ['1.2345', 3, '12.345', 2],
    ['12a3,4,5', 8, '123,45', 6],
    ['0,5', 3, '0,5', 3],
    ['', 0, '', 0],
  ];
  for (const [text, caret, out, at] of cases) {
    assert.deepEqual(fmtTyping(text, caret), { text: out, caret: at }, `${text}|${caret}`);
  }
});

test('negative and non-numeric typing is refused with its message', () => {
  assert.deepEqual(checkTyped('-150', { kind: 'rp' }), { ok: false, text: '150', msg: 'Angka negatif tidak diterima.' });
  assert.match(checkTyped('-2', { detail: true }).msg, /centang kolom \(−\) Kurangi/);
  assert.deepEqual(checkTyped('abc', { prev: '1.000' }),
    { ok: false, text: '1.000', msg: '“abc” bukan angka. Nilai sebelumnya dipertahankan.' });
  assert.deepEqual(checkTyped('Rp 150.000', { kind: 'rp' }), { ok: true, v: 150000 });
  assert.deepEqual(checkTyped('1.250', { kind: 'id' }), { ok: true, v: 1250 });
  assert.deepEqual(checkTyped('', { kind: 'rp' }), { ok: true, v: 0 });
});

test('rounding agrees with a spreadsheet on the decimal value', () => {
  const cases = [
    [ROUND(1.005, 2), 1.01], [ROUND(-2.5, 0), -3], [ROUND(2.5, 0), 3], [ROUND(2.675, 2), 2.68],
    [ROUND(1234.5, -2), 1200], [ROUND(-0.4, 0), 0], [ROUND(0.1 + 0.2, 2), 0.3],
    [ROUNDDOWN(4.35 * 100, 0), 435], [ROUNDDOWN(-1.99, 0), -1], [ROUNDDOWN(1.239, 2), 1.23],
    [ROUNDUP(1.001, 2), 1.01], [ROUNDUP(-1.1, 0), -2], [ROUNDUP(3, 0), 3], [ROUNDUP(0.1 * 3, 1), 0.3],
  ];
  cases.forEach(([got, want], i) => assert.equal(got, want, `case ${i}`));
  assert.ok(Object.is(ROUND(-0.4, 0), 0), 'no negative zero');
});
