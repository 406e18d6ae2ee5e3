import test from 'node:test';
import assert from 'node:assert/strict';
import { S } from '../../ui/legacy/engine/state.js';
import { buildHM, hsSrc, hsdOf } from '../../ui/legacy/engine/prices.js';
import { sitePrice, hourly, haulInputs, haulResult, applyHaul, removeHaul, haulInitial, incompleteText } from '../../ui/legacy/engine/haul.js';
import { rentalCost, applyRental, rentalCandidates } from '../../ui/legacy/engine/rental.js';
import { HLD } from '../../ui/legacy/engine/data/tables.js';
import { setup, entry } from './engine-env.js';

const near = (a, b, tol = 1e-6) => assert.ok(Math.abs(a - b) <= tol, `${a} ≠ ${b}`);

test('site price by hand with the default inputs', () => {
  const r = sitePrice({ ...HLD, q: 60000 }, 560000, 380000);
  const Q1 = (0.9 * 1 * 0.83 * 60) / ((0.35 + 0.17) * 1.15);   // 44.82 / 0.598
  near(r.Q1, 74.94983277591973);
  near(r.Q1, Q1);
  near(r.Rp1, 560000 / Q1);
  near(r.t1, 60); near(r.t2, 40);
  near(r.t3, (6 / Q1) * 60);
  near(r.Ts2, 100 + (6 / Q1) * 60 + 0.5);
  near(r.Q2, 298.8 / r.Ts2);
  near(r.total, 60000 + 560000 / Q1 + 380000 / (298.8 / r.Ts2));
  near(r.total, 201391.41, 0.01);
  assert.equal(r.ok, true);
});

test('site price without the excavator: loading time T3m, no loading cost', () => {
  const r = sitePrice({ ...HLD, ex: 0, q: 50000, L: 10, r3: 2500 }, 0, 420000);
  near(r.Q1, 0); near(r.Rp1, 0);
  near(r.Ts2, 30 + 20 + 15 + 0.5);
  near(r.Rp2, 420000 / ((6 * 0.83 * 60) / 65.5));
  near(r.total, 50000 + 420000 / (298.8 / 65.5) + 2500);
  assert.equal(r.ok, true);
});

test('a site price with a zero capacity, efficiency or missing price is incomplete, never infinite', () => {
  const cases = [
    [{ V2: 0 }, 560000, 380000],
    [{ Fa2: 0 }, 560000, 380000],
    [{ V1: 0 }, 560000, 380000],
    [{ T1: 0, T2: 0 }, 560000, 380000],
    [{ ex: 0, v1: 0, v2: 0, T3m: 0, T4: 0 }, 0, 380000],
    [{}, 0, 380000],
    [{}, 560000, 0],
    [{ q: 0 }, 560000, 380000],
  ];
  for (const [change, exP, dtP] of cases) {
    const r = sitePrice({ ...HLD, q: 60000, ...change }, exP, dtP);
    assert.equal(r.ok, false, JSON.stringify(change) + ` ${exP}/${dtP}`);
  }
  assert.equal(incompleteText(true), 'Lengkapi harga bahan di sumber dan pastikan harga sewa excavator dan dump truck sudah terisi di Harga dasar.');
  assert.equal(incompleteText(false), 'Lengkapi harga bahan di sumber dan pastikan harga sewa dump truck sudah terisi di Harga dasar.');
});

test('equipment priced per day is turned into hours with the schedule hours', () => {
  setup();
  const e = entry('E.20.b-Hari');
  e.h = 2100000;
  assert.equal(hourly(e), 300000);
  S.set.jd = { jk: 8 };
  assert.equal(hourly(e), 262500);
  entry('E.13.c').h = 380000;
  assert.equal(hourly(entry('E.13.c')), 380000);
});

test('applying a site price stores inputs, rounds, notes the source; removing keeps the price', () => {
  setup();
  S.set.loc = 'Kota Bandung';
  entry('E.15.e').h = 560000;
  entry('E.13.c').h = 380000;
  S.rab = [{ id: 'r1', a: 'A.1.02.1', v: 1, b: 'b' }];
  assert.equal(haulInitial().k, 'M.01.1', 'first used material naming stone or sand');
  const x = haulInputs('M.01.1');
  assert.equal(x.q, 71900, 'quarry price 60,000 × 1.1975 → 71,850 → 71,900');
  assert.deepEqual([x.ek, x.dk], ['E.15.e', 'E.13.c']);
  const r = applyHaul('M.01.1', x);
  assert.equal(r.ok, true);
  const total = 71900 + haulResult(x).Rp1 + haulResult(x).Rp2;
  assert.equal(entry('M.01.1').h, Math.round(total / 100) * 100);
  assert.equal(r.msg, `Harga Batu kali di lokasi: Rp ${entry('M.01.1').h.toLocaleString('id-ID')} per m3. Semua AHSP yang memakai bahan ini ikut diperbarui.`);
  assert.equal(hsSrc(entry('M.01.1')), 'HSD di lokasi = harga sumber Rp 71.900 + muat & angkut 20 km (lihat Analisa harga bahan di lokasi)');
  assert.deepEqual(haulInputs('M.01.1').q, 71900, 'saved inputs come back');
  const price = entry('M.01.1').h;
  assert.equal(removeHaul('M.01.1'), 'Analisa harga di lokasi dihapus. Harga dasar tidak diubah.');
  assert.equal(entry('M.01.1').h, price);
  assert.ok(!S.set.hlok['M.01.1'] && !(S.set.src || {})['M.01.1']);
  entry('E.13.c').h = 0;
  buildHM();
  assert.equal(applyHaul('M.01.1', haulInputs('M.01.1')).msg, 'Perhitungan belum lengkap. Periksa harga di sumber dan harga sewa alat.');
});

test('rental cost per hour by hand (B = 1 billion, defaults otherwise)', () => {
  const r = rentalCost({ B: 1e9 });
  const D = (0.1 * 1.1 ** 5) / (1.1 ** 5 - 1);               // 0.161051 / 0.61051
  near(r.C, 1e8);
  near(r.D, 0.161051 / 0.61051);
  near(r.E, (9e8 * D) / 2000);
  near(r.F, 1000); near(r.H, 81600); near(r.I, 112500); near(r.J, 31250); near(r.K, 62500);
  near(r.P, 81600 + 112500 + 31250 + 62500 + 30000 + 20000);
  near(r.S, 118708.87 + 1000 + 337850, 0.01);
  assert.equal(r.ok, true);
  const flat = rentalCost({ B: 1e9, i: 0 });
  near(flat.D, 1 / 5);
  near(flat.E, (9e8 / 5) / 2000);
});

test('rental with zero age, zero hours or no price is not usable', () => {
  const cases = [{ B: 1e9, A: 0 }, { B: 1e9, A: 0, i: 0 }, { B: 1e9, W: 0 }, { B: 0 }, {}];
  for (const x of cases) assert.equal(rentalCost(x).ok, false, JSON.stringify(x));
});

test('applying a rental price rounds it and records the origin', () => {
  setup();
  entry('E.15.e').a = 1;
  const r = applyRental('E.15.e', { B: 1e9 });
  assert.deepEqual(r, { ok: true, msg: 'Harga sewa Excavator Std. 155 HP diperbarui.' });
  assert.equal(entry('E.15.e').h, Math.round(rentalCost({ B: 1e9 }).S));
  assert.ok(!('a' in entry('E.15.e')));
  assert.equal(hsSrc(hsdOf('E.15.e')), 'Analisa biaya sewa alat');
  assert.deepEqual(S.sewa['E.15.e'], { B: 1e9 });
  assert.equal(applyRental('E.15.e', { B: 1e9, W: 0 }).ok, false);
  assert.deepEqual(rentalCandidates().map((c) => c.e.k), ['E.13.c', 'E.15.e'], 'per-hour equipment only, by name');
});
