// Estimate-engine bridge: the first script of the engine page. Inside the desktop shell it
// reports every storage change, routes links, shortcuts, zoom and downloads to the shell, logs
// the engine's errors, gives the engine the shell's look and records undo steps.
//
// Guarantees:
//  1. Opened on its own (no parent, no facade, or a parent of another origin) it changes nothing
//     but the thumbnail rule, so the engine behaves as a stand-alone page.
//  2. A report that fails never breaks the engine: the storage and IndexedDB operations
//     themselves are unchanged, and their results and errors reach the engine as before.
//  3. Only the page's own local storage is reported, never session storage.
//
// A classic script on purpose: it must run, synchronously, before the AHSP database and the
// engine's modules.
(function bridge(win) {
  'use strict';

  const UNDO_DELAY = 450;
  const THUMB_MIN_WIDTH = 200;
  const EXTERNAL = /^(https?|mailto|tel):/i;

  const doc = win.document;

  // Video thumbnails: replaces inline onerror/onload handlers, which the content security
  // policy forbids, so it is needed with and without the shell.
  function thumbRule() {
    const drop = (e) => {
      const img = e.target;
      if (!img || img.tagName !== 'IMG' || !img.hasAttribute('data-vth')) return;
      if (e.type === 'error' || img.naturalWidth < THUMB_MIN_WIDTH) img.remove();
    };
    doc.addEventListener('load', drop, true);
    doc.addEventListener('error', drop, true);
  }

  function findShell() {
    try {
      if (!win.parent || win.parent === win) return null;
      return win.parent.AmbarlisShell || null;
    } catch {
      return null; // a parent of another origin cannot be read
    }
  }

  thumbRule();
  const shell = findShell();
  if (!shell) return;

  /** Calls a facade member; whatever goes wrong in the shell stays there. */
  function tell(name, ...args) {
    try {
      const f = shell[name];
      return typeof f === 'function' ? f.apply(shell, args) : undefined;
    } catch {
      return undefined;
    }
  }

  doc.documentElement.classList.add('desktop');

  function logErrors() {
    win.addEventListener('error', (e) => {
      let text = String(e.message || 'error');
      if (e.filename) text += ' @ ' + e.filename + ':' + (e.lineno || 0);
      tell('logError', text);
    });
    win.addEventListener('unhandledrejection', (e) => {
      const r = e.reason;
      tell('logError', 'promise: ' + String((r && (r.stack || r.message)) || r));
    });
  }

  const LIGHT = '--ink:#1f2328;--muted:#5f6b76;--line:#d0d7de;--accent:#0f6cbd;--bad:#c42b1c;--bg:#ffffff;'
    + '--panel:#ffffff;--thead:#f3f5f7;--radius:4px;';
  const DARK = '--ink:#e6e6e6;--muted:#a4adb6;--line:#3b4249;--accent:#4ca0e0;--bad:#ff7b72;--bg:#1f1f1f;'
    + '--panel:#262626;--thead:#2f3338;';
  const DARK_RULES = `
    html.desktop { color-scheme: dark; }
    html.desktop .panel, html.desktop .modal, html.desktop table.list, html.desktop button,
    html.desktop input, html.desktop select, html.desktop textarea { background: var(--panel); color: var(--ink); }`;

  const CSS = `
html.desktop { ${LIGHT} }
html.desktop body { font: 14px/1.5 "Segoe UI", system-ui, sans-serif; color: var(--ink); background: var(--bg); padding-top: 10px; }
html.desktop header.top, html.desktop #tabs { display: none !important; }
html.desktop .panel, html.desktop .modal, html.desktop button, html.desktop input, html.desktop select,
html.desktop textarea { border-radius: var(--radius); }
html.desktop table th { background: var(--thead); }
html.desktop[data-theme="dark"] { ${DARK} }
${DARK_RULES.replace(/html\.desktop/g, 'html.desktop[data-theme="dark"]')}
@media (prefers-color-scheme: dark) {
  html.desktop:not([data-theme="light"]) { ${DARK} }
  ${DARK_RULES.replace(/html\.desktop/g, 'html.desktop:not([data-theme="light"])')}
}
html.desktop.compact table.rab { width: 100%; table-layout: fixed; }
html.desktop.compact table.rab th, html.desktop.compact table.rab td { padding: 1px 4px; }
html.desktop.compact table.rab textarea { height: 1.6em; min-height: 0; overflow: hidden; white-space: nowrap;
  text-overflow: ellipsis; resize: none; border-color: transparent; background: transparent; }
html.desktop.compact table.rab textarea:focus, html.desktop.compact table.rab textarea:hover {
  height: auto; min-height: 4.5em; white-space: pre-wrap; overflow: auto; border-color: var(--line); background: var(--panel); }
html.desktop.compact table.rab .comp { display: none; }
html.desktop.compact table.rab select { max-width: 120px; font-size: 12px; padding: 0 2px; }
`;

  function addStyle() {
    const style = doc.createElement('style');
    style.id = 'ambarlis-desktop';
    style.textContent = CSS;
    doc.head.appendChild(style);
  }

  function wrapLocalStorage() {
    let local = null;
    try { local = win.localStorage; } catch { return; }
    const proto = win.Storage && win.Storage.prototype;
    if (!local || !proto) return;
    const { setItem, removeItem, clear } = proto;
    let timer = null;
    const recordLater = () => {
      if (timer !== null) win.clearTimeout(timer);
      timer = win.setTimeout(() => {
        timer = null;
        try {
          if (win.AGN && win.AGN.undoRec()) tell('undoChanged');
        } catch { /* an engine that cannot record keeps its last step */ }
      }, UNDO_DELAY);
    };
    proto.setItem = function wrappedSet(key, value) {
      setItem.call(this, key, value);
      if (this !== local) return;
      tell('lsChanged', String(key), String(value));
      recordLater();
    };
    proto.removeItem = function wrappedRemove(key) {
      removeItem.call(this, key);
      if (this === local) tell('lsChanged', String(key), null);
    };
    proto.clear = function wrappedClear() {
      clear.call(this);
      if (this === local) tell('lsCleared');
    };
  }

  function wrapIndexedDb() {
    const proto = win.IDBObjectStore && win.IDBObjectStore.prototype;
    if (!proto) return;
    const where = (store) => {
      try { return [store.transaction.db.name, store.name]; } catch { return null; }
    };
    const after = (name, report) => {
      const orig = proto[name];
      proto[name] = function wrapped(...args) {
        const req = orig.apply(this, args);
        const at = where(this);
        if (at && req && typeof req.addEventListener === 'function') {
          req.addEventListener('success', () => report(at, args, req));
        }
        return req;
      };
    };
    const putLike = (at, args, req) => tell('idbChanged', at[0], at[1], req.result, args[0]);
    after('put', putLike);
    after('add', putLike);
    after('delete', (at, args) => tell('idbChanged', at[0], at[1], args[0], null));
    after('clear', (at) => tell('idbCleared', at[0], at[1]));
  }

  /**
   * The address to open outside, or '' for one that stays inside: in serve mode the engine's
   * own pages are HTTP addresses too, and they must not leave the window.
   */
  function externalAddress(url) {
    if (url === undefined || url === null || url === '') return '';
    let u;
    try { u = new win.URL(String(url), win.location.href); } catch { return ''; }
    if (!EXTERNAL.test(u.href)) return '';
    const own = new win.URL(win.location.href);
    return /^https?:$/.test(u.protocol) && u.origin === own.origin ? '' : u.href;
  }

  function routeLinks() {
    doc.addEventListener('click', (e) => {
      const a = e.target && typeof e.target.closest === 'function' ? e.target.closest('a[href]') : null;
      if (!a) return;
      const href = externalAddress(a.getAttribute('href'));
      if (!href) return;
      e.preventDefault();
      tell('openExternal', href);
    }, true);
    win.open = function openOutside(url) {
      const href = externalAddress(url);
      if (href) tell('openExternal', href);
      return undefined;
    };
  }

  function routeInput() {
    win.addEventListener('keydown', (e) => {
      if (tell('shortcut', e) === true) {
        e.preventDefault();
        e.stopImmediatePropagation();
      }
    }, true);
    win.addEventListener('wheel', (e) => {
      if (e.ctrlKey && tell('zoomWheel', e.deltaY) === true) e.preventDefault();
    }, { passive: false });
  }

  /** The RAB index of a table row: its `data-i` element, else its row id looked up in the engine. */
  function rowIndex(tr, agn) {
    const cell = tr.querySelector('[data-i]');
    if (cell) return Number(cell.getAttribute('data-i'));
    const id = tr.getAttribute('data-id');
    return id ? agn.rabRows().findIndex((r) => r.id === id) : -1;
  }

  function rabFocus() {
    let last = null;
    doc.addEventListener('focusin', (e) => {
      try {
        const agn = win.AGN;
        if (!agn || agn.tab() !== 'rab') return;
        const tr = e.target.closest('tr');
        const i = tr ? rowIndex(tr, agn) : -1;
        if (!Number.isInteger(i) || i < 0 || i === last) return;
        last = i;
        tell('rabFocus', agn.rabRow(i));
      } catch { /* focus reporting is a convenience */ }
    }, true);
  }

  logErrors();
  addStyle();
  wrapLocalStorage();
  wrapIndexedDb();
  routeLinks();
  routeInput();
  rabFocus();

  Object.defineProperty(win, 'AmbarlisHost', {
    value: Object.freeze({
      save: (name, data) => shell.saveDownload(name, data),
      rendered: (tab) => tell('legacyRendered', tab),
      ready: () => tell('legacyReady', win),
    }),
    enumerable: true,
  });
})(window);
