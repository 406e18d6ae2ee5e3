// Height-band and formwork-reuse analyses: reading the labour tables and the
// reuse notes, and the analyses the converter builds from them.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { build } from '../../tools/ahsp/build.mjs';
import { findLabourTables, bandOf, bandLabour, heightDescription } from '../../tools/ahsp/height-variants.mjs';
import { reuseCoefficients, reusedEntries, usesOf } from '../../tools/ahsp/reuse-variants.mjs';

const lines = (text) => text.trim().split('\n').map((s) => ({ p: 308, s: s.trim() }));

// Page 308 as extracted, labels "j) k)" misprinted for g) h): bands are read from their ranges.
const TABLE_308 = lines(`
Koefisien Tenaga Kerja A.1.02.4a.2 untuk varian Beda tinggi "x)" thd datum
Kode Beda Tinggi KOEFISIEN
A.1.02.4a.2 (m) Pekerja Tukang Mandor Langsiran
(OH) (OH) (OH) (T.15.c)
a) 0 s.d. 1 m' 0,4000 0,2000 0,0400
b) > 1 s.d. 2 m' 0,5754 0,2877 0,0575 0,2000
f) > 5 s.d. 6 m' 0,9246 0,4623 0,0924 0,5981
j) > 6 s.d. 7 m' 1,0228 0,5114 0,1022 0,7100
k) > 7 s.d. 8 m' 1,1257 0,5628 0,1125 0,8273
A.1.02.4a.2.a 1 m3 Pasangan batu kosong tidak teratur, kurang padat-banyak
`);

test('a labour table is read by band range, whatever its row labels', () => {
  const t = findLabourTables(TABLE_308).get('a1024a2');
  assert.equal(t.key, 'A.1.02.4a.2');
  assert.deepEqual(t.bands.map((b) => [b.from, b.to]), [[0, 1], [1, 2], [5, 6], [6, 7], [7, 8]]);
  assert.deepEqual(t.bands[3].values, [1.0228, 0.5114, 0.1022, 0.71]);
  assert.deepEqual(t.bands[0].values, [0.4, 0.2, 0.04]);
});

test('band labour is taken only when the base carries its own band of the table', () => {
  const t = findLabourTables(TABLE_308).get('a1024a2');
  assert.deepEqual(bandLabour(t, 6, 0, [0.4, 0.2, 0.04]), { labour: [1.0228, 0.5114, 0.1022], haul: 0.71 });
  // The table and the printed base round their last digit apart: still the same column.
  assert.deepEqual(bandLabour(t, 1, 0, [0.4, 0.2, 0.0401]).labour, [0.5754, 0.2877, 0.0575]);
  const refused = [
    [6, 0, [0.4, 0.04, 0.2]], // columns in another order
    [6, 0, [0.4, 0.2, 0.04, 0.36]], // a base with one worker more than the table
    [3, 0, [0.4, 0.2, 0.04]], // band not in the table
    [6, 1, [0.4, 0.2, 0.04]], // base is band 1 but carries band 0 labour
  ];
  for (const [band, baseBand, labour] of refused) assert.ok(bandLabour(t, band, baseBand, labour).why, `${band} from ${baseBand} ${labour}`);
});

test('band codes and descriptions', () => {
  const cases = [['A.3.11.1a.1.g', 'A.3.11.1a.1', 6], ['A.1.02.4b.1.a.10', 'A.1.02.4b.1.a', 9], ['A.1.02.4b.1.a.1', 'A.1.02.4b.1.a', 0]];
  for (const [code, group, band] of cases) assert.deepEqual(bandOf(code), { group, band }, code);
  assert.equal(heightDescription("1 m3 Bronjong kawat digalvanis, lubang heksagonal 80 x 100mm; Beda tinggi > 1 s.d 2 m'", 1),
    "1 m3 Bronjong kawat digalvanis, lubang heksagonal 80 x 100mm; beda tinggi > 1 s.d. 2 m'");
  assert.equal(heightDescription("1 m3 Pasangan Batu Kosong yang teratur dan padat-sedikit rongga, beda tinggi > 4 s.d 5 m'", 4),
    "1 m3 Pasangan Batu Kosong yang teratur dan padat-sedikit rongga, beda tinggi > 4 s.d. 5 m'");
});

test('reuse notes in both printed shapes', () => {
  // Page 337: one line per use, two materials.
  const p337 = ['CATATAN:', '* Bahan digunakan berulang kali,', 'yang ke-1, koefisien 0,353 (multiflex) dan 0,014 (Kaso)',
    'yang ke-2, koefisien menjadi 0,203 (multiflex) dan 0,008 (Kaso)', 'yang ke-3, koefisien menjadi 0,128 (multiflex) dan 0,005 (Kaso)',
    'yang ke-4, koefisien menjadi 0,091 (multiflex) dan 0,003 (Kaso)', '* Kaso dan Balok kayu berfungsi sebagai perancah'];
  assert.deepEqual([...reuseCoefficients(p337)], [[1, [0.353, 0.014]], [2, [0.203, 0.008]], [3, [0.128, 0.005]], [4, [0.091, 0.003]]]);
  // Pages 350 and 341: one material, the uses run on and wrap; units and the height note are not values.
  const p350 = ['* Bahan Kaso untuk yang ke-1 yaitu 0,035 m3; ke-2: 0,019; ke-3: 0,011', 'dan ke-4: 0,007 m3 (Kaso).',
    '** Untuk ketinggian lain dapat dihitung secara proporsional terhadap ketinggian', 'pemasangan bekisting, contoh untuk tinggi 2m, maka HSP (2m) = 2/4 x HSP'];
  assert.deepEqual([...reuseCoefficients(p350)], [[1, [0.035]], [2, [0.019]], [3, [0.011]], [4, [0.007]]]);
  const p341 = ['* Bahan Kayu dolken yg ke-1: 4,5 batang; ke-2: 2,475; ke-3: 1,463; ke-4: 0,959', 'batang dolken'];
  assert.deepEqual(reuseCoefficients(p341).get(4), [0.959]);
  assert.equal(reuseCoefficients(['CATATAN:', '* Harga disesuaikan']).size, 0);
  assert.deepEqual(['(bahan berulang 2x)', '(bahan digunakan berulang 4 kali)', '(TP)'].map(usesOf), [2, 4, null]);
});

test('the reused materials are the starred rows, else the one row printed with the default-use value', () => {
  const material = (code) => code.startsWith('M.');
  const labour = { code: 'L.01', coef: 0.2 };
  const uses = new Map([[1, [4.5]], [3, [1.463]], [4, [0.959]]]);
  const dolken = [labour, { code: 'M.41.d', coef: 1.463 }, { code: 'M.77.d', coef: 0.3 }];
  assert.deepEqual(reusedEntries(dolken, material, uses), { entries: [1], disagree: '' });
  assert.ok(reusedEntries([labour, { code: 'M.41.d', coef: 1.463 }, { code: 'M.77.d', coef: 1.463 }], material, uses).why, 'two rows fit');
  assert.ok(reusedEntries(dolken, material, new Map([[1, [4.5]]])).why, 'no default-use value to check against');
  const starred = [labour, { code: 'M.52.d', coef: 0.128, star: true }, { code: 'M.50.d', coef: 0.007, star: true }];
  const got = reusedEntries(starred, material, new Map([[3, [0.128, 0.006]]]));
  assert.deepEqual(got.entries, [1, 2]);
  assert.match(got.disagree, /M\.50\.d.*0\.006.*0\.007/);
});

const built = build();
const byCode = new Map(built.analyses.map((a) => [a.code, a]));
const entries = (a) => a.comps.map((c) => [c.code, c.coef]);

// Read by hand from the page text; equipment per day is stored per hour (× 7).
const ORACLES = [
  ['A.1.02.4a.1.b', 1, 'p. 307 table row b; materials of A.1.02.4a.1.a', [['L.01', 0.9754], ['L.02', 0.4877], ['L.04', 0.0975], ['M.04.a.3', 1.25]]],
  ['A.1.02.4b.1.a.2', 1, 'p. 310 table row 2; materials of A.1.02.4b.1.a.1', [['L.01', 0.2857], ['L.01', 0.5054], ['L.02', 0.4541], ['L.04', 0.1362], ['M.04.a.3', 1.3], ['M.73.a', 13.85], ['M.05.b.3', 0.432]]],
  ['A.3.11.1b.3.g', 1, 'p. 1521 table row g; materials and mixer of A.3.11.1b.3.a, p. 1524', [['L.01', 2.2909], ['L.02', 1.1454], ['L.04', 0.229], ['M.04.a.3', 1.2], ['M.05.b.3', 0.52], ['M.23', 163], ['E.29.c', 0.2415]]],
  ['A.1.03.2b.1.a', 2, 'p. 337, note "yang ke-1"', [['L.01', 0.2], ['L.02', 0.1], ['L.03', 0.01], ['L.04', 0.02], ['M.52.c', 0.353], ['M.50.d', 0.014], ['M.77.d', 0.22], ['M.141.b', 0.2]]],
  ['A.1.03.2b.5.c', 2, 'p. 341, note "ke-4: 0,959"', [['L.01', 0.34], ['L.02', 0.17], ['L.03', 0.017], ['L.04', 0.034], ['M.41.d', 0.959], ['M.77.d', 0.3]]],
  ['A.1.03.2g.1', 0, 'p. 364, header printed "A.1. 03.2g.1"', [['L.01', 0.2], ['L.02', 0.1], ['L.03', 0.01], ['L.04', 0.02], ['M.52.d', 0.128], ['M.50.d', 0.009], ['M.77.d', 0.25], ['M.141.b', 0.2]]],
  ['A.3.11.2b.1.f', 0, 'p. 1529, printed band f (sand 0,263 where band a prints 0,330)', [['L.01', 1.7743], ['L.02', 0.8871], ['L.04', 0.1774], ['M.25.c', 512], ['M.05.b.3', 0.263], ['M.23', 168], ['E.29.c', 0.413]]],
];

test('hand-read height-band, reuse and garbled-header analyses', () => {
  for (const [code, kind, source, want] of ORACLES) {
    const a = byCode.get(code);
    assert.ok(a, `${code} is built (${source})`);
    assert.equal(a.kind, kind, code);
    assert.equal(a.comps.length, want.length, code);
    a.comps.forEach((c, i) => {
      assert.equal(c.code, want[i][0], `${code} entry ${i}`);
      assert.ok(Math.abs(c.coef - want[i][1]) < 1e-9, `${code} ${c.code}: ${c.coef} vs ${want[i][1]} (${source})`);
    });
  }
});

test('variant descriptions and notes follow one pattern', () => {
  assert.equal(byCode.get('A.1.02.4a.1.b').nt, "Disusun dari AHSP A.1.02.4a.1.a dengan koefisien tenaga kerja Tabel Koefisien Tenaga Kerja A.1.02.4a.1 untuk beda tinggi 1 s.d. 2 m'. Koefisien langsiran (T.15.c) = 0,2, belum termasuk; tambahkan biaya langsiran sesuai catatan lampiran bila diperlukan.");
  assert.match(byCode.get('A.3.11.1b.3.g').nt, /^Satuan alat disamakan \(1 hari = 7 jam\)\. Disusun dari AHSP A\.3\.11\.1b\.3\.a .* Tabel Koefisien Tenaga Kerja A\.3\.11\.1b untuk beda tinggi 6 s\.d\. 7 m'\. Koefisien langsiran \(T\.15\.c\) = 0,71, belum/);
  assert.equal(byCode.get('A.1.03.2b.1.a').n, '1 m2 Bekisting biasa lantai beton dengan multiflex 12 mm atau 18 mm (TP) (bahan berulang 1x)');
  for (const a of built.analyses.filter((x) => x.kind === 1)) {
    const b = bandOf(a.code);
    assert.ok(a.n.endsWith(`beda tinggi > ${b.band} s.d. ${b.band + 1} m'`), `${a.code}: ${a.n}`);
    assert.ok(a.nt.includes(`Disusun dari AHSP ${a.from} `), a.code);
  }
  for (const a of built.analyses.filter((x) => x.kind === 2)) assert.match(a.n, / \(bahan berulang [124]x\)$/, a.code);
});

test('a variant differs from its printed base only where its source says', () => {
  const classOf = new Map(built.db.h.map((h) => [h[0], h[3]]));
  const variants = built.analyses.filter((a) => a.kind === 1 || a.kind === 2);
  assert.equal(variants.filter((a) => a.kind === 1).length, built.log.height.length);
  assert.equal(variants.filter((a) => a.kind === 2).length, 93);
  for (const a of variants) {
    const base = byCode.get(a.from);
    assert.equal(base.kind, 0, `${a.code} is built from a printed analysis`);
    assert.deepEqual(a.comps.map((c) => c.code), base.comps.map((c) => c.code), a.code);
    const changeable = a.kind === 1 ? 'A' : 'B';
    a.comps.forEach((c, i) => {
      if (classOf.get(c.code) !== changeable) assert.equal(c.coef, base.comps[i].coef, `${a.code} ${c.code} is the printed one`);
    });
    assert.notDeepEqual(entries(a), entries(base), `${a.code} differs from ${a.from}`);
  }
});

test('codes of one height group are lettered, and unreadable bases are reported, not used', () => {
  assert.ok(byCode.has('A.3.11.2b.1.b') && !byCode.has('A.3.11.2b.1.2'));
  assert.ok(built.log.renamed.some((r) => r.from === 'A.3.11.2b.1.2' && r.to === 'A.3.11.2b.1.b'));
  // p. 317 prints a fourth labour row "Mandor L.01 0,3600": the group is built from band d instead.
  assert.ok(built.log.partial.some((x) => x.code === 'A.1.02.4b.2.a' && /L\.01 bernama "Mandor"/.test(x.why)));
  assert.equal(byCode.get('A.1.02.4b.2.b').from, 'A.1.02.4b.2.d');
});
