// Tab "ahsp": scopes, search and division filter, expandable analyses with tags, editing of
// the user's own analyses, CSV import and template, and the productivity calculator.
import { S } from '../state.js';
import { search, divs } from '../search.js';
import { analysisTags } from '../db.js';
import { unit, incomplete, base, ohPct, compName } from '../analysis.js';
import { deleteAnalysis, setCoef, importAhspCSV, TEMPLATE_CSV, TEMPLATE_NAME, CSV_HELP } from '../analysis-edit.js';
import { priceOf, hsdOf } from '../prices.js';
import { decodeText } from '../csv.js';
import { rp, fmtIn } from '../num.js';
import { esc, toast, download, pickFile, confirmBox, commitNumber, keepFocus } from './ui.js';
import { openAhspEditor } from './analysis-editor.js';
import { openProductivity } from './productivity-dialog.js';

const SHOW = 40;
const ui = { scope: null, q: '', div: '', open: new Set() };

function scoped() {
  const usedCodes = new Set(S.rab.map((r) => r.a));
  const used = S.ahsp.filter((a) => usedCodes.has(a.k));
  const mine = S.ahsp.filter((a) => a.u);
  const scope = ui.scope || (S.rab.length ? 'used' : 'all');
  return { scope, used, mine, list: scope === 'used' ? used : scope === 'mine' ? mine : S.ahsp };
}

function detail(a) {
  const rows = a.c.map((c, i) => {
    const h = priceOf(c.k);
    const q = a.u ? `<input type="text" class="num" data-coef="${i}" data-prev="${esc(fmtIn(c.q))}" value="${esc(fmtIn(c.q))}">` : fmtIn(c.q);
    return `<tr><td>${esc(compName(c))}</td><td class="code">${esc(c.k)}</td><td>${esc(hsdOf(c.k)?.s || '')}</td><td class="num">${q}</td><td class="num">${h > 0 ? esc(rp(h)) : '<span class="err">belum berharga</span>'}</td><td class="num">${esc(rp(c.q * h))}</td></tr>`;
  }).join('');
  const D = base(a);
  const btns = a.u
    ? '<button type="button" data-act="edit">Edit AHSP</button><button type="button" class="danger" data-act="del">Hapus AHSP ini</button>'
    : '<button type="button" data-act="copy">Salin jadi AHSP manual</button>';
  return `<tr class="ahsp-detail"><td colspan="4"><table class="list">${rows}
    <tr><td colspan="5">Jumlah komponen</td><td class="num">${esc(rp(D))}</td></tr>
    <tr><td colspan="5">Overhead dan profit ${ohPct()}%</td><td class="num">${esc(rp((D * ohPct()) / 100))}</td></tr>
    <tr><th colspan="5">Harga satuan pekerjaan</th><td class="num">${esc(rp(unit(a)))}</td></tr></table>
    ${a.nt ? `<p class="muted">Catatan: ${esc(a.nt)}</p>` : ''}<div class="row">${btns}</div></td></tr>`;
}

function itemHtml(a) {
  const tags = analysisTags(a).map((t) => `<span class="tag" title="${esc(t.tip)}">${esc(t.t)}</span>`).join(' ');
  const open = ui.open.has(a.k);
  return `<tbody data-k="${esc(a.k)}"><tr class="ahsp-row"><td><button type="button" data-act="toggle">${open ? '▾' : '▸'}</button></td>
    <td class="code">${esc(a.k)}</td><td>${esc(a.n)} ${tags}</td>
    <td class="num">${incomplete(a) ? '<span class="err">harga belum lengkap</span>' : `${esc(rp(unit(a)))} / ${esc(a.s)}`}</td></tr>${open ? detail(a) : ''}</tbody>`;
}

function html() {
  const v = scoped();
  const found = ui.q || ui.div ? search(v.list, ui.q, ui.div || undefined).items : v.list;
  const btn = (id, label, n) => `<button type="button" data-scope="${id}" class="${v.scope === id ? 'primary' : ''}">${label} (${n})</button>`;
  return `<h2>AHSP</h2><div class="row">${btn('used', 'Terpakai di RAB', v.used.length)}${btn('all', 'Semua database', S.ahsp.length)}${btn('mine', 'AHSP manual', v.mine.length)}</div>
    <div class="row"><input type="search" id="aq" data-focus="aq" placeholder="Cari di database AHSP" value="${esc(ui.q)}">
    <select id="adiv"><option value="">Semua divisi</option>${divs(S.ahsp).map((d) => `<option${d === ui.div ? ' selected' : ''}>${esc(d)}</option>`).join('')}</select></div>
    <p class="muted">${found.length > SHOW ? `${SHOW}` : found.length} dari ${found.length} AHSP${found.length > SHOW ? ` (menampilkan ${SHOW} pertama)` : ''}</p>
    <table class="list ahsp">${found.slice(0, SHOW).map(itemHtml).join('')}</table>
    <div class="row"><button type="button" data-act="new">Buat AHSP manual</button><button type="button" data-act="prod">Hitung produktivitas alat berat</button>
    <button type="button" data-act="csvi">Impor AHSP (CSV)</button><button type="button" data-act="tpl">Unduh templat CSV</button></div>
    <p class="muted">${esc(CSV_HELP)}</p>`;
}

async function act(name, k, redraw) {
  const a = k && S.ahsp.find((x) => x.k === k);
  if (name === 'toggle') { if (ui.open.has(k)) ui.open.delete(k); else ui.open.add(k); return redraw(); }
  if (name === 'copy' || name === 'edit') return openAhspEditor(a, (code) => { ui.open.add(code); redraw(); });
  if (name === 'new') return openAhspEditor(null, redraw);
  if (name === 'prod') return openProductivity(redraw);
  if (name === 'del') {
    if (!(await confirmBox(`Hapus AHSP ${k}? Pekerjaan RAB yang memakainya ikut terhapus.`, 'Hapus'))) return;
    deleteAnalysis(k);
    return redraw();
  }
  if (name === 'tpl') return download(TEMPLATE_NAME, TEMPLATE_CSV, 'text/csv');
  if (name === 'csvi') {
    const f = await pickFile('.csv,text/csv');
    if (!f) return;
    let text;
    try { text = decodeText(new Uint8Array(await f.arrayBuffer()), { fatal: true }); } catch { return toast('File tidak bisa dibaca.', 'err'); }
    toast(importAhspCSV(text));
    redraw();
  }
}

export function renderAhsp(root, ctx) {
  const redraw = () => keepFocus(root, () => renderAhsp(root, ctx));
  root.innerHTML = html();
  root.onclick = (e) => {
    const s = e.target.closest('[data-scope]');
    if (s) { ui.scope = s.dataset.scope; return redraw(); }
    const b = e.target.closest('button[data-act]');
    if (b) act(b.dataset.act, b.closest('tbody[data-k]')?.dataset.k, redraw);
  };
  root.oninput = (e) => { if (e.target.id === 'aq') { ui.q = e.target.value; redraw(); } };
  root.onchange = (e) => {
    const t = e.target;
    if (t.id === 'adiv') { ui.div = t.value; return redraw(); }
    if (t.dataset.coef !== undefined) commitNumber(t, 'n', (v) => { setCoef(t.closest('tbody[data-k]').dataset.k, Number(t.dataset.coef), v); redraw(); });
  };
}

