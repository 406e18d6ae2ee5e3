// The sync layer and the host in real Chromium against the real native core
// in serve mode: project entries hydrate the page's storage, page changes come
// back into the project file, and a write the server fails is not lost.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync, mkdtempSync, rmSync } from 'node:fs';
import { spawn, spawnSync } from 'node:child_process';
import { createInterface } from 'node:readline';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startServe, ambarlisBin } from './support/serve.mjs';
import { launchBrowser } from './support/browser.mjs';

const CHROMIUM = process.env.CHROMIUM_BIN || '/usr/bin/chromium';
const missing = !existsSync(ambarlisBin) ? `${ambarlisBin} is not built (make build)`
  : !existsSync(CHROMIUM) ? `${CHROMIUM} is not installed` : false;
// The failed-write test locks the project file from a second SQLite connection.
const noLocker = spawnSync('python3', ['-c', 'import sqlite3'], { stdio: 'ignore' }).status === 0
  ? false : 'python3 with its sqlite3 module is needed to lock the project file';

const PROJECT = [
  { ns: 'legacy.ls', key: 'rab-sda-v1', value: '{"proyek":"Bendung Kali Bawang"}' },
  { ns: 'legacy.ls', key: 'rab-sda-p-1', value: 'catatan' },
  { ns: 'legacy.idb.ver', key: '1', value: '{"id":1,"pid":"p1","n":"Versi awal"}' },
  { ns: 'legacy.idb.foto', key: '"foto-1"', value: '"data:image/png;base64,iVBORw0KGgo="' },
  { ns: 'kon', key: 'd', value: '{"k":[]}' },
];

// Runs in the page: loads the modules the shell uses and a reader of the
// page's project storage.
async function installModules() {
  const host = await import('/host.js');
  const sync = await import('/sync.js');
  async function readStore({ db, store }) {
    const conn = await sync.openIdb(indexedDB, { ...sync.IDB.find((d) => d.db === db) });
    try {
      const tx = conn.transaction(store, 'readonly');
      const keys = tx.objectStore(store).getAllKeys();
      const values = tx.objectStore(store).getAll();
      await new Promise((resolve, reject) => { tx.oncomplete = resolve; tx.onerror = () => reject(tx.error); });
      return keys.result.map((k, i) => [k, values.result[i]]);
    } finally {
      conn.close();
    }
  }
  async function readAll() {
    const ls = {};
    for (let i = 0; i < localStorage.length; i++) {
      const key = localStorage.key(i);
      if (sync.LS_PROJECT.test(key)) ls[key] = localStorage.getItem(key);
    }
    return { ls, ver: await readStore(sync.IDB[0]), foto: await readStore(sync.IDB[1]) };
  }
  // Resolves with the next "ok" or "err" report of the Syncer.
  function settled(syncer) {
    return new Promise((resolve) => {
      syncer.onState = (state) => { if (state !== 'busy') resolve(state); };
    });
  }
  window.__t = { ...host, ...sync, readAll, settled };
  return host.isDesktop;
}

// Holds SQLite's exclusive lock on a file until release() is called, longer
// than the native core's busy time-out, so that its next write fails.
async function lockFile(path) {
  const script = [
    'import sqlite3, sys',
    'c = sqlite3.connect(sys.argv[1], isolation_level=None, timeout=10)',
    "c.execute('BEGIN EXCLUSIVE')",
    "print('locked', flush=True)",
    'sys.stdin.readline()',
    "c.execute('ROLLBACK')",
  ].join('\n');
  const child = spawn('python3', ['-c', script, path], { stdio: ['pipe', 'pipe', 'inherit'] });
  await new Promise((resolve, reject) => {
    child.once('error', reject);
    child.once('exit', (code) => reject(new Error(`lock helper exited (${code})`)));
    createInterface({ input: child.stdout }).once('line', resolve);
  });
  return async function release() {
    const exited = new Promise((resolve) => child.once('exit', resolve));
    child.stdin.end('\n');
    await exited;
  };
}

const id = (e) => `${e.ns}\0${e.key}`;

function sortEntries(list) {
  return [...list].sort((a, b) => (id(a) < id(b) ? -1 : 1));
}

// The project with some entries changed; an entry without a value is dropped.
function edited(base, changes) {
  const all = new Map(base.map((e) => [id(e), e]));
  for (const e of changes) {
    if (e.value === undefined) all.delete(id(e));
    else all.set(id(e), e);
  }
  return sortEntries([...all.values()]);
}

describe('project data sync against serve mode', { skip: missing }, () => {
  let serve;
  let browser;
  let page;

  before(async () => {
    serve = await startServe();
    browser = await launchBrowser();
    page = browser.page;
    await page.goto(serve.authUrl);
    // A blank page of the same origin: the modules under test run without the shell around them.
    await page.goto(`${serve.origin}/__leer`);
    assert.equal(await page.evaluate(installModules), true, 'serve mode must select the native host');
  });

  after(async () => {
    await browser?.close();
    await serve?.stop();
  });

  async function openProject(entries) {
    const info = await serve.invoke('project_new');
    await serve.invoke('project_put', { entries });
    return info;
  }

  async function fileEntries() {
    return sortEntries(await serve.invoke('project_entries', { prefix: '' }));
  }

  test('hydrate fills local storage and both stores with exactly the project', async () => {
    await openProject(PROJECT);
    const view = await page.evaluate(async () => {
      localStorage.setItem('rab-sda-p-lama', 'proyek sebelumnya');
      localStorage.setItem('ambarlis-desktop-prefs', '{"zoom":1}');
      const { host, hydrate, readAll } = window.__t;
      await hydrate(await host.entries('legacy'));
      return { ...(await readAll()), prefs: localStorage.getItem('ambarlis-desktop-prefs') };
    });
    assert.deepEqual(view, {
      ls: { 'rab-sda-v1': '{"proyek":"Bendung Kali Bawang"}', 'rab-sda-p-1': 'catatan' },
      ver: [[1, { id: 1, pid: 'p1', n: 'Versi awal' }]],
      foto: [['foto-1', 'data:image/png;base64,iVBORw0KGgo=']],
      prefs: '{"zoom":1}',
    });
  });

  test('a changed key and record reach the project file after the quiet time', async () => {
    await openProject(PROJECT);
    const result = await page.evaluate(async () => {
      const { host, hydrate, Syncer, IDB, openIdb, settled } = window.__t;
      await hydrate(await host.entries('legacy'));
      const syncer = new Syncer(host);
      syncer.start();
      const done = settled(syncer);
      localStorage.setItem('rab-sda-v1', '{"proyek":"Bendung Kali Bawang","v":2}');
      syncer.lsChanged('rab-sda-v1', localStorage.getItem('rab-sda-v1'));
      localStorage.setItem('rab-sda-bk', 'cadangan perangkat');
      syncer.lsChanged('rab-sda-bk', 'cadangan perangkat');
      const db = await openIdb(indexedDB, IDB[0]);
      const record = { id: 2, pid: 'p1', n: 'Versi kedua' };
      await new Promise((resolve, reject) => {
        const tx = db.transaction('v', 'readwrite');
        tx.objectStore('v').put(record);
        tx.oncomplete = resolve;
        tx.onerror = () => reject(tx.error);
      });
      db.close();
      syncer.idbChanged('ambarlis-sda-ver', 'v', 2, record);
      syncer.queue('kon', 'd', '{"k":[1]}');
      const state = await done;
      syncer.stop();
      return { state, error: syncer.error };
    });
    assert.deepEqual(result, { state: 'ok', error: null });
    assert.deepEqual(await fileEntries(), edited(PROJECT, [
      { ns: 'legacy.ls', key: 'rab-sda-v1', value: '{"proyek":"Bendung Kali Bawang","v":2}' },
      { ns: 'legacy.idb.ver', key: '2', value: '{"id":2,"pid":"p1","n":"Versi kedua"}' },
      { ns: 'kon', key: 'd', value: '{"k":[1]}' },
    ]));
  });

  test('a write the server fails is kept and goes out with the next change', { skip: noLocker }, async () => {
    const info = await openProject(PROJECT);
    await page.evaluate(async () => {
      const { host, hydrate, Syncer } = window.__t;
      await hydrate(await host.entries('legacy'));
      window.__t.syncer = new Syncer(host);
      window.__t.syncer.start();
    });
    const release = await lockFile(info.path);
    let failed;
    try {
      failed = await page.evaluate(async () => {
        const { syncer, settled } = window.__t;
        const done = settled(syncer);
        localStorage.clear();
        syncer.lsCleared();
        localStorage.setItem('rab-sda-v1', '{"v":"setelah kosong"}');
        syncer.lsChanged('rab-sda-v1', '{"v":"setelah kosong"}');
        syncer.queue('docs', 'f', '{"a":1}');
        return { state: await done, error: syncer.error, pending: syncer.pending };
      });
    } finally {
      await release();
    }
    assert.equal(failed.state, 'err');
    assert.match(failed.error, /^Gagal membaca\/menulis file proyek: /);
    assert.equal(failed.pending, true);
    assert.deepEqual(await fileEntries(), sortEntries(PROJECT), 'the failed write must leave the file as it was');

    const recovered = await page.evaluate(async () => {
      const { syncer, settled } = window.__t;
      const done = settled(syncer);
      syncer.queue('docs', 'f', '{"a":2}');
      const state = await done;
      syncer.stop();
      return { state, error: syncer.error, lastOk: syncer.lastOk > 0 };
    });
    assert.deepEqual(recovered, { state: 'ok', error: null, lastOk: true });
    // The clear dropped rab-sda-p-1 from the page; the rewrite drops it from the file.
    assert.deepEqual(await fileEntries(), edited(PROJECT, [
      { ns: 'legacy.ls', key: 'rab-sda-v1', value: '{"v":"setelah kosong"}' },
      { ns: 'legacy.ls', key: 'rab-sda-p-1' },
      { ns: 'docs', key: 'f', value: '{"a":2}' },
    ]));
  });

  test('values that are not JSON fail hydrate and leave the page storage as it was', async () => {
    await openProject([...PROJECT, { ns: 'legacy.idb.ver', key: '5', value: '{rusak' }]);
    const result = await page.evaluate(async () => {
      const { host, hydrate, readAll } = window.__t;
      await hydrate([]);
      localStorage.setItem('rab-sda-v1', 'sebelumnya');
      const message = await hydrate(await host.entries('legacy')).then(() => null, (e) => e.message);
      return { message, view: await readAll() };
    });
    assert.match(result.message, /^Data proyek rusak: .*legacy\.idb\.ver.*bukan JSON/);
    assert.deepEqual(result.view, { ls: { 'rab-sda-v1': 'sebelumnya' }, ver: [], foto: [] });
  });
});

describe('host in serve mode', { skip: missing }, () => {
  let serve;
  let browser;
  let page;
  let dir;

  before(async () => {
    dir = mkdtempSync(join(tmpdir(), 'ambarlis-host-e2e-'));
    serve = await startServe();
    browser = await launchBrowser();
    page = browser.page;
    await page.goto(serve.authUrl);
    // A blank page of the same origin: the modules under test run without the shell around them.
    await page.goto(`${serve.origin}/__leer`);
    await page.evaluate(installModules);
  });

  after(async () => {
    await browser?.close();
    await serve?.stop();
    if (dir) rmSync(dir, { recursive: true, force: true });
  });

  test('writeFile reaches a path with spaces and non-ASCII letters intact', async () => {
    const target = join(dir, 'Laporan Bendung – Sleman ü 10%25.csv');
    await page.evaluate(([path]) => window.__t.host.writeFile(path, new TextEncoder().encode('a;b\n')), [target]);
    assert.equal(readFileSync(target, 'utf8'), 'a;b\n');
  });

  test('an empty blob reads back as null, like a missing one; bytes read back as written', async () => {
    await serve.invoke('project_new');
    const result = await page.evaluate(async () => {
      const { host } = window.__t;
      await host.putBlob('bim', 'ifc kosong', new Uint8Array(0));
      await host.putBlob('bim', 'ifc', new Uint8Array([73, 83, 79]).subarray(1));
      const stored = await host.getBlob('bim', 'ifc');
      await host.putBlob('bim', 'ifc', null);
      return {
        empty: await host.getBlob('bim', 'ifc kosong'),
        stored: [...stored],
        deleted: await host.getBlob('bim', 'ifc'),
      };
    });
    assert.deepEqual(result, { empty: null, stored: [83, 79], deleted: null });
  });

  test('a native failure rejects with the native message', async () => {
    const message = await page.evaluate(
      (path) => window.__t.host.openProject(path).then(() => null, (e) => e.message), join(dir, 'tidak-ada.ambarlissda'));
    assert.equal(message, 'File tidak ditemukan: ' + join(dir, 'tidak-ada.ambarlissda'));
  });

  test('the save dialog asks in the page with the name prefilled; Cancel answers null', async () => {
    const pick = page.evaluate(() => window.__t.host.pickSave('Rekap RAB.xlsx'));
    const input = page.locator('dialog.host-path-dialog input');
    await input.waitFor();
    assert.equal(await input.inputValue(), 'Rekap RAB.xlsx');
    assert.match(await page.locator('dialog.host-path-dialog .host-path-hint').textContent(), /Excel \(\*\.xlsx\)/);
    await page.locator('dialog.host-path-dialog').getByRole('button', { name: 'Batal' }).click();
    assert.equal(await pick, null);

    const chosen = page.evaluate(() => window.__t.host.pickSave('Rekap RAB.xlsx'));
    await input.fill('/data/keluar/Rekap <b>RAB</b>.xlsx');
    await page.locator('dialog.host-path-dialog').getByRole('button', { name: 'OK' }).click();
    assert.equal(await chosen, '/data/keluar/Rekap <b>RAB</b>.xlsx');
    assert.equal(await page.locator('dialog.host-path-dialog').count(), 0);
  });
});
