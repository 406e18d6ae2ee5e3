// Start-up of the engine page: wires the state to the page, loads the AHSP database into it
// and draws the current tab.
import { env, hooks, startUp, offerRestore, save, normalise, flushPending, unsavedOnClose, statusText, statusTip, KEY, isDesktop } from './state.js';
import { initDB, NOTICE_DELAY_MS, NOTICE_MS } from './db.js';
import { TABS, tabLabel } from './tabs.js';
import { newestVersion } from './versions-read.js';
import { esc, toast, confirmBox, promptBox, modal } from './views/ui.js';
import { renderSet } from './views/set.js';
import { renderHsd } from './views/hsd.js';
import { footerHtml } from './views/footer.js';
import { publishAgn } from './agn.js';
import { openFind, installFindKey } from './agn-find.js';
import { renderRab } from './views/rab.js';
import { renderRek } from './views/rek.js';
import { renderAhsp } from './views/ahsp.js';
import { renderHsp } from './views/hsp.js';
import { calc } from './rab.js';
import { applyLock, snapshot } from './lock.js';
import './smkk.js';

const VIEWS = { set: renderSet, hsd: renderHsd, rab: renderRab, rek: renderRek, ahsp: renderAhsp, hsp: renderHsp };
const view = { tab: 'set' };

function drawNav() {
  const nav = document.getElementById('tabs');
  nav.innerHTML = TABS.map(([id, label]) => `<button type="button" data-tab="${id}" class="${id === view.tab ? 'on' : ''}">${esc(label)}</button>`).join('');
}

export function draw() {
  drawNav();
  const root = document.getElementById('view');
  const render = VIEWS[view.tab];
  root.onchange = root.oninput = root.onclick = root.onkeydown = null;
  if (render) render(root, { draw, go });
  else root.innerHTML = `<h2>${esc(tabLabel(view.tab))}</h2><p class="muted">Bagian ini belum tersedia.</p>`;
  root.insertAdjacentHTML('beforeend', footerHtml(view.tab));
  try { window.AmbarlisHost?.rendered?.(view.tab); } catch { /* the host's business */ }
}

export function go(tab, opts = {}) {
  if (!TABS.some((t) => t[0] === tab)) return false;
  view.tab = tab;
  Object.assign(view, opts);
  draw();
  window.scrollTo(0, 0);
  return true;
}

function showStatus(s) {
  const el = document.getElementById('status');
  if (!el) return;
  el.hidden = isDesktop();
  el.textContent = statusText(s);
  el.title = statusTip(s);
  el.className = `status ${s.st}`;
}

function wire() {
  Object.assign(env, {
    storage: window.localStorage,
    DB: globalThis.DB,
    host: window.AmbarlisHost || null,
    notify: toast,
    confirm: confirmBox,
    prompt: promptBox,
    onStatus: showStatus,
  });
  hooks.redraw = draw;
  hooks.total = () => calc().total;
  hooks.afterSave.push(snapshot);
  hooks.newestVersion = () => newestVersion();
  hooks.initDB = (st) => {
    const r = initDB(st, env.DB, { applyLock, afterLoad: () => { normalise(); save(); } });
    if (r.notice) setTimeout(() => toast(r.notice, 'info', NOTICE_MS), NOTICE_DELAY_MS);
    return r;
  };
  document.addEventListener('click', (e) => {
    const t = e.target.closest('[data-tab]');
    if (t) go(t.dataset.tab);
    else if (e.target.closest('[data-top]')) window.scrollTo(0, 0);
  });
  document.addEventListener('visibilitychange', () => { if (document.hidden) flushPending(); });
  window.addEventListener('pagehide', () => flushPending());
  window.addEventListener('beforeunload', (e) => {
    flushPending();
    if (unsavedOnClose()) { e.preventDefault(); e.returnValue = ''; }
  });
  window.addEventListener('storage', async (e) => {
    if (e.key !== KEY || e.storageArea !== window.localStorage) return;
    const v = await modal({
      title: 'Konfirmasi', body: '<p>Aplikasi ini juga terbuka di tab atau jendela lain.</p>',
      buttons: [{ label: 'Nanti', value: false }, { label: 'Muat ulang', value: true }],
    });
    if (v) location.reload();
  });
}

async function start() {
  if (!globalThis.DB) {
    document.getElementById('view').innerHTML = '<p class="err">Database AHSP tidak termuat. Muat ulang halaman.</p>';
    return;
  }
  wire();
  const { corrupt } = startUp();
  draw();
  const nav = { go, hsdAuto: () => window.AGN.hsdAuto() };
  installFindKey(nav);
  publishAgn(window, {
    tab: () => view.tab, go, query: (sel) => document.querySelector(sel),
    wait: (ms) => new Promise((r) => setTimeout(r, ms)), openFind: () => openFind(nav),
  });
  try { window.AmbarlisHost?.ready?.(); } catch { /* the host's business */ }
  if (corrupt) await offerRestore();
}

start();
