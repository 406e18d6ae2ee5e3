import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { Syncer, hydrate, LS_PROJECT, NS_LS, IDB } from '../../ui/sync.js';
import { FakeClock } from './support/fake-clock.js';
import { FakeHost } from './support/fake-host.js';
import { FakeStorage } from './support/fake-storage.js';
import { FakeIndexedDB } from './support/fake-idb.js';

const VER = { db: 'ambarlis-sda-ver', store: 'v', ns: 'legacy.idb.ver' };
const FOTO = { db: 'ambarlis-sda-foto', store: 'f', ns: 'legacy.idb.foto' };

const settle = () => new Promise((resolve) => setImmediate(resolve));

function setup({ storage = {} } = {}) {
  const clock = new FakeClock();
  const host = new FakeHost();
  const ls = new FakeStorage(storage);
  const idb = new FakeIndexedDB();
  const syncer = new Syncer(host, { storage: ls, idb, ...clock });
  const states = [];
  syncer.onState = (s) => states.push(s);
  syncer.start();
  // Runs the quiet-time timer (if due) and waits for every write it started.
  const advance = async (ms) => { clock.advance(ms); await syncer.chain; };
  return { clock, host, ls, idb, syncer, states, advance };
}

describe('LS_PROJECT', () => {
  const cases = [
    ['rab-sda-v1', true], ['rab-sda-plist', true], ['rab-sda-p-abc', true], ['rab-sda-p-x\ny', true],
    ['rab-sda-p-', false], ['rab-sda-bk', false], ['rab-sda-v1x', false], ['xrab-sda-v1', false],
    ['rab-sda-v2', false], ['ambarlis-log', false], ['ambarlis-desktop-prefs', false],
  ];
  for (const [key, expected] of cases) {
    test(`${JSON.stringify(key)} ${expected ? 'belongs' : 'does not belong'} to the project`, () => {
      assert.equal(LS_PROJECT.test(key), expected);
    });
  }
});

describe('Syncer queueing and quiet time', () => {
  test('three sets within 300 ms give one put with the last value, 400 ms after the last set', async () => {
    const { host, syncer, advance } = setup();
    syncer.lsChanged('rab-sda-v1', 'a');
    await advance(150);
    syncer.lsChanged('rab-sda-v1', 'b');
    await advance(150);
    syncer.lsChanged('rab-sda-v1', 'c');
    await advance(399);
    assert.equal(host.calls.length, 0, 'nothing may be written before the quiet time has passed');
    await advance(1);
    assert.deepEqual(host.calls, [{ cmd: 'put', entries: [{ ns: NS_LS, key: 'rab-sda-v1', value: 'c' }] }]);
  });

  test('a burst of 100 writes within one second produces exactly one put', async () => {
    const { host, syncer, advance } = setup();
    for (let i = 0; i < 100; i++) {
      syncer.lsChanged('rab-sda-v1', `state ${i}`);
      syncer.queue('bim', 'elements', JSON.stringify({ i }));
      await advance(10);
    }
    await advance(400);
    assert.equal(host.count('put'), 1);
    assert.deepEqual(host.calls[0].entries, [
      { ns: NS_LS, key: 'rab-sda-v1', value: 'state 99' },
      { ns: 'bim', key: 'elements', value: '{"i":99}' },
    ]);
  });

  test('removing a project key queues its deletion; non-project keys queue nothing', async () => {
    const { host, syncer, states, clock, advance } = setup();
    syncer.lsChanged('rab-sda-bk', 'x');
    syncer.lsChanged('ambarlis-log', '[]');
    assert.equal(clock.pendingTimers, 0);
    assert.deepEqual(states, []);
    syncer.lsChanged('rab-sda-p-abc', null);
    await advance(400);
    assert.deepEqual(host.calls, [{ cmd: 'put', entries: [{ ns: NS_LS, key: 'rab-sda-p-abc', value: null }] }]);
  });

  test('a later deletion replaces an earlier value and vice versa', async () => {
    const { host, syncer, advance } = setup();
    syncer.queue('kon', 'd', '{"a":1}');
    syncer.queue('kon', 'd', null);
    syncer.lsChanged('rab-sda-plist', null);
    syncer.lsChanged('rab-sda-plist', '[1]');
    await advance(400);
    assert.deepEqual(host.calls[0].entries, [
      { ns: 'kon', key: 'd', value: null },
      { ns: NS_LS, key: 'rab-sda-plist', value: '[1]' },
    ]);
  });

  test('IndexedDB changes are queued as JSON text only for the two mirrored stores', async () => {
    const { host, syncer, advance } = setup();
    syncer.idbChanged('ambarlis-sda-ver', 'x', 1, { id: 1 });
    syncer.idbChanged('lain', 'v', 1, { id: 1 });
    syncer.idbChanged(VER.db, VER.store, undefined, { id: 2 });
    syncer.idbChanged(VER.db, VER.store, 7, { id: 7, pid: 'p', n: 'Versi 1' });
    syncer.idbChanged(FOTO.db, FOTO.store, 'foto-1', 'data:image/png;base64,AA==');
    syncer.idbChanged(FOTO.db, FOTO.store, ['a', 2], null);
    await advance(400);
    assert.deepEqual(host.calls, [{
      cmd: 'put',
      entries: [
        { ns: VER.ns, key: '7', value: '{"id":7,"pid":"p","n":"Versi 1"}' },
        { ns: FOTO.ns, key: '"foto-1"', value: '"data:image/png;base64,AA=="' },
        { ns: FOTO.ns, key: '["a",2]', value: null },
      ],
    }]);
  });

  test('the state goes busy on every change and ok after the write', async () => {
    const { syncer, states, advance } = setup();
    syncer.queue('hid', 'd', '{}');
    syncer.queue('hid', 'd', '{"q":1}');
    assert.deepEqual(states, ['busy', 'busy']);
    await advance(400);
    assert.deepEqual(states, ['busy', 'busy', 'ok']);
    assert.equal(syncer.pending, false);
  });
});

describe('Syncer rewrites after a clear', () => {
  test('clear then set sends one replace holding the current project keys and no put', async () => {
    const { host, syncer, ls, advance } = setup({ storage: { 'ambarlis-log': '[]', 'rab-sda-p-old': 'x' } });
    ls.clear();
    syncer.lsCleared();
    ls.setItem('rab-sda-v1', '{"v":2}');
    syncer.lsChanged('rab-sda-v1', '{"v":2}');
    ls.setItem('rab-sda-bk', 'device');
    ls.setItem('rab-sda-plist', '[]');
    syncer.lsChanged('rab-sda-plist', '[]');
    await advance(400);
    assert.deepEqual(host.calls, [{
      cmd: 'replaceNs', ns: NS_LS, entries: [['rab-sda-v1', '{"v":2}'], ['rab-sda-plist', '[]']],
    }]);
  });

  test('a cleared store is rewritten from its records; other entries still go in one put', async () => {
    const { host, syncer, idb, advance } = setup();
    await hydrate([
      { ns: VER.ns, key: '2', value: '{"id":2,"pid":"b"}' },
      { ns: VER.ns, key: '1', value: '{"id":1,"pid":"a"}' },
      { ns: FOTO.ns, key: '"f"', value: '"x"' },
    ], { storage: new FakeStorage(), idb });
    syncer.idbCleared(VER.db, VER.store);
    syncer.idbChanged(VER.db, VER.store, 1, { id: 1, pid: 'a' });
    syncer.idbChanged(FOTO.db, FOTO.store, 'g', 'y');
    syncer.idbCleared('lain', 'v');
    await advance(400);
    assert.deepEqual(host.calls, [
      { cmd: 'replaceNs', ns: VER.ns, entries: [['1', '{"id":1,"pid":"a"}'], ['2', '{"id":2,"pid":"b"}']] },
      { cmd: 'put', entries: [{ ns: FOTO.ns, key: '"g"', value: '"y"' }] },
    ]);
    assert.deepEqual(idb.transactions.at(-1), { db: VER.db, store: VER.store, mode: 'readonly' });
  });
});

describe('Syncer failures', () => {
  test('a failed put keeps its entries; a key changed meanwhile goes out with its newer value only', async () => {
    const { host, syncer, states, clock, advance } = setup();
    host.failNext('Gagal membaca/menulis file proyek: disk I/O error');
    syncer.lsChanged('rab-sda-v1', 'old');
    syncer.queue('docs', 'f', '{"n":1}');
    await advance(400);
    assert.equal(syncer.error, 'Gagal membaca/menulis file proyek: disk I/O error');
    assert.equal(states.at(-1), 'err');
    assert.equal(syncer.lastOk, 0);
    assert.equal(syncer.pending, true);
    // The timer's write has no caller; its promise still carries the failure.
    await assert.rejects(clock.outcomes.at(-1), { message: 'Gagal membaca/menulis file proyek: disk I/O error' });

    syncer.lsChanged('rab-sda-v1', 'new');
    await advance(400);
    assert.equal(host.calls.length, 2);
    assert.deepEqual(host.calls[1].entries, [
      { ns: NS_LS, key: 'rab-sda-v1', value: 'new' },
      { ns: 'docs', key: 'f', value: '{"n":1}' },
    ]);
    assert.equal(syncer.error, null);
    assert.equal(syncer.lastOk, clock.now());
    assert.equal(states.at(-1), 'ok');
  });

  test('nothing is retried by itself after a failure', async () => {
    const { host, syncer, clock, advance } = setup();
    host.failNext('rusak');
    syncer.queue('nil', 'd', '{}');
    await advance(400);
    await advance(60_000);
    assert.equal(host.calls.length, 1);
    assert.equal(clock.pendingTimers, 0);
  });

  test('an entry that failed while its key was changed during the write keeps the newer value', async () => {
    const { host, syncer, advance } = setup();
    host.hold();
    host.failNext('rusak');
    syncer.queue('kal', 'd', '"v1"');
    syncer.queue('kal', 'x', '"keep"');
    const first = syncer.flush();
    await settle();
    syncer.queue('kal', 'd', '"v2"');
    host.release();
    await assert.rejects(first, /rusak/);
    await advance(400);
    assert.deepEqual(host.calls[1].entries, [
      { ns: 'kal', key: 'x', value: '"keep"' },
      { ns: 'kal', key: 'd', value: '"v2"' },
    ]);
  });

  test('a failed replace keeps the namespace marked for a rewrite', async () => {
    const { host, syncer, ls } = setup({ storage: { 'rab-sda-v1': 'a' } });
    host.failNext('rusak');
    syncer.lsCleared();
    await assert.rejects(syncer.flush(), /rusak/);
    assert.deepEqual([...syncer.resync], [NS_LS]);
    ls.setItem('rab-sda-v1', 'b');
    await syncer.flush();
    assert.deepEqual(host.calls[1], { cmd: 'replaceNs', ns: NS_LS, entries: [['rab-sda-v1', 'b']] });
  });

  test('flush rejects with the write error so that Save can report it', async () => {
    const { host, syncer } = setup();
    host.failNext('Belum ada file proyek yang dibuka.');
    syncer.queue('ukur', 'd', '{}');
    await assert.rejects(syncer.flush(), { message: 'Belum ada file proyek yang dibuka.' });
    // The chain survives: the next flush writes again.
    await syncer.flush();
    assert.equal(host.count('put'), 2);
  });
});

describe('Syncer ordering and lifecycle', () => {
  test('flush during a running write waits for it, then writes what was queued meanwhile', async () => {
    const { host, syncer, clock } = setup();
    host.hold();
    syncer.queue('hrg', 'd', '1');
    clock.advance(400);
    await settle();
    // First write is in flight.
    syncer.queue('hrg', 'd', '2');
    const second = syncer.flush();
    await settle();
    assert.equal(host.calls.length, 1, 'the second write must not start before the first has finished');
    host.release();
    await second;
    assert.deepEqual(host.calls.map((c) => c.entries[0].value), ['1', '2']);
  });

  test('a flush with nothing pending sends nothing', async () => {
    const { host, syncer } = setup();
    await syncer.flush();
    assert.equal(host.calls.length, 0);
  });

  test('nothing is collected while off, and stop forgets the queue and the timer', async () => {
    const { host, syncer, clock, advance } = setup();
    syncer.stop();
    syncer.lsChanged('rab-sda-v1', 'x');
    syncer.queue('bim', 'model', '{}');
    syncer.lsCleared();
    syncer.idbCleared(VER.db, VER.store);
    assert.equal(syncer.pending, false);
    syncer.start();
    syncer.queue('bim', 'model', '{}');
    syncer.stop();
    assert.equal(clock.pendingTimers, 0);
    assert.equal(syncer.pending, false);
    syncer.start();
    await advance(1000);
    await syncer.flush();
    assert.equal(host.calls.length, 0);
  });

  test("a write that fails after stop does not leak its entries into the next project", async () => {
    const { host, syncer } = setup();
    host.hold();
    host.failNext('rusak');
    syncer.queue('docs', 'ed', '"proyek A"');
    const write = syncer.flush();
    await settle();
    syncer.stop();
    syncer.start();
    host.release();
    await assert.rejects(write);
    syncer.queue('docs', 'x', '"proyek B"');
    await syncer.flush();
    assert.deepEqual(host.calls[1].entries, [{ ns: 'docs', key: 'x', value: '"proyek B"' }]);
  });
});

describe('hydrate', () => {
  function stores() {
    return { storage: new FakeStorage({ 'rab-sda-v1': 'lama', 'rab-sda-p-lama': 'x', 'ambarlis-desktop-prefs': '{}' }), idb: new FakeIndexedDB() };
  }

  const project = [
    { ns: NS_LS, key: 'rab-sda-v1', value: '{"proyek":"Bendung"}' },
    { ns: NS_LS, key: 'rab-sda-bk', value: 'bukan proyek' },
    { ns: 'legacy', key: 'rab-sda-plist', value: 'salah namespace' },
    { ns: VER.ns, key: '3', value: '{"id":3,"pid":"p1"}' },
    { ns: FOTO.ns, key: '["f",1]', value: '{"src":"data:,"}' },
  ];

  test('fills local storage and both stores with exactly the project', async () => {
    const env = stores();
    await hydrate(project, env);
    assert.deepEqual(env.storage.toObject(), { 'ambarlis-desktop-prefs': '{}', 'rab-sda-v1': '{"proyek":"Bendung"}' });
    assert.deepEqual(env.idb.dump(VER.db, VER.store), [[3, { id: 3, pid: 'p1' }]]);
    assert.deepEqual(env.idb.dump(FOTO.db, FOTO.store), [[['f', 1], { src: 'data:,' }]]);
    assert.equal(env.idb.openConnections, 0, 'every database is closed again');
  });

  test('creates the stores with the engine schema at version 1', async () => {
    const env = stores();
    await hydrate([], env);
    assert.deepEqual(env.idb.schema(VER.db, VER.store), { keyPath: 'id', indexes: { pid: 'pid' } });
    assert.deepEqual(env.idb.schema(FOTO.db, FOTO.store), { keyPath: null, indexes: {} });
    assert.deepEqual(IDB.map((d) => [d.db, d.store, d.ns]), [[VER.db, VER.store, VER.ns], [FOTO.db, FOTO.store, FOTO.ns]]);
    assert.equal(env.idb.dbs.get(VER.db).version, 1);
  });

  test('an empty list leaves no project key and both stores empty', async () => {
    const env = stores();
    await hydrate(project, env);
    await hydrate([], env);
    assert.deepEqual(env.storage.toObject(), { 'ambarlis-desktop-prefs': '{}' });
    assert.deepEqual(env.idb.dump(VER.db, VER.store), []);
    assert.deepEqual(env.idb.dump(FOTO.db, FOTO.store), []);
  });

  const badData = [
    ['a value that is not JSON', { ns: VER.ns, key: '1', value: '{id:1' }, /nilai untuk kunci 1 di "legacy\.idb\.ver" bukan JSON/],
    ['a key that is not JSON', { ns: FOTO.ns, key: 'foto', value: '"x"' }, /: kunci foto di "legacy\.idb\.foto" bukan JSON/],
    ['a version record without its id', { ns: VER.ns, key: '1', value: '{"pid":"p"}' }, /id pada nilai untuk kunci 1 di/],
    ['a key that cannot be a record key', { ns: FOTO.ns, key: 'true', value: '"x"' }, /kunci true di "legacy\.idb\.foto" tidak bisa dipakai sebagai kunci/],
  ];
  for (const [name, entry, message] of badData) {
    test(`${name} fails hydrate and touches nothing`, async () => {
      const env = stores();
      const before = env.storage.toObject();
      await assert.rejects(hydrate([project[0], project[3], entry], env), message);
      assert.deepEqual(env.storage.toObject(), before);
      assert.equal(env.idb.transactions.length, 0);
    });
  }

  test('a store write that fails leaves no project data behind', async () => {
    const env = stores();
    await hydrate(project, env);
    env.idb.failNextTransactions(null);
    await assert.rejects(hydrate(project, env), { message: 'transaksi dibatalkan' });
    assert.deepEqual(env.storage.toObject(), { 'ambarlis-desktop-prefs': '{}' });
    assert.deepEqual(env.idb.dump(VER.db, VER.store), []);
    assert.deepEqual(env.idb.dump(FOTO.db, FOTO.store), []);
  });

  test('what hydrate wrote reads back unchanged through a rewrite', async () => {
    const { host, syncer, ls, idb } = setup();
    const entries = [
      { ns: NS_LS, key: 'rab-sda-p-1', value: 'teks apa saja' },
      { ns: VER.ns, key: '"a"', value: '{"id":"a","pid":"p","isi":[1,2]}' },
      { ns: FOTO.ns, key: '5', value: '"data:image/jpeg;base64,/9j/"' },
    ];
    await hydrate(entries, { storage: ls, idb });
    syncer.lsCleared();
    syncer.idbCleared(VER.db, VER.store);
    syncer.idbCleared(FOTO.db, FOTO.store);
    await syncer.flush();
    const written = host.calls.flatMap((c) => c.entries.map(([key, value]) => ({ ns: c.ns, key, value })));
    assert.deepEqual(written, entries);
  });
});
