// Unit prices A–F, the user's own analyses, the CSV import, the database-version lock and the
// equipment-productivity calculator.
import test from 'node:test';
import assert from 'node:assert/strict';
import { setup, entry, DB } from './engine-env.js';
import { S, hooks, env } from '../../ui/legacy/engine/state.js';
import { buildHM } from '../../ui/legacy/engine/prices.js';
import { initDB } from '../../ui/legacy/engine/db.js';
import { base, compSum, unit, incomplete, sheet } from '../../ui/legacy/engine/analysis.js';
import { nextAm, copyDraft, saveAnalysis, deleteAnalysis, importAhspCSV, TEMPLATE_CSV, addComp, editDraft } from '../../ui/legacy/engine/analysis-edit.js';
import { lockOn, lockOff, applyLock, lockInfo, lockDiff, snapshot } from '../../ui/legacy/engine/lock.js';
import { capacity, coefficients, draftFrom, prdState, keepRecord } from '../../ui/legacy/engine/productivity.js';

const price = (k, h) => { entry(k).h = h; buildHM(); };
const one = (k, q = 1) => ({ k: 'X', n: 'x', s: 'm3', c: [{ k, q }] });

test('A, B and C add up by class; D, BU & K and F follow the settings', () => {
  setup();
  price('L.01', 100000); price('L.02', 200000); price('M.23', 1500);
  const a = { k: 'T', n: 't', s: 'm3', c: [{ k: 'L.01', q: 0.5 }, { k: 'L.02', q: 0.25 }, { k: 'M.23', q: 10 }, { k: 'E.15.e', q: 0.1 }] };
  assert.deepEqual(compSum(a), { A: 100000, B: 15000, C: 0 });
  assert.equal(base(a), 115000);
  S.set.oh = 15; S.set.rhs = 0;
  assert.equal(unit(one('L.01')), 115000, 'D 100,000 at 15 % is exactly 115,000');
  assert.equal(incomplete(a), true, 'the excavator has no price');
  price('E.15.e', 560000);
  assert.equal(incomplete(a), false);
  assert.equal(base(a), 171000);
});

test('the rounding step rounds F halves up and nothing else', () => {
  setup();
  S.set.oh = 0;
  for (const [f, rhs, want] of [[114499, 1000, 114000], [114500, 1000, 115000], [114450, 100, 114500], [114449.99, 100, 114400], [1234.4, 1, 1234], [114499.4, 0, 114499.4], [0.5, 1, 1]]) {
    price('L.01', f);
    S.set.rhs = rhs;
    assert.equal(unit(one('L.01')), want, `${f} to ${rhs}`);
  }
});

test('the analysis sheet lists each block and the rounded line only with a step', () => {
  setup();
  price('L.01', 150000); price('M.23', 1450);
  S.set.oh = 15; S.set.rhs = 100;
  const s = sheet({ ...S.ahsp[1], c: [...S.ahsp[1].c, { k: 'L.01', q: 0.2, n: 'Pekerja batu' }], u: 1 });
  assert.equal(s.head, 'A.1.02.1 1 m3 Pasangan batu (per m3) [Manual]');
  assert.deepEqual(s.blocks.map((b) => b.lines.length), [1, 3, 0]);
  assert.equal(s.blocks[0].lines[0].n, 'Pekerja batu');
  assert.equal(s.D, 30000 + 163 * 1450);
  assert.equal(s.R, 306300); // 266350 × 1.15 = 306302.5
  assert.equal(s.labels.R, 'Dibulatkan (ke Rp 100)');
  S.set.rhs = 0;
  assert.equal(sheet(S.ahsp[0]).labels.R, '');
});

test('copies take the smallest free "AM.nnn"; a deleted number is reused', () => {
  setup();
  const src = S.ahsp[0];
  for (const want of ['AM.001', 'AM.002']) {
    const d = copyDraft(src);
    assert.equal(d.k, want);
    assert.equal(d.n, '1 m3 Galian tanah (modifikasi)');
    assert.equal(saveAnalysis(d).ok, true);
  }
  deleteAnalysis('AM.001');
  assert.equal(nextAm(), 'AM.001');
});

test('saving refuses missing fields, a used code and an empty component list', () => {
  setup();
  const d = copyDraft(S.ahsp[0]);
  for (const [patch, msg] of [
    [{ n: ' ' }, 'Kode, uraian, dan satuan wajib diisi.'],
    [{ k: 'A.1.02.1' }, 'Kode A.1.02.1 sudah dipakai. Gunakan kode lain.'],
    [{ c: [] }, 'Tambahkan minimal satu komponen.'],
  ]) assert.equal(saveAnalysis({ ...d, ...patch }).msg, msg);
  assert.equal(addComp(d, 'L.01'), 'Komponen L.01 sudah ada di AHSP ini.');
  assert.equal(addComp(d, 'M.23'), '');
  assert.deepEqual(d.c.at(-1), { k: 'M.23', q: 0 });
});

test('renaming a user analysis moves its RAB rows and the recent list', () => {
  setup();
  saveAnalysis(copyDraft(S.ahsp[0]));
  S.rab = [{ id: 'r1', a: 'AM.001', v: 2, b: 'b' }, { id: 'r2', a: 'A.1.01.a.1', v: 1, b: 'b' }];
  S.recent = ['AM.001', 'A.1.01.a.1'];
  const d = editDraft(S.ahsp.find((a) => a.k === 'AM.001'));
  assert.equal(saveAnalysis({ ...d, k: 'AM.GALI' }, 'AM.001').ok, true);
  assert.deepEqual(S.rab.map((r) => r.a), ['AM.GALI', 'A.1.01.a.1']);
  assert.deepEqual(S.recent, ['AM.GALI', 'A.1.01.a.1']);
  assert.equal(S.ahsp.filter((a) => a.u).length, 1, 'the edit replaced the analysis');
});

test('deleting a user analysis removes its rows and its productivity record', () => {
  setup();
  saveAnalysis(copyDraft(S.ahsp[0]));
  S.rab = [{ id: 'r1', a: 'AM.001', v: 2, b: 'b' }];
  S.set.prdL = [{ k: 'AM.001', Q: 50 }, { k: 'AM.009', Q: 10 }];
  assert.equal(deleteAnalysis('AM.001'), 1);
  assert.deepEqual(S.rab, []);
  assert.deepEqual(S.set.prdL.map((p) => p.k), ['AM.009']);
  assert.equal(deleteAnalysis('A.1.01.a.1'), -1, 'database analyses cannot be deleted');
});

test('the program imports its own CSV template as written (Mandor 0.025)', () => {
  setup();
  assert.equal(importAhspCSV(TEMPLATE_CSV), '1 AHSP diimpor.\nKomponen belum ada harganya: L.04');
  const a = S.ahsp.find((x) => x.k === 'A.01');
  assert.deepEqual(a.c, [{ k: 'L.01', q: 0.75 }, { k: 'L.04', q: 0.025 }]);
  assert.deepEqual([a.n, a.s, a.d, a.u], ['Galian tanah biasa', 'm3', 'Divisi 2 Pekerjaan Tanah', 1]);
});

test('a CSV import replaces an analysis with the same code and skips short rows', () => {
  setup();
  const msg = importAhspCSV('A.1.02.1;Pasangan baru;m3;M.23;300\nB.9;x;m3\nB.7;Y;m2;L.01;1,5;Div');
  assert.equal(msg, '2 AHSP diimpor.');
  assert.deepEqual(S.ahsp.find((a) => a.k === 'A.1.02.1').c, [{ k: 'M.23', q: 300 }]);
  assert.equal(S.ahsp.find((a) => a.k === 'B.7').c[0].q, 1.5);
  assert.equal(S.ahsp.some((a) => a.k === 'B.9'), false);
});

// ---------------------------------------------------------------------------------------------
// Lock

const lockDb = (a) => ({ ...DB, v: 'T-2', a });
const rec = (k, comps) => [k, `1 m3 ${k}`, 'm3', 0, '', comps, 0, 1, 0];

test('the lock freezes RAB analyses now and later ones at the next save', () => {
  const { timers } = setup();
  hooks.afterSave.push(snapshot);
  S.rab = [{ id: 'r1', a: 'A.1.01.a.1', v: 1, b: 'b' }];
  lockOn('2026-01-01');
  assert.deepEqual(Object.keys(S.set.lock.a), ['A.1.01.a.1']);
  assert.deepEqual(lockInfo(), { on: true, v: 'T-1', t: '2026-01-01', n: 1, dbv: 'T-1' });
  S.rab.push({ id: 'r2', a: 'A.1.02.1', v: 1, b: 'b' });
  S.ahsp[0].c[0].q = 9;
  hooks.afterSave.forEach((f) => f());
  assert.deepEqual(Object.keys(S.set.lock.a), ['A.1.01.a.1', 'A.1.02.1']);
  assert.equal(S.set.lock.a['A.1.01.a.1'].c[0].q, 0.5, 'frozen analyses are never updated');
  timers.run();
});

test('a frozen analysis whose code vanished from the database still prices its rows', () => {
  setup();
  price('L.01', 100000);
  S.set.oh = 0;
  S.set.lock = { v: 'T-1', t: '2026-01-01', a: { 'Z.1': { n: 'Galian lama', s: 'm3', d: 'D', g: 'Normatif', c: [{ k: 'L.01', q: 0.5 }] } } };
  S.rab = [{ id: 'r1', a: 'Z.1', v: 3, b: 'b' }];
  S.dbv = 'T-1';
  const db = lockDb([rec('A.1', [[0, 0.2]])]);
  initDB(S, db, { applyLock: (st) => applyLock(st) });
  const z = S.ahsp.find((a) => a.k === 'Z.1');
  assert.equal(z.lk, 1);
  assert.equal(S.rab.length, 1, 'the row survives the upgrade');
  assert.equal(unit(z), 50000);
});

test('lock differences compare coefficients to 6 digits and price both sides', () => {
  setup();
  price('L.01', 100000);
  S.set.oh = 0;
  S.set.lock = { v: 'T-1', t: 't', a: {
    'A.1': { n: 'a', s: 'm3', c: [{ k: 'L.01', q: 0.2000001 }] },
    'A.2': { n: 'b', s: 'm3', c: [{ k: 'L.01', q: 0.3 }] },
    'A.3': { n: 'c', s: 'm3', c: [{ k: 'L.01', q: 1 }] },
  } };
  const db = lockDb([rec('A.1', [[0, 0.2]]), rec('A.2', [[0, 0.4]])]);
  env.DB = db;
  const d = lockDiff();
  assert.deepEqual(d, [
    { k: 'A.2', n: 'b', s: 'm3', hsLock: 30000, hsNew: 40000, gone: false },
    { k: 'A.3', n: 'c', s: 'm3', hsLock: 100000, hsNew: null, gone: true },
  ]);
});

test('switching the lock off and on again freezes the current database content', () => {
  setup();
  const db = lockDb([rec('A.1', [[0, 0.7]])]);
  hooks.initDB = (st) => initDB(st, db, { applyLock });
  hooks.initDB(S);
  S.rab = [{ id: 'r1', a: 'A.1', v: 1, b: 'b' }];
  S.set.lock = { v: 'old', t: 't', a: { 'A.1': { n: 'old', s: 'm3', c: [{ k: 'L.01', q: 0.1 }] } } };
  applyLock(S);
  assert.equal(S.ahsp.find((a) => a.k === 'A.1').c[0].q, 0.1);
  assert.equal(lockOff(), false);
  assert.equal(S.ahsp.find((a) => a.k === 'A.1').c[0].q, 0.7, 'off: the database applies again');
  lockOn('2026-02-02');
  assert.equal(S.set.lock.a['A.1'].c[0].q, 0.7);
});

// ---------------------------------------------------------------------------------------------
// Productivity

test('capacity formulas of the four machine types and a known Q', () => {
  const near = (x, y) => assert.ok(Math.abs(x - y) < 1e-9, `${x} ≠ ${y}`);
  near(capacity('exc').Q, (0.9 * 1 * 0.83 * 60) / (0.39 * 1.25 * 0.9));
  near(capacity('exc', { Fv: 0 }).Q, (0.9 * 0.83 * 60) / (0.39 * 1.25));
  near(capacity('dt').Q, (6 * 0.83 * 60) / ((3 + 2 + 2.81 + 1) * 1));
  const ts = (30 * 60) / 3400 + (30 * 60) / 6970 + 0.1;
  near(capacity('doz').Q, (3.175 * 1.3 * 1.3 * 0.83 * 60) / (ts * 1.25));
  near(capacity('rol').Q, (1.48 * 2 * 1000 * 0.2 * 0.83) / 8);
  assert.equal(capacity('q', { Q: '42,5' }).Q, 42.5);
  for (const [t, p] of [['exc', { Ts: 0 }], ['dt', { v1: 0 }], ['rol', { n: 0 }], ['q', { Q: -1 }]]) {
    assert.equal(capacity(t, p).Q, 0, `${t} ${JSON.stringify(p)}`);
  }
});

test('coefficients per m³ to 5 decimals; Q = 0 gives no analysis', () => {
  assert.deepEqual(coefficients(50, 1, 0.1, 7), { alat: 0.02, pekerja: 0.00286, mandor: 0.00029 });
  setup();
  const st = prdState();
  st.t = 'exc'; st.p.exc = { Ts: 0 };
  assert.deepEqual(draftFrom(st), { ok: false, msg: 'Kapasitas produksi belum bisa dihitung. Periksa isian.' });
  st.p.exc = {};
  assert.equal(draftFrom(st).ok, true, 'the excavator of the price list is the default');
  S.hsd = S.hsd.filter((e) => !/jam/i.test(e.s));
  buildHM();
  assert.deepEqual(draftFrom(st), { ok: false, msg: 'Pilih alat dari daftar Harga dasar.' });
});

test('a draft from the calculator and its record under the saved code', () => {
  setup();
  const st = prdState();
  st.t = 'q'; st.p.q = { Q: 50 }; st.k = 'E.15.e'; st.M.q = 0;
  const r = draftFrom(st);
  assert.deepEqual(r.draft.c, [{ k: 'L.01', q: 0.00286 }, { k: 'E.15.e', q: 0.02 }]);
  assert.equal(r.draft.d, 'AHSP manual – produktivitas alat');
  const saved = saveAnalysis({ ...copyDraft(r.draft, true) });
  assert.equal(saved.k, 'AM.001');
  assert.match(keepRecord(saved.k, r.rec, 5), /^AHSP manual AM\.001 dibuat dari perhitungan produktivitas\./);
  keepRecord(saved.k, { ...r.rec, Q: 60 }, 6);
  assert.deepEqual(S.set.prdL.map((x) => [x.k, x.Q, x.dt]), [['AM.001', 60, 6]]);
});
