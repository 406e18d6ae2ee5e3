// The bridge script run against a small fake page: what it reports to the shell's facade,
// what it routes outside, and that it stays silent without a same-origin shell.
import test from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import vm from 'node:vm';
import { FakeClock } from './support/fake-clock.js';

const SOURCE = readFileSync(new URL('../../ui/bridge/bridge.js', import.meta.url), 'utf8');

class Target {
  constructor() { this.listeners = []; }
  addEventListener(type, fn, opts) { this.listeners.push({ type, fn, opts }); }
  fire(type, props = {}) {
    const e = {
      type, defaultPrevented: false, stopped: false,
      preventDefault() { this.defaultPrevented = true; },
      stopImmediatePropagation() { this.stopped = true; },
      ...props,
    };
    for (const l of this.listeners) if (l.type === type) l.fn(e);
    return e;
  }
}

/** A fake element: tag, attributes, a parent chain for `closest`, children for `querySelector`. */
function el(tagName, attrs = {}, parent = null) {
  const node = {
    tagName: tagName.toUpperCase(), attrs: { ...attrs }, parent, children: [], removed: false, naturalWidth: 0,
    getAttribute: (n) => (n in node.attrs ? node.attrs[n] : null),
    hasAttribute: (n) => n in node.attrs,
    remove() { node.removed = true; },
    matches(sel) {
      const m = /^([a-z]*)(?:\[([a-z-]+)\])?$/.exec(sel);
      return (!m[1] || node.tagName === m[1].toUpperCase()) && (!m[2] || node.hasAttribute(m[2]));
    },
    closest(sel) {
      for (let n = node; n; n = n.parent) if (n.matches(sel)) return n;
      return null;
    },
    querySelector(sel) {
      for (const c of node.children) {
        if (c.matches(sel)) return c;
        const d = c.querySelector(sel);
        if (d) return d;
      }
      return null;
    },
  };
  if (parent) parent.children.push(node);
  return node;
}

function fakeStorageClass() {
  function Storage() { this.map = new Map(); }
  Storage.prototype.setItem = function setItem(k, v) {
    if (this.full) throw Object.assign(new Error('quota'), { name: 'QuotaExceededError' });
    this.map.set(String(k), String(v));
  };
  Storage.prototype.getItem = function getItem(k) { return this.map.has(k) ? this.map.get(k) : null; };
  Storage.prototype.removeItem = function removeItem(k) { this.map.delete(k); };
  Storage.prototype.clear = function clear() { this.map.clear(); };
  return Storage;
}

function fakeIdb() {
  function IDBObjectStore(dbName, name) { this.name = name; this.transaction = { db: { name: dbName } }; }
  const request = (result) => {
    const r = new Target();
    r.result = result;
    return r;
  };
  IDBObjectStore.prototype.put = function put(value, key) { return request(key ?? value.id); };
  IDBObjectStore.prototype.add = function add(value, key) { return request(key ?? value.id); };
  IDBObjectStore.prototype.delete = function del() { return request(undefined); };
  IDBObjectStore.prototype.clear = function clear() { return request(undefined); };
  return IDBObjectStore;
}

/** A facade that records every call; `answers` gives return values per member. */
function facade(answers = {}) {
  const calls = [];
  const shell = new Proxy({}, {
    get: (_, name) => (...args) => {
      calls.push([name, ...args]);
      const a = answers[name];
      return typeof a === 'function' ? a(...args) : a;
    },
  });
  return { shell, calls, of: (name) => calls.filter((c) => c[0] === name).map((c) => c.slice(1)) };
}

/**
 * Runs the bridge on a fresh fake page. `parent`: 'shell' (same-origin shell with a facade),
 * 'none' (opened alone), 'foreign' (a parent whose window cannot be read), 'bare' (same-origin
 * parent without a facade).
 */
function page({ parent = 'shell', answers, agn } = {}) {
  const clock = new FakeClock();
  const Storage = fakeStorageClass();
  const IDBObjectStore = fakeIdb();
  const fac = facade(answers);
  const doc = new Target();
  const classes = new Set();
  const head = { added: [], appendChild(n) { this.added.push(n); } };
  Object.assign(doc, {
    documentElement: { classList: { add: (c) => classes.add(c) } },
    head,
    createElement: (tag) => ({ tagName: tag.toUpperCase() }),
  });
  const win = new Target();
  const parents = {
    shell: { AmbarlisShell: fac.shell },
    bare: {},
    foreign: Object.defineProperty({}, 'AmbarlisShell', { get() { throw new Error('SecurityError'); } }),
    none: win,
  };
  Object.assign(win, {
    document: doc, parent: parents[parent], Storage, IDBObjectStore, URL,
    localStorage: new Storage(), sessionStorage: new Storage(),
    location: { href: 'http://127.0.0.1:4000/legacy/index.html?g=3' },
    setTimeout: clock.setTimeout, clearTimeout: clock.clearTimeout,
    open: () => 'native window',
    AGN: agn,
  });
  vm.runInNewContext(SOURCE, { window: win });
  return { win, doc, clock, classes, head, Storage, IDBObjectStore, ...fac };
}

/** An engine stand-in whose `undoRec` answers as a real history would for distinct writes. */
function engine(tab = 'set') {
  const rec = [];
  return {
    rec,
    tab: () => tab,
    undoRec: () => { rec.push(true); return true; },
    rabRow: (i) => ({ i, id: 'r' + i }),
  };
}

test('five storage writes 100 ms apart record one undo step 450 ms after the fifth', () => {
  const agn = engine();
  const p = page({ agn });
  for (let i = 0; i < 5; i++) {
    p.win.localStorage.setItem('rab-sda-v1', `{"n":${i}}`);
    p.clock.advance(100);
  }
  assert.equal(agn.rec.length, 0, 'nothing recorded during the burst');
  p.clock.advance(349);
  assert.equal(agn.rec.length, 0, 'not yet 450 ms after the fifth write');
  p.clock.advance(1);
  assert.equal(agn.rec.length, 1);
  assert.equal(p.of('undoChanged').length, 1);
  assert.deepEqual(p.of('lsChanged').map((c) => c[1]), ['{"n":0}', '{"n":1}', '{"n":2}', '{"n":3}', '{"n":4}']);
});

test('an undo step that records nothing, or an engine that throws, tells the shell nothing', () => {
  for (const undoRec of [() => false, () => { throw new Error('busy'); }]) {
    const p = page({ agn: { ...engine(), undoRec } });
    p.win.localStorage.setItem('k', 'v');
    p.clock.advance(450);
    assert.equal(p.of('undoChanged').length, 0);
  }
});

test('local storage changes are reported as text, session storage is not', () => {
  const p = page({ agn: engine() });
  p.win.localStorage.setItem('rab-sda-v1', 42);
  p.win.localStorage.removeItem('rab-sda-v1');
  p.win.localStorage.clear();
  p.win.sessionStorage.setItem('rab-sda-v1', 'x');
  p.win.sessionStorage.removeItem('rab-sda-v1');
  p.win.sessionStorage.clear();
  assert.deepEqual(p.calls.filter((c) => c[0].startsWith('ls')),
    [['lsChanged', 'rab-sda-v1', '42'], ['lsChanged', 'rab-sda-v1', null], ['lsCleared']]);
  assert.equal(p.win.sessionStorage.getItem('rab-sda-v1'), null, 'the operations still work');
  p.clock.advance(1000);
  assert.equal(p.of('undoChanged').length, 1, 'session writes start no undo timer of their own');
});

test('a write the storage refuses throws to the engine and is not reported', () => {
  const p = page({ agn: engine() });
  p.win.localStorage.full = true;
  assert.throws(() => p.win.localStorage.setItem('rab-sda-v1', 'x'), { name: 'QuotaExceededError' });
  assert.equal(p.of('lsChanged').length, 0);
});

test('a failing facade does not break storage writes', () => {
  const p = page({ agn: engine(), answers: { lsChanged: () => { throw new Error('shell gone'); } } });
  p.win.localStorage.setItem('a', '1');
  assert.equal(p.win.localStorage.getItem('a'), '1');
});

test('IndexedDB writes are reported after success with the key the request produced', () => {
  const p = page();
  const store = new p.IDBObjectStore('ambarlis-sda-ver', 'v');
  const fotos = new p.IDBObjectStore('ambarlis-sda-foto', 'f');
  const reqs = [store.put({ id: 7, n: 'a' }), fotos.add('data:x', 'ph1'), store.delete(7), fotos.clear()];
  assert.equal(p.calls.filter((c) => c[0].startsWith('idb')).length, 0, 'nothing before success');
  reqs.forEach((r) => r.fire('success'));
  assert.deepEqual(p.calls.filter((c) => c[0].startsWith('idb')), [
    ['idbChanged', 'ambarlis-sda-ver', 'v', 7, { id: 7, n: 'a' }],
    ['idbChanged', 'ambarlis-sda-foto', 'f', 'ph1', 'data:x'],
    ['idbChanged', 'ambarlis-sda-ver', 'v', 7, null],
    ['idbCleared', 'ambarlis-sda-foto', 'f'],
  ]);
});

test('links with external schemes open outside and do not navigate; others are left alone', () => {
  const cases = [
    ['mailto:ppk@pu.go.id', 'mailto:ppk@pu.go.id'],
    ['MAILTO:PPK@PU.GO.ID', 'mailto:PPK@PU.GO.ID'],
    ['tel:+62211234', 'tel:+62211234'],
    ['https://pu.go.id/a', 'https://pu.go.id/a'],
    ['HTTP://example.org', 'http://example.org/'],
    ['#rab', null],
    ['javascript:void(0)', null],
    ['file:///etc/passwd', null],
    ['/legacy/index.html', null],
    ['http://127.0.0.1:4000/panduan/', null],
    ['http://127.0.0.1:4001/', 'http://127.0.0.1:4001/'],
  ];
  for (const [href, opened] of cases) {
    const p = page();
    const a = el('a', { href });
    const inner = el('span', {}, a);
    const e = p.doc.fire('click', { target: inner });
    assert.deepEqual(p.of('openExternal'), opened ? [[opened]] : [], href);
    assert.equal(e.defaultPrevented, Boolean(opened), href);
  }
});

test('a relative link resolves against the engine page and stays inside', () => {
  const p = page();
  const e = p.doc.fire('click', { target: el('a', { href: '../panduan/index.html' }) });
  assert.equal(e.defaultPrevented, false);
  assert.deepEqual(p.of('openExternal'), []);
});

test('window.open only ever opens external addresses outside and returns nothing', () => {
  const p = page();
  assert.equal(p.win.open('https://youtu.be/x', '_blank'), undefined);
  assert.equal(p.win.open('laporan.html'), undefined);
  assert.equal(p.win.open('http://127.0.0.1:4000/legacy/cetak.html'), undefined);
  assert.equal(p.win.open(), undefined);
  assert.deepEqual(p.of('openExternal'), [['https://youtu.be/x']]);
});

test('keys handled by the shell stop there; others go on to the engine', () => {
  const p = page({ answers: { shortcut: (e) => e.key === 's' } });
  const saved = p.win.fire('keydown', { key: 's', ctrlKey: true });
  const typed = p.win.fire('keydown', { key: 'a' });
  assert.equal(saved.defaultPrevented && saved.stopped, true);
  assert.equal(typed.defaultPrevented || typed.stopped, false);
  assert.equal(p.win.listeners.find((l) => l.type === 'keydown').opts, true, 'a capturing listener');
});

test('Ctrl+wheel goes to the shell zoom; a plain wheel scrolls', () => {
  const p = page({ answers: { zoomWheel: () => true } });
  const zoom = p.win.fire('wheel', { ctrlKey: true, deltaY: -100 });
  const scroll = p.win.fire('wheel', { ctrlKey: false, deltaY: 100 });
  assert.equal(zoom.defaultPrevented, true);
  assert.equal(scroll.defaultPrevented, false);
  assert.deepEqual(p.of('zoomWheel'), [[-100]]);
  assert.equal(p.win.listeners.find((l) => l.type === 'wheel').opts.passive, false);
});

test('an old-generation shell that declines zoom leaves the web view its own zoom', () => {
  const p = page({ answers: { zoomWheel: () => false } });
  assert.equal(p.win.fire('wheel', { ctrlKey: true, deltaY: 50 }).defaultPrevented, false);
});

test('RAB row focus is reported once per row and only on tab rab', () => {
  const table = el('table');
  const rows = [0, 1].map((i) => {
    const tr = el('tr', {}, table);
    el('input', { 'data-i': String(i) }, el('td', {}, tr));
    return el('textarea', {}, el('td', {}, tr));
  });
  const p = page({ agn: engine('rab') });
  p.doc.fire('focusin', { target: rows[0] });
  p.doc.fire('focusin', { target: rows[0] });
  p.doc.fire('focusin', { target: rows[1] });
  p.doc.fire('focusin', { target: el('input') });
  assert.deepEqual(p.of('rabFocus'), [[{ i: 0, id: 'r0' }], [{ i: 1, id: 'r1' }]]);

  const byId = page({ agn: { ...engine('rab'), rabRows: () => [{ id: 'ra' }, { id: 'rb' }] } });
  byId.doc.fire('focusin', { target: el('textarea', {}, el('td', {}, el('tr', { 'data-id': 'rb' }))) });
  byId.doc.fire('focusin', { target: el('textarea', {}, el('td', {}, el('tr', { 'data-id': 'gone' }))) });
  assert.deepEqual(byId.of('rabFocus'), [[{ i: 1, id: 'r1' }]], 'a row known only by its id');

  const other = page({ agn: engine('hsd') });
  other.doc.fire('focusin', { target: rows[0] });
  assert.deepEqual(other.of('rabFocus'), []);
});

test('errors and rejections are logged in their shapes', () => {
  const p = page();
  p.win.fire('error', { message: 'x is not defined', filename: 'http://h/legacy/engine/rab.js', lineno: 12 });
  p.win.fire('error', { message: 'Script error.' });
  p.win.fire('unhandledrejection', { reason: { stack: 'Error: boom\n  at f', message: 'boom' } });
  p.win.fire('unhandledrejection', { reason: 'plain' });
  assert.deepEqual(p.of('logError').map((c) => c[0]), [
    'x is not defined @ http://h/legacy/engine/rab.js:12',
    'Script error.',
    'promise: Error: boom\n  at f',
    'promise: plain',
  ]);
});

test('inside the shell: desktop class, one style sheet and a frozen host forwarding to the facade', async () => {
  const p = page({ answers: { saveDownload: async (n) => 'C:/x/' + n } });
  assert.ok(p.classes.has('desktop'));
  assert.equal(p.head.added.length, 1);
  assert.match(p.head.added[0].textContent, /html\.desktop header\.top, html\.desktop #tabs \{ display: none/);
  const host = p.win.AmbarlisHost;
  assert.ok(Object.isFrozen(host));
  assert.equal(await host.save('RAB.xlsx', new Uint8Array(1)), 'C:/x/RAB.xlsx');
  host.rendered('rek');
  host.ready();
  assert.deepEqual(p.of('legacyRendered'), [['rek']]);
  assert.equal(p.of('legacyReady')[0][0], p.win);
  assert.throws(() => { 'use strict'; p.win.AmbarlisHost = {}; }, TypeError);
});

test('without a same-origin shell nothing is reported, wrapped or published', () => {
  for (const parent of ['none', 'foreign', 'bare']) {
    const p = page({ parent, agn: engine('rab') });
    const proto = { ...p.Storage.prototype };
    p.win.localStorage.setItem('rab-sda-v1', '{}');
    p.clock.advance(1000);
    assert.equal(p.win.open('https://x.org'), 'native window', parent);
    assert.equal(p.win.AmbarlisHost, undefined, parent);
    assert.equal(p.classes.size, 0, parent);
    assert.equal(p.head.added.length, 0, parent);
    assert.equal(p.Storage.prototype.setItem, proto.setItem, parent);
    assert.equal(p.doc.fire('click', { target: el('a', { href: 'mailto:a@b.c' }) }).defaultPrevented, false);
    assert.deepEqual(p.calls, [], parent);
  }
});

test('video thumbnails that fail or are too narrow are removed, with or without a shell', () => {
  for (const parent of ['shell', 'none']) {
    const p = page({ parent });
    const imgs = [
      ['error', 640, { 'data-vth': '' }, true],
      ['load', 120, { 'data-vth': '' }, true],
      ['load', 200, { 'data-vth': '' }, false],
      ['error', 0, {}, false],
      ['load', 50, {}, false],
    ].map(([type, w, attrs, gone]) => {
      const img = el('img', attrs);
      img.naturalWidth = w;
      p.doc.fire(type, { target: img });
      return [img.removed, gone];
    });
    for (const [removed, gone] of imgs) assert.equal(removed, gone, parent);
    assert.ok(p.doc.listeners.filter((l) => l.type === 'load' || l.type === 'error').every((l) => l.opts === true));
  }
});
