// Dialog "Harga acuan (IKK 100)": every reference row with its override field.
import { acuTable, setAcu, resetAcu, locK } from '../prices.js';
import { fmtRp, rp, fq } from '../num.js';
import { S } from '../state.js';
import { esc, modal, toast, formatPriceInput } from './ui.js';

function body() {
  const rows = acuTable().map((r) => `<tr data-i="${r.i}"><td>${esc(r.desc)}${r.est ? ' <span class="tag">perkiraan</span>' : ''}</td>
    <td>${esc(r.unit)}</td><td><input type="text" class="rp-in${S.acu[r.i] ? ' changed' : ''}" value="${esc(fmtRp(r.price))}"></td>
    <td class="num">${esc(rp(r.at))}</td><td class="num">${r.n}</td></tr>`).join('');
  return `<p class="muted">Harga pada IKK 100 (Kota Surabaya). Faktor lokasi saat ini ${fq(locK())}. Baris bertanda "perkiraan" adalah perkiraan harga pasar, bukan angka resmi; baris lain dari contoh harga pada Lampiran IV SE 47/2026.</p>
    <table class="list"><thead><tr><th>Uraian</th><th>Satuan</th><th>Harga acuan</th><th>Di lokasi</th><th>Dipakai</th></tr></thead><tbody>${rows}</tbody></table>`;
}

export function openAcu() {
  return modal({
    title: 'Harga acuan (IKK 100)', wide: true, body: body(),
    buttons: [{ label: 'Kembalikan angka awal', value: 'reset' }, { label: 'Tutup', value: null }],
    onOpen: (box) => {
      box.addEventListener('input', formatPriceInput);
      box.addEventListener('change', (e) => {
        const tr = e.target.closest('tr[data-i]');
        if (tr) setAcu(Number(tr.dataset.i), e.target.value);
      });
    },
  }).then((v) => {
    if (v === 'reset') { resetAcu(); toast('Harga acuan dikembalikan ke angka awal.'); }
  });
}
