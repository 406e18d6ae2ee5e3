// Reads the newest stored version of the project, for the offer after an unreadable start.
// Only reads: an absent database or store answers null and nothing is created.

/** Newest version record that is not of kind "hapus", or null. */
export function newestVersion(idb = globalThis.indexedDB) {
  return new Promise((resolve) => {
    if (!idb) return resolve(null);
    let req;
    try { req = idb.open('ambarlis-sda-ver'); } catch { return resolve(null); }
    req.onupgradeneeded = () => { req.transaction.abort(); };
    req.onerror = () => resolve(null);
    req.onsuccess = () => {
      const base = req.result;
      if (!base.objectStoreNames.contains('v')) { base.close(); return resolve(null); }
      const all = base.transaction('v').objectStore('v').getAll();
      all.onerror = () => { base.close(); resolve(null); };
      all.onsuccess = () => {
        base.close();
        const L = (all.result || []).filter((v) => v && v.kind !== 'hapus' && v.data);
        resolve(L.sort((a, b) => (b.t || 0) - (a.t || 0))[0] || null);
      };
    };
  });
}
