// The analysis editor (`openAhspEditor`): create, copy or edit a user analysis.
import { S, save } from '../state.js';
import { priceOf, hsdOf, typ, addKost, normKey } from '../prices.js';
import { divs } from '../search.js';
import { base, ohPct, withOh, compName } from '../analysis.js';
import { newDraft, editDraft, copyDraft, addComp, saveAnalysis } from '../analysis-edit.js';
import { rp, fmtIn, rpNum } from '../num.js';
import { esc, modal, toast, commitNumber } from './ui.js';

const CLS = { A: 'Upah', B: 'Bahan', C: 'Alat' };
const UNITS = ['m3', 'm2', "m'", 'kg', 'bh', 'unit', 'titik', 'ls'];
const HITS = 15;

const datalist = (id, items) => `<datalist id="${id}">${items.map((x) => `<option value="${esc(x)}">`).join('')}</datalist>`;

function compsHtml(d) {
  const rows = d.c.map((c, i) => {
    const h = priceOf(c.k);
    return `<tr><td>${CLS[typ(c.k)]}</td><td class="code">${esc(c.k)}</td><td>${esc(compName(c))}</td><td>${esc(hsdOf(c.k)?.s || '')}</td>
      <td><input type="text" class="num" inputmode="decimal" data-q="${i}" data-prev="${esc(fmtIn(c.q))}" value="${esc(fmtIn(c.q))}"></td>
      <td class="num">${h > 0 ? esc(rp(h)) : '<span class="err">belum berharga</span>'}</td><td class="num">${esc(rp(c.q * h))}</td>
      <td><button type="button" data-del="${i}" title="Hapus">×</button></td></tr>`;
  }).join('');
  const D = base(d);
  return `<table class="list"><thead><tr><th>Kelas</th><th>Kode</th><th>Uraian</th><th>Sat.</th><th>Koefisien</th><th>Harga</th><th>Jumlah</th><th></th></tr></thead><tbody>${rows}</tbody></table>
    <p><strong>Jumlah ${esc(rp(D))} + overhead ${ohPct()}% = ${esc(rp(withOh(D, ohPct())))}</strong></p>`;
}

function hitsHtml(q) {
  const key = normKey(q);
  if (!key) return '';
  const hits = S.hsd.filter((e) => normKey(e.k + e.n).includes(key)).slice(0, HITS);
  return hits.map((e) => `<button type="button" class="hit" data-add="${esc(e.k)}">${esc(e.k)} – ${esc(e.n)} (${esc(e.s)})</button>`).join('');
}

function bodyHtml(d, note) {
  return `${note ? `<p class="muted">${esc(note)}</p>` : ''}<div class="grid2">
    <label>Kode<input type="text" name="k" value="${esc(d.k)}"></label>
    <label>Uraian pekerjaan<input type="text" name="n" value="${esc(d.n)}"></label>
    <label>Satuan<input type="text" name="s" list="ae-units" value="${esc(d.s)}"></label>
    <label>Divisi / bagian<input type="text" name="d" list="ae-divs" value="${esc(d.d)}"></label></div>
    ${datalist('ae-units', UNITS)}${datalist('ae-divs', divs(S.ahsp))}
    <div class="ae-comps">${compsHtml(d)}</div>
    <input type="search" class="wide" name="cq" placeholder="Cari upah, bahan, atau alat (mis. semen, tukang, molen)" autocomplete="off"><div class="ae-hits row"></div>
    <details><summary>Atau buat komponen baru</summary><div class="grid2">
      <label>Kelas<select name="nt"><option value="A">Upah</option><option value="B" selected>Bahan</option><option value="C">Alat</option></select></label>
      <label>Uraian<input type="text" name="nn"></label><label>Satuan<input type="text" name="ns"></label>
      <label>Harga<input type="text" class="rp-in" name="nh"></label><label>Koefisien<input type="text" class="num" name="nq"></label>
      <button type="button" data-act="newcomp">Tambah komponen baru</button></div></details>`;
}

/**
 * source: none (new), a database analysis (copy) or a user analysis (edit); `draft` marks a
 * source that is a fresh draft (from the productivity calculator) whose description stays.
 * `done(code)` runs after saving.
 */
export function openAhspEditor(source, done, { draft = false } = {}) {
  const editing = Boolean(source && source.u && !draft);
  const d = !source ? newDraft() : editing ? editDraft(source) : copyDraft(source, draft);
  const title = editing ? 'Edit AHSP manual' : 'Buat AHSP manual';
  const note = source && !editing && !draft ? `disalin dari ${source.k}, ubah sesuai kebutuhan` : '';
  const oldCode = editing ? source.k : null;
  return modal({
    title, wide: true, body: bodyHtml(d, note),
    buttons: [{ label: 'Batal', value: null }, { label: 'Simpan AHSP', value: null, primary: true }],
    onOpen: (box) => {
      const comps = () => { box.querySelector('.ae-comps').innerHTML = compsHtml(d); };
      box.addEventListener('input', (e) => {
        const t = e.target;
        if (['k', 'n', 's', 'd'].includes(t.name)) d[t.name] = t.value;
        if (t.name === 'cq') box.querySelector('.ae-hits').innerHTML = hitsHtml(t.value);
      });
      box.addEventListener('change', (e) => {
        const t = e.target;
        if (t.dataset.q !== undefined) commitNumber(t, 'n', (v) => { d.c[Number(t.dataset.q)].q = v; comps(); });
      });
      box.addEventListener('click', (e) => {
        const t = e.target;
        if (t.dataset.del !== undefined) { d.c.splice(Number(t.dataset.del), 1); comps(); }
        if (t.dataset.add) {
          const msg = addComp(d, t.dataset.add);
          if (msg) return toast(msg, 'err');
          comps();
          box.querySelector(`[data-q="${d.c.length - 1}"]`)?.focus();
        }
        if (t.dataset.act === 'newcomp') {
          const v = (n) => box.querySelector(`[name=${n}]`).value.trim();
          if (!v('nn') || !v('ns')) return toast('Isi uraian dan satuan komponen baru.', 'err');
          const k = addKost(v('nt'), v('nn'), v('ns'), rpNum(v('nh')));
          addComp(d, k, v('nq') || 0);
          comps();
        }
      });
    },
    read: () => {
      const r = saveAnalysis(d, oldCode);
      if (!r.ok) { toast(r.msg, 'err'); return undefined; }
      save();
      done?.(r.k);
      return r.k;
    },
  });
}
