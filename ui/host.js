// The web UI's only way to the native core and the operating system.
//
// Three hosts sit behind the same members:
//   - the desktop window (page served from app://localhost/): native commands
//     over the app: scheme, dialogs and window services through the window's
//     message channel;
//   - serve mode (page served by `ambarlis --serve`, marked by the readable
//     cookie ambarlis-serve=1): the same native commands over same-origin
//     HTTP, with dialogs and window services done inside the page;
//   - anything else (ui/ loaded from a plain static server in UI tests): an
//     in-memory host that keeps projects in the page and is steered through
//     window.__mock.
// Which one applies is decided once, synchronously, when this module loads.

export const PROJECT_FILTER = Object.freeze({ name: 'Proyek Ambarlis Redido Zori Air', extensions: ['ambarlissda'] });
export const IFC_FILTER = Object.freeze({ name: 'Model IFC', extensions: ['ifc', 'IFC', 'ifczip', 'IFCZIP'] });

export const EXT_NAMES = Object.freeze({
  xlsx: 'Excel', xls: 'Excel', csv: 'CSV', pdf: 'PDF', html: 'Halaman HTML', htm: 'Halaman HTML',
  json: 'File proyek versi HTML (JSON)', txt: 'Teks', png: 'Gambar PNG', jpg: 'Gambar JPEG', dxf: 'Gambar DXF',
});

const PROJECT_EXT = '.ambarlissda';
const NO_PROJECT = 'Belum ada file proyek yang dibuka.';
const BAD_NAME = 'Nama file tidak valid.';
const UNREACHABLE = 'Program tidak bisa dihubungi. Mulai ulang aplikasi.';
// A keepalive request may carry at most 64 KiB; stay safely below.
const KEEPALIVE_LIMIT = 60000;
// Only these schemes may leave the program: anything else (file:, javascript:,
// custom protocol handlers) could run code or programs on the user's machine.
const EXTERNAL_SCHEMES = /^(https?|mailto|tel):/i;

/** Save-dialog filters for a suggested file name: [] when it has no plain extension. */
export function filtersFor(name) {
  const text = String(name ?? '');
  const dot = text.lastIndexOf('.');
  if (dot < 0) return [];
  const ext = text.slice(dot + 1);
  if (!/^[a-z0-9]+$/i.test(ext)) return [];
  return [{ name: EXT_NAMES[ext.toLowerCase()] || ext.toUpperCase(), extensions: [ext] }];
}

/** 'desktop', 'serve' or 'memory' for the given global scope. */
export function detectTransport(scope = globalThis) {
  if (scope.location && scope.location.protocol === 'app:') return 'desktop';
  const cookie = scope.document && typeof scope.document.cookie === 'string' ? scope.document.cookie : '';
  return /(?:^|;\s*)ambarlis-serve=1(?:;|$)/.test(cookie) ? 'serve' : 'memory';
}

/** Copies any byte-like value into a fresh ArrayBuffer (a Blob/File body crashes the desktop web view). */
export async function toArrayBuffer(data) {
  if (data instanceof ArrayBuffer) return data.slice(0);
  if (ArrayBuffer.isView(data)) return data.buffer.slice(data.byteOffset, data.byteOffset + data.byteLength);
  if (data && typeof data.arrayBuffer === 'function') return data.arrayBuffer();
  if (typeof data === 'string') return new TextEncoder().encode(data).buffer;
  if (Array.isArray(data)) return Uint8Array.from(data).buffer;
  throw new TypeError('toArrayBuffer: unsupported data');
}

function encodeHeader(value) {
  try {
    return encodeURIComponent(String(value));
  } catch {
    // A lone surrogate cannot become UTF-8; the native side would refuse it the same way.
    throw new Error(BAD_NAME);
  }
}

function checkExternalUrl(url) {
  const text = String(url ?? '').trim();
  if (!EXTERNAL_SCHEMES.test(text)) throw new Error('Alamat tidak didukung: ' + text);
  return text;
}

/**
 * Native command transport: POST <base>invoke/<command>.
 * `keepalive()` tells whether the page is being hidden, so that a final small
 * write still reaches the server after the page is gone.
 */
export function createInvoker({ fetch: fetchImpl, base, keepalive = () => false }) {
  async function send(command, init) {
    let res;
    try {
      res = await fetchImpl(`${base}invoke/${command}`, { method: 'POST', ...init });
    } catch {
      throw new Error(UNREACHABLE);
    }
    if (!res.ok) {
      const text = await res.text().catch(() => '');
      throw new Error(text || `${UNREACHABLE} (HTTP ${res.status})`);
    }
    const type = (res.headers.get('content-type') || '').toLowerCase();
    if (type.startsWith('application/octet-stream')) return new Uint8Array(await res.arrayBuffer());
    const text = await res.text();
    return text === '' ? null : JSON.parse(text);
  }

  /** A command with JSON arguments (or the JSON value null), plus optional encoded headers. */
  async function json(command, args = {}, headers = {}) {
    const body = JSON.stringify(args);
    return send(command, {
      headers: { 'content-type': 'application/json', ...headers },
      body,
      keepalive: keepalive() && new TextEncoder().encode(body).byteLength < KEEPALIVE_LIMIT,
    });
  }

  /** A command with a raw byte body and its own (already encoded) headers. */
  async function raw(command, data, headers) {
    const body = await toArrayBuffer(data);
    return send(command, {
      headers: {
        'content-type': 'application/octet-stream',
        'x-body-length': String(body.byteLength),
        ...headers,
      },
      body,
    });
  }

  return { json, raw };
}

/** The host over a native command transport and a platform adapter. */
export function createNativeHost({ invoker, platform }) {
  const { json, raw } = invoker;
  return {
    isDesktop: true,
    startup: () => json('app_startup'),
    newProject: () => json('project_new'),
    openProject: (path) => json('project_open', { path }),
    saveAs: (path) => json('project_save_as', { path }),
    close: (discard) => json('project_close', { discard: !!discard }),
    info: () => json('project_info'),
    entries: (prefix) => json('project_entries', { prefix: prefix ?? '' }),
    put: (entries) => json('project_put', { entries }),
    replaceNs: (ns, entries) => json('project_replace_ns', { ns, entries }),
    setTitle: (title) => json('project_set_title', { title }),
    recoveryDiscard: (path) => json('recovery_discard', { path }),
    recentRemove: (path) => json('recent_remove', { path }),
    pickOpen: () => platform.pickOpen({ title: 'Buka proyek', defaultPath: '', filters: [PROJECT_FILTER] }),
    pickSaveProject: (name) => platform.pickSave({ title: 'Simpan proyek', defaultPath: name ?? '', filters: [PROJECT_FILTER] }),
    pickSave: (name) => platform.pickSave({ title: 'Simpan file', defaultPath: name ?? '', filters: filtersFor(name) }),
    pickOpenIfc: () => platform.pickOpen({ title: 'Impor model IFC', defaultPath: '', filters: [IFC_FILTER] }),
    async writeFile(path, bytes) {
      return raw('export_write', bytes, { 'x-path': encodeHeader(path) });
    },
    async readFile(path) {
      const data = await json('read_file_bytes', { path });
      return data instanceof Uint8Array ? data : new Uint8Array(0);
    },
    async putBlob(ns, key, bytes) {
      const headers = { 'x-ns': encodeHeader(ns), 'x-key': encodeHeader(key) };
      // A JSON null body deletes the blob.
      if (bytes === null || bytes === undefined) return json('project_put_blob', null, headers);
      return raw('project_put_blob', bytes, headers);
    },
    async getBlob(ns, key) {
      const data = await json('project_get_blob', { ns, key });
      return data instanceof Uint8Array && data.byteLength > 0 ? data : null;
    },
    async openExternal(url) {
      return platform.openExternal(checkExternalUrl(url));
    },
    setWindowTitle: (text) => platform.setTitle(String(text ?? '')),
    setTheme: (theme) => platform.setTheme(normaliseTheme(theme)),
    onCloseRequested: (callback) => platform.onCloseRequested(callback),
  };
}

function normaliseTheme(theme) {
  return theme === 'light' || theme === 'dark' ? theme : 'system';
}

/** Root theme attribute: "system" removes it so the page follows the operating system. */
export function applyThemeAttribute(doc, theme) {
  const root = doc && doc.documentElement;
  if (!root) return;
  if (theme === 'light' || theme === 'dark') root.setAttribute('data-theme', theme);
  else root.removeAttribute('data-theme');
}

function setDocumentTitle(doc, text) {
  if (doc) doc.title = String(text ?? '');
}

/**
 * Platform services of the desktop window, reached through the window's
 * message channel. Every request carries an id; the window answers with
 * window.__ambarlisNative.resolve(id, value). A close request arrives as
 * window.__ambarlisNative.closeRequested(), whose promise settles after the
 * page has flushed and sent "closeDone".
 *
 * Each close handler gets `{ asking() }`: a handler that is about to put a
 * question to the user calls it, so that the window stops its bounded wait
 * (a page that hangs never calls it, and the bound still closes the window).
 * A handler resolving `false` keeps the window open; one that throws does not,
 * because a broken page must not trap the user.
 */
export function createDesktopPlatform(win) {
  const waiting = new Map();
  const closeHandlers = [];
  let nextId = 0;
  const channel = win.__ambarlisNative || (win.__ambarlisNative = {});

  channel.resolve = (id, value) => {
    const settle = waiting.get(id);
    if (!settle) return;
    waiting.delete(id);
    settle(value === undefined ? null : value);
  };
  channel.closeRequested = async () => {
    let waitPosted = false;
    const request = {
      asking() {
        if (waitPosted) return;
        waitPosted = true;
        post('closeWait', {});
      },
    };
    let close = true;
    for (const handler of closeHandlers) {
      let answer;
      try { answer = await handler(request); } catch { continue; }
      if (answer === false) { close = false; break; }
    }
    post('closeDone', { ok: true, close });
  };

  function post(op, args) {
    win.webkit.messageHandlers.ambarlis.postMessage({ id: 0, op, ...args });
  }

  function request(op, args = {}) {
    return new Promise((resolve) => {
      const id = ++nextId;
      waiting.set(id, resolve);
      try {
        win.webkit.messageHandlers.ambarlis.postMessage({ id, op, ...args });
      } catch (err) {
        waiting.delete(id);
        throw err;
      }
    });
  }

  return {
    pickOpen: (options) => request('pickOpen', options),
    pickSave: (options) => request('pickSave', options),
    message: (message) => request('alert', { message: String(message) }).then(() => undefined),
    confirm: (message) => request('confirm', { message: String(message) }).then((ok) => ok === true),
    openExternal: (url) => request('openExternal', { url }).then((opened) => {
      if (opened === false) throw new Error('Alamat tidak bisa dibuka: ' + url);
    }),
    setTitle: (title) => { post('setTitle', { title }); },
    setTheme: (theme) => { post('setTheme', { theme }); },
    onCloseRequested: (handler) => { closeHandlers.push(handler); },
  };
}

/** Platform services of serve mode: a plain browser tab has no native dialogs. */
export function createPagePlatform(win) {
  const doc = win.document;
  return {
    pickOpen: (options) => askPath(doc, options),
    pickSave: (options) => askPath(doc, options),
    message: async (message) => { win.alert(String(message)); },
    confirm: async (message) => win.confirm(String(message)),
    openExternal: async (url) => { win.open(url, '_blank', 'noopener'); },
    setTitle: (title) => setDocumentTitle(doc, title),
    setTheme: (theme) => applyThemeAttribute(doc, theme),
    onCloseRequested(handler) {
      win.addEventListener('pagehide', () => {
        Promise.resolve().then(handler).catch(() => {});
      });
    },
  };
}

function describeFilters(filters) {
  return (filters || []).map((f) => `${f.name} (${f.extensions.map((e) => '*.' + e).join(', ')})`).join('; ');
}

// The path is one on the machine running the program, which may not be the
// browser's machine, so it is typed rather than chosen from the browser.
function askPath(doc, { title, defaultPath, filters }) {
  return new Promise((resolve) => {
    const dialog = doc.createElement('dialog');
    dialog.className = 'host-path-dialog';
    const form = doc.createElement('form');
    form.method = 'dialog';
    const heading = doc.createElement('h3');
    heading.textContent = title;
    const label = doc.createElement('label');
    label.textContent = 'Lokasi file di komputer yang menjalankan program:';
    const input = doc.createElement('input');
    input.type = 'text';
    input.name = 'path';
    input.value = defaultPath || '';
    input.style.width = '100%';
    label.append(doc.createElement('br'), input);
    const hint = doc.createElement('p');
    hint.className = 'host-path-hint';
    hint.textContent = filters && filters.length ? 'Jenis file: ' + describeFilters(filters) : '';
    const cancel = doc.createElement('button');
    cancel.type = 'button';
    cancel.textContent = 'Batal';
    const ok = doc.createElement('button');
    ok.type = 'submit';
    ok.value = 'ok';
    ok.textContent = 'OK';
    form.append(heading, label, hint, cancel, ok);
    dialog.append(form);

    let answer = null;
    cancel.addEventListener('click', () => dialog.close());
    form.addEventListener('submit', () => {
      const path = input.value.trim();
      answer = path === '' ? null : path;
    });
    dialog.addEventListener('close', () => {
      dialog.remove();
      resolve(answer);
    });
    doc.body.append(dialog);
    dialog.showModal();
    input.focus();
    input.select();
  });
}

function fileRecord(untitled, now) {
  return { untitled, meta: { title: '', created: now, updated: now }, kv: new Map(), blobs: new Map() };
}

const kvKey = (ns, key) => `${ns}\u0000${key}`;

/**
 * The in-memory host: whole projects kept in the page, for UI tests without
 * the native core. `win.__mock` steers dialogs and shows what was written.
 */
export function createMemoryHost({ win = null, now = () => Date.now(), fetch: fetchImpl = globalThis.fetch } = {}) {
  const mock = { next: [], written: [], opened: [], startupOpen: null, files: new Map() };
  if (win) win.__mock = mock;
  const doc = win && win.document;
  let current = null;
  let counter = 0;
  let recent = [];

  // Every answer comes one microtask later, like the real bridge.
  const later = (fn) => Promise.resolve().then(fn);

  function infoOf(path) {
    const f = mock.files.get(path);
    return {
      path, title: f.meta.title, untitled: f.untitled, created: f.meta.created,
      updated: f.meta.updated, app_version: 'mock', entries: f.kv.size,
    };
  }

  function open() {
    const f = current && mock.files.get(current);
    if (!f) throw new Error(NO_PROJECT);
    return f;
  }

  function remember(path) {
    const f = mock.files.get(path);
    if (f.untitled) return;
    recent = recent.filter((r) => r.path !== path);
    recent.unshift({ path, title: f.meta.title, opened: now(), exists: true });
    recent = recent.slice(0, 12);
  }

  const dialogAnswer = () => later(() => (mock.next.length ? mock.next.shift() : null));

  return {
    isDesktop: false,
    startup: () => later(() => ({
      version: 'mock',
      recent: recent.map((r) => ({ ...r })),
      recovery: [...mock.files.keys()]
        .filter((p) => p !== current && mock.files.get(p).untitled && mock.files.get(p).kv.size > 0)
        .map(infoOf),
      open_path: mock.startupOpen,
    })),
    newProject: () => later(() => {
      counter += 1;
      const path = `/mock/belum-disimpan/proyek-${counter}${PROJECT_EXT}`;
      mock.files.set(path, fileRecord(true, now()));
      current = path;
      return infoOf(path);
    }),
    openProject: (path) => later(() => {
      if (!mock.files.has(path)) throw new Error('File tidak ditemukan: ' + path);
      current = path;
      remember(path);
      return infoOf(path);
    }),
    saveAs: (path) => later(() => {
      const from = open();
      const target = String(path).endsWith(PROJECT_EXT) ? String(path) : String(path) + PROJECT_EXT;
      mock.files.set(target, {
        untitled: false,
        meta: { ...from.meta, updated: now() },
        kv: new Map(from.kv),
        blobs: new Map([...from.blobs].map(([k, v]) => [k, v.slice()])),
      });
      if (from.untitled && target !== current) mock.files.delete(current);
      current = target;
      remember(target);
      return infoOf(target);
    }),
    close: (discard) => later(() => {
      const f = current && mock.files.get(current);
      if (f && discard && f.untitled) mock.files.delete(current);
      current = null;
      return null;
    }),
    info: () => later(() => (current && mock.files.has(current) ? infoOf(current) : null)),
    entries: (prefix) => later(() => {
      const f = open();
      const p = prefix ?? '';
      return [...f.kv.values()]
        .filter((e) => p === '' || e.ns === p || e.ns.startsWith(p + '.'))
        .sort((a, b) => (a.ns === b.ns ? cmp(a.key, b.key) : cmp(a.ns, b.ns)))
        .map((e) => ({ ...e }));
    }),
    put: (entries) => later(() => {
      const f = open();
      if (!entries.length) return null;
      for (const { ns, key, value } of entries) {
        if (value === null || value === undefined) f.kv.delete(kvKey(ns, key));
        else f.kv.set(kvKey(ns, key), { ns, key, value: String(value) });
      }
      f.meta.updated = now();
      return null;
    }),
    replaceNs: (ns, entries) => later(() => {
      const f = open();
      const keys = new Set(entries.map(([key]) => key));
      if (keys.size !== entries.length) {
        throw new Error('Gagal membaca/menulis file proyek: UNIQUE constraint failed: kv.ns, kv.key');
      }
      for (const [k, e] of f.kv) if (e.ns === ns) f.kv.delete(k);
      for (const [key, value] of entries) f.kv.set(kvKey(ns, key), { ns, key, value: String(value) });
      f.meta.updated = now();
      return null;
    }),
    setTitle: (title) => later(() => {
      open().meta.title = String(title);
      return null;
    }),
    recoveryDiscard: (path) => later(() => {
      const f = mock.files.get(path);
      if (!f) throw new Error('File tidak ditemukan: ' + path);
      if (!f.untitled) throw new Error('Hanya file pemulihan yang bisa dibuang dari sini.');
      mock.files.delete(path);
      return null;
    }),
    recentRemove: (path) => later(() => {
      recent = recent.filter((r) => r.path !== path);
      return null;
    }),
    pickOpen: dialogAnswer,
    pickSaveProject: dialogAnswer,
    pickSave: dialogAnswer,
    pickOpenIfc: dialogAnswer,
    writeFile: async (path, bytes) => {
      const copy = new Uint8Array(await toArrayBuffer(bytes));
      return later(() => {
        mock.written.push({ path, size: copy.byteLength, bytes: copy });
        return null;
      });
    },
    readFile: async (path) => {
      const res = await fetchImpl(path);
      if (!res.ok) throw new Error('File tidak ditemukan: ' + path);
      return new Uint8Array(await res.arrayBuffer());
    },
    putBlob: async (ns, key, bytes) => {
      const copy = bytes === null || bytes === undefined ? null : new Uint8Array(await toArrayBuffer(bytes));
      return later(() => {
        const f = open();
        if (copy) f.blobs.set(kvKey(ns, key), copy);
        else f.blobs.delete(kvKey(ns, key));
        f.meta.updated = now();
        return null;
      });
    },
    getBlob: (ns, key) => later(() => {
      const data = open().blobs.get(kvKey(ns, key));
      return data && data.byteLength ? data.slice() : null;
    }),
    openExternal: (url) => later(() => { mock.opened.push(String(url)); }),
    setWindowTitle: (text) => later(() => setDocumentTitle(doc, text)),
    setTheme: (theme) => later(() => applyThemeAttribute(doc, theme)),
    onCloseRequested: () => later(() => {}),
  };
}

// UTF-16 code-unit order; it differs from SQLite's byte order only beyond U+FFFF.
function cmp(a, b) {
  return a < b ? -1 : a > b ? 1 : 0;
}

function createHost(scope) {
  const kind = detectTransport(scope);
  if (kind === 'memory') {
    const win = scope.window || null;
    return { host: createMemoryHost({ win }), platform: win ? createPagePlatform(win) : null };
  }
  let hiding = false;
  scope.addEventListener('pagehide', () => { hiding = true; });
  scope.addEventListener('pageshow', () => { hiding = false; });
  const invoker = createInvoker({
    fetch: scope.fetch.bind(scope),
    base: kind === 'desktop' ? 'app://localhost/' : '/',
    keepalive: () => hiding,
  });
  const platform = kind === 'desktop' ? createDesktopPlatform(scope) : createPagePlatform(scope);
  return { host: createNativeHost({ invoker, platform }), platform };
}

const created = createHost(globalThis);
export const host = created.host;
export const isDesktop = host.isDesktop;
/** Message and confirmation boxes of the running platform (native in the desktop window); null outside a page. */
export const platform = created.platform;
