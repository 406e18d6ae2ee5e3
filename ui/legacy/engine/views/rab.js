// Tab "rab": groups with their rows, totals and the RAB's commands. Every change goes through
// rab-edit.js (which saves) and redraws the whole tab.
import { S } from '../state.js';
import { calc, sgJoin, rabCSV, rabHooks, STD_GROUPS } from '../rab.js';
import * as E from '../rab-edit.js';
import { smkkState } from '../smkk.js';
import { rp, fmtIn, fq, num } from '../num.js';
import { esc, toast, download, confirmBox, promptBox, commitNumber, keepFocus } from './ui.js';
import { openPicker } from './picker.js';
import { openBoqImport } from './boq-import-dialog.js';
import { openSmkk } from './smkk-dialog.js';

const call = (f, ...a) => { try { return f ? f(...a) : null; } catch { return null; } };

// A row's group selector holds only its own group until it is used, so a long RAB does not
// parse one option per group for every row.
function groupOptions(b) {
  const g = S.bag.find((x) => x.id === b);
  return g ? `<option value="${esc(g.id)}" selected>${esc(g.n)}</option>` : '';
}

function fillGroups(sel) {
  if (sel.dataset.full) return;
  sel.dataset.full = '1';
  const b = sel.value;
  sel.innerHTML = S.bag.map((g) => `<option value="${esc(g.id)}"${g.id === b ? ' selected' : ''}>${esc(g.n)}</option>`).join('');
}

function rowHtml(row, opts) {
  const r = row.r, a = row.a;
  const byDetail = r.vm === 'r';
  const nDetail = Array.isArray(r.bv) ? r.bv.length : 0;
  const sug = call(rabHooks.suggest, r);
  return `<tr data-id="${esc(r.id)}"><td>${row.k}</td>
    <td><textarea rows="1" class="desc" data-f="u" data-focus="u-${esc(r.id)}" placeholder="${esc(a ? a.n : '')}">${esc(r.u || (a ? a.n : ''))}</textarea></td>
    <td><button type="button" class="code" data-act="code">${a ? esc(a.k) : r.a ? esc(r.a) : 'Pilih'}</button></td>
    <td>${esc(a ? a.s : '')}</td>
    <td><input type="text" inputmode="decimal" class="num vol" data-f="v" data-focus="v-${esc(r.id)}" data-prev="${esc(fmtIn(r.v))}" value="${esc(fmtIn(r.v))}"${byDetail ? ' readonly title="Dihitung dari rincian di tab Volume"' : ''}>
      <button type="button" data-act="vol">${nDetail ? `Rincian (${nDetail})` : 'Rincian'}</button></td>
    <td class="num">${row.ic ? '<span class="err" title="Ada komponen yang belum diberi harga">!</span> ' : ''}${esc(rp(row.hs))}</td>
    <td class="num">${esc(rp(row.j))}</td>
    <td><input type="text" class="num dur" data-f="d" value="${r.d ? r.d : ''}" placeholder="${sug ? sug : ''}"><small class="muted">${r.d ? 'manual' : sug ? `saran ${sug} hari` : ''}</small></td>
    <td class="grp"><select data-f="b">${opts(r.b)}</select><button type="button" data-act="up">↑</button><button type="button" data-act="down">↓</button></td>
    <td><button type="button" data-act="del" title="Hapus">×</button></td></tr>`;
}

function groupHtml(g, i, c, opts) {
  const n = c.gs.find((x) => x.id === g.id);
  const rows = n ? n.rows : [];
  const body = rows.length
    ? sgJoin(rows).map((x) => (x.sg ? `<tr class="sg"><td></td><td colspan="9"><em>${esc(x.sg)}</em></td></tr>` : rowHtml(x.row, opts))).join('')
    : '<tr><td colspan="10" class="muted">Belum ada item di pekerjaan ini. Klik “+ Tambah item pekerjaan”.</td></tr>';
  const sum = n ? n.sum : 0;
  return `<tbody class="grp-block" data-b="${esc(g.id)}"><tr class="grp-head"><th>${n ? n.no : '–'}</th>
    <th colspan="5"><input type="text" class="gname" list="std-groups" data-f="gn" value="${esc(g.n)}"> <small class="muted">${rows.length} pekerjaan · ${esc(rp(sum))}</small></th>
    <th colspan="4"><button type="button" data-act="add">+ Tambah item pekerjaan</button>
    <button type="button" data-act="gup"${i === 0 ? ' disabled' : ''}>↑</button><button type="button" data-act="gdown"${i === S.bag.length - 1 ? ' disabled' : ''}>↓</button>
    <button type="button" data-act="gdel">×</button></th></tr>${body}
    <tr class="grp-sum"><td></td><td colspan="5">Subjumlah ${esc(g.n)}</td><td class="num">${esc(rp(sum))}</td><td colspan="3"></td></tr></tbody>`;
}

function footHtml(c) {
  const span = call(rabHooks.span);
  return `<tfoot><tr><td></td><td colspan="5">Jumlah</td><td class="num" id="rab-sub">${esc(rp(c.sub))}</td><td colspan="3"></td></tr>
    <tr><td></td><td colspan="5">PPN ${fq(num(S.set.ppn))}%</td><td class="num">${esc(rp(c.ppn))}</td><td colspan="3"></td></tr>
    <tr class="total"><td></td><td colspan="5">Total RAB</td><td class="num" id="rab-total">${esc(rp(c.total))}</td><td colspan="3"></td></tr>
    <tr><td></td><td colspan="5">Durasi total</td><td colspan="4">${span ? `${span.T} hari kerja (± ${span.kal} hari kalender)` : '–'}</td></tr></tfoot>`;
}

export function rabHtml(c = calc()) {
  const optCache = new Map();
  const opts = (b) => { if (!optCache.has(b)) optCache.set(b, groupOptions(b)); return optCache.get(b); };
  const smkk = smkkState().on;
  return `<h2>RAB</h2><div class="row">
    <button type="button" id="addb" data-act="addgroup">Tambah pekerjaan</button>
    <button type="button" id="imrab" data-act="import">Impor dari Excel/CSV</button>
    <button type="button" data-act="excel">Ekspor Excel</button><button type="button" data-act="csv">Ekspor CSV</button>
    <button type="button" data-act="report">Laporan dan cetak</button>
    <button type="button" data-act="smkk">Biaya SMKK${smkk ? ' ✓' : ''}</button></div>
    <datalist id="std-groups">${STD_GROUPS.map((n) => `<option value="${esc(n)}">`).join('')}</datalist>
    <table class="list rab"><thead><tr><th>No</th><th>Uraian</th><th>Kode AHSP</th><th>Sat.</th><th>Volume</th><th>Harga satuan</th><th>Jumlah</th><th>Durasi (hari)</th><th>Bagian</th><th></th></tr></thead>
    ${S.bag.map((g, i) => groupHtml(g, i, c, opts)).join('')}${footHtml(c)}</table>`;
}

async function exportCsv() {
  const gate = rabHooks.gate ? await rabHooks.gate() : 'ok';
  if (!gate) return;
  const f = rabCSV(calc(), gate === 'draft');
  await download(f.name, '\uFEFF' + f.text, 'text/csv');
}

async function addGroup() {
  const used = new Set(S.bag.map((b) => b.n));
  const free = STD_GROUPS.filter((n) => !used.has(n));
  const name = await promptBox(`Nama pekerjaan (kelompok), mis. Pekerjaan Persiapan${free.length ? `\nSaran: ${free.slice(0, 6).join(', ')}` : ''}`);
  return E.addGroup(name);
}

function addItem(b, redraw) {
  if (!S.ahsp.length) return toast('Impor AHSP dulu di tab AHSP.', 'err');
  openPicker((k) => { E.addRow(k, b); redraw(); });
}

async function groupAct(act, b, redraw) {
  if (act === 'add') return addItem(b, redraw);
  if (act === 'gup' || act === 'gdown') E.moveGroup(b, act === 'gup' ? -1 : 1);
  if (act === 'gdel') {
    const g = S.bag.find((x) => x.id === b);
    const n = E.groupRows(b).length;
    if (n && !(await confirmBox(`Hapus bagian “${g.n}” beserta ${n} pekerjaan di dalamnya?`, 'Hapus'))) return;
    E.delGroup(b);
  }
  redraw();
}

function rowAct(act, id, redraw) {
  if (act === 'code') return openPicker((k) => { E.setCode(id, k); redraw(); });
  if (act === 'vol') return rabHooks.openVolume ? rabHooks.openVolume(id) : toast('Tab Volume belum tersedia.', 'err');
  if (act === 'up' || act === 'down') E.moveRow(id, act === 'up' ? -1 : 1);
  if (act === 'del') E.delRow(id);
  redraw();
}

async function topAct(act, ctx, redraw) {
  if (act === 'addgroup') { if (await addGroup()) redraw(); return; }
  if (act === 'import') return openBoqImport(() => ctx.go('rab'));
  if (act === 'csv') return exportCsv();
  if (act === 'excel') return rabHooks.excel ? rabHooks.excel() : toast('Ekspor Excel belum tersedia.', 'err');
  if (act === 'report') return rabHooks.report ? rabHooks.report() : ctx.go('lap');
  if (act === 'smkk') return openSmkk(redraw);
}

export function renderRab(root, ctx) {
  const redraw = () => keepFocus(root, () => renderRab(root, ctx));
  root.innerHTML = rabHtml();
  root.onclick = (e) => {
    const b = e.target.closest('button[data-act]');
    if (!b) return;
    const act = b.dataset.act;
    const tr = b.closest('tr[data-id]');
    if (tr) return rowAct(act, tr.dataset.id, redraw);
    const grp = b.closest('tbody[data-b]');
    if (grp) return groupAct(act, grp.dataset.b, redraw);
    return topAct(act, ctx, redraw);
  };
  root.onfocusin = root.onmousedown = (e) => { if (e.target.matches?.('select[data-f="b"]')) fillGroups(e.target); };
  root.onkeydown = (e) => {
    if (e.key === 'Enter' && e.target.matches('textarea.desc')) { e.preventDefault(); e.target.blur(); }
  };
  root.onchange = (e) => {
    const t = e.target;
    const id = t.closest('tr[data-id]')?.dataset.id;
    const f = t.dataset.f;
    if (f === 'gn') { if (!E.renameGroup(t.closest('tbody[data-b]').dataset.b, t.value)) t.value = S.bag.find((g) => g.id === t.closest('tbody[data-b]').dataset.b)?.n || ''; return redraw(); }
    if (!id) return;
    if (f === 'u') E.setDesc(id, t.value);
    else if (f === 'v') return commitNumber(t, 'id', (v) => { E.setVolume(id, v); redraw(); });
    else if (f === 'd') E.setDuration(id, t.value);
    else if (f === 'b') E.moveRowTo(id, t.value);
    redraw();
  };
}
