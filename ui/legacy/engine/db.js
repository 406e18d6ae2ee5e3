// The working analysis list and the database upgrade on load.
//
// Exports (all pure apart from the state object passed in):
//   sourceLabel(status, kind)         label `g` of a database analysis
//   analysisTags(a)                   [{t, tip}] tags shown behind an analysis name
//   workingAnalysis(db, rec)          one `Ahsp` record {k n s d g nt w sr c} from a DB.a record
//   workingList(db)                   every database analysis as `Ahsp`, in database order
//   componentClass(db, code)          "A" | "B" | "C" | undefined, from a map built once per DB
//   upgradeDb(S, db)                  brings S.hsd / S.rab / S.dbv to db.v; returns {notice, removed, unpriced}
//   initDB(S, db, hooks)              rebuilds S.ahsp, applies hooks.applyLock, upgrades when S.dbv
//                                     differs, then hooks.afterLoad (normalise RAB, price map, save);
//                                     returns {notice} — the caller shows a non-empty notice
//                                     NOTICE_DELAY_MS after start for NOTICE_MS.
// S fields read or written: ahsp, hsd, rab, dbv.

export const NOTICE_DELAY_MS = 900;
export const NOTICE_MS = 9000;

export const SOURCE_KIND = { APPENDIX: 0, HEIGHT: 1, REUSE: 2, CK: 3, LUMP: 4 };

export function sourceLabel(status, kind) {
  const base = kind === SOURCE_KIND.CK ? 'Pelengkap dari AHSP Cipta Karya' : status === 1 ? 'Normatif' : 'Informatif';
  if (kind === SOURCE_KIND.HEIGHT) return `${base} · varian beda tinggi`;
  if (kind === SOURCE_KIND.REUSE) return `${base} · varian pakai ulang bekisting`;
  return base;
}

const TAGS = {
  manual: { t: '[Manual]', tip: 'AHSP buatan sendiri, bukan dari SE 47/2026' },
  normatif: { t: '[Normatif]', tip: 'AHSP normatif (A.1 manual / A.2 semi mekanis): koefisien baku' },
  informatif: { t: '[Informatif]', tip: 'AHSP informatif (A.3 mekanis): koefisien contoh, sesuaikan dengan produktivitas lapangan' },
  [SOURCE_KIND.HEIGHT]: { t: '[Varian]', tip: 'Disusun dari tabel koefisien tenaga kerja varian beda tinggi pada lampiran' },
  [SOURCE_KIND.REUSE]: { t: '[Pakai ulang]', tip: 'Disusun dari catatan pemakaian ulang bahan bekisting pada lampiran' },
  [SOURCE_KIND.CK]: { t: '[Cipta Karya]', tip: 'Pelengkap dari AHSP Bidang Cipta Karya SE 47/2026' },
  [SOURCE_KIND.LUMP]: { t: '[Lump sum]', tip: 'Pekerjaan lump sum, harga diisi sendiri' },
};

export function analysisTags(a) {
  if (a.u) return [TAGS.manual];
  const tags = [a.w === 1 ? TAGS.normatif : TAGS.informatif];
  if (TAGS[a.sr]) tags.push(TAGS[a.sr]);
  return tags;
}

export function workingAnalysis(db, rec) {
  const [k, n, s, d, nt, comps, , w, sr] = rec;
  const c = comps.map(([i, q, name]) => (name ? { k: db.h[i][0], q, n: name } : { k: db.h[i][0], q }));
  return { k, n, s, d: db.d[d], g: sourceLabel(w, sr), nt, w, sr, c };
}

export const workingList = (db) => db.a.map((rec) => workingAnalysis(db, rec));

const classMaps = new WeakMap();
export function componentClass(db, code) {
  let m = classMaps.get(db);
  if (!m) { m = new Map(db.h.map((h) => [h[0], h[3]])); classMaps.set(db, m); }
  return m.get(code);
}

/** The price list for a new database version: database components in order,
 *  each keeping the old entry's fields and price, then the user's own. */
function upgradedPrices(keep, db) {
  const old = new Map(keep.map((e) => [e.k, e]));
  const inDb = new Set(db.h.map((h) => h[0]));
  const list = db.h.map(([k, n, s]) => ({ ...(old.get(k) || {}), k, n, s, h: old.get(k)?.h ?? 0 }));
  return list.concat(keep.filter((e) => !inDb.has(e.k)));
}

/** Distinct components used by the RAB's analyses that have no positive price. */
function unpricedInRab(S) {
  const byCode = new Map(S.ahsp.map((a) => [a.k, a]));
  const price = new Map(S.hsd.map((e) => [e.k, Number(e.h) || 0]));
  const used = new Set();
  for (const r of S.rab) for (const c of byCode.get(r.a)?.c || []) used.add(c.k);
  return [...used].filter((k) => !(price.get(k) > 0)).length;
}

export function upgradeNotice(version, unpriced, removed) {
  let text = `Database AHSP SDA diperbarui (${version}): harga lama tetap dipakai.`;
  if (unpriced > 0) text += ` ${unpriced} komponen yang dipakai RAB belum berharga – buka Harga dasar → Terapkan harga otomatis.`;
  if (removed > 0) text += ` ${removed} item RAB dengan kode analisa lama dilepas.`;
  return text;
}

export function upgradeDb(S, db) {
  const hadVersion = Boolean(S.dbv);
  S.hsd = upgradedPrices(hadVersion ? S.hsd || [] : [], db);
  const codes = new Set(S.ahsp.map((a) => a.k));
  const before = hadVersion ? (S.rab || []).length : 0;
  S.rab = hadVersion ? (S.rab || []).filter((r) => codes.has(r.a)) : [];
  const removed = before - S.rab.length;
  S.dbv = db.v;
  if (!hadVersion) return { notice: '', removed: 0, unpriced: 0 };
  const unpriced = unpricedInRab(S);
  return { notice: upgradeNotice(db.v, unpriced, removed), removed, unpriced };
}

export function initDB(S, db, hooks = {}) {
  const own = (S.ahsp || []).filter((a) => a.u || a.lk);
  S.ahsp = workingList(db).concat(own.filter((a) => a.u));
  hooks.applyLock?.(S, own.filter((a) => a.lk && !a.u));
  const result = S.dbv !== db.v ? upgradeDb(S, db) : { notice: '', removed: 0, unpriced: 0 };
  hooks.afterLoad?.(S);
  return result;
}
