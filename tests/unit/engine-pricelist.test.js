import test from 'node:test';
import assert from 'node:assert/strict';
import { S } from '../../ui/legacy/engine/state.js';
import { hsSrc } from '../../ui/legacy/engine/prices.js';
import { decodeText, sepOf, parseCSV, isHeaderRow } from '../../ui/legacy/engine/csv.js';
import { exportCSV, importCSV, MAX_IMPORT_BYTES } from '../../ui/legacy/engine/pricelist.js';
import { setup, entry } from './engine-env.js';

const utf8 = (s) => new TextEncoder().encode(s);
function utf16(s, bom) {
  const out = new Uint8Array(2 + s.length * 2);
  out.set(bom === 'le' ? [0xff, 0xfe] : [0xfe, 0xff]);
  for (let i = 0; i < s.length; i++) {
    const c = s.charCodeAt(i);
    const [hi, lo] = [c >> 8, c & 0xff];
    out.set(bom === 'le' ? [lo, hi] : [hi, lo], 2 + i * 2);
  }
  return out;
}

test('decoding: UTF-16 by byte-order mark, else UTF-8, BOM dropped', () => {
  const text = 'kode;uraian\nL.01;Pekerja ±';
  const cases = [[utf16(text, 'le')], [utf16(text, 'be')], [utf8('\ufeff' + text)], [utf8(text)]];
  for (const [bytes] of cases) assert.equal(decodeText(bytes), text);
});

test('separator rule and quoting', () => {
  const cases = [
    ['a;b;c\n1;2;3', ';'],
    ['a,b;c\n1;2', ','],
    ['a,b,c', ','],
    ['a b\n"x;y",1', ';'],
  ];
  for (const [text, sep] of cases) assert.equal(sepOf(text), sep, text);
  assert.deepEqual(parseCSV('k,"Semen ""PC"", 50 kg", sak ,"1.500"\n\n \nx,"a\nb",c,1\n'),
    [['k', 'Semen "PC", 50 kg', 'sak', '1.500'], ['x', 'a\nb', 'c', '1']]);
  assert.equal(isHeaderRow(['kode', 'uraian', 'satuan', 'harga']), true);
  assert.equal(isHeaderRow(['L.01', 'Pekerja', 'OH', 'Rp 150.000']), false);
});

test('CSV import: header skipped, existing codes overwritten, new codes appended, origin noted', () => {
  setup();
  entry('L.01').a = 1;
  const text = 'kode;uraian;satuan;harga\nL.01;Pekerja;OH;Rp 150.000\nM.23;Semen PC;kg;1.450,5\nZ.9;Baru;bh;12000\nshort;row\n';
  const r = importCSV(utf16(text, 'le'), 'harga kota.csv');
  assert.deepEqual(r, { ok: true, n: 3, msg: '3 harga diimpor.' });
  assert.equal(S.hsd.find((e) => e.k === 'kode'), undefined, 'the header line creates no entry');
  assert.deepEqual(entry('L.01'), { k: 'L.01', n: 'Pekerja', s: 'OH', h: 150000 });
  assert.deepEqual(entry('M.23'), { k: 'M.23', n: 'Semen PC', s: 'kg', h: 1450.5 });
  assert.deepEqual(S.hsd.at(-1), { k: 'Z.9', n: 'Baru', s: 'bh', h: 12000 });
  assert.equal(hsSrc(entry('Z.9')), 'Impor daftar harga (CSV): harga kota.csv');
});

test('damaged, empty or huge files change no price', () => {
  const big = new Uint8Array(MAX_IMPORT_BYTES + 1);
  const cases = [
    [new Uint8Array([0x50, 0x4b, 0x03, 0x04, 0xff, 0xfe, 0xfd, 0x00, 0x01]), 'File tidak bisa dibaca.'],
    [utf8('L.01,Pekerja,OH,1\u0000\u0000'), 'File tidak bisa dibaca.'],
    [utf8(''), 'File ini tidak berisi baris harga (kode, uraian, satuan, harga).'],
    [utf8('kode,uraian,satuan,harga\n'), 'File ini tidak berisi baris harga (kode, uraian, satuan, harga).'],
    [big, 'File terlalu besar untuk diimpor (maksimal 20 MB).'],
  ];
  for (const [bytes, msg] of cases) {
    setup();
    entry('L.01').h = 7;
    const before = JSON.stringify(S.hsd);
    assert.deepEqual(importCSV(bytes, 'x.csv'), { ok: false, n: 0, msg });
    assert.equal(JSON.stringify(S.hsd), before);
  }
});

test('export writes the header and one line per entry that imports back unchanged', () => {
  setup();
  entry('M.23').n = 'Semen "PC", zak';
  entry('M.23').h = 1450.5;
  const { name, text } = exportCSV();
  assert.equal(name, 'harga-dasar.csv');
  const lines = text.trim().split('\r\n');
  assert.equal(lines[0], 'kode,uraian,satuan,harga');
  assert.equal(lines[5], 'M.23,"Semen ""PC"", zak",kg,1450.5');
  assert.equal(lines.length, S.hsd.length + 1);
  const before = S.hsd.map(({ k, n, s, h }) => ({ k, n, s, h }));
  importCSV(utf8(text), name);
  assert.deepEqual(S.hsd.map(({ k, n, s, h }) => ({ k, n, s, h })), before);
});
