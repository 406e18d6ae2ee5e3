// Dialog "Impor HSPK/SSH (Excel)": the workbook is read with SheetJS, loaded on first use.
import { readWorkbook, headerRow, guessCols, matchRows, sshStatus, applySSH, SHOW_MAX } from '../ssh.js';
import { rp } from '../num.js';
import { esc, modal, toast, pickFile } from './ui.js';

let loading = null;
/** Loads the Excel reader once (a classic script that sets the global XLSX). */
export function loadXLSX() {
  if (globalThis.XLSX) return Promise.resolve(globalThis.XLSX);
  loading = loading || new Promise((resolve, reject) => {
    const s = Object.assign(document.createElement('script'), { src: new URL('../../vendor/xlsx.full.min.js', import.meta.url).href });
    s.onload = () => (globalThis.XLSX ? resolve(globalThis.XLSX) : reject(new Error('XLSX')));
    s.onerror = () => { loading = null; s.remove(); reject(new Error('XLSX')); };
    document.head.append(s);
  });
  return loading;
}

function table(state) {
  const shown = (state.all ? state.rows : state.rows.filter((r) => r.m)).slice(0, SHOW_MAX);
  const head = state.head;
  const colSel = (name) => `<select name="${name}"><option value="-1">–</option>${head.map((h, i) => `<option value="${i}"${state.cols[name] === i ? ' selected' : ''}>${esc(h === '' ? `kolom ${i + 1}` : h)}</option>`).join('')}</select>`;
  return `<div class="grid2"><label>Lembar<select name="sheet">${state.names.map((n) => `<option${n === state.sheet ? ' selected' : ''}>${esc(n)}</option>`).join('')}</select></label>
    <label>Kolom uraian${colSel('name')}</label><label>Kolom satuan${colSel('unit')}</label><label>Kolom harga${colSel('price')}</label>
    <label class="check"><input type="checkbox" name="all"${state.all ? ' checked' : ''}> Tampilkan yang tidak cocok</label></div>
    <p class="muted">${esc(sshStatus(state.rows, state.rows.filter((r) => state.sel.has(r.i)).length))}</p>
    <table class="list"><thead><tr><th></th><th>Uraian di file</th><th>Satuan</th><th>Harga</th><th>Komponen aplikasi</th><th>Cocok</th></tr></thead><tbody>
    ${shown.map((r) => `<tr><td>${r.m ? `<input type="checkbox" data-i="${r.i}"${state.sel.has(r.i) ? ' checked' : ''}>` : ''}</td><td>${esc(r.name)}</td><td>${esc(r.unit)}</td><td class="num">${esc(rp(r.price))}</td>
      <td>${r.m ? `${esc(r.m.k)} – ${esc(r.m.n)}` : '–'}</td><td class="num">${r.m ? `${r.pct}%` : ''}</td></tr>`).join('')}</tbody></table>`;
}

function compute(state) {
  state.rows = matchRows(state.data, state.cols, state.hrow);
}

function loadSheet(state, name) {
  state.sheet = name;
  state.data = state.wb.rows(name);
  state.hrow = headerRow(state.data);
  state.head = (state.data[state.hrow] || []).map((c) => String(c ?? ''));
  state.cols = guessCols(state.head);
  compute(state);
  state.sel = new Set(state.rows.filter((r) => r.m).map((r) => r.i));
}

export async function openSSH() {
  const file = await pickFile('.xlsx,.xls,.csv');
  if (!file) return;
  let XLSX;
  try { XLSX = await loadXLSX(); } catch { toast('Modul Excel gagal dimuat. Periksa koneksi internet.', 'err'); return; }
  const wb = readWorkbook(XLSX, new Uint8Array(await file.arrayBuffer()));
  if (!wb.ok) { toast(wb.msg, 'err'); return; }
  const state = { wb, names: wb.names, all: false };
  loadSheet(state, wb.names[0]);
  await modal({
    title: 'Impor HSPK/SSH (Excel)', wide: true, body: table(state),
    buttons: [{ label: 'Batal', value: null }, { label: 'Terapkan harga terpilih', value: null, primary: true }],
    onOpen: (box) => box.addEventListener('change', (e) => {
      const t = e.target;
      if (t.name === 'sheet') loadSheet(state, t.value);
      else if (['name', 'unit', 'price'].includes(t.name)) { state.cols[t.name] = Number(t.value); compute(state); state.sel = new Set(state.rows.filter((r) => r.m).map((r) => r.i)); }
      else if (t.name === 'all') state.all = t.checked;
      else if (t.dataset.i) { const i = Number(t.dataset.i); if (t.checked) state.sel.add(i); else state.sel.delete(i); }
      box.querySelector('.modal-body').innerHTML = table(state);
    }),
    read: () => {
      toast(applySSH(state.rows.filter((r) => r.m && state.sel.has(r.i)), file.name));
      return true;
    },
  });
}
