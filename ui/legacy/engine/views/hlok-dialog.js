// Dialog "Harga satuan dasar bahan di lokasi pekerjaan": quarry price plus loading and haulage.
import { S } from '../state.js';
import { hsdOf, typ, needs } from '../prices.js';
import { haulCandidates, haulInitial, haulInputs, haulResult, applyHaul, removeHaul, incompleteText } from '../haul.js';
import { num, rp, fq, fmtIn } from '../num.js';
import { esc, modal, toast } from './ui.js';

const FIELDS = [
  ['q', 'Harga bahan di sumber (Rp)'], ['L', 'Jarak angkut L (km)'], ['V1', 'Kapasitas bucket V1 (m³)'],
  ['Fb', 'Faktor bucket Fb'], ['Fa1', 'Efisiensi excavator Fa1'], ['T1', 'Waktu gali T1 (menit)'],
  ['T2', 'Waktu putar dll. T2 (menit)'], ['Fk', 'Faktor konversi Fk'], ['T3m', 'Waktu muat tanpa excavator (menit)'],
  ['V2', 'Kapasitas dump truck V2 (m³)'], ['Fa2', 'Efisiensi dump truck Fa2'], ['v1', 'Kecepatan isi v1 (km/jam)'],
  ['v2', 'Kecepatan kosong v2 (km/jam)'], ['T4', 'Waktu tunggu dll. T4 (menit)'], ['r3', 'Biaya lain r3 (Rp)'],
];

function machines(re) {
  return S.hsd.filter((e) => typ(e.k) === 'C' && e.h > 0 && re.test(e.n || ''));
}

function body(code, x) {
  const need = needs();
  const opt = (e, sel) => `<option value="${esc(e.k)}"${e.k === sel ? ' selected' : ''}>${esc(e.k)} – ${esc(e.n)}${need.get(e.k) ? ' (dipakai)' : ''}</option>`;
  const r = haulResult(x);
  const ex = num(x.ex) === 1;
  return `<div class="grid2">
    <label class="span2">Bahan<select name="code">${haulCandidates().map((e) => opt(e, code)).join('')}</select></label>
    <label class="check"><input type="checkbox" name="ex"${ex ? ' checked' : ''}> Dimuat dengan excavator</label>
    <label>Excavator<select name="ek"><option value="">–</option>${machines(/exca/i).map((e) => opt(e, x.ek)).join('')}</select></label>
    <label>Dump truck<select name="dk"><option value="">–</option>${machines(/dump truck/i).map((e) => opt(e, x.dk)).join('')}</select></label>
    ${FIELDS.map(([k, label]) => `<label>${esc(label)}<input type="text" class="num" name="${k}" value="${esc(fmtIn(x[k]))}"></label>`).join('')}</div>
    <table class="calc"><tr><td>Produksi muat Q1</td><td>${fq(r.Q1)} m³/jam</td><td>Biaya muat Rp1</td><td>${rp(r.Rp1)}</td></tr>
    <tr><td>Waktu siklus Ts2</td><td>${fq(r.Ts2)} menit</td><td>Produksi angkut Q2</td><td>${fq(r.Q2)} m³/jam</td></tr>
    <tr><td>Biaya angkut Rp2</td><td>${r.ok ? rp(r.Rp2) : '–'}</td><td><b>Harga di lokasi</b></td><td><b>${r.ok ? rp(r.total) : '–'}</b></td></tr></table>
    ${r.ok ? '' : `<p class="err">${esc(incompleteText(ex))}</p>`}`;
}

function read(box) {
  const x = {};
  for (const [k] of FIELDS) x[k] = num(box.querySelector(`[name="${k}"]`).value);
  x.ex = box.querySelector('[name="ex"]').checked ? 1 : 0;
  x.ek = box.querySelector('[name="ek"]').value;
  x.dk = box.querySelector('[name="dk"]').value;
  return x;
}

export function openHlok(code) {
  const first = haulInitial(code);
  if (!first) { toast('Belum ada bahan bersatuan m3 atau ton di Harga dasar.', 'err'); return Promise.resolve(); }
  let cur = first.k;
  let x = haulInputs(cur);
  return modal({
    title: 'Harga satuan dasar bahan di lokasi pekerjaan', wide: true, body: body(cur, x),
    buttons: [{ label: 'Hapus analisa ini', value: 'del' }, { label: 'Tutup', value: null }, { label: 'Terapkan ke Harga dasar', value: 'apply', primary: true }],
    onOpen: (box) => box.addEventListener('change', (e) => {
      const body_ = box.querySelector('.modal-body');
      if (e.target.name === 'code') { cur = e.target.value; x = haulInputs(cur); } else x = read(box);
      body_.innerHTML = body(cur, x);
    }),
    read: (box) => {
      const r = applyHaul(cur, read(box));
      toast(r.msg, r.ok ? 'ok' : 'err');
      return r.ok ? cur : undefined;
    },
  }).then((v) => {
    if (v === 'del' && hsdOf(cur)) toast(removeHaul(cur));
  });
}
