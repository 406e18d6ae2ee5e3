// Dialog "Analisa biaya penerapan SMKK": the breakdown by category, its flags and "Simpan".
import { cfg } from '../state.js';
import { CATS, smkkDef, smkkState, smkkSave, smkkTotal } from '../smkk.js';
import { calc } from '../rab.js';
import { rp, fmtIn, fmtRp, num, rpNum } from '../num.js';
import { esc, modal, toast } from './ui.js';

const ROMAN = ['I', 'II', 'III', 'IV', 'V', 'VI', 'VII', 'VIII', 'IX'];

function body(st) {
  const others = calc().rows.reduce((t, r) => t + (r.r.a === 'SMKK' ? 0 : r.j), 0);
  const total = smkkTotal(st.rows);
  const cats = CATS.map((name, c) => {
    const rows = st.rows.map((r, i) => [r, i]).filter(([r]) => r[0] === c).map(([r, i]) => `<tr data-i="${i}">
      <td><input type="text" data-c="1" value="${esc(r[1])}"></td><td><input type="text" class="unit" data-c="2" value="${esc(r[2])}"></td>
      <td><input type="text" class="num" data-c="3" value="${esc(fmtIn(r[3]))}"></td><td><input type="text" class="rp-in" data-c="4" value="${esc(fmtRp(r[4]))}"></td>
      <td class="num">${esc(rp(num(r[3]) * num(r[4])))}</td><td><button type="button" data-del="${i}">×</button></td></tr>`).join('');
    return `<tr class="grp-head"><th colspan="5">${ROMAN[c]}. ${esc(name)}</th><th><button type="button" data-addc="${c}">+ baris</button></th></tr>${rows}`;
  }).join('');
  return `<div class="row"><button type="button" data-act="def">Isi ulang volume &amp; harga otomatis</button></div>
    <table class="list"><thead><tr><th>Uraian</th><th>Sat.</th><th>Volume</th><th>Harga</th><th>Jumlah</th><th></th></tr></thead><tbody>${cats}</tbody></table>
    <p><strong>Total biaya penerapan SMKK: ${esc(rp(total))}</strong> (${others ? fmtIn((total / others) * 100) : '0'}% dari nilai pekerjaan lainnya)</p>
    <label class="check"><input type="checkbox" name="on"${st.on ? ' checked' : ''}> Terapkan SMKK pada proyek ini</label>
    <label class="check"><input type="checkbox" name="bk"${st.bk ? ' checked' : ''}> Tambahkan BU&amp;K pada biaya SMKK</label>
    <p class="muted">BU&amp;K proyek ${esc(String(cfg('oh')))}%.</p>`;
}

export function openSmkk(after) {
  const cur = smkkState();
  const st = { on: cur.on, bk: cur.bk, rows: (cur.rows || smkkDef()).map((r) => r.slice()) };
  return modal({
    title: 'Analisa biaya penerapan SMKK', wide: true, body: body(st),
    buttons: [{ label: 'Batal', value: null }, { label: 'Simpan', value: null, primary: true }],
    onOpen: (box) => {
      const redraw = () => { box.querySelector('.modal-body').innerHTML = body(st); };
      box.addEventListener('change', (e) => {
        const t = e.target;
        if (t.name === 'on' || t.name === 'bk') { st[t.name] = t.checked; return; }
        const i = t.closest('tr[data-i]')?.dataset.i;
        if (i === undefined) return;
        const c = Number(t.dataset.c);
        st.rows[Number(i)][c] = c === 3 ? num(t.value) : c === 4 ? rpNum(t.value) : t.value;
        redraw();
      });
      box.addEventListener('click', (e) => {
        const t = e.target;
        if (t.dataset.act === 'def') st.rows = smkkDef();
        else if (t.dataset.del !== undefined) st.rows.splice(Number(t.dataset.del), 1);
        else if (t.dataset.addc !== undefined) {
          const c = Number(t.dataset.addc);
          const last = st.rows.map((r) => r[0]).lastIndexOf(c);
          st.rows.splice(last < 0 ? st.rows.length : last + 1, 0, [c, '', 'ls', 1, 0]);
        } else return;
        redraw();
      });
    },
    read: () => {
      toast(smkkSave(st.rows, st.on, st.bk));
      after?.();
      return true;
    },
  });
}
