// The start screen: ways to begin, templates, unsaved projects to recover and
// the recently opened files.
import { esc, msg, baseName, fmtDateTime, APP_NAME, NO_NAME } from './shell-core.js';
import { NEW_KINDS } from './ribbon-core.js';
import { icon } from './icons.js';
import { toast, modal } from './dialogs.js';

const START_CARDS = [
  ['ifc', 'Dari model IFC (BIM)', 'Saluran, bendung, tanggul, pantai IFC 4.3 → BOQ → RAB, beda tinggi otomatis', 'cube'],
  ['blank', 'Proyek kosong', 'Susun RAB dari nol', 'file-plus'],
  ['xls', 'Dari Excel / CSV', 'Impor RAB yang sudah ada di Excel', 'sheet'],
  ['', 'Buka proyek…', 'File .ambarlissda (Ctrl+O)', 'folder-open'],
];
const EMPTY_STARTUP = () => ({ recent: [], recovery: [], version: '?' });
const TEMPLATES = NEW_KINDS.filter((k) => k.id !== 'blank');

function card(kind, title, text, ic) {
  const attr = kind ? `data-kind="${esc(kind)}"` : 'data-open="1"';
  return `<button type="button" class="card" ${attr}>${icon(ic, 28)}<b>${esc(title)}</b><span>${esc(text)}</span></button>`;
}

/** The recent list as HTML; compact leaves out the dates. */
export function recentListHtml(recent, compact) {
  if (!recent.length) return '<p class="muted">Belum ada file yang pernah dibuka.</p>';
  return `<div class="recent">${recent.map((r, i) => {
    const where = r.exists ? r.path : 'File tidak ditemukan · ' + r.path;
    const forget = r.exists ? '' : `<button type="button" class="link" data-forget="${i}">Hapus dari daftar</button>`;
    return `<div class="recent-row${r.exists ? '' : ' missing'}" data-recent="${i}">${icon('file-text', 18)}
      <div class="rr-main"><b>${esc(r.title || baseName(r.path))}</b><small>${esc(where)}</small></div>
      ${compact ? '' : `<span class="rr-date">${esc(fmtDateTime(r.opened))}</span>`}${forget}</div>`;
  }).join('')}</div>`;
}

/** Handles a click inside a recent list; true when it was one. */
export async function recentClick(shell, target) {
  const list = (shell.state.startup || EMPTY_STARTUP()).recent;
  const forget = target.closest('[data-forget]');
  if (forget) {
    const r = list[Number(forget.dataset.forget)];
    try { await shell.host.recentRemove(r.path); } catch (e) { toast(msg(e), 'err'); }
    await shell.startScreen.show();
    if (shell.backstage.isOpen()) shell.backstage.draw();
    return true;
  }
  const row = target.closest('[data-recent]');
  if (!row) return false;
  const r = list[Number(row.dataset.recent)];
  if (!r.exists) toast('File tidak ditemukan. Mungkin sudah dipindah atau dihapus.', 'err');
  else await shell.openPath(r.path);
  return true;
}

export function createStartScreen(shell) {
  const { state } = shell;
  const root = () => document.getElementById('start');

  function recoveryHtml(list) {
    if (!list.length) return '';
    return `<h2>Proyek yang belum disimpan ke file</h2><div class="recovery">${list.map((p, i) => `<div class="recovery-row">
      ${icon('clock', 18)}<div class="rr-main"><b>${esc(p.title || NO_NAME)}</b><small>Terakhir diubah ${esc(fmtDateTime(p.updated))}</small></div>
      <button type="button" class="primary" data-recover="${i}">Pulihkan</button><button type="button" class="danger" data-discard="${i}">Buang</button></div>`).join('')}</div>`;
  }

  function draw() {
    const s = state.startup || EMPTY_STARTUP();
    const db = state.build && state.build.database_ahsp ? ' · database ' + state.build.database_ahsp : '';
    root().innerHTML = `<div class="start-in">
      <header class="start-head"><img src="logo.svg" alt="" width="56" height="56"><div><h1>${esc(APP_NAME)}</h1>
        <p>RAB/HPS irigasi, sungai, bendung, rawa, pantai, air tanah &amp; air baku berbasis AHSP Bidang SDA (Lampiran IV SE DJBK No. 47/SE/DK/2026)${esc(db)}</p></div></header>
      <h2>Mulai proyek</h2><div class="cards">${START_CARDS.map((c) => card(...c)).join('')}</div>
      <h2>Template RAB Redido Zori Air <small>${TEMPLATES.length} template · volume contoh, sesuaikan dengan gambar kerja</small></h2>
      <div class="cards tpl">${TEMPLATES.map((k) => card(k.id, k.title, k.desc, k.icon)).join('')}</div>
      ${recoveryHtml(s.recovery)}
      <h2>Terakhir dibuka</h2>${recentListHtml(s.recent, false)}
      <footer class="start-foot">Versi aplikasi ${esc(s.version)}. Data proyek disimpan di file <b>.ambarlissda</b> pada komputer Anda, tidak dikirim ke internet.</footer>
    </div>`;
  }

  /** Reads the start-up state again and draws the screen. */
  async function show() {
    try {
      state.startup = await shell.host.startup();
    } catch (e) {
      state.startup = EMPTY_STARTUP();
      toast(msg(e), 'err');
    }
    draw();
  }

  async function discard(p) {
    const when = fmtDateTime(p.updated);
    const v = await modal({
      title: 'Buang proyek ini?',
      body: `<p>Proyek <b>${esc(p.title || 'tanpa nama')}</b> (diubah ${esc(when)}) akan dihapus permanen.</p>`,
      buttons: [{ label: 'Batal', value: false }, { label: 'Buang', value: true, danger: true }],
    });
    if (v !== true) return;
    try { await shell.host.recoveryDiscard(p.path); } catch (e) { toast(msg(e), 'err'); }
    await show();
  }

  async function onClick(e) {
    const t = e.target;
    const s = state.startup || EMPTY_STARTUP();
    const kind = t.closest('[data-kind]');
    if (kind) { shell.newProject(kind.dataset.kind); return; }
    if (t.closest('[data-open]')) { shell.openDialog(); return; }
    const rec = t.closest('[data-recover]');
    if (rec) { shell.openPath(s.recovery[Number(rec.dataset.recover)].path); return; }
    const dis = t.closest('[data-discard]');
    if (dis) { discard(s.recovery[Number(dis.dataset.discard)]); return; }
    await recentClick(shell, t);
  }

  root().addEventListener('click', onClick);
  return { show, draw };
}
