// The RAB table as HTML text, without touching the page. Rows are drawn with light cells
// (text with a tab stop) instead of form fields, and the lines are cut into short tables that
// the browser lays out only when they come near the view; the field for a cell is built when
// the cell gets focus (`editorHtml`). Every text from the project passes through `esc`.
import { rp, fmtIn, fq, num } from '../num.js';
import { sgJoin, STD_GROUPS } from '../rab.js';
import { esc } from './ui.js';

/** Lines per short table: small enough to lay out at once, large enough to keep the count low. */
export const CHUNK_LINES = 40;

const COLS = `<colgroup>${'<col>'.repeat(10)}</colgroup>`;
const HEAD = '<thead><tr><th>No</th><th>Uraian</th><th>Kode AHSP</th><th>Sat.</th><th>Volume</th><th>Harga satuan</th><th>Jumlah</th><th>Durasi (hari)</th><th>Bagian</th><th></th></tr></thead>';
const READ_ONLY = 'Dihitung dari rincian di tab Volume';

const cell = (f, text, extra = '') => `<span class="cell" tabindex="0" data-f="${f}"${extra}>${text}</span>`;

/** The row's own description, else its analysis's. */
export const descOf = (r, a) => r.u || (a ? a.n : '');

function volCell(r) {
  const byDetail = r.vm === 'r';
  const n = Array.isArray(r.bv) ? r.bv.length : 0;
  return `${cell('v', esc(fmtIn(r.v)), byDetail ? ` title="${READ_ONLY}"` : '')}<button type="button" data-act="vol">${n ? `Rincian (${n})` : 'Rincian'}</button>`;
}

function durCell(r, sug) {
  const shown = r.d ? esc(r.d) : sug ? `<i class="muted">${esc(sug)}</i>` : '';
  return `${cell('d', shown)}<small class="muted">${r.d ? 'manual' : sug ? `saran ${esc(sug)} hari` : ''}</small>`;
}

function rowLine(row, groupName, sug) {
  const r = row.r, a = row.a;
  return `<tr data-id="${esc(r.id)}"><td>${row.k}</td><td><div class="cell desc" tabindex="0" data-f="u">${esc(descOf(r, a))}</div></td>`
    + `<td><button type="button" class="code" data-act="code">${a ? esc(a.k) : r.a ? esc(r.a) : 'Pilih'}</button></td><td>${esc(a ? a.s : '')}</td>`
    + `<td class="vol">${volCell(r)}</td>`
    + `<td class="num">${row.ic ? '<span class="err" title="Ada komponen yang belum diberi harga">!</span> ' : ''}${esc(rp(row.hs))}</td><td class="num">${esc(rp(row.j))}</td>`
    + `<td>${durCell(r, sug)}</td>`
    + `<td class="grp">${cell('b', esc(groupName))}<button type="button" data-act="up">↑</button><button type="button" data-act="down">↓</button></td>`
    + '<td><button type="button" data-act="del" title="Hapus">×</button></td></tr>';
}

// A line is {key, html()}: the key names its row ("r:<id>") or group ("g:<id>"), and its text
// is built only when its chunk is drawn, since most of a long RAB is off screen.
function groupLines(g, i, last, n, names, suggest) {
  const rows = n ? n.rows : [];
  const sum = () => esc(rp(n ? n.sum : 0));
  const b = esc(g.id);
  const gk = `g:${g.id}`;
  const head = () => `<tr class="grp-head" data-b="${b}"><th>${n ? n.no : '–'}</th>`
    + `<th colspan="5"><input type="text" class="gname" list="std-groups" data-f="gn" value="${esc(g.n)}"> <small class="muted">${rows.length} pekerjaan · ${sum()}</small></th>`
    + `<th colspan="4"><button type="button" data-act="add">+ Tambah item pekerjaan</button> <button type="button" data-act="gup"${i === 0 ? ' disabled' : ''}>↑</button>`
    + `<button type="button" data-act="gdown"${i === last ? ' disabled' : ''}>↓</button> <button type="button" data-act="gdel">×</button></th></tr>`;
  const body = rows.length
    ? sgJoin(rows).map((x) => (x.sg
      ? { key: gk, html: () => `<tr class="sg"><td></td><td colspan="9"><em>${esc(x.sg)}</em></td></tr>` }
      : { key: `r:${x.row.r.id}`, html: () => rowLine(x.row, names.get(x.row.r.b) ?? '', suggest(x.row.r)) }))
    : [{ key: gk, html: () => `<tr data-b="${b}"><td colspan="10" class="muted">Belum ada item di pekerjaan ini. Klik “+ Tambah item pekerjaan”.</td></tr>` }];
  const foot = () => `<tr class="grp-sum" data-b="${b}"><td></td><td colspan="5">Subjumlah ${esc(g.n)}</td><td class="num">${sum()}</td><td colspan="3"></td></tr>`;
  return [{ key: gk, html: head }, ...body, { key: gk, html: foot }];
}

/** Every line of the table body in order: per group its heading, rows, sub-headings and sum. */
export function lineItems(c, bag, suggest = () => null) {
  const byId = new Map(c.gs.map((g) => [g.id, g]));
  const names = new Map(bag.map((g) => [g.id, g.n]));
  return bag.flatMap((g, i) => groupLines(g, i, bag.length - 1, byId.get(g.id), names, suggest));
}

/** The lines' text, all of them. */
export const tableLines = (c, bag, suggest) => lineItems(c, bag, suggest).map((l) => l.html());

/**
 * Cuts lines into tables of `size` lines: each chunk knows the rows and groups it holds and
 * builds its table's text on demand.
 */
export function chunkTables(lines, size = CHUNK_LINES) {
  const out = [];
  for (let i = 0; i < lines.length; i += size) {
    const part = lines.slice(i, i + size);
    out.push({ keys: part.map((l) => l.key), html: () => `<table class="list rab">${COLS}<tbody>${part.map((l) => l.html()).join('')}</tbody></table>` });
  }
  return out;
}

/** A chunk's box: its table when `fill`, else empty, to be filled after the first paint. */
const chunkBox = (chunk, i, fill) => `<div class="rab-chunk" data-c="${i}">${fill ? chunk.html() : ''}</div>`;

function footLines(c, ppn, span) {
  const line = (label, value, extra = '') => `<tr${extra}><td></td><td colspan="5">${label}</td>${value}</tr>`;
  return `<table class="list rab rab-foot">${COLS}<tfoot>`
    + line('Jumlah', `<td class="num" id="rab-sub">${esc(rp(c.sub))}</td><td colspan="3"></td>`)
    + line(`PPN ${fq(num(ppn))}%`, `<td class="num">${esc(rp(c.ppn))}</td><td colspan="3"></td>`)
    + line('Total RAB', `<td class="num" id="rab-total">${esc(rp(c.total))}</td><td colspan="3"></td>`, ' class="total"')
    + line('Durasi total', `<td colspan="4">${span ? `${esc(span.T)} hari kerja (± ${esc(span.kal)} hari kalender)` : '–'}</td>`)
    + '</tfoot></table>';
}

/**
 * The whole tab: command bar, column heads, the body in short tables, the totals. Returns the
 * page text with only the chunks `fill(i)` accepts drawn, and every chunk's table.
 */
export function tabHtml(c, { bag, ppn, smkkOn, suggest, span }, fill = () => true) {
  const chunks = chunkTables(lineItems(c, bag, suggest));
  const html = `<div class="rab-view"><h2>RAB</h2><div class="row">
    <button type="button" id="addb" data-act="addgroup">Tambah pekerjaan</button>
    <button type="button" id="imrab" data-act="import">Impor dari Excel/CSV</button>
    <button type="button" data-act="excel">Ekspor Excel</button><button type="button" data-act="csv">Ekspor CSV</button>
    <button type="button" data-act="report">Laporan dan cetak</button>
    <button type="button" data-act="smkk">Biaya SMKK${smkkOn ? ' ✓' : ''}</button></div>
    <datalist id="std-groups">${STD_GROUPS.map((n) => `<option value="${esc(n)}">`).join('')}</datalist>
    <table class="list rab rab-head">${COLS}${HEAD}</table>${chunks.map((k, i) => chunkBox(k, i, fill(i, k.keys))).join('')}${footLines(c, ppn, span)}</div>`;
  return { html, chunks };
}

/**
 * The field that replaces a light cell while it has focus: `f` is the cell's field, `r` the
 * RAB row, `a` its analysis (or null), `bag` the groups, `sug` the schedule's suggestion.
 */
export function editorHtml(f, r, a, bag, sug) {
  if (f === 'u') return `<textarea rows="1" class="desc" data-f="u" placeholder="${esc(a ? a.n : '')}">${esc(descOf(r, a))}</textarea>`;
  if (f === 'v') {
    const v = esc(fmtIn(r.v));
    return `<input type="text" inputmode="decimal" class="num vol" data-f="v" data-prev="${v}" value="${v}"${r.vm === 'r' ? ` readonly title="${READ_ONLY}"` : ''}>`;
  }
  if (f === 'd') return `<input type="text" class="num dur" data-f="d" value="${r.d ? esc(r.d) : ''}" placeholder="${sug ? esc(sug) : ''}">`;
  if (f === 'b') return `<select data-f="b">${bag.map((g) => `<option value="${esc(g.id)}"${g.id === r.b ? ' selected' : ''}>${esc(g.n)}</option>`).join('')}</select>`;
  return '';
}
