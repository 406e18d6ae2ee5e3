// Dialog "Tambah material / komponen kustom".
import { S, save } from '../state.js';
import { nextKost, addKost, sameKost } from '../prices.js';
import { rpNum, num } from '../num.js';
import { esc, modal, toast, formatPriceInput } from './ui.js';

const UNITS = ['kg', 'batang', 'm3', 'm2', "m'", 'm', 'buah', 'lembar', 'sak', 'liter', 'OH', 'jam', 'hari', 'unit', 'set', 'ls'];

const BODY = () => `<div class="grid2">
  <label>Kode<input type="text" readonly value="${esc(nextKost())}"></label>
  <label>Kelas<select name="t"><option value="B">Bahan / material</option><option value="A">Upah / tenaga</option><option value="C">Alat</option></select></label>
  <label class="span2">Nama<input type="text" name="n"></label>
  <label>Satuan<input type="text" name="s" list="kost-units"><datalist id="kost-units">${UNITS.map((u) => `<option value="${esc(u)}">`).join('')}</datalist></label>
  <label>Harga (Rp)<input type="text" name="h" class="rp-in"></label>
  <label>Satuan beli (opsional)<input type="text" name="bu" placeholder="mis. dus"></label>
  <label>Isi per satuan beli<input type="text" name="bq" class="num"></label></div>`;

export function openKost() {
  let warned = '';
  return modal({
    title: 'Tambah material / komponen kustom', body: BODY(),
    buttons: [{ label: 'Batal', value: null }, { label: 'Simpan', value: null, primary: true }],
    onOpen: (box) => box.addEventListener('input', formatPriceInput),
    read: (box) => {
      const f = (n) => box.querySelector(`[name="${n}"]`).value.trim();
      if (!f('n') || !f('s')) { toast('Isi nama dan satuan material.', 'err'); return undefined; }
      const dup = sameKost(f('n'), f('s'));
      const key = `${f('n')}|${f('s')}`;
      if (dup && warned !== key) {
        warned = key;
        toast(`Sudah ada “${dup.n}” (${dup.s}) dengan kode ${dup.k}. Klik Simpan sekali lagi bila tetap ingin membuat yang baru.`, 'err');
        return undefined;
      }
      const k = addKost(f('t'), f('n'), f('s'), rpNum(f('h')));
      if (f('bu') && num(f('bq')) > 0) {
        S.buy = { ...S.buy, [k]: { o: '_c', u: f('bu'), z: num(f('bq')) } };
        save();
      }
      toast(`Material kustom ${k} – ${f('n')} ditambahkan.`);
      return k;
    },
  });
}
