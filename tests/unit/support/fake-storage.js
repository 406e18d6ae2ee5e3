// localStorage stand-in with the Storage interface the sync layer uses.
export class FakeStorage {
  constructor(initial = {}) {
    this.map = new Map(Object.entries(initial));
  }

  get length() { return this.map.size; }

  key(i) { return [...this.map.keys()][i] ?? null; }

  getItem(key) { return this.map.has(key) ? this.map.get(key) : null; }

  setItem(key, value) { this.map.set(String(key), String(value)); }

  removeItem(key) { this.map.delete(key); }

  clear() { this.map.clear(); }

  toObject() { return Object.fromEntries(this.map); }
}
