import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  esc, msg, rp, cleanFileName, clampZoom, zoomStep, readPercent, identityCommit, logAppend, parseLog,
  errorLogText, rejectionLogText, statusText, titleHtml, windowTitle, toBytes, reportText, reportLines,
  reportFileName, baseName, dirName, LOG_MAX, LOG_TEXT_MAX,
} from '../../ui/shell-core.js';

test('esc turns the five characters into entities and null into nothing', () => {
  assert.equal(esc(`<b data-v="discard">x</b> & 'y'`), '&lt;b data-v=&quot;discard&quot;&gt;x&lt;/b&gt; &amp; &#39;y&#39;');
  assert.equal(esc(null), '');
  assert.equal(esc(undefined), '');
  assert.equal(esc(0), '0');
});

test('file names proposed from titles', () => {
  const cases = [
    ['A/B: C?', 'A B C.ambarlissda'],
    ['', 'Proyek Ambarlis.ambarlissda'],
    ['  ***  ', 'Proyek Ambarlis.ambarlissda'],
    ['Bendung\tKiri\u0001"Hulu"', 'Bendung Kiri Hulu.ambarlissda'],
    ['a<>|b\\c', 'a b c.ambarlissda'],
    ['x'.repeat(100), 'x'.repeat(80) + '.ambarlissda'],
    [null, 'Proyek Ambarlis.ambarlissda'],
  ];
  for (const [title, want] of cases) assert.equal(cleanFileName(title), want, JSON.stringify(title));
});

test('zoom stays within 0.7–1.6 in steps of 0.1', () => {
  assert.equal(zoomStep(1.6, 1), 1.6);
  assert.equal(zoomStep(0.7, -1), 0.7);
  assert.equal(zoomStep(zoomStep(zoomStep(1, 1), 1), 1), 1.3);
  assert.equal(zoomStep(1.3, 0), 1);
  let z = 0.7;
  for (let i = 0; i < 9; i += 1) z = zoomStep(z, 1);
  assert.equal(z, 1.6);
  assert.equal(clampZoom('x'), 1);
  assert.equal(clampZoom(3), 1.6);
});

test('percent fields read the Indonesian way and must lie in 0–100', () => {
  const cases = [['11,5', 11.5], ['1.000', null], ['0', 0], ['100', 100], ['100,01', null], ['-1', null], ['abc', null], ['', null], [' 12 ', 12]];
  for (const [text, want] of cases) assert.equal(readPercent(text), want, text);
});

test('an identity field writes its trimmed text only when valid and changed', () => {
  assert.deepEqual(identityCommit('ppn', '1.000', '11', true), { invalid: true, write: null });
  assert.deepEqual(identityCommit('ppn', '11,5', '11', true), { invalid: false, write: { ppn: '11,5' } });
  assert.deepEqual(identityCommit('ppn', '11', '11', true), { invalid: false, write: null });
  assert.deepEqual(identityCommit('lok', '  Kab. Bogor ', 'Kab. Bogor', false), { invalid: false, write: null });
  assert.deepEqual(identityCommit('lok', 'Kab. Garut', '', false), { invalid: false, write: { lok: 'Kab. Garut' } });
});

test('the error log keeps the last 300 entries with messages cut to 600 characters', () => {
  let log = [];
  for (let i = 0; i < LOG_MAX + 5; i += 1) log = logAppend(log, 'galat', `m${i}`, new Date(0));
  assert.equal(log.length, LOG_MAX);
  assert.equal(log[0].m, 'm5');
  assert.equal(log.at(-1).m, `m${LOG_MAX + 4}`);
  const long = logAppend([], 'pesan', 'x'.repeat(1000), new Date(0));
  assert.equal(long[0].m.length, LOG_TEXT_MAX);
  assert.deepEqual(long[0], { t: '1970-01-01T00:00:00.000Z', k: 'pesan', m: 'x'.repeat(LOG_TEXT_MAX) });
  assert.deepEqual(parseLog('{broken'), []);
  assert.deepEqual(parseLog('{"a":1}'), []);
});

test('log texts of errors and rejections', () => {
  assert.equal(errorLogText('boom', 'http://x/shell.js', 12), 'boom  @  http://x/shell.js:12');
  assert.equal(errorLogText('boom', '', 0), 'boom');
  assert.equal(rejectionLogText({ message: 'no', stack: 'Error: no\n at f' }), 'promise: Error: no\n at f');
  assert.equal(rejectionLogText('plain'), 'promise: plain');
  assert.equal(msg(undefined), 'Kesalahan tidak diketahui');
  assert.equal(msg(new Error('Gagal')), 'Gagal');
});

test('status text follows project, sync state and save state', () => {
  const saved = { path: '/d/a.ambarlissda', untitled: false };
  assert.equal(statusText({ info: null, sync: 'ok' }).text, 'Tidak ada proyek terbuka');
  assert.equal(statusText({ info: saved, sync: 'busy' }).text, 'Menyimpan…');
  assert.equal(statusText({ info: saved, sync: 'err', error: 'disk penuh' }).text, 'Gagal menyimpan: disk penuh');
  assert.equal(statusText({ info: { untitled: true }, sync: 'ok' }).text, 'Belum disimpan ke file · tersimpan sementara');
  assert.equal(statusText({ info: saved, sync: 'ok', lastOk: 0 }).text, 'Tersimpan');
  assert.match(statusText({ info: saved, sync: 'ok', lastOk: Date.UTC(2026, 0, 1, 5, 7) }).text, /^Tersimpan \d\d\.\d\d$/);
});

test('title area and window title escape the title', () => {
  const info = { path: 'C:\\p\\<x>.ambarlissda', untitled: false };
  assert.equal(titleHtml('<b data-v="discard">x</b>', info), '<b>&lt;b data-v=&quot;discard&quot;&gt;x&lt;/b&gt;</b> — &lt;x&gt;.ambarlissda');
  assert.equal(titleHtml('', { untitled: true }), '<b>Proyek tanpa nama</b> — belum disimpan');
  assert.equal(windowTitle('Bendung', info), 'Bendung — Ambarlis Redido Zori Air');
  assert.equal(windowTitle('Bendung', null), 'Ambarlis Redido Zori Air');
  assert.equal(baseName('C:\\a\\b.x'), 'b.x');
  assert.equal(dirName('/a/b/c.x'), '/a/b');
  assert.equal(rp(1234567.5), 'Rp 1.234.568');
  assert.equal(rp(undefined), 'Rp 0');
});

test('download data becomes a fresh byte array of every kind', async () => {
  const src = new Uint8Array([1, 2, 3, 4]);
  const cases = [
    ['text', 'aé', [0x61, 0xc3, 0xa9]],
    ['typed view', new Uint8Array(src.buffer, 1, 2), [2, 3]],
    ['data view', new DataView(src.buffer, 2, 2), [3, 4]],
    ['array buffer', src.buffer, [1, 2, 3, 4]],
    ['blob', new Blob(['ok']), [0x6f, 0x6b]],
    ['null', null, []],
    ['number', 42, [0x34, 0x32]],
  ];
  for (const [name, data, want] of cases) {
    const out = await toBytes(data);
    assert.ok(out instanceof Uint8Array, name);
    assert.deepEqual([...out], want, name);
    if (ArrayBuffer.isView(data) || data instanceof ArrayBuffer) assert.notEqual(out.buffer, src.buffer, name);
  }
});

test('a problem report without a project says so and holds no project content', () => {
  const log = Array.from({ length: 160 }, (_, i) => ({ t: `t${i}`, k: 'galat', m: `m${i}` }));
  const text = reportText({
    now: Date.UTC(2026, 4, 2, 3, 4), version: '2.1.0', desktop: false, database: 'SDA-SE47-2026-r3',
    sha256: 'abcdef0123456789ff', userAgent: 'UA', screen: { w: 1920, h: 1080 }, zoom: 1.2, theme: 'dark',
    project: null, model: null, active: '-', note: '', log,
  });
  assert.ok(text.startsWith('\uFEFFLAPORAN MASALAH AMBARLIS DESKTOP\r\n' + '='.repeat(32) + '\r\n'));
  const lines = text.slice(1).split('\r\n');
  assert.ok(!text.slice(1).replace(/\r\n/g, '').includes('\n'));
  assert.equal(lines.find((l) => l.startsWith('Proyek     : ')), 'Proyek     : tidak ada proyek terbuka');
  assert.equal(lines.find((l) => l.startsWith('Model IFC  : ')), 'Model IFC  : -');
  assert.equal(lines.find((l) => l.startsWith('Aplikasi   : ')), 'Aplikasi   : 2.1.0 (mode uji browser)');
  assert.equal(lines.find((l) => l.startsWith('Database   : ')), 'Database   : SDA-SE47-2026-r3 · modul abcdef012345');
  assert.equal(lines.find((l) => l.startsWith('Layar      : ')), 'Layar      : 1920x1080 · zoom 1.2 · tema dark');
  assert.equal(lines[lines.indexOf('Keterangan pengguna:') + 1], '-');
  assert.ok(lines.includes('Catatan galat terakhir (160):'));
  assert.equal(lines.at(-1), 't159  [galat]  m159');
  assert.equal(lines.filter((l) => l.includes('[galat]')).length, 150);
});

test('a problem report with a project counts rows, total and model', () => {
  const lines = reportLines({
    now: 0, version: '2.1.0', desktop: true, database: 'D', sha256: 'x', userAgent: 'UA', screen: { w: 1, h: 2 },
    zoom: 1, theme: 'system', project: { untitled: true, rows: 12, total: 1234567.6 },
    model: { file: 'bendung.ifc', schema: 'IFC4X3', elements: 40, groups: 6 }, active: 'rab', note: ' macet ', log: [],
  });
  assert.ok(lines.includes('Proyek     : belum disimpan · 12 baris RAB · total Rp 1.234.568'));
  assert.ok(lines.includes('Model IFC  : bendung.ifc (IFC4X3) · 40 elemen · 6 grup'));
  assert.ok(lines.includes('Modul aktif: rab'));
  assert.ok(lines.includes('macet'));
  assert.equal(reportFileName(new Date(2026, 4, 2).getTime()), 'Laporan-masalah-Ambarlis-2026-05-02.txt');
});
