import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  RIBBON, NEW_KINDS, needsProject, shortcutCommand, isTextField, navGroups, navLabel, viewName, readPrefs, clampPane,
  propsVisible, itemTip, PREF_DEFAULTS,
} from '../../ui/ribbon-core.js';
import { ICON_NAMES, icon } from '../../ui/icons.js';

const ENGINE_GROUPS = [
  ['Perencanaan', ['set', 'rek', 'rab', 'ahsp', 'hsp', 'hsd', 'vol']],
  ['Kebutuhan', ['mat', 'tk', 'alat']],
  ['Pelaksanaan', ['jad', 'mon', 'lh', 'ter']],
  ['Kontrak & tender', ['bq', 'rev', 'tkdn']],
  ['Dokumen', ['val', 'aman', 'cov', 'lap', 'pan', 'vid']],
];

function items(tab) {
  return tab.groups.flatMap((g) => g.items.flatMap((i) => (i.kind === 'stack' ? i.items : [i])));
}

test('every ribbon item has a known icon and exactly one command form', () => {
  for (const tab of RIBBON) {
    for (const item of items(tab)) {
      assert.ok(ICON_NAMES.includes(item.icon), `${item.label}: ${item.icon}`);
      assert.equal(Object.keys(item.cmd).length, 1, item.label);
    }
  }
  assert.deepEqual(RIBBON.map((t) => t.id), ['beranda', 'perencanaan', 'kebutuhan', 'pelaksanaan', 'kontrak', 'kontraktor', 'dokumen', 'bim', 'tampilan']);
  assert.deepEqual(NEW_KINDS.map((k) => k.id), ['blank', 'irg', 'bdg', 'nrm', 'tbg', 'smr', 'pnt', 'krk', 'emb', 'trs']);
  assert.equal(itemTip(items(RIBBON[0])[0]), 'Baru (Ctrl+N)');
  assert.equal(itemTip({ label: 'x', cmd: { soon: 'Segera hadir' } }), 'Segera hadir');
});

test('which commands need a project', () => {
  const cases = [
    [{ go: 'help' }, false], [{ go: 'rab' }, true], [{ go: 'bim' }, true], [{ run: ['rab', '#addb'] }, true],
    [{ act: 'new' }, false], [{ act: 'open' }, false], [{ act: 'save' }, true], [{ act: 'zoom:in' }, true],
    [{ act: 'theme:dark' }, false], [{ act: 'toggle:nav' }, false], [{ act: 'report' }, false], [{ act: 'file' }, false],
    [{ act: 'docs:dewa' }, true], [{ act: 'kon:ring' }, true], [{ act: 'bim:fit' }, true], [{ act: 'undo' }, true],
    [{ soon: 'nanti' }, false],
  ];
  for (const [cmd, want] of cases) assert.equal(needsProject(cmd), want, JSON.stringify(cmd));
});

test('keyboard shortcuts map to commands', () => {
  const k = (key, mods = {}) => ({ key, ctrlKey: false, shiftKey: false, metaKey: false, ...mods });
  const ctrl = { ctrlKey: true };
  const cases = [
    [k('s', ctrl), { act: 'save' }], [k('S', { ctrlKey: true, shiftKey: true }), { act: 'saveAs' }],
    [k('n', ctrl), { act: 'new' }], [k('N', { ctrlKey: true, shiftKey: true }), null], [k('o', { metaKey: true }), { act: 'open' }],
    [k('w', ctrl), { act: 'close' }], [k('k', ctrl), { act: 'find' }], [k('F3'), { act: 'find' }],
    [k('z', ctrl), { act: 'undo' }], [k('Z', { ctrlKey: true, shiftKey: true }), { act: 'redo' }], [k('y', ctrl), { act: 'redo' }],
    [k('=', ctrl), { act: 'zoom:in' }], [k('+', ctrl), { act: 'zoom:in' }], [k('-', ctrl), { act: 'zoom:out' }],
    [k('0', ctrl), { act: 'zoom:reset' }], [k('F1'), { go: 'help' }], [k('F1', ctrl), { ribbon: 'toggle' }],
    [k('s'), null], [k('Escape'), null],
  ];
  for (const [e, want] of cases) assert.deepEqual(shortcutCommand(e), want, JSON.stringify(e));
  assert.equal(shortcutCommand(k('z', ctrl), { inText: true }), null);
  assert.equal(shortcutCommand(k('y', ctrl), { inText: true }), null);
  assert.deepEqual(shortcutCommand(k('s', ctrl), { inText: true }), { act: 'save' });
  assert.deepEqual(shortcutCommand(k('Escape'), { backstageOpen: true }), { backstage: 'close' });
});

test('text fields keep Ctrl+Z for typing', () => {
  const cases = [
    [{ tagName: 'INPUT', type: 'text' }, true], [{ tagName: 'INPUT', type: 'checkbox' }, false], [{ tagName: 'INPUT', type: 'number' }, true],
    [{ tagName: 'INPUT', type: 'range' }, false], [{ tagName: 'TEXTAREA' }, true], [{ tagName: 'DIV', isContentEditable: true }, true],
    [{ tagName: 'BUTTON' }, false], [null, false],
  ];
  for (const [el, want] of cases) assert.equal(isTextField(el), want, JSON.stringify(el));
});

test('navigator groups insert the modules at their places', () => {
  const g = navGroups(ENGINE_GROUPS);
  assert.deepEqual(g.map((x) => x.name), ['Perencanaan', 'BIM', 'Kebutuhan', 'Pelaksanaan', 'Kontrak & tender', 'Dokumen']);
  assert.deepEqual(g[0].ids, ['set', 'rek', 'rab', 'ahsp', 'hsp', 'hsd', 'hrg', 'nil', 'kal', 'vol', 'ukur', 'hid']);
  assert.deepEqual(g[1].ids, ['bim']);
  assert.deepEqual(g[3].ids, ['jad', 'mon', 'lh', 'ter', 'kon']);
  assert.deepEqual(g[5].ids, ['docs', 'val', 'aman', 'cov', 'lap', 'pan', 'vid']);
  // The engine's own list is not changed.
  assert.deepEqual(ENGINE_GROUPS[0][1], ['set', 'rek', 'rab', 'ahsp', 'hsp', 'hsd', 'vol']);
});

test('without "ter" the navigator gets a separate group "Keuangan"', () => {
  const g = navGroups([['Perencanaan', ['set', 'hsd', 'vol']], ['Lain', ['x']]]);
  assert.deepEqual(g.find((x) => x.name === 'Keuangan').ids, ['kon']);
  assert.deepEqual(g.find((x) => x.name === 'Dokumen').ids, ['docs']);
  const bare = navGroups([]);
  assert.deepEqual(bare.map((x) => x.name), ['BIM', 'Dokumen', 'Keuangan', 'Kalkulator lapangan', 'Estimasi & penilaian',
    'Harga & sumber', 'Hidrolika & pompa', 'Penampang & STA']);
});

test('labels and view names', () => {
  const tabs = [['rab', 'RAB']];
  assert.equal(navLabel('kon', tabs), 'Keuangan proyek');
  assert.equal(navLabel('rab', tabs), 'RAB');
  assert.equal(viewName('bim', 'rab', tabs), 'BIM · Model 3D & BOQ');
  assert.equal(viewName('help', 'rab', tabs), 'Panduan');
  assert.equal(viewName('legacy', 'rab', tabs), 'RAB');
});

test('preferences merge over the defaults; unreadable counts as empty', () => {
  assert.deepEqual(readPrefs('{oops'), { ...PREF_DEFAULTS, closedGroups: [] });
  assert.deepEqual(readPrefs('[1]'), { ...PREF_DEFAULTS, closedGroups: [] });
  const p = readPrefs('{"zoom":1.3,"closedGroups":"x","docsProps":true}');
  assert.equal(p.zoom, 1.3);
  assert.deepEqual(p.closedGroups, []);
  assert.equal(p.nav, true);
  assert.equal(propsVisible(p, 'docs'), true);
  assert.equal(propsVisible({ ...p, props: false }, 'legacy'), false);
  assert.equal(propsVisible({ props: true }, 'kon'), false);
  assert.equal(clampPane(100), 180);
  assert.equal(clampPane(999), 460);
  assert.equal(clampPane(300.4), 300);
});

test('icons draw one outline path; unknown names draw "info"', () => {
  const svg = icon('save', 24);
  assert.match(svg, /width="24"/);
  assert.match(svg, /stroke-width="1.75"/);
  assert.match(svg, /fill="none"/);
  assert.equal(icon('no-such-icon'), icon('info'));
  assert.match(icon('info'), /width="20"/);
});
