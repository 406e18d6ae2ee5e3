// The engine interface object: navigation, `run` polling, settings, tutorials, revisions,
// templates, and that it is frozen and hands out copies.
import test from 'node:test';
import assert from 'node:assert/strict';
import { setup } from './engine-env.js';
import { S, hooks } from '../../ui/legacy/engine/state.js';
import { TABS } from '../../ui/legacy/engine/tabs.js';
import { agnHooks } from '../../ui/legacy/engine/agn-hooks.js';
import { createAgn, publishAgn, RUN_TRIES, RUN_EVERY_MS, SEEN_KEY } from '../../ui/legacy/engine/agn.js';

const MEMBERS = ['version', 'tabs', 'groups', 'cmds', 'tab', 'go', 'run', 'find', 'hsdAuto', 'newProject',
  'templates', 'project', 'setProject', 'summary', 'flush', 'printSec', 'video', 'revAdd', 'undoRec', 'undoReset',
  'undo', 'redo', 'undoState', 'ahspInfo', 'ahspFind', 'ikk', 'ifcRows', 'rabRow', 'rabRows', 'removeIfcRows',
  'addRab', 'hsdList', 'hsdUsed', 'hsdSet', 'lockInfo', 'lock', 'lockDiff', 'srcInfo', 'docData', 'photos'];

/** A page stand-in: tabs switch, `appearAt` makes the element show up at that look (or never). */
function fakePage({ appearAt = Infinity } = {}) {
  const p = { current: 'set', looks: 0, waited: [], clicked: 0, scrolled: null, gone: [], finds: 0 };
  const el = { click: () => { p.clicked++; }, scrollIntoView: (o) => { p.scrolled = o; } };
  Object.assign(p, {
    tab: () => p.current,
    go: (t) => { p.gone.push(t); if (!TABS.some((x) => x[0] === t)) return false; p.current = t; return true; },
    query: () => (++p.looks >= appearAt ? el : null),
    wait: async (ms) => { p.waited.push(ms); },
    openFind: () => { p.finds++; },
  });
  return p;
}

test('the interface is frozen, complete, and hands out copies of its tables', () => {
  setup();
  const agn = createAgn(fakePage());
  assert.ok(Object.isFrozen(agn));
  assert.deepEqual(MEMBERS.filter((m) => !(m in agn)), []);
  assert.equal(agn.version, 1);
  const tabs = agn.tabs();
  tabs[0][1] = 'x';
  tabs.push(['zz', 'zz']);
  assert.deepEqual(agn.tabs(), TABS);
  assert.equal(agn.tabs().length, 23);
  assert.deepEqual(agn.groups().map((g) => g[0]), ['Perencanaan', 'Kebutuhan', 'Pelaksanaan', 'Kontrak & tender', 'Dokumen']);
  assert.deepEqual(agn.cmds()[7], ['Isi harga dasar otomatis per lokasi', 'hsd', null]);
  assert.equal(agn.cmds().length, 15);
  const p = agn.project();
  p.proyek = 'diubah';
  assert.notEqual(S.set.proyek, 'diubah');
  const win = {};
  publishAgn(win, fakePage());
  assert.throws(() => { 'use strict'; win.AGN = null; }, TypeError);
});

test('go refuses an unknown tab and changes nothing', () => {
  setup();
  const page = fakePage();
  const agn = createAgn(page);
  assert.equal(agn.go('xyz'), false);
  assert.equal(agn.tab(), 'set');
  assert.equal(agn.go('rab'), true);
  assert.equal(agn.tab(), 'rab');
});

test('run gives up after 40 looks 50 ms apart (2 s) when the element never appears', async () => {
  setup();
  const page = fakePage();
  assert.equal(await createAgn(page).run('lap', '#xl'), false);
  assert.equal(page.looks, RUN_TRIES);
  assert.equal(page.waited.reduce((s, ms) => s + ms, 0), (RUN_TRIES - 1) * RUN_EVERY_MS);
  assert.ok(page.waited.every((ms) => ms === 50));
  assert.equal(page.current, 'lap');
  assert.equal(page.clicked, 0);
});

test('run clicks the element once it appears, centred', async () => {
  setup();
  const page = fakePage({ appearAt: 3 });
  assert.equal(await createAgn(page).run('set', '#psave'), true);
  assert.deepEqual(page.gone, [], 'already on the tab: no switch');
  assert.equal(page.looks, 3);
  assert.equal(page.clicked, 1);
  assert.deepEqual(page.scrolled, { block: 'center' });
});

test('run to an unknown tab is false without looking', async () => {
  setup();
  const page = fakePage({ appearAt: 1 });
  assert.equal(await createAgn(page).run('xyz', '#xl'), false);
  assert.equal(page.looks, 0);
});

test('setProject writes BU & K and PPN as numbers and everything else as text, then saves', () => {
  const { timers, storage } = setup();
  let drawn = 0;
  hooks.redraw = () => { drawn++; };
  createAgn(fakePage()).setProject({ oh: '12,5', ppn: 11, proyek: 'Bendung Cikeas', ta: 2026, lok: null, client: undefined });
  assert.deepEqual([S.set.oh, S.set.ppn, S.set.proyek, S.set.ta, S.set.lok, S.set.client], [12.5, 11, 'Bendung Cikeas', '2026', '', '']);
  assert.equal(drawn, 1);
  timers.run();
  assert.equal(JSON.parse(storage.getItem('rab-sda-v1')).set.proyek, 'Bendung Cikeas');
});

test('video answers a known tutorial with its address and remembers it once', () => {
  const { storage } = setup();
  agnHooks.videos = [['rab-1', 'Mengisi RAB', 'https://contoh.invalid/rab-1']];
  const agn = createAgn(fakePage());
  assert.equal(agn.video('nope'), undefined);
  assert.equal(storage.getItem(SEEN_KEY), null);
  assert.equal(agn.video('rab-1'), 'https://contoh.invalid/rab-1');
  agn.video('rab-1');
  assert.deepEqual(JSON.parse(storage.getItem(SEEN_KEY)), ['rab-1']);
  agnHooks.videos = [];
});

test('features not built yet answer "not found"', async () => {
  setup();
  const agn = createAgn(fakePage());
  assert.equal(agn.revAdd('catatan'), '');
  assert.equal(await agn.printSec('rab'), false);
  assert.equal(await agn.newProject('bendung'), false);
  assert.deepEqual(agn.templates(), []);
});

test('revAdd stores a revision through the revision feature and saves', () => {
  setup();
  let drawn = 0;
  hooks.redraw = () => { drawn++; };
  agnHooks.revisions = { current: () => '', add: (note) => (note ? 'Rev.2' : '') };
  const agn = createAgn(fakePage());
  assert.equal(agn.revAdd('Addendum 1'), 'Rev.2');
  assert.equal(drawn, 1);
  agnHooks.revisions = null;
});

test('newProject("blank") empties the RAB after the replacement question', async () => {
  const { asked } = setup();
  S.rab = [{ id: 'r1', a: 'A.1.01.a.1', v: 1, b: 'b1' }];
  S.bag = [{ id: 'b1', n: 'Pekerjaan Tanah' }];
  hooks.verSave = async () => ({ id: 1 });
  assert.equal(await createAgn(fakePage()).newProject('blank'), true);
  assert.equal(asked.length, 1);
  assert.deepEqual(S.rab, []);
  assert.equal(S.set.proyek, 'Proyek baru');
});

test('find and hsdAuto open the search and the price tab', () => {
  setup();
  const page = fakePage();
  const agn = createAgn(page);
  agn.find();
  agn.hsdAuto();
  assert.equal(page.finds, 1);
  assert.equal(page.current, 'hsd');
});
