// Pure helpers of the desktop shell: no page access, so node can test them.

export const APP_NAME = 'Ambarlis Redido Zori Air';
export const PROJECT_EXT = '.ambarlissda';
export const LOG_KEY = 'ambarlis-log';
export const LOG_MAX = 300;
export const LOG_TEXT_MAX = 600;
export const REPORT_LOG_LINES = 150;
export const ZOOM_MIN = 0.7;
export const ZOOM_MAX = 1.6;
export const ZOOM_STEP = 0.1;
export const NO_NAME = 'Proyek tanpa nama';

const ESC = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };

/** The one HTML escape of the shell: every text from users or files passes here. */
export function esc(text) {
  if (text === null || text === undefined) return '';
  return String(text).replace(/[&<>"']/g, (c) => ESC[c]);
}

/** Error → its message, the value itself as text, or a fixed sentence. */
export function msg(err) {
  if (err && typeof err === 'object' && err.message) return String(err.message);
  if (err !== null && err !== undefined && String(err) !== '') return String(err);
  return 'Kesalahan tidak diketahui';
}

/** Indonesian digit grouping of a whole number, with a minus sign when negative. */
export function groupId(n) {
  const v = Math.round(Number(n) || 0);
  const digits = String(Math.abs(v)).replace(/\B(?=(\d{3})+(?!\d))/g, '.');
  return (v < 0 ? '-' : '') + digits;
}

/** "Rp " + the amount rounded to the rupiah; missing counts as 0. */
export const rp = (n) => 'Rp ' + groupId(n);

/** Project title → a file name the operating systems accept, with the project extension. */
export function cleanFileName(title) {
  const cleaned = String(title ?? '')
    // eslint-disable-next-line no-control-regex
    .replace(/[\\/:*?"<>|\u0000-\u001f]+/g, ' ')
    .replace(/\s+/g, ' ')
    .trim();
  return (cleaned || 'Proyek Ambarlis').slice(0, 80) + PROJECT_EXT;
}

/** Zoom held within bounds and rounded to one decimal, as the frame shows it. */
export function clampZoom(z) {
  const v = Number(z);
  if (!Number.isFinite(v)) return 1;
  return Math.round(Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, v)) * 10) / 10;
}

/** One zoom step: dir > 0 zooms in, dir < 0 out, 0 resets. */
export function zoomStep(z, dir) {
  if (!dir) return 1;
  return clampZoom(clampZoom(z) + (dir > 0 ? ZOOM_STEP : -ZOOM_STEP));
}

/**
 * Reads a percentage typed in Indonesian style: thousands dots removed, the
 * comma as decimal sign. Returns the number, or null when it is not a finite
 * number from 0 to 100.
 */
export function readPercent(text) {
  const t = String(text ?? '').trim().replace(/\./g, '').replace(',', '.');
  if (t === '' || !/^[-+]?\d*\.?\d+$/.test(t)) return null;
  const v = Number(t);
  return Number.isFinite(v) && v >= 0 && v <= 100 ? v : null;
}

/**
 * What committing an identity field does: {write: null} when nothing is to be
 * written, {invalid: true} for a bad number, else {write: {field: text}}.
 */
export function identityCommit(field, text, shown, numeric) {
  const t = String(text ?? '').trim();
  if (numeric && readPercent(t) === null) return { invalid: true, write: null };
  if (t === String(shown ?? '').trim()) return { invalid: false, write: null };
  return { invalid: false, write: { [field]: t } };
}

/** The log with one more entry, messages cut and the oldest dropped beyond the limit. */
export function logAppend(log, kind, message, now = new Date()) {
  const list = Array.isArray(log) ? log.slice() : [];
  list.push({ t: now.toISOString(), k: String(kind), m: String(message ?? '').slice(0, LOG_TEXT_MAX) });
  return list.length > LOG_MAX ? list.slice(list.length - LOG_MAX) : list;
}

/** Reads the stored log text; anything unreadable counts as empty. */
export function parseLog(text) {
  try {
    const v = JSON.parse(text);
    return Array.isArray(v) ? v.filter((e) => e && typeof e === 'object') : [];
  } catch {
    return [];
  }
}

/** Log text of an uncaught error: message, then "  @  file:line" when known. */
export function errorLogText(message, file, line) {
  const where = file ? `  @  ${file}:${line ?? ''}` : '';
  return String(message ?? '') + where;
}

/** Log text of an unhandled rejection. */
export function rejectionLogText(reason) {
  const detail = reason && (reason.stack || reason.message);
  return 'promise: ' + (detail ? String(detail) : msg(reason));
}

const MONTHS = ['Jan', 'Feb', 'Mar', 'Apr', 'Mei', 'Jun', 'Jul', 'Agu', 'Sep', 'Okt', 'Nov', 'Des'];
const pad = (n) => String(n).padStart(2, '0');

/** Hours:minutes in Indonesian style ("14.05"). */
export function fmtTime(ms) {
  const d = new Date(ms);
  return `${pad(d.getHours())}.${pad(d.getMinutes())}`;
}

/** Day, short month, year, hours and minutes; "–" when there is none. */
export function fmtDateTime(ms) {
  if (!ms || !Number.isFinite(Number(ms))) return '–';
  const d = new Date(Number(ms));
  return `${d.getDate()} ${MONTHS[d.getMonth()]} ${d.getFullYear()} ${fmtTime(d.getTime())}`;
}

/** Local calendar date "YYYY-MM-DD". */
export function fmtDate(ms) {
  const d = new Date(ms);
  return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
}

/** Last component of a path written with either separator. */
export function baseName(path) {
  const p = String(path ?? '');
  return p.slice(Math.max(p.lastIndexOf('/'), p.lastIndexOf('\\')) + 1);
}

/** Everything before the last component. */
export function dirName(path) {
  const p = String(path ?? '');
  return p.slice(0, Math.max(p.lastIndexOf('/'), p.lastIndexOf('\\'), 0));
}

/** The title area of the top bar, as HTML. */
export function titleHtml(title, info) {
  const where = info && !info.untitled ? baseName(info.path) : 'belum disimpan';
  return `<b>${esc(title || NO_NAME)}</b> — ${esc(where)}`;
}

/** The window title: the project's while one is open. */
export function windowTitle(title, info) {
  return info ? `${title} — ${APP_NAME}` : APP_NAME;
}

/** The status text of the save state; `sync` is the Syncer's last report. */
export function statusText({ info, sync, error, lastOk }) {
  if (!info) return { dot: 'none', text: 'Tidak ada proyek terbuka' };
  if (sync === 'busy') return { dot: 'busy', text: 'Menyimpan…' };
  if (sync === 'err') return { dot: 'err', text: 'Gagal menyimpan: ' + (error || '') };
  if (info.untitled) return { dot: 'temp', text: 'Belum disimpan ke file · tersimpan sementara' };
  return { dot: 'ok', text: lastOk ? 'Tersimpan ' + fmtTime(lastOk) : 'Tersimpan' };
}

/**
 * Bytes of any data a download may carry, always in a fresh array of the
 * caller's realm (data from the engine frame belongs to another realm).
 */
export async function toBytes(data) {
  if (typeof data === 'string') return new TextEncoder().encode(data);
  if (data && typeof data === 'object' && typeof data.arrayBuffer === 'function') {
    return new Uint8Array(await data.arrayBuffer()).slice();
  }
  if (data && ArrayBuffer.isView(data)) {
    return new Uint8Array(data.buffer, data.byteOffset, data.byteLength).slice();
  }
  if (data && Object.prototype.toString.call(data) === '[object ArrayBuffer]') {
    return new Uint8Array(data).slice();
  }
  return new TextEncoder().encode(data === null || data === undefined ? '' : String(data));
}

/** The problem report's lines (without byte-order mark or line ends). */
export function reportLines(r) {
  const browserMode = r.desktop ? '' : ' (mode uji browser)';
  const project = r.project
    ? `${r.project.untitled ? 'belum disimpan' : 'tersimpan'} · ${r.project.rows} baris RAB · total Rp ${groupId(r.project.total)}`
    : 'tidak ada proyek terbuka';
  const model = r.model
    ? `${r.model.file} (${r.model.schema}) · ${r.model.elements} elemen · ${r.model.groups} grup`
    : '-';
  const log = Array.isArray(r.log) ? r.log : [];
  return [
    'LAPORAN MASALAH AMBARLIS DESKTOP',
    '='.repeat(32),
    'Dibuat     : ' + fmtDateTime(r.now),
    'Aplikasi   : ' + r.version + browserMode,
    'Database   : ' + (r.database || '?') + ' · modul ' + String(r.sha256 || '?').slice(0, 12),
    'Sistem     : ' + r.userAgent,
    `Layar      : ${r.screen.w}x${r.screen.h} · zoom ${r.zoom} · tema ${r.theme}`,
    'Proyek     : ' + project,
    'Model IFC  : ' + model,
    'Modul aktif: ' + (r.active || '-'),
    '',
    'Keterangan pengguna:',
    String(r.note ?? '').trim() || '-',
    '',
    `Catatan galat terakhir (${log.length}):`,
    ...log.slice(-REPORT_LOG_LINES).map((e) => `${e.t}  [${e.k}]  ${e.m}`),
  ];
}

/** The report file's text: byte-order mark, lines joined with CRLF. */
export function reportText(r) {
  return '\uFEFF' + reportLines(r).join('\r\n');
}

/** Suggested name of the report file. */
export const reportFileName = (now) => `Laporan-masalah-Ambarlis-${fmtDate(now)}.txt`;

/** Prefilled support-chat message. */
export function supportText(version, note) {
  return `Halo, saya mengalami masalah di Ambarlis Desktop ${version}: ${String(note ?? '').trim()} (file laporan saya lampirkan)`;
}
