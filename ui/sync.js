// Keeps the project file and the web view's storage in step.
//
// Guarantees:
//   1. After hydrate the web view's project storage holds exactly the given
//      entries; if hydrate fails it holds no project data at all (never a mix).
//   2. Every change reported while collecting is on reaches the file, or stays
//      queued (with its latest value) until a later write succeeds.
//   3. Writes run one at a time in the order they were asked for, so an older
//      value can never overwrite a newer one in the file.
//   4. Bursts collapse: one entry per key and one command per quiet period.

export const NS_LS = 'legacy.ls';
// dotAll: "rab-sda-p-" followed by any character at all, line breaks included.
export const LS_PROJECT = /^rab-sda-(v1|plist|p-.+)$/s;

export const IDB = Object.freeze([
  Object.freeze({ db: 'ambarlis-sda-ver', store: 'v', keyPath: 'id', index: Object.freeze({ name: 'pid', keyPath: 'pid' }), ns: 'legacy.idb.ver' }),
  Object.freeze({ db: 'ambarlis-sda-foto', store: 'f', keyPath: null, index: null, ns: 'legacy.idb.foto' }),
]);

const IDB_VERSION = 1;
const SEP = '\u0000';

function idbFor(db, store) {
  return IDB.find((d) => d.db === db && d.store === store) || null;
}

function idbForNs(ns) {
  return IDB.find((d) => d.ns === ns) || null;
}

function environment(options = {}) {
  return {
    storage: options.storage || globalThis.localStorage,
    idb: options.idb || globalThis.indexedDB,
  };
}

function projectKeys(storage) {
  const keys = [];
  for (let i = 0; i < storage.length; i++) {
    const key = storage.key(i);
    if (key !== null && LS_PROJECT.test(key)) keys.push(key);
  }
  return keys;
}

// ---- IndexedDB plumbing -------------------------------------------------

function transactionDone(tx) {
  return new Promise((resolve, reject) => {
    tx.oncomplete = () => resolve();
    tx.onerror = () => reject(tx.error || new Error('transaksi dibatalkan'));
    tx.onabort = () => reject(tx.error || new Error('transaksi dibatalkan'));
  });
}

/** Opens one of the IDB databases at version 1, creating its store the way the engine does. */
export function openIdb(idb, mirror) {
  return new Promise((resolve, reject) => {
    const request = idb.open(mirror.db, IDB_VERSION);
    request.onupgradeneeded = () => {
      const db = request.result;
      if (db.objectStoreNames.contains(mirror.store)) return;
      const store = mirror.keyPath
        ? db.createObjectStore(mirror.store, { keyPath: mirror.keyPath })
        : db.createObjectStore(mirror.store);
      if (mirror.index) store.createIndex(mirror.index.name, mirror.index.keyPath);
    };
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

async function withStore(idb, mirror, mode, work) {
  const db = await openIdb(idb, mirror);
  try {
    const tx = db.transaction(mirror.store, mode);
    const done = transactionDone(tx);
    try {
      work(tx.objectStore(mirror.store));
    } catch (err) {
      done.catch(() => {});
      try { tx.abort(); } catch { /* already finished */ }
      throw err;
    }
    await done;
  } finally {
    db.close();
  }
}

/** Every record of a store as [key JSON, value JSON], read in one transaction. */
async function readStore(idb, mirror) {
  let keys;
  let values;
  await withStore(idb, mirror, 'readonly', (store) => {
    const keyRequest = store.getAllKeys();
    const valueRequest = store.getAll();
    keyRequest.onsuccess = () => { keys = keyRequest.result; };
    valueRequest.onsuccess = () => { values = valueRequest.result; };
  });
  return keys.map((key, i) => [JSON.stringify(key), JSON.stringify(values[i])]);
}

function writeStore(idb, mirror, records) {
  return withStore(idb, mirror, 'readwrite', (store) => {
    store.clear();
    for (const { key, value } of records) {
      if (mirror.keyPath) store.put(value);
      else store.put(value, key);
    }
  });
}

// ---- hydrate --------------------------------------------------------------

function parseJson(text, what) {
  try {
    return JSON.parse(text);
  } catch {
    throw new Error(`Data proyek rusak: ${what} bukan JSON yang sah.`);
  }
}

function checkKey(idb, key, what) {
  try {
    idb.cmp(key, key);
  } catch {
    throw new Error(`Data proyek rusak: ${what} tidak bisa dipakai sebagai kunci.`);
  }
}

// Everything is parsed and checked before anything is touched, so bad data
// fails hydrate without leaving a half-written project behind.
function planHydrate(entries, idb) {
  const ls = entries.filter((e) => e.ns === NS_LS && LS_PROJECT.test(e.key));
  const stores = IDB.map((mirror) => {
    const records = entries.filter((e) => e.ns === mirror.ns).map((e) => {
      const where = `kunci ${e.key} di "${mirror.ns}"`;
      const key = parseJson(e.key, where);
      const value = parseJson(e.value, `nilai untuk ${where}`);
      const effectiveKey = mirror.keyPath ? (value !== null && typeof value === 'object' ? value[mirror.keyPath] : undefined) : key;
      checkKey(idb, effectiveKey, mirror.keyPath ? `${mirror.keyPath} pada nilai untuk ${where}` : where);
      return { key, value };
    });
    return { mirror, records };
  });
  return { ls, stores };
}

async function applyHydrate(plan, storage, idb) {
  for (const key of projectKeys(storage)) storage.removeItem(key);
  for (const { key, value } of plan.ls) storage.setItem(key, value);
  for (const { mirror, records } of plan.stores) await writeStore(idb, mirror, records);
}

const EMPTY_PLAN = { ls: [], stores: IDB.map((mirror) => ({ mirror, records: [] })) };

/**
 * Fills the web view's storage from a list of entries ([] wipes the project).
 * `options` may give {storage, idb} in place of the page's own.
 */
export async function hydrate(entries, options) {
  const { storage, idb } = environment(options);
  const plan = planHydrate(entries || [], idb);
  try {
    await applyHydrate(plan, storage, idb);
  } catch (err) {
    // Whatever was written so far belongs to a project that will not open.
    await applyHydrate(EMPTY_PLAN, storage, idb).catch(() => {});
    throw err;
  }
}

// ---- Syncer -------------------------------------------------------------

/**
 * Collects changes and writes them to the project file after a quiet time.
 * `options`: {storage, idb} (default: the page's), {setTimeout, clearTimeout, now}.
 */
export class Syncer {
  constructor(host, options = {}) {
    this.host = host;
    this.env = options;
    this.clock = {
      setTimeout: options.setTimeout || ((fn, ms) => globalThis.setTimeout(fn, ms)),
      clearTimeout: options.clearTimeout || ((t) => globalThis.clearTimeout(t)),
      now: options.now || (() => Date.now()),
    };
    this.delay = 400;
    this.onState = null;
    this.q = new Map();
    this.resync = new Set();
    this.timer = null;
    this.chain = Promise.resolve();
    this.enabled = false;
    this.lastOk = 0;
    this.error = null;
    // Bumped by stop(): a write of an earlier project must not hand its
    // entries back to the queue of the next one.
    this.generation = 0;
  }

  get pending() {
    return this.q.size > 0 || this.resync.size > 0;
  }

  start() {
    this.enabled = true;
  }

  stop() {
    this.enabled = false;
    this.cancelTimer();
    this.q = new Map();
    this.resync = new Set();
    this.generation += 1;
  }

  lsChanged(key, value) {
    if (!this.enabled || typeof key !== 'string' || !LS_PROJECT.test(key)) return;
    this.add(NS_LS, key, value === null || value === undefined ? null : String(value));
  }

  lsCleared() {
    if (!this.enabled) return;
    this.markResync(NS_LS);
  }

  idbChanged(db, store, key, value) {
    const mirror = idbFor(db, store);
    if (!this.enabled || !mirror || key === undefined) return;
    this.add(mirror.ns, JSON.stringify(key), value === null || value === undefined ? null : JSON.stringify(value));
  }

  idbCleared(db, store) {
    const mirror = idbFor(db, store);
    if (!this.enabled || !mirror) return;
    this.markResync(mirror.ns);
  }

  queue(ns, key, value) {
    if (!this.enabled) return;
    this.add(ns, key, value ?? null);
  }

  /** Writes everything pending now; rejects with the write's error. */
  flush() {
    this.cancelTimer();
    const write = this.chain.then(() => this.write());
    this.chain = write.catch(() => {});
    // A promise of its own: the chain's catch must not mark this outcome as
    // handled, so an unobserved failure still surfaces as unhandled.
    return write.then(() => undefined);
  }

  // ---- internals ----

  add(ns, key, value) {
    this.q.set(ns + SEP + key, { ns, key, value });
    this.changed();
  }

  markResync(ns) {
    this.resync.add(ns);
    this.changed();
  }

  changed() {
    this.report('busy');
    this.cancelTimer();
    // A write started here has no caller: its failure is left unhandled on
    // purpose, so it reaches the page's log of unhandled rejections.
    this.timer = this.clock.setTimeout(() => {
      this.timer = null;
      return this.flush();
    }, this.delay);
  }

  cancelTimer() {
    if (this.timer !== null) {
      this.clock.clearTimeout(this.timer);
      this.timer = null;
    }
  }

  report(state) {
    if (typeof this.onState === 'function') this.onState(state);
  }

  async snapshot(ns) {
    const { storage, idb } = environment(this.env);
    if (ns === NS_LS) return projectKeys(storage).map((key) => [key, storage.getItem(key)]);
    return readStore(idb, idbForNs(ns));
  }

  async write() {
    if (!this.enabled || !this.pending) return;
    const generation = this.generation;
    const namespaces = [...this.resync];
    const taken = [...this.q.values()];
    this.resync = new Set();
    this.q = new Map();
    try {
      let rest = taken;
      for (const ns of namespaces) {
        await this.host.replaceNs(ns, await this.snapshot(ns));
        rest = rest.filter((e) => e.ns !== ns);
      }
      if (rest.length) await this.host.put(rest);
    } catch (err) {
      if (generation === this.generation) this.restore(namespaces, taken);
      this.error = err && err.message ? err.message : String(err);
      this.report('err');
      throw err;
    }
    this.lastOk = this.clock.now();
    this.error = null;
    this.report(this.pending ? 'busy' : 'ok');
  }

  restore(namespaces, taken) {
    for (const ns of namespaces) this.resync.add(ns);
    const newer = this.q;
    this.q = new Map();
    for (const e of taken) {
      const id = e.ns + SEP + e.key;
      if (!newer.has(id)) this.q.set(id, e);
    }
    for (const [id, e] of newer) this.q.set(id, e);
  }
}
