// A small in-memory IndexedDB: just the calls the sync layer makes, with the
// same event order as a browser (request success events, then the
// transaction's complete) and atomic transactions.
const tick = () => new Promise((resolve) => setImmediate(resolve));

function domError(name, message) {
  const err = new Error(message);
  err.name = name;
  return err;
}

function validKey(key) {
  if (typeof key === 'number') return !Number.isNaN(key);
  if (typeof key === 'string') return true;
  if (Array.isArray(key)) return key.every(validKey);
  return false;
}

function compareKeys(a, b) {
  const rank = (k) => (Array.isArray(k) ? 2 : typeof k === 'string' ? 1 : 0);
  if (rank(a) !== rank(b)) return rank(a) - rank(b);
  if (Array.isArray(a)) {
    for (let i = 0; i < Math.min(a.length, b.length); i++) {
      const c = compareKeys(a[i], b[i]);
      if (c) return c;
    }
    return a.length - b.length;
  }
  return a < b ? -1 : a > b ? 1 : 0;
}

class FakeRequest {
  constructor() {
    this.result = undefined;
    this.error = null;
    this.onsuccess = null;
    this.onerror = null;
  }
}

class FakeStore {
  constructor(meta, records) {
    this.meta = meta;
    this.records = records;
    this.ops = [];
  }

  createIndex(name, keyPath) {
    this.meta.indexes.set(name, keyPath);
  }

  queue(run) {
    const request = new FakeRequest();
    this.ops.push({ request, run });
    return request;
  }

  put(value, key) {
    const effective = this.meta.keyPath ? value?.[this.meta.keyPath] : key;
    if (this.meta.keyPath && key !== undefined) throw domError('DataError', 'key given for a key-path store');
    if (!validKey(effective)) throw domError('DataError', 'invalid key');
    const copy = structuredClone(value);
    return this.queue(() => { this.records.set(JSON.stringify(effective), { key: effective, value: copy }); return effective; });
  }

  clear() {
    return this.queue(() => { this.records.clear(); });
  }

  sorted() {
    return [...this.records.values()].sort((a, b) => compareKeys(a.key, b.key));
  }

  getAll() {
    return this.queue(() => this.sorted().map((r) => structuredClone(r.value)));
  }

  getAllKeys() {
    return this.queue(() => this.sorted().map((r) => r.key));
  }
}

class FakeTransaction {
  constructor(factory, stored, storeName) {
    this.stored = stored;
    this.storeName = storeName;
    this.store = new FakeStore(stored.meta, new Map(stored.records));
    this.error = null;
    this.oncomplete = null;
    this.onerror = null;
    this.onabort = null;
    this.aborted = false;
    this.failWith = factory.takeFailure();
    setImmediate(() => this.run());
  }

  objectStore(name) {
    if (name !== this.storeName) throw domError('NotFoundError', 'no such store in this transaction');
    return this.store;
  }

  abort() {
    this.aborted = true;
  }

  async run() {
    for (const { request, run } of this.store.ops) {
      if (this.aborted) break;
      request.result = run();
      request.onsuccess?.();
      await tick();
    }
    if (this.failWith && !this.aborted) {
      this.error = this.failWith.error;
      if (this.error) this.onerror?.();
      this.aborted = true;
    }
    if (this.aborted) { this.onabort?.(); return; }
    this.stored.records = this.store.records;
    this.oncomplete?.();
  }
}

class FakeDatabase {
  constructor(factory, name, data) {
    this.factory = factory;
    this.name = name;
    this.data = data;
    this.version = data.version;
    this.closed = false;
    const stores = data.stores;
    this.objectStoreNames = { contains: (n) => stores.has(n), get length() { return stores.size; } };
  }

  createObjectStore(name, options = {}) {
    const meta = { keyPath: options.keyPath ?? null, indexes: new Map() };
    this.data.stores.set(name, { meta, records: new Map() });
    return new FakeStore(meta, this.data.stores.get(name).records);
  }

  transaction(storeName, mode = 'readonly') {
    if (this.closed) throw domError('InvalidStateError', 'database closed');
    const stored = this.data.stores.get(storeName);
    if (!stored) throw domError('NotFoundError', `no store ${storeName}`);
    this.factory.transactions.push({ db: this.name, store: storeName, mode });
    return new FakeTransaction(this.factory, stored, storeName);
  }

  close() {
    this.closed = true;
    this.factory.openConnections -= 1;
  }
}

export class FakeIndexedDB {
  constructor() {
    this.dbs = new Map();
    this.transactions = [];
    this.openConnections = 0;
    this.failures = [];
  }

  /** The next transactions fail (abort) with these errors, one each; null aborts without a reason. */
  failNextTransactions(...errors) {
    this.failures.push(...errors);
  }

  takeFailure() {
    return this.failures.length ? { error: this.failures.shift() } : null;
  }

  cmp(a, b) {
    if (!validKey(a) || !validKey(b)) throw domError('DataError', 'invalid key');
    return Math.sign(compareKeys(a, b));
  }

  open(name, version) {
    const request = new FakeRequest();
    request.onupgradeneeded = null;
    setImmediate(() => {
      let data = this.dbs.get(name);
      if (data && data.version > version) {
        request.error = domError('VersionError', 'version is lower than the existing one');
        request.onerror?.();
        return;
      }
      const upgrade = !data || data.version < version;
      if (!data) { data = { version, stores: new Map() }; this.dbs.set(name, data); }
      data.version = version;
      request.result = new FakeDatabase(this, name, data);
      this.openConnections += 1;
      if (upgrade) request.onupgradeneeded?.();
      request.onsuccess?.();
    });
    return request;
  }

  /** Records of a store as [key, value] in key order ([] when absent). */
  dump(dbName, storeName) {
    const store = this.dbs.get(dbName)?.stores.get(storeName);
    if (!store) return [];
    return [...store.records.values()].sort((a, b) => compareKeys(a.key, b.key)).map((r) => [r.key, r.value]);
  }

  /** Store schema: {keyPath, indexes} or null. */
  schema(dbName, storeName) {
    const store = this.dbs.get(dbName)?.stores.get(storeName);
    return store ? { keyPath: store.meta.keyPath, indexes: Object.fromEntries(store.meta.indexes) } : null;
  }
}
