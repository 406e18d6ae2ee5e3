// Working analyses, tags and the upgrade of a project to a new database version.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { initDB, upgradeDb, workingAnalysis, sourceLabel, analysisTags, componentClass } from '../../ui/legacy/engine/db.js';

const db = {
  v: 'V2',
  h: [['L.01', 'Pekerja', 'OH', 'A'], ['M.23', 'Portland Cement (PC)', 'kg', 'B'], ['E.15.e', 'Excavator', 'Jam', 'C']],
  d: ['A.1.01 Tanah', 'A.3.01 Mekanis'],
  a: [
    ['A.1', '1 m3 Galian', 'm3', 0, '', [[0, 0.5, 'Pekerja gali']], 0, 1, 0],
    ['A.2', '1 m3 Beton', 'm3', 1, 'catatan', [[1, 300], [2, 0.02]], 0, 2, 1],
  ],
};

test('a database record becomes a working analysis', () => {
  assert.deepEqual(workingAnalysis(db, db.a[1]), {
    k: 'A.2', n: '1 m3 Beton', s: 'm3', d: 'A.3.01 Mekanis', g: 'Informatif · varian beda tinggi', nt: 'catatan', w: 2, sr: 1,
    c: [{ k: 'M.23', q: 300 }, { k: 'E.15.e', q: 0.02 }],
  });
  assert.deepEqual(workingAnalysis(db, db.a[0]).c, [{ k: 'L.01', q: 0.5, n: 'Pekerja gali' }]);
  assert.equal(componentClass(db, 'E.15.e'), 'C');
  assert.equal(componentClass(db, 'Kost-1'), undefined);
});

test('source labels and tags', () => {
  const cases = [[1, 0, 'Normatif'], [2, 0, 'Informatif'], [1, 2, 'Normatif · varian pakai ulang bekisting'], [1, 3, 'Pelengkap dari AHSP Cipta Karya'], [2, 4, 'Informatif']];
  for (const [w, sr, g] of cases) assert.equal(sourceLabel(w, sr), g);
  assert.deepEqual(analysisTags({ u: 1, w: 1, sr: 0 }).map((t) => t.t), ['[Manual]']);
  assert.deepEqual(analysisTags({ w: 2, sr: 4 }).map((t) => t.t), ['[Informatif]', '[Lump sum]']);
  assert.deepEqual(analysisTags({ w: 1, sr: 3 }).map((t) => t.t), ['[Normatif]', '[Cipta Karya]']);
});

const oldProject = () => ({
  dbv: 'V1',
  ahsp: [{ k: 'U.1', n: 'Buatan sendiri', s: 'm2', d: 'Lain', u: 1, c: [{ k: 'Kost-1', q: 1 }] }],
  hsd: [{ k: 'M.23', n: 'Semen lama', s: 'zak', h: 1500, a: 1 }, { k: 'X.OLD', n: 'Dihapus', s: 'kg', h: 9 }, { k: 'Kost-1', n: 'Milik saya', s: 'm2', h: 7, t: 'B' }],
  rab: [{ id: 'r1', a: 'A.2', v: 1 }, { id: 'r2', a: 'A.9', v: 1 }, { id: 'r3', a: 'U.1', v: 2 }, { id: 'r4', a: 'A.0', v: 3 }],
});

test('an older project keeps prices and own components, drops vanished rows and says so', () => {
  const S = oldProject();
  const r = initDB(S, db);
  assert.equal(S.dbv, 'V2');
  assert.deepEqual(S.ahsp.map((a) => a.k), ['A.1', 'A.2', 'U.1']);
  assert.deepEqual(S.hsd, [
    { k: 'L.01', n: 'Pekerja', s: 'OH', h: 0 },
    { k: 'M.23', n: 'Portland Cement (PC)', s: 'kg', h: 1500, a: 1 },
    { k: 'E.15.e', n: 'Excavator', s: 'Jam', h: 0 },
    { k: 'X.OLD', n: 'Dihapus', s: 'kg', h: 9 },
    { k: 'Kost-1', n: 'Milik saya', s: 'm2', h: 7, t: 'B' },
  ]);
  assert.deepEqual(S.rab.map((x) => x.id), ['r1', 'r3']);
  assert.deepEqual([r.removed, r.unpriced], [2, 1]);
  assert.equal(r.notice, 'Database AHSP SDA diperbarui (V2): harga lama tetap dipakai. 1 komponen yang dipakai RAB belum berharga – buka Harga dasar → Terapkan harga otomatis. 2 item RAB dengan kode analisa lama dilepas.');
});

test('a never-loaded project starts empty, every component at price 0, no notice', () => {
  const S = { dbv: '', hsd: [{ k: 'seed', n: 'contoh', s: 'kg', h: 5 }], rab: [{ id: 'r1', a: 'A.1', v: 1 }], ahsp: [] };
  const r = initDB(S, db);
  assert.equal(r.notice, '');
  assert.deepEqual(S.rab, []);
  assert.deepEqual(S.hsd.map((e) => [e.k, e.h]), [['L.01', 0], ['M.23', 0], ['E.15.e', 0]]);
});

test('same version: no upgrade; the hooks run in order', () => {
  const S = { ...oldProject(), dbv: 'V2' };
  const calls = [];
  const r = initDB(S, db, { applyLock: () => calls.push('lock'), afterLoad: () => calls.push('after') });
  assert.deepEqual(calls, ['lock', 'after']);
  assert.equal(r.notice, '');
  assert.equal(S.rab.length, 4, 'rows are left to the RAB normaliser');
  assert.equal(S.hsd[0].n, 'Semen lama');
});

test('only the counts that are non-zero are reported', () => {
  const S = oldProject();
  S.rab = [{ id: 'r1', a: 'A.1', v: 1 }];
  S.hsd.push({ k: 'L.01', n: 'Pekerja', s: 'OH', h: 100 });
  S.ahsp = S.ahsp.concat(db.a.map((rec) => workingAnalysis(db, rec)));
  assert.equal(upgradeDb(S, db).notice, 'Database AHSP SDA diperbarui (V2): harga lama tetap dipakai.');
});
