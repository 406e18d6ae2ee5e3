// Dialog "Hitung produktivitas alat berat": inputs stored as typed, Q and the coefficients,
// and the draft analysis for the editor.
import { save } from '../state.js';
import { TYPES, params, capacity, coefficients, prdState, helpers, foremen, equipmentChoices, draftFrom, keepRecord } from '../productivity.js';
import { fmtIn, fq, num } from '../num.js';
import { ROUND } from '../round.js';
import { esc, modal, toast } from './ui.js';
import { openAhspEditor } from './analysis-editor.js';

function body(st) {
  const t = TYPES.find((x) => x.id === st.t) || TYPES[0];
  const p = params(st.t, st.p[st.t] || {});
  const cap = capacity(st.t, st.p[st.t] || {});
  const Tk = num(st.Tk) > 0 ? num(st.Tk) : 7;
  const co = coefficients(cap.Q, helpers(st), foremen(st), Tk);
  const eq = equipmentChoices();
  const k = st.k || eq.def;
  return `<p class="muted">Analisa mekanis (A.3) bersifat informatif. Koefisien alat = 1 ÷ Q; koefisien pekerja = P ÷ Q (orang-jam) = P ÷ (Q × Tk) orang-hari.</p>
    <div class="grid2"><label>Jenis alat<select name="t">${TYPES.map((x) => `<option value="${x.id}"${x.id === t.id ? ' selected' : ''}>${esc(x.label)}</option>`).join('')}</select></label>
    ${t.params.map(([key, label]) => `<label>${esc(label)}<input type="text" class="num" data-p="${key}" value="${esc(fmtIn(p[key]))}"></label>`).join('')}
    <label>Pekerja per alat (P)<input type="text" class="num" name="P" value="${esc(fmtIn(helpers(st)))}"></label>
    <label>Mandor per alat (M)<input type="text" class="num" name="M" value="${esc(fmtIn(foremen(st)))}"></label>
    <label>Jam kerja efektif per hari (Tk)<input type="text" class="num" name="Tk" value="${esc(fmtIn(st.Tk))}"></label>
    <label>Alat<select name="k">${eq.list.map((e) => `<option value="${esc(e.k)}"${e.k === k ? ' selected' : ''}>${esc(e.n)} (${esc(e.k)})</option>`).join('')}</select></label>
    <label class="span2">Uraian analisa<input type="text" name="n" value="${esc(st.n)}"></label></div>
    <p>${esc(cap.f)}<br>${esc(cap.d)}</p>
    <p><strong>Q = ${fq(ROUND(cap.Q, 3))} m³/jam · ${fq(ROUND(cap.Q * Tk, 3))} m³/hari</strong></p>
    <p>Koefisien per m³: alat ${fq(co.alat)} jam; pekerja ${fq(co.pekerja)} OH; mandor ${fq(co.mandor)} OH</p>`;
}

export function openProductivity(after) {
  const st = prdState();
  return modal({
    title: 'Hitung produktivitas alat berat', wide: true, body: body(st),
    buttons: [{ label: 'Tutup', value: null }, { label: 'Buat AHSP manual dari hasil ini', value: null, primary: true }],
    onOpen: (box) => box.addEventListener('change', (e) => {
      const t = e.target;
      if (t.dataset.p) (st.p[st.t] = st.p[st.t] || {})[t.dataset.p] = t.value;
      else if (t.name === 'P' || t.name === 'M') st[t.name][st.t] = num(t.value);
      else if (t.name === 'Tk') st.Tk = num(t.value);
      else if (['t', 'k', 'n'].includes(t.name)) st[t.name] = t.value;
      save();
      box.querySelector('.modal-body').innerHTML = body(st);
    }),
    read: () => {
      const r = draftFrom(st);
      if (!r.ok) { toast(r.msg, 'err'); return undefined; }
      openAhspEditor(r.draft, (code) => { toast(keepRecord(code, r.rec)); after?.(); }, { draft: true });
      return true;
    },
  });
}
