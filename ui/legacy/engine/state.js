// The project state `S`, its stored parts, the working copy in local storage and the save cycle.
//
// Guarantees:
//  1. Every write of the working copy is read back; a length mismatch is a failure, never "saved".
//  2. A working copy that could not be parsed at start-up is not overwritten by the start-up
//     save: it survives until the user restores a version or makes an edit.
//  3. Only the first storage failure of a session raises a notice; every later save retries.
//  4. No price stored here is ever NaN or Infinity.
//
// The page is reached only through `env` (storage, timers, notices, dialogs) and `hooks`
// (what later features plug in), so node tests drive the same code with fakes.
import { buildHM } from './prices.js';

export const KEY = 'rab-sda-v1';
export const PLIST = 'rab-sda-plist';
export const PARK = 'rab-sda-p-';
export const SAVE_DELAY = 500;
const LIST_DELAY = 800;

/** What the engine needs from its page. */
export const env = {
  storage: null,
  DB: null,
  host: null,
  now: () => Date.now(),
  setTimer: (f, ms) => setTimeout(f, ms),
  clearTimer: (t) => clearTimeout(t),
  notify: () => {},
  confirm: async () => false,
  prompt: async () => null,
  onStatus: () => {},
};

/** Points where later features attach (each optional). */
export const hooks = {
  afterSave: [],        // lock snapshot, audit trigger, automatic version…
  verSave: null,        // (kind, label) → promise of the stored record; absent → no version store
  newestVersion: null,  // () → promise of the newest stored version that is not "hapus"
  audRec: null,         // record a pending audit entry at once
  total: null,          // () → RAB total including PPN
  putPhoto: null,       // (id, dataUrl) → field-report photo store
  photos: null,         // () → {id: dataUrl} of field-report photos, for exported files
  initDB: null,         // (S) → loads the AHSP database into the state
  closeCards: null,
  redraw: null,
};

export const db = () => env.DB || globalThis.DB || { v: '', h: [], d: [], a: [] };
export const isDesktop = () => Boolean(env.host);

/** Settings defaults of keys whose absence means something other than "empty". */
export const SET_DEFAULTS = {
  oh: 15, ppn: 11, rhs: 0, src: {}, sa: {}, ikk: 100, esk: 0, mim: 'p',
  li: [], lx: ['belanja', 'mon'], hs: 'pita', cvt: 'hijau', cvl: 'aliran', ppr: 'A4', ori: 'p',
};

/** Value of a setting, its default when absent. */
export function cfg(key) {
  const v = S.set[key];
  if (v !== undefined && v !== null && v !== '') return v;
  const d = SET_DEFAULTS[key];
  return d && typeof d === 'object' ? JSON.parse(JSON.stringify(d)) : d;
}

const SEED_SET = () => ({ oh: 15, ppn: 11, proyek: 'Proyek contoh' });

function emptyState(pid = 'p0') {
  return {
    set: SEED_SET(), hsd: [], ahsp: [], rab: [], bag: [], mon: {}, buy: {}, sewa: {},
    img: { foto: '', logo: '' }, revs: [], log: [], aud: { L: [] }, acu: {}, recent: [],
    pid, dbv: '',
  };
}

/** The one project state; its members are replaced, the object itself never is. */
export const S = emptyState();

export function resetState(pid = 'p0') {
  for (const k of Object.keys(S)) delete S[k];
  Object.assign(S, emptyState(pid));
}

const clone = (v) => (v === undefined ? v : JSON.parse(JSON.stringify(v)));
const obj = (v) => (v && typeof v === 'object' && !Array.isArray(v) ? v : {});
const list = (v) => (Array.isArray(v) ? v : []);

/** A price as stored: a finite number ≥ 0, else 0. */
export const cleanPrice = (h) => {
  const n = Number(h);
  return Number.isFinite(n) && n > 0 ? n : 0;
};

// ---------------------------------------------------------------------------------------------
// Stored parts

export function parts() {
  const dbh = new Map(db().h.map((r) => [r[0], r]));
  const p = {}, c = [], au = [];
  for (const e of S.hsd) {
    const r = dbh.get(e.k);
    if (r && e.n === r[1] && e.s === r[2]) {
      if (cleanPrice(e.h)) p[e.k] = e.h;
    } else c.push(clone(e));
    if (e.a === 1) au.push(e.k);
  }
  const aud = S.aud && Array.isArray(S.aud.L) ? { L: S.aud.L, s: S.aud.s } : { L: [] };
  return clone({
    main: { set: S.set, recent: S.recent, acu: S.acu },
    hsd: { p, c, au },
    ahsp: { a: S.ahsp.filter((a) => a.u).map(({ k, n, s, d, c: cs }) => ({ k, n, s, d, u: 1, c: cs })) },
    rab: { r: S.rab, b: S.bag, mon: S.mon, buy: S.buy, sewa: S.sewa },
    foto: { u: S.img.foto || '' },
    logo: { u: S.img.logo || '' },
    rev: { L: S.revs },
    log: { L: S.log },
    aud,
  });
}

function applyHsd(h) {
  const full = new Map(list(h.c).filter((e) => e && e.k).map((e) => [e.k, e]));
  const p = obj(h.p);
  const out = db().h.map(([k, n, s]) => clone(full.get(k)) || { k, n, s, h: p[k] || 0 });
  const known = new Set(out.map((e) => e.k));
  for (const e of full.values()) if (!known.has(e.k)) out.push(clone(e));
  const au = new Set(list(h.au));
  for (const e of out) {
    e.h = cleanPrice(e.h);
    if (au.has(e.k)) e.a = 1; else delete e.a;
  }
  S.hsd = out;
}

/** Applies stored parts; a part that is absent leaves its share of the state as it is. */
export function applyCloud(d) {
  d = obj(d);
  if (d.main) {
    S.set = { oh: 10, ppn: 11, proyek: '', ...obj(clone(d.main.set)) };
    S.recent = list(clone(d.main.recent));
    S.acu = obj(clone(d.main.acu));
  }
  if (d.foto) S.img.foto = d.foto.u || '';
  if (d.logo) S.img.logo = d.logo.u || '';
  if (d.hsd) applyHsd(obj(d.hsd));
  if (d.ahsp) {
    const mine = list(clone(d.ahsp.a)).filter((a) => a && a.k).map((a) => ({ ...a, u: 1 }));
    S.ahsp = S.ahsp.filter((a) => !a.u).concat(mine);
  }
  if (d.rab) {
    const r = obj(d.rab);
    S.rab = list(clone(r.r)); S.bag = list(clone(r.b));
    S.mon = obj(clone(r.mon)); S.buy = obj(clone(r.buy)); S.sewa = obj(clone(r.sewa));
  }
  if (d.rev) S.revs = list(clone(d.rev.L));
  if (d.log) S.log = list(clone(d.log.L));
  if (d.aud && Array.isArray(d.aud.L)) S.aud = clone(d.aud);
  if (d.lf && hooks.putPhoto) for (const [id, u] of Object.entries(obj(d.lf))) hooks.putPhoto(id, u);
  normalise();
}

export function normalise() {
  migKost();
  normRab();
  normBag();
  buildHM();
}

// ---------------------------------------------------------------------------------------------
// Normalisers

const b36 = (n) => Array.from({ length: n }, () => Math.floor(Math.random() * 36).toString(36)).join('');
export const rowId = () => 'r' + b36(7);

export function normRab() {
  if (!S.pid) S.pid = 'p0';
  S.rab = list(S.rab);
  for (const r of S.rab) {
    if (Array.isArray(r.bv) && r.bv.length && !r.vm) r.vm = 'r';
    if (!r.id) r.id = rowId();
  }
}

let bagSeq = 0;
export const bagId = () => 'b' + env.now().toString(36) + (bagSeq++);

export function normBag() {
  S.bag = list(S.bag);
  const ids = new Set(S.bag.map((b) => b.id));
  const divOf = new Map(S.ahsp.map((a) => [a.k, a.d]));
  const byName = (n) => {
    let b = S.bag.find((x) => x.n === n);
    if (!b) { b = { id: bagId(), n }; S.bag.push(b); ids.add(b.id); }
    return b;
  };
  for (const r of S.rab) {
    if (!ids.has(r.b)) r.b = byName(r.g || divOf.get(r.a) || 'Pekerjaan Lain-lain').id;
    delete r.g;
  }
  if (!S.bag.length) S.bag.push({ id: bagId(), n: 'Pekerjaan Persiapan' });
  const pos = new Map(S.bag.map((b, i) => [b.id, i]));
  const at = (r) => (pos.has(r.b) ? pos.get(r.b) : Infinity);
  S.rab = S.rab.map((r, i) => [r, i]).sort((x, y) => at(x[0]) - at(y[0]) || x[1] - y[1]).map((x) => x[0]);
}

const OLD_KOST = /^Kost\/user-(\d+)$/;
const newKost = (k) => (typeof k === 'string' ? k.replace(OLD_KOST, 'Kost-$1') : k);
const rekey = (o) => Object.fromEntries(Object.entries(obj(o)).map(([k, v]) => [newKost(k), v]));

export function migKost() {
  for (const e of list(S.hsd)) e.k = newKost(e.k);
  for (const a of list(S.ahsp)) for (const c of list(a.c)) c.k = newKost(c.k);
  S.buy = rekey(S.buy);
  S.sewa = rekey(S.sewa);
  S.set.src = rekey(S.set.src);
  S.set.sa = rekey(S.set.sa);
  if (!Object.keys(S.set.src).length) delete S.set.src;
  if (!Object.keys(S.set.sa).length) delete S.set.sa;
}

// ---------------------------------------------------------------------------------------------
// Save cycle

export const status = { st: 'ok', t: 0, why: '' };
let saveTimer = null, listTimer = null, noticed = false, startingUp = false, corrupt = false;

/** A fresh page session: no pending writes, no failure notice shown yet. */
export function resetSession() {
  if (saveTimer) env.clearTimer(saveTimer);
  if (listTimer) env.clearTimer(listTimer);
  saveTimer = listTimer = null;
  noticed = startingUp = corrupt = false;
  Object.assign(status, { st: 'ok', t: 0, why: '' });
}
export const isCorrupt = () => corrupt;

/** The working copy: the whole state with only the user analyses. */
export const workingJSON = () => JSON.stringify({ ...S, ahsp: S.ahsp.filter((a) => a.u) });

function setStatus(st, why = '') {
  status.st = st; status.why = why;
  if (st === 'ok') status.t = env.now();
  env.onStatus({ ...status });
}

/** The one call every editing action makes after changing `S`. */
export function save() {
  if (startingUp && corrupt) return;
  corrupt = false;
  for (const f of hooks.afterSave) {
    try { f(); } catch (e) { console.error(e); }
  }
  setStatus('busy');
  if (saveTimer) env.clearTimer(saveTimer);
  saveTimer = env.setTimer(() => { saveTimer = null; saveNow(); }, SAVE_DELAY);
  if (listTimer) env.clearTimer(listTimer);
  listTimer = env.setTimer(() => { listTimer = null; writeListEntry(); }, LIST_DELAY);
}

const QUOTA = (e) => e && (e.name === 'QuotaExceededError' || e.name === 'NS_ERROR_DOM_QUOTA_REACHED'
  || e.code === 22 || e.code === 1014);

/** Writes the working copy now; true on success. */
export function saveNow() {
  if (saveTimer) { env.clearTimer(saveTimer); saveTimer = null; }
  corrupt = false;
  const text = workingJSON();
  let why = '';
  try {
    env.storage.setItem(KEY, text);
    const back = env.storage.getItem(KEY);
    if (back === null || back.length !== text.length) why = 'verifikasi gagal';
  } catch (e) {
    why = QUOTA(e) ? 'penyimpanan browser penuh' : 'browser menolak penyimpanan';
  }
  if (!why) { setStatus('ok'); return true; }
  setStatus('err', why);
  if (!noticed) {
    noticed = true;
    env.notify(why === 'penyimpanan browser penuh'
      ? 'Penyimpanan browser penuh. Simpan file cadangan sekarang, lalu hapus proyek atau foto yang tidak dipakai.'
      : 'Data gagal disimpan di browser. Simpan file cadangan sekarang.', 'err');
  }
  return false;
}

/** Carries out a pending write at once (page hidden or closing). */
export function flushPending() {
  return saveTimer ? saveNow() : status.st !== 'err';
}

/** Whether closing should ask: the last write failed. */
export const unsavedOnClose = () => status.st === 'err';

const two = (n) => String(n).padStart(2, '0');
export function statusText(s = status) {
  if (s.st === 'busy') return '● Menyimpan…';
  if (s.st === 'err') return '⚠ Gagal menyimpan' + (s.why ? ': ' + s.why : '');
  const d = new Date(s.t || env.now());
  return `✓ Tersimpan ${two(d.getHours())}:${two(d.getMinutes())}`;
}
export const statusTip = (s = status) => (s.st === 'err'
  ? 'Data terakhir belum tersimpan. Simpan file proyek sekarang (Ctrl+S).'
  : 'Perubahan tersimpan otomatis ke file proyek.');

// ---------------------------------------------------------------------------------------------
// Project list

function safeTotal() {
  try { return cleanPrice(hooks.total ? hooks.total() : 0); } catch { return 0; }
}

export function listEntry() {
  return {
    id: S.pid, n: S.set.proyek || '(tanpa nama)', lok: S.set.lok || '', ta: S.set.ta || '',
    tot: safeTotal(), ni: S.rab.length, up: env.now(),
  };
}

function readList() {
  try { return list(JSON.parse(env.storage.getItem(PLIST) || '[]')); } catch { return []; }
}

export function writeListEntry() {
  const e = listEntry();
  const L = readList();
  const i = L.findIndex((x) => x && x.id === e.id);
  if (i >= 0) L[i] = e; else L.unshift(e);
  try { env.storage.setItem(PLIST, JSON.stringify(L)); return true; } catch { return false; }
}

// ---------------------------------------------------------------------------------------------
// Replacing the project's contents

export const newPid = () => 'p' + env.now().toString(36);

/** Replaces the current project by the stored parts `d` (or the parked project `id`). */
export function switchProj(id, d) {
  hooks.audRec?.();
  if (isDesktop()) {
    env.storage.removeItem(PLIST);
  } else {
    writeListEntry();
    try {
      env.storage.setItem(PARK + S.pid, JSON.stringify(parts()));
    } catch {
      env.notify('Penyimpanan browser penuh. Hapus proyek yang tidak dipakai.', 'err');
      return false;
    }
  }
  if (!d) {
    try { d = JSON.parse(env.storage.getItem(PARK + id) || 'null'); } catch { d = null; }
  }
  if (!d) { env.notify('Data proyek tidak ditemukan.', 'err'); return false; }
  S.pid = id;
  S.rab = []; S.bag = []; S.mon = {}; S.img = { foto: '', logo: '' };
  S.revs = []; S.log = []; S.aud = { L: [] };
  applyCloud(d);
  env.storage.removeItem(PARK + id);
  hooks.closeCards?.();
  save();
  writeListEntry();
  hooks.redraw?.();
  return true;
}

/** Stores a version before a large change; false when no version could be kept. */
async function keepVersion(kind, label) {
  if (!hooks.verSave) return false;
  try { return Boolean(await hooks.verSave(kind, label)); } catch { return false; }
}

const NO_VERSION = 'Versi cadangan tidak bisa disimpan, jadi isi proyek tidak diganti.';

/** Asks before contents are replaced; true when the caller may go on. */
export async function dkReplace(kind) {
  if (!S.rab.length) return true;
  const yes = await env.confirm('Isi proyek di file ini akan diganti. Versi saat ini disimpan dulu di tab Cadangan & versi. Lanjutkan?', 'Ganti isi');
  if (!yes) return false;
  if (await keepVersion(kind, 'Otomatis sebelum isi proyek diganti')) return true;
  env.notify(NO_VERSION, 'err');
  return false;
}

// ---------------------------------------------------------------------------------------------
// JSON project file

const EDITION_OTHER = 'File ini file proyek Ambarlis Cipta Karya. Database AHSP-nya berbeda, jadi tidak bisa dibuka di Ambarlis Redido Zori Air.';
const NOT_OURS = 'File ini bukan file proyek Ambarlis Redido Zori Air.';

/** Reads a JSON project file's text → {ok, d, name} or {ok: false, msg}. */
export function readProjectFile(text, fileName = '') {
  let d;
  try { d = JSON.parse(text); } catch { return { ok: false, msg: NOT_OURS }; }
  if (!d || typeof d !== 'object' || Array.isArray(d)) return { ok: false, msg: NOT_OURS };
  if (d.app === 'rab-ahsp') return { ok: false, msg: EDITION_OTHER };
  if (d.app !== 'rab-sda') return { ok: false, msg: NOT_OURS };
  const name = String(obj(obj(d.main).set).proyek || '').trim() || String(fileName).replace(/\.json$/i, '');
  return { ok: true, d, name };
}

/** File-name stem: base + project name, only ASCII letters, digits, "_", "-" and blanks. */
export function fname(base) {
  const t = `${base} ${S.set.proyek || ''}`.replace(/[^A-Za-z0-9_\- ]/g, '').replace(/\s+/g, ' ').trim();
  return t || base;
}

/** The JSON project file of the current project. */
export function projectFile() {
  const f = { app: 'rab-sda', ver: 1, disimpan: new Date(env.now()).toISOString(), ...parts() };
  const lf = hooks.photos ? hooks.photos() : null;
  if (lf && Object.keys(lf).length) f.lf = lf;
  return { name: fname('Proyek RAB') + '.json', text: JSON.stringify(f) };
}

/** Imports a JSON project file as the new contents; returns the message shown. */
export async function importProject(text, fileName) {
  const r = readProjectFile(text, fileName);
  if (!r.ok) return { ok: false, msg: r.msg };
  if (!(await dkReplace('impor'))) return { ok: false, msg: '' };
  if (!switchProj(newPid(), r.d)) return { ok: false, msg: '' };
  return { ok: true, msg: `Proyek “${r.name}” diimpor dan dibuka.` };
}

// Settings an empty start keeps from the previous project.
const KEEP_ON_BLANK = ['pembuat', 'pj', 'jab', 'oh', 'ppn', 'loc', 'ikk', 'cvt', 'cvl', 'jd', 'ori', 'pnm', 'pdir'];

/** Stored parts of an empty start: prices, user analyses and company data stay. */
export function blankParts() {
  const p = parts();
  const set = { proyek: 'Proyek baru' };
  for (const k of KEEP_ON_BLANK) if (S.set[k] !== undefined) set[k] = clone(S.set[k]);
  return {
    main: { set, recent: p.main.recent, acu: p.main.acu },
    hsd: p.hsd, ahsp: p.ahsp,
    rab: { r: [], b: [], mon: {}, buy: p.rab.buy, sewa: p.rab.sewa },
    foto: { u: '' }, logo: p.logo, rev: { L: [] }, log: { L: [] }, aud: { L: [] },
  };
}

/** "Kosongkan (mulai dari nol)". */
export async function startBlank() {
  if (!S.rab.length || (await dkReplace('reset'))) {
    if (switchProj(newPid(), blankParts())) return 'Proyek baru dibuat.';
  }
  return '';
}

/** "Kosongkan data proyek ini": typed confirmation, a version first, then the seed. */
export async function emptyProject() {
  const typed = await env.prompt('Ketik HAPUS untuk mengosongkan seluruh data proyek yang sedang dibuka (pekerjaan, volume, dan harga dasar). Proyek lain tidak terhapus.');
  if (String(typed ?? '').trim().toUpperCase() !== 'HAPUS') {
    return 'Dibatalkan. Ketik HAPUS dengan benar untuk mengosongkan data.';
  }
  if (!(await keepVersion('reset', 'Otomatis sebelum data proyek dikosongkan'))) return NO_VERSION;
  const pid = S.pid;
  resetState(pid);
  loadDatabase();
  hooks.redraw?.();
  return 'Data proyek dikosongkan. Data sebelumnya tersimpan di tab Cadangan & versi.';
}

// ---------------------------------------------------------------------------------------------
// Start-up

/** Loads the AHSP database into the state (which normalises and saves). */
function loadDatabase() {
  if (hooks.initDB) hooks.initDB(S);
  else { normalise(); save(); }
}

/** A working copy read from storage, with every member present. */
function fromWorking(w) {
  resetState(typeof w.pid === 'string' && w.pid ? w.pid : 'p0');
  for (const k of Object.keys(S)) if (w[k] !== undefined) S[k] = w[k];
  S.set = obj(S.set); S.img = { foto: '', logo: '', ...obj(S.img) };
  for (const k of ['hsd', 'ahsp', 'rab', 'bag', 'revs', 'log', 'recent']) S[k] = list(S[k]);
  for (const k of ['mon', 'buy', 'sewa', 'acu']) S[k] = obj(S[k]);
  for (const e of S.hsd) e.h = cleanPrice(e.h);
}

/**
 * Start-up from the working copy. Returns {corrupt}: when the stored text could not be read,
 * the state starts from the seed and the caller offers the newest version (`offerRestore`).
 */
export function startUp() {
  const raw = env.storage.getItem(KEY);
  let w = null;
  corrupt = false;
  if (raw !== null) {
    try { w = JSON.parse(raw); } catch { corrupt = true; }
    if (!corrupt && (!w || typeof w !== 'object' || Array.isArray(w))) { corrupt = true; w = null; }
  }
  if (w && Array.isArray(w.hsd)) fromWorking(w);
  else resetState();
  startingUp = true;
  try { loadDatabase(); } finally { startingUp = false; }
  if (!corrupt) setStatus('ok');
  return { corrupt };
}

const dateTime = (t) => {
  const d = new Date(t);
  return `${two(d.getDate())}-${two(d.getMonth() + 1)}-${d.getFullYear()} ${two(d.getHours())}:${two(d.getMinutes())}`;
};

/** After a corrupt start: offer the newest stored version. */
export async function offerRestore() {
  if (!hooks.newestVersion) return false;
  let v = null;
  try { v = await hooks.newestVersion(); } catch { v = null; }
  if (!v || !v.data) return false;
  const q = `Data kerja proyek ini rusak dan tidak bisa dibaca. Pulihkan dari versi tersimpan terakhir (${dateTime(v.t)}, “${v.n || '(tanpa nama)'}”)?`;
  if (!(await env.confirm(q, 'Pulihkan'))) return false;
  return switchProj(v.pid || newPid(), v.data);
}
