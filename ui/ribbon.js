// The office-style frame around the work area: ribbon, quick access, navigator,
// properties panel, status bar, splitters, theme and zoom, the command
// interpreter and the keyboard shortcuts.
import {
  esc, msg, rp, baseName, dirName, fmtDateTime, clampZoom, zoomStep, identityCommit, titleHtml, windowTitle,
  statusText, NO_NAME,
} from './shell-core.js';
import {
  RIBBON, MODULE_IDS, PANE_VIEWS, needsProject, itemTip, isTextField, shortcutCommand, navGroups, navLabel, viewName,
  tabIcon, clampPane, propsVisible,
} from './ribbon-core.js';
import { icon } from './icons.js';
import { toast, modalOpen } from './dialogs.js';
import { applyThemeAttribute } from './host.js';

const $ = (id) => document.getElementById(id);
const PROPS_DELAY = 250;
const FIT_DELAY = 80;
const IDENTITY = [
  ['proyek', 'Nama proyek', false], ['lok', 'Lokasi', false], ['ta', 'Tahun anggaran', false],
  ['client', 'Pemilik / client', false], ['oh', 'BU & K (%)', true], ['ppn', 'PPN (%)', true],
];
const QUICK = [['save', 'save', 'Simpan (Ctrl+S)'], ['open', 'folder-open', 'Buka (Ctrl+O)'], ['find', 'search', 'Cari fitur (Ctrl+K)']];

export function createChrome(shell) {
  const { state, prefs } = shell;
  let peek = false;
  let nav = { groups: [], tabs: [] };
  let summary = null;
  let propsTimer = null;
  let fitTimer = null;
  const cmdOf = new Map();
  let nextCmd = 0;

  const ready = () => !!shell.AGN();
  const engine = (fn) => {
    const A = shell.AGN();
    if (!A) return undefined;
    try { return fn(A); } catch (e) { toast(msg(e), 'err'); return undefined; }
  };

  // ---- commands ----

  // Buttons carry an id of their command; the item is kept for toggles and radios.
  function registerCmd(cmd, item = null) {
    nextCmd += 1;
    cmdOf.set(String(nextCmd), { cmd, item });
    return nextCmd;
  }

  function toEngine(fn) {
    shell.showView('legacy');
    shell.focusFrame();
    return engine(fn);
  }

  function moduleAction(id, arg) {
    shell.callMod(id, 'open', arg);
    shell.showView(id);
  }

  const BIM_IN_PLACE = { send: 'send', csv: 'exportCsv' };
  const BIM_IN_VIEW = { import: 'importIfc', val: 'showVal', fit: 'fit', cut: 'exportCut', backup: 'exportBackup', sta: 'exportSta' };

  const ACTIONS = {
    new: () => shell.newProject(),
    open: () => shell.openDialog(),
    save: () => shell.save(),
    saveAs: () => shell.saveAs(),
    close: () => shell.closeProject(),
    find: () => toEngine((A) => A.find()),
    hsdAuto: () => toEngine((A) => A.hsdAuto()),
    undo: () => shell.undoRedo(true),
    redo: () => shell.undoRedo(false),
    bim(arg) {
      if (BIM_IN_PLACE[arg]) return shell.callMod('bim', BIM_IN_PLACE[arg], arg === 'csv' ? 'boq' : undefined);
      if (!BIM_IN_VIEW[arg]) return undefined;
      shell.showView('bim');
      return shell.callMod('bim', BIM_IN_VIEW[arg]);
    },
    toggle(arg) {
      const name = arg === 'props' && PANE_VIEWS.includes(state.view) ? 'docsProps' : arg;
      prefs[name] = !prefs[name];
      shell.savePrefs();
      applyLayout();
      if (name === 'compact') applyFrameLook();
      ribbonState();
    },
    theme(arg) {
      prefs.theme = arg;
      shell.savePrefs();
      applyTheme();
      ribbonState();
    },
    zoom(arg) { setZoom(arg === 'reset' ? 1 : zoomStep(prefs.zoom, arg === 'in' ? 1 : -1)); },
    file: () => shell.backstage.open(),
    report: () => shell.backstage.open('report'),
  };
  for (const id of MODULE_IDS.filter((x) => x !== 'bim')) ACTIONS[id] = (arg) => moduleAction(id, arg);

  /** The command interpreter. */
  function exec(cmd) {
    if (!cmd) return undefined;
    if (cmd.soon !== undefined) { toast(String(cmd.soon)); return undefined; }
    if (needsProject(cmd) && !ready()) return undefined;
    closePeek();
    if (cmd.go !== undefined) {
      if (cmd.go === 'help' || MODULE_IDS.includes(cmd.go)) return shell.showView(cmd.go);
      return toEngine((A) => A.go(cmd.go));
    }
    if (cmd.run !== undefined) {
      const [tab, sel] = cmd.run;
      return Promise.resolve(toEngine((A) => A.run(tab, sel))).then((ok) => {
        if (ok === false) toast('Perintah ini belum tersedia pada kondisi proyek saat ini.');
      });
    }
    const text = String(cmd.act);
    const colon = text.indexOf(':');
    const name = colon < 0 ? text : text.slice(0, colon);
    const arg = colon < 0 ? undefined : text.slice(colon + 1);
    return ACTIONS[name] ? ACTIONS[name](arg) : undefined;
  }

  /** Shortcut entry point for the shell's and the engine frame's key events. */
  function onKey(e) {
    if (modalOpen()) return false;
    const cmd = shortcutCommand(e, { inText: isTextField(e.target), backstageOpen: shell.backstage.isOpen() });
    if (!cmd) return false;
    e.preventDefault();
    e.stopPropagation();
    if (cmd.backstage) shell.backstage.close();
    else if (cmd.ribbon) toggleCollapsed();
    else exec(cmd);
    return true;
  }

  // ---- ribbon ----

  function itemHtml(item) {
    if (item.kind === 'stack') return `<div class="r-stack">${item.items.map(itemHtml).join('')}</div>`;
    const id = registerCmd(item.cmd, item);
    const size = item.kind === 'big' ? 26 : 16;
    return `<button type="button" class="r-item r-${item.kind}" data-cmd="${id}" title="${esc(itemTip(item))}">${icon(item.icon, size)}<span>${esc(item.label)}</span></button>`;
  }

  function drawRibbon() {
    cmdOf.clear();
    const tab = RIBBON.find((t) => t.id === prefs.ribbon) || RIBBON[0];
    $('rtabs').innerHTML = `<button type="button" class="r-file" data-rfile="1" title="File: baru, buka, simpan, info">File</button>`
      + RIBBON.map((t) => `<button type="button" class="r-tab${t.id === tab.id ? ' on' : ''}" data-rtab="${t.id}">${esc(t.label)}${t.badge ? `<sup>${esc(t.badge)}</sup>` : ''}</button>`).join('');
    $('qa').innerHTML = QUICK.map(([a, ic, tip]) => `<button type="button" class="qa" data-cmd="${registerCmd({ act: a })}" title="${tip}">${icon(ic, 16)}</button>`).join('');
    $('ribbon').innerHTML = `<div class="r-groups">${tab.groups.map((g) => `<div class="r-group"><div class="r-items">${g.items.map(itemHtml).join('')}</div><div class="r-glabel">${esc(g.label)}</div></div>`).join('')}</div>
      <button type="button" class="r-collapse" data-rcollapse="1"></button>`;
    ribbonState();
    fit();
  }

  function isOn({ cmd, item }) {
    if (item && item.toggle) return !!prefs[item.toggle === 'props' && PANE_VIEWS.includes(state.view) ? 'docsProps' : item.toggle];
    if (item && item.radio) return prefs.theme === item.radio;
    if (cmd.go === undefined) return false;
    if (state.view === 'legacy') return ready() && cmd.go === state.tab;
    return cmd.go === state.view;
  }

  function ribbonState() {
    const on = ready();
    for (const el of document.querySelectorAll('[data-cmd]')) {
      const entry = cmdOf.get(el.dataset.cmd);
      if (!entry) continue;
      el.disabled = entry.cmd.soon !== undefined || (needsProject(entry.cmd) && !on);
      el.classList.toggle('on', isOn(entry));
    }
    const c = document.querySelector('[data-rcollapse]');
    if (c) {
      c.innerHTML = icon(prefs.collapsed ? 'chevron-down' : 'chevron-up', 16);
      c.title = prefs.collapsed ? 'Tampilkan ribbon (Ctrl+F1)' : 'Ciutkan ribbon (Ctrl+F1)';
    }
  }

  /** Compacts the ribbon step by step until it fits its box. */
  function fit() {
    const r = $('ribbon');
    r.classList.remove('fit-1', 'fit-2', 'fit-3');
    for (let step = 1; step <= 3 && r.scrollWidth > r.clientWidth; step += 1) r.classList.add(`fit-${step}`);
  }

  function toggleCollapsed() {
    prefs.collapsed = !prefs.collapsed;
    peek = false;
    shell.savePrefs();
    applyLayout();
    ribbonState();
  }

  function closePeek() {
    if (!peek) return;
    peek = false;
    document.body.classList.remove('ribbon-peek');
  }

  function onTabClick(id) {
    if (prefs.collapsed) {
      if (peek && prefs.ribbon === id) { closePeek(); return; }
      peek = true;
      document.body.classList.add('ribbon-peek');
    }
    prefs.ribbon = id;
    shell.savePrefs();
    drawRibbon();
  }

  // ---- layout, theme, zoom ----

  function applyLayout() {
    const b = document.body;
    b.classList.toggle('nav-hidden', !prefs.nav);
    b.classList.toggle('props-hidden', !propsVisible(prefs, state.view));
    b.classList.toggle('ribbon-collapsed', !!prefs.collapsed);
    b.style.setProperty('--nav-w', `${clampPane(prefs.navW)}px`);
    b.style.setProperty('--props-w', `${clampPane(prefs.propsW)}px`);
  }

  function frameRoot() {
    try { return state.legacy ? state.legacy.document.documentElement : null; } catch { return null; }
  }

  /** Zoom, table density and theme of the engine frame. */
  function applyFrameLook() {
    const root = frameRoot();
    if (!root) return;
    root.style.zoom = String(clampZoom(prefs.zoom));
    root.classList.toggle('compact', !!prefs.compact);
    applyThemeAttribute(root.ownerDocument, prefs.theme);
  }

  function applyTheme() {
    applyThemeAttribute(document, prefs.theme);
    applyFrameLook();
    try { shell.host.setTheme(prefs.theme); } catch { /* the page follows anyway */ }
    setTimeout(() => shell.callMod('bim', 'setTheme', document.documentElement.dataset.theme === 'dark'
      || (!document.documentElement.dataset.theme && window.matchMedia('(prefers-color-scheme: dark)').matches)), 50);
  }

  function setZoom(z) {
    prefs.zoom = clampZoom(z);
    shell.savePrefs();
    applyFrameLook();
    drawStatus();
  }

  const zoomBy = (dir) => setZoom(zoomStep(prefs.zoom, dir));

  function initSplitters() {
    for (const el of document.querySelectorAll('[data-split]')) {
      const which = el.dataset.split;
      const key = which === 'nav' ? 'navW' : 'propsW';
      el.addEventListener('dblclick', () => {
        prefs[key] = which === 'nav' ? 232 : 288;
        shell.savePrefs();
        applyLayout();
      });
      el.addEventListener('pointerdown', (down) => {
        down.preventDefault();
        el.setPointerCapture(down.pointerId);
        const start = down.clientX;
        const from = clampPane(prefs[key]);
        document.body.classList.add('dragging');
        const move = (e) => {
          const dx = e.clientX - start;
          prefs[key] = clampPane(which === 'nav' ? from + dx : from - dx);
          applyLayout();
        };
        const up = () => {
          el.removeEventListener('pointermove', move);
          el.removeEventListener('pointerup', up);
          document.body.classList.remove('dragging');
          shell.savePrefs();
        };
        el.addEventListener('pointermove', move);
        el.addEventListener('pointerup', up);
      });
    }
  }

  // ---- navigator ----

  function buildNav() {
    nav = { groups: [], tabs: [] };
    engine((A) => { nav = { groups: navGroups(A.groups()), tabs: A.tabs() }; });
    drawNav();
  }

  function drawNavHeader() {
    const h = $('navHead');
    if (!state.info) { h.innerHTML = ''; return; }
    const sub = state.info.untitled
      ? 'Belum disimpan ke file'
      : `<span title="${esc(state.info.path)}">${esc(baseName(state.info.path))}</span>`;
    h.innerHTML = `<b>${esc(state.title || NO_NAME)}</b><small>${sub}</small>`;
  }

  function drawNav() {
    drawNavHeader();
    const closed = new Set(prefs.closedGroups);
    $('navTree').innerHTML = ready() ? nav.groups.map((g) => `<div class="n-group${closed.has(g.name) ? ' closed' : ''}">
      <button type="button" class="n-head" data-ngroup="${esc(g.name)}">${icon('chevron-down', 14)}${esc(g.name)}</button>
      <div class="n-items">${g.ids.map((id) => `<button type="button" class="n-item" data-nid="${esc(id)}">${icon(tabIcon(id), 16)}<span>${esc(navLabel(id, nav.tabs))}</span></button>`).join('')}</div></div>`).join('') : '';
    drawNavSel();
  }

  function drawNavSel() {
    const sel = state.view === 'legacy' ? state.tab : state.view;
    for (const el of document.querySelectorAll('[data-nid]')) el.classList.toggle('on', el.dataset.nid === sel);
  }

  function toggleGroup(name) {
    const set = new Set(prefs.closedGroups);
    if (set.has(name)) set.delete(name); else set.add(name);
    prefs.closedGroups = [...set];
    shell.savePrefs();
    drawNav();
  }

  // ---- title and status ----

  function drawTitle() {
    $('doctitle').innerHTML = state.info ? titleHtml(state.title, state.info) : '';
    shell.setWindowTitle(windowTitle(state.title, state.info));
  }

  function drawStatus() {
    const s = statusText({ info: state.info, sync: state.sync, error: shell.syncer.error, lastOk: shell.syncer.lastOk });
    const path = state.info && !state.info.untitled ? state.info.path : '';
    const total = state.info && summary ? rp(summary.total) : '–';
    $('status').innerHTML = `<span class="st-save"><i class="dot ${s.dot}"></i>${esc(s.text)}</span>
      <span class="st-path" title="${esc(path)}">${esc(path)}</span>
      <span class="st-view">${esc(state.info ? viewName(state.view, state.tab, nav.tabs) : '')}</span>
      <span class="st-total">Total <b>${esc(total)}</b></span>
      <button type="button" class="st-zoom" data-zoomreset="1" title="Kembalikan ke 100% (Ctrl+0)">${Math.round(clampZoom(prefs.zoom) * 100)}%</button>
      ${shell.isDesktop ? '' : '<span class="st-mode">mode uji browser</span>'}`;
  }

  // ---- properties panel ----

  function scheduleProps() {
    clearTimeout(propsTimer);
    propsTimer = setTimeout(drawProps, PROPS_DELAY);
  }

  function section(title, body) {
    return `<section class="pp-sec"><h3>${esc(title)}</h3>${body}</section>`;
  }

  const row = (label, value) => `<div class="pp-row"><span>${esc(label)}</span><b>${esc(value)}</b></div>`;

  function fmtVolume(v, unit) {
    const n = Number(v) || 0;
    return n.toLocaleString('id-ID', { maximumFractionDigits: 3 }) + (unit ? ' ' + unit : '');
  }

  function rabSection() {
    const r = state.rabSel;
    if (!r || state.tab !== 'rab') return '';
    const source = r.vs ? `<p class="muted">Redido volume: ${esc(r.vs)}</p>` : '';
    const model = r.ifk
      ? `<button type="button" data-ifk="${esc(r.ifk)}">${icon('cube', 16)} Tunjukkan di model 3D</button>`
      : '<p class="muted">Baris ini diisi manual/template (bukan dari model).</p>';
    return section('Baris RAB', row('Uraian', r.u || r.n) + row('Kode AHSP', r.a) + row('Volume', fmtVolume(r.v, r.s))
      + row('Bagian', r.bag) + source + model);
  }

  function identitySection(p) {
    const fields = IDENTITY.map(([key, label, numeric]) => `<label class="pp-field">${esc(label)}
      <input type="text" data-field="${key}" data-num="${numeric ? 1 : ''}" value="${esc(p[key] ?? '')}" data-shown="${esc(p[key] ?? '')}"${numeric ? ' inputmode="decimal"' : ''}></label>`).join('');
    return section('Identitas proyek', fields + '<p class="muted">Isian lengkap ada di modul <b>Proyek & pengaturan</b>.</p>');
  }

  function fileSection() {
    const info = state.info;
    const last = shell.syncer.lastOk || info.updated;
    const saved = !info.untitled;
    return section('File proyek', row('Nama file', saved ? baseName(info.path) : 'Belum disimpan')
      + row('Folder', saved ? dirName(info.path) : '–') + row('Terakhir disimpan', fmtDateTime(last))
      + (saved ? '' : `<p class="muted">Perubahan disimpan sementara secara otomatis. Simpan ke file agar proyek bisa dibuka lagi, disalin, dan dikirim.</p>
        <button type="button" class="primary" data-saveas="1">Simpan ke file…</button>`));
  }

  function drawProps() {
    const panel = $('propsBody');
    // The title follows the project even while a panel field is being typed in,
    // so "Simpan sebagai" never suggests a name the user has already changed.
    const p = engine((A) => A.project()) || null;
    if (p) shell.trackTitle(p.proyek);
    if (panel.contains(document.activeElement) && document.activeElement.tagName === 'INPUT') {
      scheduleProps();
      return;
    }
    summary = engine((A) => A.summary()) || null;
    drawStatus();
    if (!state.info) { panel.innerHTML = ''; return; }
    if (state.view !== 'legacy' && shell.mods[state.view]) {
      panel.innerHTML = '';
      shell.callMod(state.view, 'props', panel);
      return;
    }
    const value = summary
      ? `<div class="pp-total">${esc(rp(summary.total))}</div><p class="muted">${esc(String(summary.items))} item pekerjaan · termasuk BU&amp;K dan PPN</p>`
      : '<p class="muted">–</p>';
    panel.innerHTML = rabSection() + section('Nilai proyek', value) + (p ? identitySection(p) : '')
      + section('Modul aktif', `<p>${esc(viewName(state.view, state.tab, nav.tabs))}</p>`) + fileSection();
  }

  function commitField(input) {
    const r = identityCommit(input.dataset.field, input.value, input.dataset.shown, !!input.dataset.num);
    input.classList.toggle('invalid', r.invalid);
    input.title = r.invalid ? 'Isi angka 0–100' : '';
    if (!r.write) return;
    input.dataset.shown = r.write[input.dataset.field];
    engine((A) => A.setProject(r.write));
    scheduleProps();
  }

  function wireProps() {
    const panel = $('propsBody');
    panel.addEventListener('change', (e) => { if (e.target.dataset.field) commitField(e.target); });
    panel.addEventListener('keydown', (e) => {
      const t = e.target;
      if (!t.dataset.field) return;
      if (e.key === 'Enter') { e.preventDefault(); commitField(t); }
      if (e.key === 'Escape') {
        e.preventDefault();
        t.value = t.dataset.shown;
        t.classList.remove('invalid');
        t.title = '';
      }
    });
    panel.addEventListener('click', (e) => {
      if (e.target.closest('[data-saveas]')) shell.saveAs();
      const ifk = e.target.closest('[data-ifk]');
      if (ifk) { shell.showView('bim'); shell.callMod('bim', 'focusIfk', ifk.dataset.ifk); }
    });
  }

  // ---- whole frame ----

  function redrawSoft() {
    drawNavSel();
    ribbonState();
    drawStatus();
    scheduleProps();
  }

  function redrawAll() {
    applyLayout();
    drawTitle();
    drawNav();
    ribbonState();
    drawStatus();
    scheduleProps();
  }

  function onClick(e) {
    const t = e.target;
    if (peek && !t.closest('#ribbon') && !t.closest('#rtabs')) closePeek();
    const cmdEl = t.closest('[data-cmd]');
    if (cmdEl && !cmdEl.disabled) {
      const entry = cmdOf.get(cmdEl.dataset.cmd);
      if (entry) exec(entry.cmd);
      return;
    }
    const tab = t.closest('[data-rtab]');
    if (tab) { onTabClick(tab.dataset.rtab); return; }
    if (t.closest('[data-rfile]')) { shell.backstage.open(); return; }
    if (t.closest('[data-rcollapse]')) { toggleCollapsed(); return; }
    if (t.closest('[data-zoomreset]')) { exec({ act: 'zoom:reset' }); return; }
    const item = t.closest('[data-nid]');
    if (item) { exec({ go: item.dataset.nid }); return; }
    const g = t.closest('[data-ngroup]');
    if (g) toggleGroup(g.dataset.ngroup);
  }

  function init() {
    applyLayout();
    applyTheme();
    drawRibbon();
    initSplitters();
    wireProps();
    document.addEventListener('keydown', (e) => { onKey(e); }, true);
    document.addEventListener('click', onClick);
    $('rtabs').addEventListener('dblclick', (e) => { if (e.target.closest('[data-rtab]')) toggleCollapsed(); });
    window.addEventListener('resize', () => {
      clearTimeout(fitTimer);
      fitTimer = setTimeout(fit, FIT_DELAY);
    });
  }

  return {
    init, exec, onKey, zoomBy, setZoom, applyLayout, applyTheme, applyFrameLook, buildNav, drawNav, drawNavHeader,
    drawTitle, drawStatus, scheduleProps, drawProps, redrawAll, redrawSoft, ribbonState, fit,
  };
}
