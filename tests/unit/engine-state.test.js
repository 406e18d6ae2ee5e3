import test from 'node:test';
import assert from 'node:assert/strict';
import {
  S, KEY, env, hooks, parts, applyCloud, save, saveNow, status, statusText, startUp, normBag, normRab,
  migKost, switchProj, readProjectFile, importProject, dkReplace, emptyProject, projectFile, workingJSON,
  flushPending, isCorrupt, cleanPrice,
} from '../../ui/legacy/engine/state.js';
import { setup, entry, DB } from './engine-env.js';

test('stored prices: only non-zero unchanged database prices in p, a renamed component in c', () => {
  setup();
  entry('L.01').h = 150000;
  entry('M.23').h = 1450;
  entry('M.23').a = 1;
  entry('L.02').n = 'Tukang batu';
  entry('L.02').h = 190000;
  S.hsd.push({ k: 'Kost-1', n: 'Paku', s: 'kg', h: 25000, t: 'B' });
  const { hsd } = parts();
  assert.deepEqual(hsd.p, { 'L.01': 150000, 'M.23': 1450 });
  assert.deepEqual(hsd.c, [{ k: 'L.02', n: 'Tukang batu', s: 'OH', h: 190000 }, { k: 'Kost-1', n: 'Paku', s: 'kg', h: 25000, t: 'B' }]);
  assert.deepEqual(hsd.au, ['M.23']);

  const before = JSON.stringify(S.hsd);
  S.hsd = [];
  applyCloud({ hsd });
  assert.equal(JSON.stringify(S.hsd), before, 'price list round-trips in database order');
});

test('stored parts round-trip through a fresh state', () => {
  setup();
  Object.assign(S.set, { proyek: 'Bendung A', loc: 'Kota Bandung', oh: 12 });
  S.rab = [{ id: 'r1234567', a: 'A.1.01.a.1', v: 10, b: 'b1' }];
  S.bag = [{ id: 'b1', n: 'Pekerjaan Tanah' }];
  S.ahsp.push({ k: 'AM.001', n: 'Analisa saya', s: 'm2', d: 'x', u: 1, c: [{ k: 'L.01', q: 1 }], nt: 'extra' });
  S.acu = { 3: 70000 };
  const p = parts();
  assert.deepEqual(p.ahsp.a, [{ k: 'AM.001', n: 'Analisa saya', s: 'm2', d: 'x', u: 1, c: [{ k: 'L.01', q: 1 }] }]);
  const text = JSON.stringify(p);
  setup();
  applyCloud(JSON.parse(text));
  assert.equal(JSON.stringify(parts()), text);
});

test('applying parts without "main" keeps the settings; "main" without oh gives 10', () => {
  setup();
  S.set = { proyek: 'Saluran', oh: 15, ppn: 11 };
  applyCloud({ rab: { r: [], b: [] } });
  assert.deepEqual(S.set, { proyek: 'Saluran', oh: 15, ppn: 11 });
  applyCloud({ main: { set: { proyek: 'Lain' } } });
  assert.deepEqual(S.set, { oh: 10, ppn: 11, proyek: 'Lain' });
  assert.deepEqual(S.acu, {});
  assert.deepEqual(S.recent, []);
});

test('a row of a vanished group lands in its division group, created at the end', () => {
  setup();
  S.bag = [{ id: 'b1', n: 'Persiapan' }];
  S.rab = [
    { id: 'r1', a: 'A.1.02.1', v: 1, b: 'gone' },
    { id: 'r2', a: 'A.1.01.a.1', v: 1, b: 'b1' },
    { id: 'r3', a: 'X.9', v: 1, b: 'gone', g: 'Lama' },
    { id: 'r4', a: 'X.9', v: 1, b: 'gone' },
  ];
  normBag();
  assert.deepEqual(S.bag.map((b) => b.n), ['Persiapan', 'A.1.02 Pekerjaan Pasangan – Manual', 'Lama', 'Pekerjaan Lain-lain']);
  assert.deepEqual(S.rab.map((r) => r.id), ['r2', 'r1', 'r3', 'r4']);
  assert.ok(S.rab.every((r) => !('g' in r)));
  S.bag = []; S.rab = [];
  normBag();
  assert.deepEqual(S.bag.map((b) => b.n), ['Pekerjaan Persiapan']);
});

test('normRab gives ids and volume modes; migKost renames old user codes everywhere', () => {
  setup();
  S.pid = '';
  S.rab = [{ a: 'A.1.01.a.1', v: 1, bv: [[1, 2]] }];
  normRab();
  assert.equal(S.pid, 'p0');
  assert.match(S.rab[0].id, /^r[0-9a-z]{7}$/);
  assert.equal(S.rab[0].vm, 'r');
  S.hsd.push({ k: 'Kost/user-3', n: 'Paku', s: 'kg', h: 1 });
  S.ahsp[0].c.push({ k: 'Kost/user-3', q: 1 });
  S.buy = { 'Kost/user-3': { u: 'dus' } };
  S.set.src = { 'Kost/user-3': 'toko' };
  migKost();
  assert.equal(S.hsd.at(-1).k, 'Kost-3');
  assert.equal(S.ahsp[0].c.at(-1).k, 'Kost-3');
  assert.deepEqual(Object.keys(S.buy), ['Kost-3']);
  assert.deepEqual(S.set.src, { 'Kost-3': 'toko' });
});

test('save writes 500 ms after the last call and reports the time', () => {
  const { storage, timers } = setup();
  save(); save();
  assert.equal(status.st, 'busy');
  assert.equal(statusText(), '● Menyimpan…');
  assert.equal(storage.getItem(KEY), null);
  assert.ok(timers.pending.includes(500));
  timers.run(500);
  assert.equal(status.st, 'ok');
  assert.match(statusText(), /^✓ Tersimpan \d\d:\d\d$/);
  const w = JSON.parse(storage.getItem(KEY));
  assert.deepEqual(w.ahsp, [], 'working copy keeps user analyses only');
  assert.equal(w.hsd.length, DB.h.length);
});

test('a read-back length mismatch is a failure; only the first failure shows a notice', () => {
  const { storage, notes } = setup();
  storage.setItem = (k, v) => storage.map.set(k, String(v).slice(1));
  assert.equal(saveNow(), false);
  assert.equal(status.st, 'err');
  assert.equal(statusText(), '⚠ Gagal menyimpan: verifikasi gagal');
  storage.setItem = () => { const e = new Error('full'); e.name = 'QuotaExceededError'; throw e; };
  assert.equal(saveNow(), false);
  assert.equal(status.why, 'penyimpanan browser penuh');
  assert.deepEqual(notes, ['Data gagal disimpan di browser. Simpan file cadangan sekarang.']);
  assert.equal(flushPending(), false, 'a failed last write is reported to the closing page');
});

test('start-up from an unreadable working copy keeps it until the user decides', async () => {
  const { storage, timers } = setup();
  storage.setItem(KEY, '{"hsd": [broken');
  const r = startUp();
  assert.equal(r.corrupt, true);
  timers.run();
  assert.equal(storage.getItem(KEY), '{"hsd": [broken', 'start-up save must not overwrite');
  assert.equal(isCorrupt(), true);
  save();
  timers.run();
  assert.ok(JSON.parse(storage.getItem(KEY)).hsd, 'an edit writes the working copy');
});

test('start-up from a readable working copy keeps settings and never loads a non-finite price', () => {
  const { storage, timers } = setup();
  storage.setItem(KEY, JSON.stringify({ set: { proyek: 'Embung', oh: 12 }, hsd: [{ k: 'L.01', n: 'Pekerja', s: 'OH', h: 'x' }], pid: 'pabc' }));
  hooks.initDB = () => { save(); };
  assert.equal(startUp().corrupt, false);
  timers.run();
  assert.equal(S.set.proyek, 'Embung');
  assert.equal(S.pid, 'pabc');
  assert.equal(S.hsd[0].h, 0);
  assert.equal(JSON.parse(storage.getItem(KEY)).set.oh, 12);
});

test('JSON project files of another edition or app are refused with their messages', async () => {
  const cases = [
    ['{"app":"rab-ahsp","ver":1}', 'File ini file proyek Ambarlis Cipta Karya. Database AHSP-nya berbeda, jadi tidak bisa dibuka di Ambarlis Redido Zori Air.'],
    ['{"app":"lain"}', 'File ini bukan file proyek Ambarlis Redido Zori Air.'],
    ['[1,2]', 'File ini bukan file proyek Ambarlis Redido Zori Air.'],
    ['not json', 'File ini bukan file proyek Ambarlis Redido Zori Air.'],
  ];
  for (const [text, msg] of cases) assert.deepEqual(readProjectFile(text, 'a.json'), { ok: false, msg });
  assert.equal(readProjectFile('{"app":"rab-sda","ver":1}', 'Bendung X.json').name, 'Bendung X');
});

test('import replaces the contents under a new id; an exported file imports back', async () => {
  setup();
  S.set.proyek = 'Sumber';
  entry('L.01').h = 123;
  const file = projectFile();
  assert.equal(file.name, 'Proyek RAB Sumber.json');
  const d = JSON.parse(file.text);
  assert.equal(d.app, 'rab-sda');
  const { storage } = setup();
  const r = await importProject(file.text, file.name);
  assert.deepEqual(r, { ok: true, msg: 'Proyek “Sumber” diimpor dan dibuka.' });
  assert.equal(entry('L.01').h, 123);
  assert.match(S.pid, /^p[0-9a-z]+$/);
  assert.notEqual(S.pid, 'p0');
  assert.ok(storage.getItem('rab-sda-p-p0'), 'browser edition parks the previous project');
});

test('replacing a project with rows asks first and needs a stored version', async () => {
  const { asked, notes } = setup();
  assert.equal(await dkReplace('impor'), true);
  assert.equal(asked.length, 0, 'an empty RAB does not ask');
  S.rab = [{ id: 'r1', a: 'A.1.01.a.1', v: 1, b: 'b1' }];
  assert.equal(await dkReplace('impor'), false, 'no version store: nothing is replaced');
  assert.match(notes.at(-1), /tidak diganti/);
  const kept = [];
  hooks.verSave = async (kind, label) => { kept.push([kind, label]); return { id: 'v1' }; };
  assert.equal(await dkReplace('impor'), true);
  assert.deepEqual(kept, [['impor', 'Otomatis sebelum isi proyek diganti']]);
  env.confirm = async () => false;
  assert.equal(await dkReplace('impor'), false);
  assert.equal(kept.length, 1);
});

test('emptying needs HAPUS typed and a version kept first', async () => {
  setup();
  entry('L.01').h = 5;
  env.prompt = async () => 'hapus saja';
  assert.equal(await emptyProject(), 'Dibatalkan. Ketik HAPUS dengan benar untuk mengosongkan data.');
  env.prompt = async () => ' hapus ';
  assert.match(await emptyProject(), /tidak diganti/);
  assert.equal(entry('L.01').h, 5);
  hooks.verSave = async () => ({ id: 'v' });
  S.pid = 'pkeep';
  assert.equal(await emptyProject(), 'Data proyek dikosongkan. Data sebelumnya tersimpan di tab Cadangan & versi.');
  assert.equal(S.pid, 'pkeep');
  assert.equal(S.set.proyek, 'Proyek contoh');
});

test('desktop switching clears the project list instead of parking', () => {
  const { storage } = setup();
  env.host = {};
  storage.setItem('rab-sda-plist', '[{"id":"p0"}]');
  assert.equal(switchProj('pnew', { main: { set: { proyek: 'B' } } }), true);
  assert.equal(storage.getItem('rab-sda-p-p0'), null);
  assert.deepEqual(JSON.parse(storage.getItem('rab-sda-plist')).map((e) => e.id), ['pnew']);
  assert.equal(switchProj('pmissing'), false);
});

test('prices stay finite through every loader', () => {
  const cases = [[NaN, 0], [Infinity, 0], [-5, 0], ['12', 12], [null, 0], [1.5, 1.5]];
  for (const [v, want] of cases) assert.equal(cleanPrice(v), want);
  setup();
  applyCloud({ hsd: { p: { 'L.01': 'abc' }, c: [{ k: 'X.1', n: 'x', s: 'kg', h: 1e400 }] } });
  assert.equal(entry('L.01').h, 0);
  assert.equal(entry('X.1').h, 0);
  assert.ok(!workingJSON().includes('null'));
});
