// Dialog "Impor daftar pekerjaan dari tabel Excel / CSV". Nothing reaches the RAB before
// "Terapkan ke RAB"; closing the dialog leaves the project as it was.
import * as B from '../boq-import.js';
import { fq } from '../num.js';
import { esc, modal, toast, pickFile } from './ui.js';
import { loadXLSX } from './ssh-dialog.js';
import { openPicker } from './picker.js';
import { S } from '../state.js';

function colSel(name, st) {
  const none = name === 'code' ? '<option value="-1">(tidak ada)</option>' : '<option value="-1">–</option>';
  return `<select name="${name}">${none}${st.opts.map((o) => `<option value="${o.i}"${st.cols[name] === o.i ? ' selected' : ''}>${esc(o.text)}</option>`).join('')}</select>`;
}

function itemRow(it, n) {
  const alt = it.alts && it.alts.length ? `<select data-alt="${n}"><option value="">Alternatif lain…</option>${it.alts.map((x, j) => `<option value="${j}">${esc(x.a.k)} ${esc(x.a.n.slice(0, 70))} (${Math.round(x.s * 100)}%)</option>`).join('')}</select>` : '';
  return `<tr class="${it.a ? '' : 'warn'}"><td><input type="checkbox" data-sel="${n}"${it.sel ? ' checked' : ''}${it.a ? '' : ' disabled'}></td>
    <td>${esc(it.group)}</td><td>${esc(it.desc)}</td><td>${esc(it.unit)}</td><td class="num">${fq(it.v)}</td>
    <td>${it.a ? `${esc(it.a.k)} <small class="muted">${it.how === 'kode' ? 'kode' : `${Math.round(it.s * 100)}%`}</small>${it.unitDiff ? ' <span class="tag">satuan beda</span>' : ''}` : '–'}
      <button type="button" data-pick="${n}">Pilih AHSP</button>${alt}</td></tr>`;
}

function body(st) {
  return `<div class="grid2"><label>Lembar<select name="sheet">${st.names.map((x) => `<option${x === st.sheet ? ' selected' : ''}>${esc(x)}</option>`).join('')}</select></label>
    <label>Baris judul<input type="number" min="1" name="hrow" value="${st.hrow + 1}"></label>
    <label>Kolom uraian${colSel('desc', st)}</label><label>Kolom satuan${colSel('unit', st)}</label>
    <label>Kolom volume${colSel('vol', st)}</label><label>Kolom kode AHSP${colSel('code', st)}</label>
    <label>Mode<select name="mode"><option value="add"${st.mode === 'add' ? ' selected' : ''}>Tambahkan ke RAB yang ada</option><option value="replace"${st.mode === 'replace' ? ' selected' : ''}>Ganti semua pekerjaan (RAB lama disimpan sebagai versi)</option></select></label>
    <label>Batas kecocokan otomatis<select name="th">${B.THRESHOLDS.map(([n, v]) => `<option value="${v}"${v === st.th ? ' selected' : ''}>${n}</option>`).join('')}</select></label></div>
    <p class="muted" id="boq-status">${esc(B.statusLine(st.items))}</p>
    <table class="list"><thead><tr><th></th><th>Kelompok</th><th>Uraian di file</th><th>Sat.</th><th>Volume</th><th>AHSP</th></tr></thead><tbody>${st.items.map(itemRow).join('')}</tbody></table>`;
}

function readSheet(st, name) {
  st.sheet = name;
  st.data = st.wb.rows(name);
  st.hrow = B.guessHeader(st.data);
  st.cols = B.guessCols(st.data[st.hrow]);
  items(st);
}

function items(st) {
  st.opts = B.colOptions(st.data, st.hrow);
  st.items = B.matchItems(B.readItems(st.data, st.hrow, st.cols), { threshold: st.th });
}

export async function openBoqImport(after) {
  const file = await pickFile('.xlsx,.xls,.csv');
  if (!file) return;
  let XLSX = null;
  if (!/\.csv$/i.test(file.name)) {
    try { XLSX = await loadXLSX(); } catch { toast('Modul Excel gagal dimuat. Periksa koneksi internet.', 'err'); return; }
  }
  const wb = B.readBook(XLSX, new Uint8Array(await file.arrayBuffer()), file.name);
  if (!wb.ok) { toast(wb.msg, 'err'); return; }
  const st = { wb, names: wb.names, mode: 'add', th: B.DEFAULT_THRESHOLD };
  readSheet(st, wb.names[0]);
  await modal({
    title: 'Impor daftar pekerjaan dari tabel Excel / CSV', wide: true, body: body(st),
    buttons: [{ label: 'Batal', value: null }, { label: 'Terapkan ke RAB', value: null, primary: true }],
    onOpen: (box, close) => {
      const redraw = () => { box.querySelector('.modal-body').innerHTML = body(st); };
      box.addEventListener('change', (e) => {
        const t = e.target;
        if (t.name === 'sheet') readSheet(st, t.value);
        else if (t.name === 'hrow') { st.hrow = Math.max(0, (Number(t.value) || 1) - 1); items(st); }
        else if (['desc', 'unit', 'vol', 'code'].includes(t.name)) { st.cols[t.name] = Number(t.value); items(st); }
        else if (t.name === 'th') { st.th = Number(t.value); items(st); }
        else if (t.name === 'mode') st.mode = t.value;
        else if (t.dataset.sel) st.items[Number(t.dataset.sel)].sel = t.checked;
        else if (t.dataset.alt && t.value !== '') { const it = st.items[Number(t.dataset.alt)]; B.chooseFor(it, it.alts[Number(t.value)].a); }
        redraw();
      });
      box.addEventListener('click', (e) => {
        const p = e.target.dataset.pick;
        if (p === undefined) return;
        const it = st.items[Number(p)];
        openPicker((k) => { const a = S.ahsp.find((x) => x.k === k); if (a) B.chooseFor(it, a); redraw(); }, { q: it.desc.split(/\s+/).slice(0, 3).join(' ') });
      });
      st.close = close;
    },
    read: () => {
      B.applyItems(st.items, st.mode).then((r) => {
        toast(r.msg, r.ok ? 'ok' : 'err');
        if (r.ok) { st.close(true); after?.(); }
      });
      return undefined;
    },
  });
}
