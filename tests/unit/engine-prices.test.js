import test from 'node:test';
import assert from 'node:assert/strict';
import { S } from '../../ui/legacy/engine/state.js';
import {
  applyAuto, isAutoP, rnd, locIkk, locK, typ, nextKost, addKost, acuIdx, hsSrc, delEntry, setCode,
  setEsk, setAcu, clearAuto, locOptions, hsdView, setPrice, buildHM, hsdOf, sameKost,
} from '../../ui/legacy/engine/prices.js';
import { ACU } from '../../ui/legacy/engine/data/acu.js';
import { IKK } from '../../ui/legacy/engine/data/ikk.js';
import { setup, entry } from './engine-env.js';

test('rnd: whole rupiah below 1,000, a multiple of 100 above', () => {
  const cases = [[999.4, 999], [999.5, 1000], [0.5, 1], [1000, 1000], [1049.99, 1000], [1050, 1100], [157549.5, 157500], [12345678.9, 12345700]];
  for (const [p, want] of cases) assert.equal(rnd(p), want, String(p));
});

test('location factor: own IKK, table value, adjustment', () => {
  setup();
  const cases = [
    [{ loc: '_lain', ikk: '' }, 100, 1],
    [{ loc: '_lain', ikk: '0' }, 100, 1],
    [{ loc: '_lain', ikk: '125,5' }, 125.5, 1.255],
    [{ loc: 'Kota Bandung' }, 119.75, 1.1975],
    [{ loc: 'Kab. Puncak', esk: -10 }, 361.36, 3.25224],
    [{ loc: 'Tidak Ada' }, 100, 1],
    [{}, 100, 1],
  ];
  for (const [set, ikk, k] of cases) {
    S.set = set;
    assert.equal(locIkk(), ikk, JSON.stringify(set));
    assert.ok(Math.abs(locK() - k) < 1e-12, JSON.stringify(set));
  }
});

test('the IKK table holds every province and regency/city with the known values', () => {
  assert.equal(IKK.length, 38);
  assert.equal(IKK[0][0], 'Aceh');
  const all = IKK.flatMap((p) => p[2]);
  assert.equal(all.length, 514);
  assert.equal(new Set(all.map((c) => c[0])).size, 514, 'names are unique keys');
  const val = Object.fromEntries(all);
  assert.deepEqual([val['Kota Bandung'], val['Kota Jakarta Pusat'], val['Kab. Merauke'], val['Kota Surabaya']], [119.75, 119.26, 139.06, 100]);
  const vs = all.map((c) => c[1]);
  assert.deepEqual([Math.min(...vs), Math.max(...vs)], [76.68, 361.36]);
  assert.ok(all.every(([n]) => /^(Kota|Kab\.) /.test(n)));
});

test('applyAuto keeps a typed price unless it equals the automatic value within 0.5 or overwrite is set', () => {
  setup();
  S.set.loc = 'Kota Bandung';
  entry('L.01').h = 100000;                 // typed, far from 179,600
  entry('L.02').h = 227500.4;               // typed, equals 190,000 × 1.1975 = 227,525 → rnd 227,500
  entry('M.23').h = 1000; entry('M.23').a = 1; // automatic mark: always refreshed
  S.set.sa = { 'M.23': 'Impor daftar harga (CSV): x.csv' };
  const r = applyAuto(false);
  assert.equal(entry('L.01').h, 100000);
  assert.equal(entry('L.02').h, 227500);
  assert.equal(entry('M.23').h, rnd(1450 * 1.1975));
  assert.equal(entry('M.23').a, 1);
  assert.ok(!('M.23' in S.set.sa), 'import origin removed');
  assert.equal(r.s, 1);
  assert.equal(r.msg, `${r.n} harga diisi otomatis untuk Kota Bandung.\n1 harga manual tidak ditimpa.`);
  const o = applyAuto(true);
  assert.equal(entry('L.01').h, 179600);
  assert.equal(o.s, 0);
  assert.ok(!o.msg.includes('\n'));
  S.set.loc = '_lain';
  assert.match(applyAuto(false).msg, /untuk lokasi lain\.$/);
});

test('reference rows: code rows first, first pattern hit wins, unit must agree', () => {
  setup();
  const at = (e) => (acuIdx(e) < 0 ? null : ACU[acuIdx(e)]);
  assert.equal(at({ k: 'M.05.b.3', n: 'Pasir Pasang', s: 'm3' })[2], 120000, 'code row beats the pattern row');
  assert.equal(at({ k: 'M.X01', n: 'Pasir pasang halus', s: 'M3' })[2], 280000);
  assert.equal(at({ k: 'M.X02', n: 'Pasir pasang', s: 'lembar' }), null);
  assert.equal(at({ k: 'M.X03', n: 'Pasir pasang', s: 'kg' })[2], 210, 'a price per kg of its own, never the m3 price');
  assert.equal(at({ k: 'L.X', n: '  PEKERJA   harian', s: 'OH' })[2], 150000);
  assert.equal(at({ k: 'E.X', n: 'Excavator 80 HP', s: 'jam' })[2], 560000);
  assert.equal(at({ k: 'LS.MOB', n: 'Mobilisasi dan demobilisasi', s: 'ls' })[2], 25000000);
  const pek = ACU.map((r, i) => [r, i]).filter(([r]) => r[3] === '^pekerja');
  assert.equal(pek.length, 1);
  assert.ok(ACU.filter((r) => r[5] === 0).every((r) => r[0].endsWith('(perkiraan)')), 'estimates say so');
});

test('overrides of reference prices apply and an equal price removes the override', () => {
  setup();
  S.set.loc = '_lain';
  const i = acuIdx({ k: 'L.01', n: 'Pekerja', s: 'OH' });
  setAcu(i, '160.000');
  assert.equal(S.acu[i], 160000);
  applyAuto(true);
  assert.equal(entry('L.01').h, 160000);
  setAcu(i, String(ACU[i][2]));
  assert.ok(!(i in S.acu));
});

test('isAutoP, hsSrc and clearing automatic prices', () => {
  setup();
  S.set.loc = 'Kota Bandung';
  entry('L.01').h = 179600;                 // old project: no mark, equals the automatic value
  entry('L.02').h = 5000;
  S.set.sa = { 'L.02': 'HSPK/SSH: kota' };
  assert.equal(isAutoP(entry('L.01')), true);
  assert.equal(isAutoP(entry('L.02')), false);
  assert.equal(hsSrc(entry('L.01')), 'Harga acuan × IKK BPS 2025 Kota Bandung (119,75) ÷ 100');
  S.set.esk = -5;
  entry('L.01').a = 1;
  assert.equal(hsSrc(entry('L.01')), 'Harga acuan × (1 − 5%) × IKK BPS 2025 Kota Bandung (119,75) ÷ 100');
  assert.equal(hsSrc(entry('L.02')), 'HSPK/SSH: kota');
  S.set.src = { 'L.02': 'toko bangunan' };
  assert.equal(hsSrc(entry('L.02')), 'toko bangunan');
  entry('M.23').h = 9;
  assert.equal(hsSrc(entry('M.23')), 'Estimasi');
  assert.equal(hsSrc(entry('M.01.1')), '');
  assert.equal(clearAuto(), 1);
  assert.equal(entry('L.01').h, 0);
  delete S.set.loc;
  entry('L.02').h = 179600;
  assert.equal(isAutoP(entry('L.02')), false, 'no location, no automatic price');
});

test('adjustment is refused outside −100 … 100', () => {
  setup();
  assert.deepEqual(setEsk('150'), { ok: false, msg: 'Penyesuaian harga acuan harus antara −100% dan 100%.' });
  assert.deepEqual(setEsk('-7,5'), { ok: true, msg: 'Penyesuaian -7,5% dipakai saat Terapkan harga otomatis berikutnya.' });
  assert.equal(S.set.esk, -7.5);
  assert.deepEqual(setEsk('0'), { ok: true, msg: 'Penyesuaian harga acuan dihapus.' });
  assert.ok(!('esk' in S.set));
});

test('component classes', () => {
  setup();
  S.hsd.push({ k: 'Kost-1', n: 'Sewa perahu', s: 'hari', h: 0, t: 'C' });
  buildHM();
  const cases = [['L.01', 'A'], ['E.15.e', 'C'], ['M.23', 'B'], ['L.99', 'A'], ['To.3', 'C'], ['Ta.1', 'C'], ['G.13.d', 'C'], ['T.15.c', 'C'], ['Kost-1', 'C'], ['Z.1', 'B'], ['Ex.1', 'B']];
  for (const [k, t] of cases) assert.equal(typ(k), t, k);
});

test('user components take the smallest free number, also counting analysis components', () => {
  setup();
  assert.equal(nextKost(), 'Kost-1');
  S.hsd.push({ k: 'Kost-1', n: 'a', s: 'kg', h: 0 }, { k: 'Kost-3', n: 'b', s: 'kg', h: 0 });
  S.ahsp[0].c.push({ k: 'Kost-2', q: 1 });
  assert.equal(nextKost(), 'Kost-4');
  S.ahsp[0].c.pop();
  assert.equal(addKost('A', 'Penjaga', 'OH', NaN), 'Kost-2');
  assert.deepEqual(hsdOf('Kost-2'), { k: 'Kost-2', n: 'Penjaga', s: 'OH', h: 0, t: 'A' });
  assert.equal(sameKost(' penjaga', 'oh').k, 'Kost-2');
});

test('deleting: refused while used; a deleted component takes its per-code records along', () => {
  setup();
  assert.deepEqual(delEntry('L.01'), { ok: false, msg: 'L.01 masih dipakai di AHSP A.1.01.a.1. Hapus dulu dari AHSP tersebut.' });
  S.hsd.push({ k: 'Kost-1', n: 'Perahu', s: 'jam', h: 100, t: 'C' });
  S.set.src = { 'Kost-1': 'catatan' }; S.set.sa = { 'Kost-1': 'impor' }; S.set.hlok = { 'Kost-1': { q: 1 } };
  S.buy = { 'Kost-1': { _c: 1 } }; S.sewa = { 'Kost-1': { B: 1 } };
  buildHM();
  assert.equal(delEntry('Kost-1').ok, true);
  const reused = addKost('B', 'Lain', 'kg', 1);
  assert.equal(reused, 'Kost-1');
  assert.equal(hsSrc(hsdOf('Kost-1')), 'Estimasi', 'a reused code inherits no note');
  for (const m of [S.set.src, S.set.sa, S.set.hlok, S.buy, S.sewa]) assert.ok(!('Kost-1' in m));
});

test('changing codes: database and user codes are fixed, others carry into analyses', () => {
  setup();
  S.hsd.push({ k: 'X.1', n: 'Perahu', s: 'jam', h: 1 }, { k: 'Kost-1', n: 'a', s: 'kg', h: 0 });
  S.ahsp[0].c.push({ k: 'X.1', q: 2 });
  S.set.src = { 'X.1': 'catatan' };
  buildHM();
  const cases = [
    ['L.01', 'L.09', 'Kode bawaan database tidak bisa diubah.'],
    ['Kost-1', 'K.9', 'Kode bawaan database tidak bisa diubah.'],
    ['X.1', '  ', 'Kode tidak boleh kosong.'],
    ['X.1', 'L.02', 'Kode L.02 sudah dipakai komponen lain. Pakai kode lain.'],
    ['X.1', 'X.2', 'Kode diganti, 1 komponen AHSP ikut diperbarui.'],
    ['X.2', 'X.3', 'Kode diganti.'],
  ];
  for (const [from, to, msg] of cases) {
    if (from === 'X.2') S.ahsp[0].c.pop();
    assert.equal(setCode(from, to).msg, msg, `${from}→${to}`);
  }
  assert.deepEqual(S.set.src, { 'X.3': 'catatan' });
});

test('typed prices lose the automatic mark and the import origin', () => {
  setup();
  entry('L.01').a = 1;
  S.set.sa = { 'L.01': 'x' };
  setPrice('L.01', 150000.456);
  assert.deepEqual(entry('L.01'), { k: 'L.01', n: 'Pekerja', s: 'OH', h: 150000.46 });
  assert.ok(!('L.01' in S.set.sa));
});

test('list view: used filter by default, search, unpriced count and the 150-row limit', () => {
  setup();
  assert.equal(hsdView().filter, 'all');
  S.rab = [{ id: 'r1', a: 'A.1.02.1', v: 2, b: 'b' }];
  entry('M.23').h = 1450;
  const v = hsdView();
  assert.equal(v.filter, 'used');
  assert.deepEqual(v.rows.map((e) => e.k), ['M.05.b.3', 'M.01.1', 'M.23']);
  assert.equal(v.need.get('M.23'), 326);
  assert.equal(v.line, '2 dari 3 komponen belum berharga');
  assert.deepEqual(hsdView({ filter: 'all', q: 'm.05 b' }).rows.map((e) => e.k), ['M.05.b.3']);
  assert.deepEqual(hsdView({ filter: 'used', zero: true }).rows.map((e) => e.k), ['M.05.b.3', 'M.01.1']);
  for (let i = 1; i <= 200; i++) S.hsd.push({ k: `Kost-${i}`, n: `k${i}`, s: 'kg', h: 0 });
  const k = hsdView({ filter: 'kost' });
  assert.equal(k.rows.length, 150);
  assert.equal(k.line, '200 dari 200 komponen belum berharga (menampilkan 150 pertama)');
  assert.deepEqual(k.counts, { used: 3, all: 8, kost: 200 });
});

test('location search keeps matching options and provinces only', () => {
  const all = locOptions('');
  assert.equal(all.length, 38);
  const bandung = locOptions('bandung');
  assert.deepEqual(bandung.map((g) => g.prov), ['Jawa Barat']);
  assert.ok(bandung[0].opts.some((o) => o.text === 'Kota Bandung – IKK 119,75'));
  assert.ok(locOptions('papua').length >= 6, 'the province name matches all of its options');
  assert.deepEqual(locOptions('zzz'), []);
});
