// The desktop shell: the life of a project in the UI and the services every
// module gets.
//
// Guarantees:
//   1. `state.info` is set only after the project's data is in the page, and a
//      project that fails to start (hydrate, module load, engine never ready)
//      is closed again, so the shell is never left half-open.
//   2. Every step that could lose work flushes first; a failed flush is never
//      reported as saved and makes Close ask.
//   3. Reports of an engine frame of an earlier generation change nothing.
import { host, isDesktop } from './host.js';
import { hydrate, Syncer } from './sync.js';
import {
  esc, msg, rp, cleanFileName, baseName, logAppend, parseLog, errorLogText, rejectionLogText,
  toBytes, LOG_KEY, APP_NAME,
} from './shell-core.js';
import { MODULES, MODULE_IDS, NEW_KINDS, PREFS_KEY, readPrefs } from './ribbon-core.js';
import { icon } from './icons.js';
import { toast, modal, alertBox, confirm, setLogger } from './dialogs.js';
import { createPlaceholder } from './modules/placeholder.js';
import { createChrome } from './ribbon.js';
import { createStartScreen } from './start-screen.js';
import { createBackstage } from './backstage.js';

const ENGINE_MISSING = 'Modul aplikasi tidak termuat. Mulai ulang aplikasi.';
const ENGINE_WRITE_FAILED = 'Modul aplikasi tidak bisa menulis data proyek ke penyimpanan halaman (penyimpanan penuh atau ditolak).';
const TUTORIAL_URL = 'https://www.youtube.com/@ambarlis';
// Thrown into a pending engine wait when its frame is unloaded: not a failure the user must see.
const CANCELLED = Symbol('engine wait cancelled');

const $ = (id) => document.getElementById(id);

const state = {
  info: null, legacy: null, gen: 0, wait: null, tab: 'set', title: '', sync: 'ok', startup: null,
  build: null, busy: false, bsPage: 'open', view: 'legacy', rabSel: null,
};
const prefs = readPrefs(safeRead(PREFS_KEY));
// Adjustable by tests; the engine normally reports ready in well under a second.
const timing = { readyMs: 30000 };
const syncer = new Syncer(host);
const mods = {};

function safeRead(key) {
  try { return localStorage.getItem(key); } catch { return null; }
}

function savePrefs() {
  try { localStorage.setItem(PREFS_KEY, JSON.stringify(prefs)); } catch { /* preferences are a convenience */ }
}

/** Appends to the error log; writing the log never fails visibly. */
function log(kind, message) {
  try {
    localStorage.setItem(LOG_KEY, JSON.stringify(logAppend(parseLog(localStorage.getItem(LOG_KEY)), kind, message)));
  } catch { /* the log must never become a failure of its own */ }
}
const readLog = () => parseLog(safeRead(LOG_KEY));
setLogger(log);

/** The engine interface of the ready engine frame, or undefined. */
function AGN() {
  try { return state.legacy ? state.legacy.AGN || undefined : undefined; } catch { return undefined; }
}

// ---- modules ----

async function loadFactory(m) {
  try {
    const mod = await import(`./${m.id}/${m.id}.js`);
    if (typeof mod[m.factory] === 'function') return mod[m.factory];
  } catch { /* not part of the program yet */ }
  return null;
}

/** Calls a module member; a module's failure is logged and shown, never the shell's. */
function callMod(id, member, ...args) {
  const m = mods[id];
  if (!m || typeof m[member] !== 'function') return undefined;
  try {
    return m[member](...args);
  } catch (e) {
    toast(`${MODULES.find((x) => x.id === id).label}: ${msg(e)}`, 'err');
    return undefined;
  }
}

const isDark = () => prefs.theme === 'dark'
  || (prefs.theme === 'system' && !!window.matchMedia && window.matchMedia('(prefers-color-scheme: dark)').matches);

let excelLoad = null;
/** ExcelJS, loaded on first use; a failed load lets the next call try again. */
function excel() {
  if (window.ExcelJS) return Promise.resolve(window.ExcelJS);
  if (!excelLoad) {
    excelLoad = new Promise((resolve, reject) => {
      const s = document.createElement('script');
      s.src = 'legacy/vendor/exceljs.min.js';
      const fail = () => { s.remove(); excelLoad = null; reject(new Error('Pustaka Excel tidak bisa dimuat')); };
      s.onload = () => (window.ExcelJS ? resolve(window.ExcelJS) : fail());
      s.onerror = fail;
      document.head.append(s);
    });
  }
  return excelLoad;
}

async function video(id) {
  let url = '';
  try { url = (AGN() && AGN().video(id)) || ''; } catch { url = ''; }
  try { await host.openExternal(url || TUTORIAL_URL); } catch (e) { toast('Tautan tidak bisa dibuka: ' + msg(e), 'err'); }
}

const SERVICES = {
  host: ['bim'],
  AGN: 'all', icon: 'all', esc: 'all', msg: 'all', toast: 'all', alertBox: 'all', queue: 'all',
  saveDownload: 'all', onChange: 'all',
  rp: ['bim'], isDark: ['bim'], modal: ['bim'],
  confirm: ['ukur', 'hid', 'hrg', 'nil', 'kal'],
  video: ['bim', 'docs'],
  excel: ['kon', 'ukur', 'hid', 'hrg', 'nil', 'kal'],
  hasModel: ['docs'], bimBackup: ['docs'], bimSta: ['docs'],
};

function servicesFor(id) {
  const all = {
    host, AGN, icon, esc, rp, msg, isDark, toast, modal, alertBox, confirm,
    queue: (ns, key, value) => syncer.queue(ns, key, value),
    saveDownload, video, excel,
    onChange: () => { chrome.scheduleProps(); if (id !== 'docs') chrome.drawStatus(); },
    hasModel: () => !!callMod('bim', 'hasModel'),
    bimBackup: () => { showView('bim'); return callMod('bim', 'exportBackup'); },
    bimSta: () => { showView('bim'); return callMod('bim', 'exportSta'); },
  };
  const out = {};
  for (const [name, who] of Object.entries(SERVICES)) if (who === 'all' || who.includes(id)) out[name] = all[name];
  return out;
}

async function mountModules() {
  const factories = await Promise.all(MODULES.map(loadFactory));
  MODULES.forEach((m, i) => {
    let made = null;
    if (factories[i]) {
      try { made = factories[i](servicesFor(m.id)); } catch (e) { log('galat', `${m.id}: ${msg(e)}`); }
    }
    mods[m.id] = made || createPlaceholder(m.label);
    callMod(m.id, 'mount', $(`${m.id}Host`));
  });
}

// ---- engine frame ----

function makeFacade(gen) {
  const live = () => gen === state.gen;
  return {
    lsChanged(key, value) { if (live()) { syncer.lsChanged(key, value); chrome.scheduleProps(); } },
    lsCleared() { if (live()) syncer.lsCleared(); },
    idbChanged(db, store, key, value) { if (live()) syncer.idbChanged(db, store, key, value); },
    idbCleared(db, store) { if (live()) syncer.idbCleared(db, store); },
    openExternal(url) {
      return host.openExternal(url).catch((e) => toast('Tautan tidak bisa dibuka: ' + msg(e), 'err'));
    },
    shortcut(e) { return live() ? chrome.onKey(e) : false; },
    zoomWheel(dy) {
      if (!live()) return false;
      chrome.zoomBy(dy < 0 ? 1 : -1);
      return true;
    },
    saveDownload: (name, data) => saveDownload(name, data),
    legacyRendered(tab) {
      if (!live()) return;
      state.tab = tab;
      chrome.redrawSoft();
    },
    legacyReady(win) { if (live()) engineReady(gen, win); },
    rabFocus(row) {
      if (!live()) return;
      state.rabSel = row || null;
      chrome.scheduleProps();
    },
    undoChanged() {},
    logError(text) { log('galat-modul', text); },
  };
}

function cancelWait() {
  if (state.wait) {
    const w = state.wait;
    state.wait = null;
    w.fail(CANCELLED);
  }
}

function loadEngine() {
  cancelWait();
  state.gen += 1;
  const gen = state.gen;
  window.AmbarlisShell = makeFacade(gen);
  state.legacy = null;
  const frameHost = $('frameHost');
  frameHost.innerHTML = '';
  const frame = document.createElement('iframe');
  frame.id = 'legacy';
  frame.title = 'Area kerja Ambarlis';
  frame.src = 'legacy/index.html?g=' + gen;
  frameHost.append(frame);
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => {
      if (state.wait && state.wait.gen === gen) { state.wait = null; reject(new Error(ENGINE_MISSING)); }
    }, timing.readyMs);
    state.wait = {
      gen,
      ok: () => { clearTimeout(timer); resolve(); },
      fail: (e) => { clearTimeout(timer); reject(e); },
    };
  });
}

function engineReady(gen, win) {
  const wait = state.wait && state.wait.gen === gen ? state.wait : null;
  state.legacy = win;
  const A = AGN();
  try { state.tab = A ? A.tab() : state.tab; } catch { /* keep the last known tab */ }
  state.rabSel = null;
  chrome.applyFrameLook();
  try { if (A) A.undoReset(); } catch { /* a fresh history is a convenience */ }
  chrome.buildNav();
  chrome.redrawAll();
  if (wait) { state.wait = null; wait.ok(); }
}

function unloadEngine() {
  cancelWait();
  state.gen += 1;
  state.legacy = null;
  state.tab = 'set';
  state.rabSel = null;
  $('frameHost').innerHTML = '';
}

function focusFrame() {
  try { $('legacy').contentWindow.focus(); } catch { /* nothing to focus */ }
}

// ---- lifecycle ----

function setLoading(label) {
  const el = $('loading');
  el.hidden = !label;
  el.querySelector('p').textContent = label || '';
}

/** Runs one lifecycle step at a time; a second request while busy is ignored. */
async function busy(label, fn) {
  if (state.busy) return undefined;
  state.busy = true;
  setLoading(label);
  let failure = null;
  let result;
  try { result = await fn(); } catch (e) { failure = e; }
  state.busy = false;
  setLoading('');
  chrome.redrawAll();
  if (failure && failure !== CANCELLED) await alertBox('Tidak bisa melanjutkan', msg(failure));
  return result;
}

async function startProject(info, entries) {
  syncer.stop();
  await hydrate(entries);
  state.info = info;
  state.title = info.title || '';
  for (const id of MODULE_IDS) callMod(id, 'load', await host.entries(id));
  syncer.start();
  document.body.classList.remove('no-project');
  backstage.close();
  showView('legacy');
  await loadEngine();
}

/** Starts a project the native core has opened; on failure it is closed again. */
async function startOrAbandon(info, entries) {
  try {
    await startProject(info, entries);
  } catch (e) {
    await teardown(false);
    startScreen.show();
    throw e;
  }
}

function chooseKind() {
  const cards = NEW_KINDS.map((k) => `<button type="button" class="kind-card" data-v="${esc(k.id)}">${icon(k.icon, 28)}
    <b>${esc(k.title)}</b><span>${esc(k.desc)}</span></button>`).join('');
  return modal({
    title: 'Proyek baru', wide: true,
    body: `<p>Pilih titik awal. Volume pada template adalah contoh, sesuaikan dengan gambar kerja Anda.</p><div class="kind-grid">${cards}</div>`,
    buttons: [{ label: 'Batal', value: null }],
  });
}

async function newProject(kind) {
  if (state.busy) return;
  const k = kind === undefined ? await chooseKind() : kind;
  if (!k) return;
  if (!(await closeCurrent())) return;
  const started = await busy('Membuat proyek baru…', async () => {
    const info = await host.newProject();
    await startOrAbandon(info, []);
    return true;
  });
  const A = started && AGN();
  if (!A) return;
  let known = k === 'blank';
  try { known = known || (A.templates() || []).some((t) => t[0] === k); } catch { /* unknown then */ }
  focusFrame();
  // Not awaited: a template may open dialogs of its own.
  Promise.resolve().then(() => A.newProject(known ? k : 'blank')).catch((e) => toast(msg(e), 'err'));
  if (k === 'ifc') { showView('bim'); callMod('bim', 'importIfc'); }
  if (k === 'xls') chrome.exec({ run: ['rab', '#imrab'] });
}

async function openDialog() {
  let picked = null;
  try { picked = await host.pickOpen(); } catch (e) { toast(msg(e), 'err'); }
  const path = Array.isArray(picked) ? picked[0] : picked;
  if (path) await openPath(path);
}

async function openPath(path) {
  if (state.busy) return;
  if (state.info && path === state.info.path) { backstage.close(); return; }
  if (!(await closeCurrent())) return;
  await busy(`Membuka ${baseName(path)}…`, async () => {
    const info = await host.openProject(path);
    let entries;
    try { entries = await host.entries('legacy'); } catch (e) { await host.close(false).catch(() => {}); throw e; }
    await startOrAbandon(info, entries);
    toast('Dibuka: ' + baseName(path), 'ok');
  });
  if (!state.info) startScreen.show();
}

/** Writes the engine's state and everything queued; fails when either could not write. */
async function flushAll() {
  const A = AGN();
  if (A) {
    let ok;
    try { ok = A.flush(); } catch (e) { throw new Error(`${ENGINE_WRITE_FAILED} ${msg(e)}`); }
    if (ok === false) throw new Error(ENGINE_WRITE_FAILED);
  }
  await syncer.flush();
}

async function save() {
  if (!state.info) return;
  if (state.info.untitled) { await saveAs(); return; }
  try {
    await flushAll();
    state.info = (await host.info()) || state.info;
    chrome.drawStatus();
    toast('Semua perubahan tersimpan di ' + baseName(state.info.path), 'ok');
  } catch (e) {
    await alertBox('Gagal menyimpan', msg(e));
  }
}

async function saveAs() {
  if (!state.info) return false;
  try {
    await flushAll();
    const project = AGN() ? AGN().project() : null;
    if (project) trackTitle(project.proyek);
    const path = await host.pickSaveProject(cleanFileName(state.title));
    if (!path) return false;
    let info = await host.saveAs(path);
    if (state.title) {
      await host.setTitle(state.title);
      info = { ...info, title: state.title };
    }
    state.info = info;
    chrome.redrawAll();
    toast('Tersimpan sebagai ' + baseName(info.path), 'ok');
    return true;
  } catch (e) {
    await alertBox('Gagal menyimpan', msg(e));
    return false;
  }
}

function askFlushFailed(e) {
  return modal({
    title: 'Perubahan terakhir belum tersimpan',
    body: `<p>Perubahan terakhir gagal ditulis ke file: ${esc(msg(e))}<br>Tetap tutup proyek?</p>`,
    buttons: [{ label: 'Batal', value: false }, { label: 'Tutup tanpa menyimpan', value: true, danger: true }],
  }).then((v) => v === true);
}

function askSave() {
  return modal({
    title: 'Simpan proyek?',
    body: `<p>Proyek <b>${esc(state.title || 'tanpa nama')}</b> belum pernah disimpan ke file. Simpan sekarang agar bisa dibuka lagi, disalin, atau dikirim?</p>`,
    buttons: [
      { label: 'Batal', value: 'cancel' },
      { label: 'Jangan simpan', value: 'discard', danger: true },
      { label: 'Simpan…', value: 'save', primary: true },
    ],
  });
}

/** Closes the open project; false when the user kept it open. */
async function closeCurrent() {
  if (!state.info) return true;
  try {
    await flushAll();
  } catch (e) {
    if (!(await askFlushFailed(e))) return false;
  }
  let info = state.info;
  try { info = (await host.info()) || info; } catch { /* the known one then */ }
  let discard = false;
  if (info.untitled && info.entries > 0) {
    const answer = await askSave();
    if (answer === 'save') {
      if (!(await saveAs())) return false;
    } else if (answer === 'discard') {
      discard = true;
    } else {
      return false;
    }
  }
  await teardown(discard);
  return true;
}

async function teardown(discard) {
  syncer.stop();
  showView('legacy');
  for (const id of MODULE_IDS) callMod(id, 'clear');
  unloadEngine();
  try { await host.close(discard); } catch (e) { toast(msg(e), 'err'); }
  try { await hydrate([]); } catch { /* the next project's hydrate wipes it too */ }
  state.info = null;
  state.title = '';
  document.body.classList.add('no-project');
  chrome.redrawAll();
}

async function closeProject() {
  if (state.busy) return;
  if (await closeCurrent()) await startScreen.show();
}

/** Saves data from the engine or a module to a file the user picks; its base name, or null. */
async function saveDownload(name, data) {
  const path = await host.pickSave(name);
  if (!path) return null;
  await host.writeFile(path, await toBytes(data));
  return baseName(path);
}

let shownWindowTitle = '';
/** Follows the engine's project name into the file and the window. */
function trackTitle(name) {
  if (!state.info) return;
  const t = String(name ?? '');
  if (t === state.title && shownWindowTitle.startsWith(t)) return;
  state.title = t;
  host.setTitle(t).catch(() => {});
  chrome.drawTitle();
  chrome.drawNavHeader();
}

function setWindowTitle(text) {
  if (text === shownWindowTitle) return;
  shownWindowTitle = text;
  try { host.setWindowTitle(text); } catch { /* the page title is enough */ }
}

function undoRedo(back) {
  const A = AGN();
  if (!A) return;
  let done = false;
  try { done = back ? A.undo() : A.redo(); } catch (e) { toast(msg(e), 'err'); return; }
  if (!done) {
    toast(back ? 'Tidak ada perubahan yang bisa diurungkan.' : 'Tidak ada perubahan yang bisa diulangi.');
    return;
  }
  state.rabSel = null;
  toast(back ? 'Perubahan terakhir diurungkan.' : 'Perubahan diulangi.');
  if (state.view === 'bim') callMod('bim', 'show');
  else if (mods[state.view]) callMod(state.view, 'render');
  chrome.scheduleProps();
}

// ---- views ----

const HOSTS = ['frameHost', ...MODULE_IDS.map((id) => `${id}Host`), 'helpHost'];
const hostOf = (view) => (view === 'legacy' ? 'frameHost' : `${view}Host`);

function buildHelp() {
  const el = $('helpHost');
  if (el.firstChild) return;
  el.innerHTML = `<div class="help-bar"><button type="button" data-help="back">${icon('chevron-right', 16)} Kembali ke area kerja</button>
    <h2>Panduan ${esc(APP_NAME)}</h2><button type="button" data-help="video">${icon('play', 16)} Video tutorial</button></div>
    <iframe src="panduan/panduan.html" title="Panduan ${esc(APP_NAME)}"></iframe>`;
  el.querySelector('[data-help="back"]').addEventListener('click', () => showView('legacy'));
  el.querySelector('[data-help="video"]').addEventListener('click', () => {
    if (AGN()) chrome.exec({ go: 'vid' });
    else host.openExternal(TUTORIAL_URL).catch((e) => toast('Tautan tidak bisa dibuka: ' + msg(e), 'err'));
  });
}

function showView(view) {
  if (view === state.view) {
    if (mods[view] && view !== 'bim') callMod(view, 'render');
    chrome.redrawAll();
    return;
  }
  state.view = view;
  if (view === 'help') buildHelp();
  const shown = hostOf(view);
  for (const h of HOSTS) $(h).hidden = h !== shown;
  for (const id of MODULE_IDS) callMod(id, id === view ? 'show' : 'hide');
  chrome.redrawAll();
}

// ---- start-up ----

const shell = {
  state, prefs, timing, syncer, mods, host, isDesktop,
  AGN, log, readLog, savePrefs, callMod, showView, focusFrame, trackTitle, setWindowTitle, saveDownload,
  newProject, openDialog, openPath, save, saveAs, closeProject, closeCurrent, flushAll, undoRedo,
};
const chrome = createChrome(shell);
const startScreen = createStartScreen(shell);
const backstage = createBackstage(shell);
shell.chrome = chrome;
shell.startScreen = startScreen;
shell.backstage = backstage;

syncer.onState = (s) => { state.sync = s; chrome.drawStatus(); };

window.addEventListener('error', (e) => log('galat', errorLogText(e.message, e.filename, e.lineno)));
window.addEventListener('unhandledrejection', (e) => log('galat', rejectionLogText(e.reason)));

window.__shell = {
  state, prefs, timing, syncer, mods,
  exec: (cmd) => chrome.exec(cmd),
  openPath, newProject, save, saveAs, closeCurrent, flushAll,
};

async function onWindowClose(request) {
  if (!state.info) return true;
  try {
    await flushAll();
    return true;
  } catch (e) {
    // The window must not run out its bounded wait while the user reads the
    // question; "Batal" keeps the window open.
    if (request && typeof request.asking === 'function') request.asking();
    return askFlushFailed(e);
  }
}

async function boot() {
  await mountModules();
  if (window.matchMedia) {
    window.matchMedia('(prefers-color-scheme: dark)')
      .addEventListener('change', () => callMod('bim', 'setTheme', isDark()));
  }
  chrome.init();
  fetch('legacy/build-info.json')
    .then((r) => (r.ok ? r.json() : null))
    .then((b) => { if (b) { state.build = b; if (!state.info) startScreen.draw(); } })
    .catch(() => { /* the screens show "?" */ });
  host.onCloseRequested(onWindowClose);
  chrome.redrawAll();
  await startScreen.show();
  const openAtStart = state.startup && state.startup.open_path;
  if (openAtStart) await openPath(openAtStart);
  document.body.dataset.ready = '1';
}

boot();
