// Rows delivered by modules (`addRab`) and the row views of the engine interface.
import test from 'node:test';
import assert from 'node:assert/strict';
import { setup } from './engine-env.js';
import { S, hooks, KEY } from '../../ui/legacy/engine/state.js';
import { agnHooks } from '../../ui/legacy/engine/agn-hooks.js';
import {
  addRab, rabRow, rabRows, ifcRows, removeIfcRows, compareOrder, OTHER_GROUP, VERSION_LABEL, REVISION_NOTE,
} from '../../ui/legacy/engine/agn-rows.js';

const GAL = 'A.1.01.a.1';
const PAS = 'A.1.02.1';

/** A fresh engine with two groups and one row typed by hand in each. */
function fresh() {
  const env = setup();
  agnHooks.revisions = null;
  S.bag = [{ id: 'b1', n: 'Pekerjaan Persiapan' }, { id: 'b2', n: 'Pekerjaan Tanah' }];
  S.rab = [{ id: 'rh1', a: GAL, v: 5, b: 'b1' }, { id: 'rh2', a: PAS, v: 7, b: 'b2', u: 'Pasangan tangan' }];
  return env;
}

const shape = () => S.rab.map((r) => [S.bag.find((b) => b.id === r.b).n, r.ifk || r.id]);

test('the same items delivered twice are added once, then updated', async () => {
  fresh();
  const items = [
    { a: GAL, v: 10, u: 'Galian pondasi', ifk: 'bim::g1', bag: 'Pekerjaan Tanah' },
    { a: PAS, v: 3, u: 'Pasangan', ifk: 'bim::p1', bag: 'Pekerjaan Tanah' },
  ];
  assert.deepEqual(await addRab(items), { added: 2, updated: 0, skipped: 0, removed: 0, rev: '' });
  const ids = S.rab.map((r) => r.id);
  assert.deepEqual(await addRab(items.map((it) => ({ ...it, v: it.v * 2 }))),
    { added: 0, updated: 2, skipped: 0, removed: 0, rev: '' });
  assert.deepEqual(S.rab.map((r) => r.id), ids, 'no row was replaced or duplicated');
  assert.deepEqual(ifcRows(), [{ ifk: 'bim::g1', a: GAL, v: 20 }, { ifk: 'bim::p1', a: PAS, v: 6 }]);
});

test('volumes: negative, non-numeric and non-finite are skipped, 0 is delivered, 3 decimals kept', async () => {
  const cases = [
    [-1, null], ['abc', null], [NaN, null], [Infinity, null], [null, null], [undefined, null], ['', null],
    [0, 0], [1.23456, 1.235], [2.0005, 2.001], ['4.5', 4.5],
  ];
  for (const [v, stored] of cases) {
    fresh();
    const r = await addRab([{ a: GAL, v, ifk: 'k' }]);
    assert.equal(r.skipped, stored === null ? 1 : 0, String(v));
    assert.deepEqual(ifcRows().map((x) => x.v), stored === null ? [] : [stored], String(v));
  }
});

test('an unknown analysis code or a non-object item is skipped', async () => {
  fresh();
  const r = await addRab([{ a: 'X.9', v: 1, ifk: 'a' }, null, 'text', { a: GAL, v: 1, ifk: 'b' }]);
  assert.deepEqual([r.added, r.skipped], [1, 3]);
});

test('an item without group goes to "Pekerjaan Lain-lain", created at the end', async () => {
  fresh();
  await addRab([{ a: GAL, v: 1, ifk: 'ukur::gal' }], { rank: { 'Pekerjaan Tanah': 2 } });
  assert.deepEqual(S.bag.map((b) => b.n), ['Pekerjaan Persiapan', 'Pekerjaan Tanah', OTHER_GROUP]);
  assert.deepEqual(shape().at(-1), [OTHER_GROUP, 'ukur::gal']);
  assert.match(S.bag.at(-1).id, /^bim[0-9a-z]+[0-9a-z]{4}$/);
});

test('new groups are placed by rank before the first group ranked higher', async () => {
  fresh();
  const rank = { 'Pekerjaan Persiapan': 1, 'Pekerjaan Tanah': 3, 'Pekerjaan Beton': 2, 'Pekerjaan Akhir': 9 };
  await addRab([
    { a: GAL, v: 1, ifk: 'x1', bag: 'Pekerjaan Akhir' },
    { a: GAL, v: 1, ifk: 'x2', bag: 'Pekerjaan Beton' },
    { a: GAL, v: 1, ifk: 'x3', bag: 'Tanpa peringkat' },
  ], { rank });
  assert.deepEqual(S.bag.map((b) => b.n),
    ['Pekerjaan Persiapan', 'Pekerjaan Beton', 'Pekerjaan Tanah', 'Pekerjaan Akhir', 'Tanpa peringkat']);
  assert.deepEqual(shape(), [
    ['Pekerjaan Persiapan', 'rh1'], ['Pekerjaan Beton', 'x2'], ['Pekerjaan Tanah', 'rh2'],
    ['Pekerjaan Akhir', 'x1'], ['Tanpa peringkat', 'x3'],
  ]);
});

test('rows are sorted: hand rows first, then model rows by work order', async () => {
  fresh();
  await addRab([
    { a: GAL, v: 1, ifk: 'w-none', bag: 'Pekerjaan Tanah' },
    { a: GAL, v: 1, ifk: 'w-3', bag: 'Pekerjaan Tanah', ro: [3] },
    { a: GAL, v: 1, ifk: 'w-1-2', bag: 'Pekerjaan Tanah', ro: [1, 2] },
    { a: GAL, v: 1, ifk: 'w-1', bag: 'Pekerjaan Tanah', ro: [1] },
    { a: GAL, v: 1, ifk: 'w-1-0', bag: 'Pekerjaan Tanah', ro: [1, 0] },
  ]);
  assert.deepEqual(shape().map((x) => x[1]), ['rh1', 'rh2', 'w-1', 'w-1-0', 'w-1-2', 'w-3', 'w-none']);
  S.rab.push({ id: 'rh3', a: PAS, v: 1, b: 'b2' });
  await addRab([{ a: GAL, v: 2, ifk: 'w-3', ro: [0] }]);
  assert.deepEqual(shape().map((x) => x[1]), ['rh1', 'rh2', 'rh3', 'w-3', 'w-1', 'w-1-0', 'w-1-2', 'w-none']);
});

test('work-order comparison', () => {
  const cases = [
    [[1], [2], -1], [[2], [1], 1], [[1], [1, 0], 0], [[1, 1], [1], 1], [undefined, [5], 1],
    [[], [1e12], 0], [[1e12, 1], undefined, 1], [['2'], [10], -1],
  ];
  for (const [a, b, sign] of cases) assert.equal(Math.sign(compareOrder(a, b)), sign, JSON.stringify([a, b]));
});

test('an update moves the row, keeps a typed volume source and drops emptied groups', async () => {
  fresh();
  await addRab([{ a: GAL, v: 1, ifk: 'm1', bag: 'Galian (BIM)', vs: 'Model IFC a.ifc: 3 elemen', sg: 'Tipe A' }]);
  const row = () => S.rab.find((r) => r.ifk === 'm1');
  assert.deepEqual([row().vs, row().sg], ['Model IFC a.ifc: 3 elemen', 'Tipe A']);
  await addRab([{ a: PAS, v: 2, ifk: 'm1', bag: 'Pekerjaan Tanah', vs: 'Model IFC b.ifc: 4 elemen', u: 'Baru' }]);
  assert.deepEqual([row().a, row().v, row().u, row().vs, row().sg], [PAS, 2, 'Baru', 'Model IFC b.ifc: 4 elemen', undefined]);
  assert.ok(!S.bag.some((b) => b.n === 'Galian (BIM)'), 'the emptied group is gone');
  row().vs = 'Diukur ulang di lapangan';
  await addRab([{ a: PAS, v: 2, ifk: 'm1', vs: 'Model IFC c.ifc' }]);
  assert.equal(row().vs, 'Diukur ulang di lapangan', 'a source the user typed stays');
  assert.equal(row().u, undefined, 'an item without description shows the analysis description');
  assert.equal(rabRow(S.rab.indexOf(row())).u, '1 m3 Pasangan batu');
});

test('drop and dropIfk remove rows, keep a version first and remove the groups they emptied', async () => {
  fresh();
  const versions = [];
  hooks.verSave = async (kind, label) => { versions.push([kind, label]); throw new Error('store full'); };
  await addRab([{ a: GAL, v: 1, ifk: 'm1', bag: 'Model' }, { a: GAL, v: 1, ifk: 'm2', bag: 'Model' }]);
  assert.deepEqual(versions, [], 'no version without drop');
  const r = await addRab([{ a: PAS, v: 4, ifk: 'm3', bag: 'Pekerjaan Tanah' }],
    { drop: ['rh1', 'm1'], dropIfk: ['m1', 'm2', 'rh2'] });
  assert.equal(r.removed, 3, 'hand row by id, model rows by key; a key never matches a hand row');
  assert.deepEqual(versions, [['bim', VERSION_LABEL]]);
  assert.deepEqual(S.bag.map((b) => b.n), ['Pekerjaan Tanah']);
  assert.deepEqual(shape(), [['Pekerjaan Tanah', 'rh2'], ['Pekerjaan Tanah', 'm3']]);
});

test('a revision is stored before a delivery changes model rows under a contract revision', async () => {
  const cases = [
    ['first delivery, no model rows yet', [], [{ a: GAL, v: 1, ifk: 'n1' }], {}, ''],
    ['same volume', [{ a: GAL, v: 1, ifk: 'm1' }], [{ a: GAL, v: 1.0000001, ifk: 'm1' }], {}, ''],
    ['changed volume', [{ a: GAL, v: 1, ifk: 'm1' }], [{ a: GAL, v: 1.5, ifk: 'm1' }], {}, 'Rev.1'],
    ['new key', [{ a: GAL, v: 1, ifk: 'm1' }], [{ a: GAL, v: 1, ifk: 'm2' }], {}, 'Rev.1'],
    ['removal', [{ a: GAL, v: 1, ifk: 'm1' }], [], { dropIfk: ['m1'] }, 'Rev.1'],
  ];
  for (const [name, before, items, opt, rev] of cases) {
    fresh();
    await addRab(before);
    const notes = [];
    agnHooks.revisions = { current: () => 'K1', add: (note) => { notes.push(note); return 'Rev.1'; } };
    assert.equal((await addRab(items, opt)).rev, rev, name);
    assert.deepEqual(notes, rev ? [REVISION_NOTE] : [], name);
  }
  agnHooks.revisions = null;
});

test('a delivery is saved and redrawn', async () => {
  const { storage, timers } = fresh();
  let drawn = 0;
  hooks.redraw = () => { drawn++; };
  await addRab([{ a: GAL, v: 2, ifk: 'k1' }]);
  timers.run();
  assert.equal(drawn, 1);
  assert.deepEqual(JSON.parse(storage.getItem(KEY)).rab.map((r) => r.ifk || r.id), ['rh1', 'rh2', 'k1']);
});

test('row views: rabRow, rabRows, ifcRows and removeIfcRows', async () => {
  fresh();
  await addRab([{ a: GAL, v: 2, ifk: 'k1', bag: 'Pekerjaan Tanah', vs: 'Model IFC x' }]);
  assert.deepEqual(rabRow(1), { i: 1, id: 'rh2', ifk: '', a: PAS, n: '1 m3 Pasangan batu', s: 'm3', v: 7, u: 'Pasangan tangan', vs: '', bag: 'Pekerjaan Tanah' });
  assert.equal(rabRow(2).ifk, 'k1');
  for (const i of [-1, 3, 1.5, '1', undefined]) assert.equal(rabRow(i), null, String(i));
  assert.deepEqual(rabRows()[0], { id: 'rh1', a: GAL, v: 5, ifk: '', bag: 'Pekerjaan Persiapan', u: '' });
  let drawn = 0;
  hooks.redraw = () => { drawn++; };
  assert.equal(removeIfcRows(['nope']), 0);
  assert.equal(drawn, 0, 'nothing removed, nothing redrawn');
  assert.equal(removeIfcRows(['k1', 'rh1']), 1);
  assert.equal(drawn, 1);
  assert.deepEqual(ifcRows(), []);
});
