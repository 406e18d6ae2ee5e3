// The File backstage: project information, New, Open, About and the problem report.
import {
  esc, msg, rp, fmtDateTime, reportText, reportFileName, supportText, APP_NAME, NO_NAME,
} from './shell-core.js';
import { NEW_KINDS } from './ribbon-core.js';
import { icon } from './icons.js';
import { toast } from './dialogs.js';
import { recentListHtml, recentClick } from './start-screen.js';

// No fixed support number: the chat opens with the text and the user picks the contact.
const SUPPORT_CHAT = 'https://wa.me/?text=';
const DB_SOURCE = ' (Lampiran IV Bidang Redido Zori Air, SE DJBK No. 47/SE/DK/2026)';

const MENU = [
  ['page', 'info', 'Info', 'info', true], ['page', 'new', 'Baru', 'file-plus', false], ['page', 'open', 'Buka', 'folder-open', false],
  ['sep'], ['act', 'save', 'Simpan', 'save', true], ['act', 'saveAs', 'Simpan sebagai', 'save-as', true],
  ['act', 'close', 'Tutup proyek', 'x', true], ['sep'],
  ['page', 'about', 'Tentang', 'help', false], ['page', 'report', 'Laporkan masalah', 'alert', false],
];

export function createBackstage(shell) {
  const { state } = shell;
  const root = () => document.getElementById('backstage');
  let note = '';

  const isOpen = () => !root().hidden;
  const version = () => (state.startup && state.startup.version) || '?';
  const browserMode = () => (shell.isDesktop ? '' : ' (mode uji browser)');
  const row = (label, value) => `<div class="bs-row"><span>${esc(label)}</span><b>${esc(value)}</b></div>`;

  function summary() {
    const A = shell.AGN();
    try { return A ? A.summary() : null; } catch { return null; }
  }

  function infoPage() {
    const info = state.info;
    if (!info) return '<p class="muted">Tidak ada proyek terbuka.</p>';
    const s = summary();
    const last = shell.syncer.lastOk || info.updated;
    const button = info.untitled
      ? '<button type="button" class="primary" data-bsact="saveAs">Simpan ke file…</button>'
      : '<button type="button" data-bsact="saveAs">Simpan salinan sebagai…</button>';
    return `<h1>Info</h1>${row('Nama proyek', state.title || NO_NAME)}${row('File', info.untitled ? 'Belum disimpan ke file' : info.path)}
      ${row('Dibuat', fmtDateTime(info.created))}${row('Terakhir diubah', fmtDateTime(last))}
      ${row('Nilai proyek', s ? `${rp(s.total)} · ${s.items} item` : '–')}
      ${row('Format file', `Ambarlis Redido Zori Air Project v1 (SQLite), ${info.entries} entri data`)}${button}`;
  }

  function newPage() {
    return `<h1>Baru</h1><div class="kind-grid">${NEW_KINDS.map((k) => `<button type="button" class="kind-card" data-kind="${esc(k.id)}">${icon(k.icon, 28)}<b>${esc(k.title)}</b><span>${esc(k.desc)}</span></button>`).join('')}</div>`;
  }

  function openPage() {
    const recent = (state.startup && state.startup.recent) || [];
    return `<h1>Buka</h1><button type="button" class="primary" data-browse="1">${icon('folder-open', 18)} Telusuri…</button>
      <h2>Terakhir dibuka</h2>${recentListHtml(recent, true)}`;
  }

  function aboutPage() {
    const b = state.build || {};
    return `<h1>Tentang</h1>${row('Aplikasi', `${APP_NAME} Desktop ${version()}${browserMode()}`)}
      ${row('Database AHSP', (b.database_ahsp || '?') + DB_SOURCE)}
      ${row('Modul aplikasi', `dibangun ${fmtDateTime(Date.parse(b.dibuat))}, sumber ${String(b.sha256 || '?').slice(0, 12)}`)}
      <p class="muted">Proyek disimpan di file <b>.ambarlissda</b> (SQLite) di komputer Anda. Preferensi tampilan disimpan per perangkat.</p>`;
  }

  function reportPage() {
    return `<h1>Laporkan masalah</h1>
      <p>File laporan berisi versi aplikasi, sistem, ringkasan proyek (jumlah baris, nilai, jumlah elemen model) dan catatan galat terakhir. Isi proyek, harga, dan file IFC tidak pernah ikut.</p>
      <label class="bs-field">Ceritakan masalahnya (opsional)<textarea id="bsNote" rows="5">${esc(note)}</textarea></label>
      <div class="bs-buttons"><button type="button" class="primary" data-report="file">Buat file laporan…</button>
      <button type="button" data-report="chat">Kirim lewat WhatsApp</button></div>
      <p class="muted">Catatan galat tersimpan: ${shell.readLog().length} baris.</p>`;
  }

  const PAGES = { info: infoPage, new: newPage, open: openPage, about: aboutPage, report: reportPage };

  function draw() {
    const page = state.bsPage;
    const menu = MENU.map(([type, id, label, ic, needs]) => {
      if (type === 'sep') return '<hr>';
      const off = needs && !state.info ? ' disabled' : '';
      const on = type === 'page' && id === page ? ' on' : '';
      return `<button type="button" class="bs-item${on}" data-bs${type}="${id}"${off}>${icon(ic, 18)}<span>${esc(label)}</span></button>`;
    }).join('');
    root().innerHTML = `<nav class="bs-menu"><button type="button" class="bs-back" data-bsback="1">${icon('chevron-right', 18)} Kembali</button>${menu}</nav>
      <section class="bs-page" data-page="${page}">${PAGES[page]()}</section>`;
  }

  /** The data of the problem report; never any project content. */
  function reportData() {
    const s = summary();
    const bim = shell.mods.bim;
    let model = null;
    try {
      const st = bim && typeof bim.state === 'function' ? bim.state() : null;
      if (st && st.file) model = { file: st.file, schema: st.schema, elements: (st.elements || []).length, groups: (st.groups || []).length };
    } catch { model = null; }
    const b = state.build || {};
    return {
      now: Date.now(), version: version(), desktop: shell.isDesktop, database: b.database_ahsp, sha256: b.sha256,
      userAgent: navigator.userAgent, screen: { w: screen.width, h: screen.height }, zoom: shell.prefs.zoom,
      theme: shell.prefs.theme,
      project: state.info ? { untitled: state.info.untitled, rows: s ? s.items : 0, total: s ? s.total : 0 } : null,
      model, active: state.view === 'legacy' ? (state.info ? state.tab : '-') : state.view,
      note, log: shell.readLog(),
    };
  }

  async function writeReport() {
    const name = reportFileName(Date.now());
    try {
      const saved = await shell.saveDownload(name, reportText(reportData()));
      if (saved) toast(`File laporan ${saved} disimpan. Lampirkan file ini saat menghubungi penjual.`, 'ok');
    } catch (e) {
      toast(msg(e), 'err');
    }
  }

  function chat() {
    shell.host.openExternal(SUPPORT_CHAT + encodeURIComponent(supportText(version(), note)))
      .catch((e) => toast('Tautan tidak bisa dibuka: ' + msg(e), 'err'));
  }

  function open(page) {
    state.bsPage = page || (state.info ? 'info' : 'open');
    root().hidden = false;
    draw();
    shell.startScreen.show().then(() => { if (isOpen()) draw(); });
  }

  function close() {
    root().hidden = true;
  }

  function onClick(e) {
    const t = e.target;
    const el = t.closest('button');
    if (!el || el.disabled) { recentClick(shell, t); return; }
    const d = el.dataset;
    if (d.bsback) close();
    else if (d.bspage) { state.bsPage = d.bspage; draw(); }
    else if (d.bsact) { close(); shell.chrome.exec({ act: d.bsact }); }
    else if (d.kind) shell.newProject(d.kind);
    else if (d.browse) shell.openDialog();
    else if (d.report === 'file') writeReport();
    else if (d.report === 'chat') chat();
    else recentClick(shell, t);
  }

  root().addEventListener('click', onClick);
  root().addEventListener('input', (e) => { if (e.target.id === 'bsNote') note = e.target.value; });
  return { open, close, isOpen, draw, reportData };
}
