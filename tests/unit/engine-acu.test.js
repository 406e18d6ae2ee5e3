// The reference-price table against the real AHSP database: how far an automatic fill carries a
// fresh project, which row prices representative components, and that units never cross.
import test from 'node:test';
import assert from 'node:assert/strict';
import { acuIdx, normUnit } from '../../ui/legacy/engine/prices.js';
import { ACU } from '../../ui/legacy/engine/data/acu.js';
import { S } from '../../ui/legacy/engine/state.js';
import { coverage, freshProject } from '../../tools/engine-data/coverage.mjs';
import { loadDb } from '../../tools/ahsp/load-db.mjs';
import { records } from '../../tools/engine-data/build.mjs';

const DB = loadDb();
const result = coverage(DB);
const codeOf = (row) => row[4];

test('an automatic fill prices every labour and lump-sum component', () => {
  const cls = new Map(DB.h.map((r) => [r[0], r[3]]));
  const missing = result.unpriced.filter((e) => cls.get(e.k) === 'A' || /^LS\./.test(e.k));
  assert.deepEqual(missing.map((e) => `${e.k} ${e.n}`), []);
  const ls = DB.h.filter((r) => /^LS\./.test(r[0]));
  assert.equal(ls.length, 6);
});

test('coverage of a fresh project does not silently drop', () => {
  // Floors just under the figures the table reaches today; a shadowed or broken row drops below.
  const { byClass } = result;
  assert.ok(byClass.B.priced >= 390, `bahan ${byClass.B.priced}/${byClass.B.all}`);
  assert.ok(byClass.C.priced >= 295, `alat ${byClass.C.priced}/${byClass.C.all}`);
  assert.ok(result.full >= 1450, `AHSP lengkap ${result.full}/${result.analyses}`);
});

test('representative components take the price of their family and size', () => {
  freshProject(DB);
  const cases = [
    ['Trailer 10-20 ton (lebar 3.5 m x 8.0 m)', 'Jam', 550000],
    ['Excavator (Std.); Bucket 0,90 m3; 155 HP', 'Jam', 560000],
    ['1 Exavator (Standar) – 155 HP', 'Jam', 560000],
    ['Midi Excavator 54 HP; 0,34 m3', 'Jam', 330000],
    ['1 Excavator (LA); Bucket 0,60 m3; 165 HP', 'Jam', 750000],
    ['3 Ayakan Particle Size (Midi-mekanis), Volume 5,0 m3', 'Jam', 120000],
    ['Dump Truck 7 Ton; Bak 6 m3; 130 HP', 'Jam', 380000],
    ['3 Stamper Double Drum- 550kg; W=0,6', 'Jam', 120000],
    ['Roller, Vibro 8-12 Ton; 40 HP', 'Jam', 450000],
    ['Pompa beton (D) 30 KW, 40 bar', 'Jam', 450000],
    ['Pompa air (D) 2 KW; Q= 5 L/s', 'Jam', 50000],
    ['Crane Truck 3 ton', 'Jam', 350000],
    ['Mobile Crane Kapasitas 25 ton', 'Jam', 700000],
    ['Diesel Hammer 2 ton', 'Jam', 650000],
    ['Molen/Beton mixer 0,35 m3', 'hari', 250000],
    ['Molen/Beton Mixer 0,35 m3 + feeder Bahan', 'Jam', 75000],
    ['Kaso 5/7 cm', 'm3', 4000000],
    ['Portland Cement', 'kg', 1450],
    ['Semen grout Non- Shrink', 'kg', 9000],
    ['PC/ Portland Cement', 'm3', 1812500],
    ['Pasir Pasang', 'm3', 280000],
    ['Pasir Pasang', 'kg', 210],
    ['Baja Tulangan Sirip (BjTS) diameter ≥ 12 mm', 'kg', 15000],
    ['Tulangan Bored Pile 100 kg/m3 beton', 'kg', 17000],
    ['Campuran Beton fc\' 25 Mpa, Slump (10 ± 2,5) cm', 'm3', 1050000],
    ['2 Lantai kerja beton fc\' 10 MPa', 'm3', 900000],
    ['Pipa GI Medium ø 4"', "m'", 300000],
    ['2 Pipa GI Medium ø 6"- Socket', 'buah', 150000],
    ['1 Buis Beton ø 100 cm, pjg 1 m', 'buah', 550000],
    ['1 Buis Beton ø 20 cm, pjg 1 m', 'buah', 60000],
    ['1 U-Ditch 60 x 80 x 120 cm, 553,6 Kg', 'buah', 1000000],
    ['Alat penyambung dolken/ bambu ø 20 - 30 cm', 'buah', 60000],
    ['Sepatu pancang Ø 30 atau 30 x 30 cm', 'buah', 450000],
    ['Alat Penyambung pancang beton 100 cm', 'buah', 2000000],
    ['Welding Inspector', 'OH', 500000],
    ['Solar non Subsidi', 'liter', 14500],
  ];
  for (const [n, s, want] of cases) {
    const i = acuIdx({ k: 'Kost-1', n, s });
    assert.ok(i >= 0, `${n} [${s}] tanpa harga acuan`);
    assert.equal(ACU[i][2], want, `${n} [${s}] → ${ACU[i][0]}`);
  }
});

test('a name of a priced family in another unit gets no price', () => {
  freshProject(DB);
  const cases = [
    ['Portland Cement', 'buah'],
    ['Pipa Baja Las Spiral (Ext. 3LPE & Int. Epoxy Coating), t= 9.53mm, DN 800', 'nos'],
    ['Excavator Standar', 'Hari'],
    ['Geotekstil', 'm3'],
  ];
  for (const [n, s] of cases) assert.equal(acuIdx({ k: 'Kost-1', n, s }), -1, `${n} [${s}]`);
});

test('every database component priced by a pattern row shares that row\'s unit', () => {
  freshProject(DB);
  const crossed = [];
  for (const e of S.hsd) {
    const i = acuIdx(e);
    if (i >= 0 && !codeOf(ACU[i]) && normUnit(ACU[i][1]) !== normUnit(e.s)) crossed.push(`${e.k} ${e.s} ← ${ACU[i][0]} ${ACU[i][1]}`);
  }
  assert.deepEqual(crossed, []);
});

test('printed appendix prices win over every estimate and estimates are labelled', () => {
  freshProject(DB);
  const codes = new Set(DB.h.map((r) => r[0]));
  for (const [i, row] of ACU.entries()) {
    if (codeOf(row)) {
      assert.equal(row[5], 1, row[0]);
      for (const k of codeOf(row).filter((c) => codes.has(c))) {
        const e = S.hsd.find((x) => x.k === k);
        assert.equal(ACU[acuIdx(e)][4]?.includes(k), true, `${k} diberi harga oleh ${ACU[acuIdx(e)][0]}`);
        assert.ok(acuIdx(e) <= i, k);
      }
    } else {
      assert.equal(row[5], 0, row[0]);
      assert.match(row[0], / \(perkiraan\)$/);
      assert.ok(row[2] > 0 && Number.isFinite(row[2]), row[0]);
    }
  }
  const firstPattern = ACU.findIndex((r) => !codeOf(r));
  assert.ok(ACU.slice(firstPattern).every((r) => !codeOf(r)), 'code rows come first');
});

test('a pattern row with an unquoted comma is refused instead of cut short', () => {
  const head = 'uraian,satuan,harga,pola,asal\n';
  assert.throws(() => records(`${head}Semen grout,kg,9000,non.{0,2}shrink,estimate\n`), /6 sel/);
  assert.deepEqual(records(`${head}"Molen 0,35 m3",hari,250000,molen.*0\\x2c35,estimate\n`),
    [{ uraian: 'Molen 0,35 m3', satuan: 'hari', harga: '250000', pola: 'molen.*0\\x2c35', asal: 'estimate' }]);
});
