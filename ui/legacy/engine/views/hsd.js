// Tab "hsd" (Harga dasar): the location panel, price-list actions and the editable list.
import { S, save } from '../state.js';
import {
  hsdView, hsSrc, isAutoP, locIkk, locOptions, LOC_OTHER, setEsk, applyAuto, autoCount, clearAuto,
  setPrice, setCode, setField, setNote, delEntry, inDb, isKost, typ,
} from '../prices.js';
import { exportCSV, importCSV } from '../pricelist.js';
import { fmtRp, fmtIn, fq } from '../num.js';
import { esc, toast, download, pickFile, commitNumber, formatPriceInput, keepFocus, confirmBox } from './ui.js';
import { openAcu } from './acu-dialog.js';
import { openKost } from './kost-dialog.js';
import { openHlok } from './hlok-dialog.js';
import { openSSH } from './ssh-dialog.js';

const ui = { filter: null, q: '', zero: false, open: false, locQ: '', over: false };
const CLASS = { A: 'Upah', B: 'Bahan', C: 'Alat' };

function locSelect() {
  const groups = locOptions(ui.locQ).map((g) => `<optgroup label="${esc(g.prov)}">${g.opts.map((o) => `<option value="${esc(o.value)}"${o.value === S.set.loc ? ' selected' : ''}>${esc(o.text)}</option>`).join('')}</optgroup>`).join('');
  const other = `<option value="_lain"${S.set.loc === '_lain' ? ' selected' : ''}>${esc(LOC_OTHER.text)}</option>`;
  return `<select id="locsel" data-focus="locsel"><option value="">– pilih lokasi –</option>${groups}${other}</select>`;
}

function locPanel() {
  const where = S.set.loc ? `${S.set.loc === '_lain' ? 'Lokasi lain' : esc(S.set.loc)} · IKK ${fq(locIkk())}` : 'belum dipilih';
  const n = autoCount();
  const marked = S.hsd.filter((e) => e.a === 1).length;
  return `<details class="panel" id="lokp"${ui.open ? ' open' : ''}><summary>Harga dasar otomatis berdasarkan lokasi — ${where} · ${n} harga otomatis</summary>
    <div class="grid2">
      <label>Cari lokasi<input type="search" id="locq" data-focus="locq" value="${esc(ui.locQ)}" placeholder="kota, kabupaten atau provinsi"></label>
      <label>Lokasi${locSelect()}</label>
      ${S.set.loc === '_lain' ? `<label>IKK lokasi<input type="text" class="num" id="ikkin" data-prev="${esc(fmtIn(S.set.ikk))}" value="${esc(fmtIn(S.set.ikk))}"></label>` : ''}
      <label>Penyesuaian harga acuan (%)<input type="text" class="num" id="eskin" value="${esc(fmtIn(S.set.esk))}"></label>
    </div>
    <div class="row">
      <button type="button" data-act="auto" class="primary"${S.set.loc ? '' : ' disabled'}>Terapkan harga otomatis</button>
      <label class="check"><input type="checkbox" id="over"${ui.over ? ' checked' : ''}> Timpa juga harga yang saya isi manual</label>
      <button type="button" data-act="unauto"${marked ? '' : ' disabled'}>Hapus ${marked} harga otomatis</button>
      <button type="button" data-act="acu">Harga acuan (IKK 100)</button>
    </div></details>`;
}

function actions() {
  return `<div class="row">
    <button type="button" data-act="kost">Tambah material / komponen kustom</button>
    <button type="button" data-act="csvx">Ekspor daftar harga (CSV)</button>
    <button type="button" data-act="csvi">Impor harga (CSV)</button>
    <button type="button" id="sshb" data-act="ssh">Impor HSPK/SSH (Excel)</button>
    <button type="button" data-act="hlok">Harga bahan di lokasi (biaya angkut)</button></div>`;
}

function codeCell(e) {
  const fixed = inDb(e.k) || isKost(e.k);
  return fixed ? `<td class="code">${esc(e.k)}</td>` : `<td><input type="text" class="code" data-f="k" value="${esc(e.k)}"></td>`;
}

function classCell(e) {
  if (!isKost(e.k)) return `<td>${esc(CLASS[typ(e.k)])}</td>`;
  return `<td><select data-f="t">${Object.entries(CLASS).map(([t, n]) => `<option value="${t}"${t === typ(e.k) ? ' selected' : ''}>kustom · ${n}</option>`).join('')}</select></td>`;
}

function rowHtml(e, need) {
  const own = (S.set.src || {})[e.k] || '';
  const auto = isAutoP(e);
  return `<tr data-k="${esc(e.k)}">${codeCell(e)}
    <td><input type="text" data-f="n" value="${esc(e.n)}"></td>
    <td><input type="text" class="unit" data-f="s" value="${esc(e.s)}"></td>${classCell(e)}
    <td><input type="text" inputmode="decimal" class="rp-in${auto ? ' auto' : ''}" data-f="h" data-focus="h-${esc(e.k)}" data-prev="${esc(fmtRp(e.h))}" value="${esc(fmtRp(e.h))}"></td>
    <td class="src"><div>${esc(own ? '' : hsSrc(e))}</div><input type="text" data-f="note" placeholder="keterangan sendiri (opsional)" value="${esc(own)}"></td>
    <td class="num">${need.get(e.k) ? fq(need.get(e.k)) : ''}</td>
    <td><button type="button" data-act="del" title="Hapus">×</button></td></tr>`;
}

function listHtml() {
  const v = hsdView({ filter: ui.filter, q: ui.q, zero: ui.zero });
  const f = (id, label) => `<label class="check"><input type="radio" name="hf" value="${id}"${v.filter === id ? ' checked' : ''}> ${label} (${v.counts[id]})</label>`;
  return `<div class="row filters">${f('used', 'Terpakai di RAB')}${f('all', 'Semua database')}${f('kost', 'Material kustom')}
    <input type="search" id="hq" data-focus="hq" placeholder="Cari kode atau nama" value="${esc(ui.q)}">
    <label class="check"><input type="checkbox" id="hz"${ui.zero ? ' checked' : ''}> Hanya yang belum berharga</label></div>
    <p class="muted" id="hline">${esc(v.line)}</p>
    <table class="list"><thead><tr><th>Kode</th><th>Uraian</th><th>Satuan</th><th>Kelas</th><th>Harga (Rp)</th><th>Sumber</th><th>Kebutuhan</th><th></th></tr></thead>
    <tbody>${v.rows.map((e) => rowHtml(e, v.need)).join('')}</tbody></table>`;
}

async function act(name, root, ctx, row) {
  const redraw = () => keepFocus(root, () => renderHsd(root, ctx));
  if (name === 'auto') { toast(applyAuto(ui.over).msg); return redraw(); }
  if (name === 'unauto') {
    if (!(await confirmBox('Hapus semua harga yang diisi otomatis? Harga manual tidak berubah.', 'Hapus'))) return;
    clearAuto();
    return redraw();
  }
  if (name === 'csvx') { const f = exportCSV(); return download(f.name, f.text, 'text/csv'); }
  if (name === 'csvi') {
    const file = await pickFile('.csv,text/csv,text/plain');
    if (!file) return;
    const r = importCSV(new Uint8Array(await file.arrayBuffer()), file.name);
    toast(r.msg, r.ok ? 'ok' : 'err');
    return redraw();
  }
  if (name === 'del') {
    const r = delEntry(row);
    if (!r.ok && r.msg) toast(r.msg, 'err');
    return redraw();
  }
  const dialogs = { acu: openAcu, kost: openKost, hlok: () => openHlok(), ssh: openSSH };
  if (dialogs[name]) { await dialogs[name](); redraw(); }
}

function onChange(e, root, ctx) {
  const t = e.target;
  const redraw = () => keepFocus(root, () => renderHsd(root, ctx));
  if (t.id === 'locsel') { S.set.loc = t.value || undefined; if (!t.value) delete S.set.loc; save(); return redraw(); }
  if (t.id === 'ikkin') return commitNumber(t, 'n', (v) => { S.set.ikk = v; save(); redraw(); });
  if (t.id === 'eskin') { const r = setEsk(t.value); toast(r.msg, r.ok ? 'ok' : 'err'); return redraw(); }
  if (t.id === 'over') { ui.over = t.checked; return; }
  if (t.id === 'hz') { ui.zero = t.checked; return redraw(); }
  if (t.name === 'hf') { ui.filter = t.value; return redraw(); }
  const tr = t.closest('tr[data-k]');
  if (!tr || !t.dataset.f) return;
  const k = tr.dataset.k, f = t.dataset.f;
  if (f === 'h') return commitNumber(t, 'rp', (v) => { setPrice(k, v); redraw(); });
  if (f === 'k') { const r = setCode(k, t.value); if (r.msg) toast(r.msg, r.ok ? 'ok' : 'err'); return redraw(); }
  if (f === 'note') { setNote(k, t.value); return redraw(); }
  setField(k, f, t.value);
  redraw();
}

function onInput(e, root, ctx) {
  const t = e.target;
  formatPriceInput(e);
  const redraw = () => keepFocus(root, () => renderHsd(root, ctx));
  if (t.id === 'hq') { ui.q = t.value; redraw(); }
  if (t.id === 'locq') { ui.locQ = t.value; redraw(); }
}

function onKey(e) {
  if (e.key !== 'Enter' || e.target.id !== 'locq') return;
  const first = locOptions(ui.locQ)[0];
  if (!first) return;
  S.set.loc = first.opts[0].value;
  save();
  e.target.dispatchEvent(new Event('input', { bubbles: true }));
}

/** Opens the tab with the automatic-price panel expanded. */
export const openAutoPanel = () => { ui.open = true; };

export function renderHsd(root, ctx) {
  root.innerHTML = `<h2>Harga dasar</h2>${locPanel()}${actions()}${listHtml()}`;
  root.querySelector('#lokp').addEventListener('toggle', (e) => { ui.open = e.target.open; });
  root.onchange = (e) => onChange(e, root, ctx);
  root.oninput = (e) => onInput(e, root, ctx);
  root.onkeydown = onKey;
  root.onclick = (e) => {
    const b = e.target.closest('button[data-act]');
    if (b) act(b.dataset.act, root, ctx, b.closest('tr')?.dataset.k);
  };
}
