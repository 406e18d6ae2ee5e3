// Equipment productivity: the hourly capacity Q of a machine from site conditions, the
// coefficients per m³ that follow from it, and the draft analysis built from them.
//
// Exports:
//   TYPES                 [{id, label, params: [[key, label, default]]}]
//   capacity(t, p)        {Q, f, d}: capacity per hour (0 unless finite and positive),
//                         formula text and calculation text
//   coefficients(Q, P, M, Tk)  {alat, pekerja, mandor} per m³, 5 decimals
//   prdState()            S.set.prd with its defaults
//   equipmentChoices()    equipment entries priced per hour, by name, and the default code
//   draftFrom(st)         {ok, msg} or {ok, draft, rec}: the editor draft and its record
//   keepRecord(code, rec) stores the record in S.set.prdL under the saved code
import { S, save } from './state.js';
import { ROUND } from './round.js';
import { num, fq } from './num.js';

export const TYPES = [
  { id: 'exc', label: 'Excavator – gali dan muat', params: [['V', 'Kapasitas bucket V (m³)', 0.9], ['Fb', 'Faktor bucket Fb', 1], ['Fa', 'Efisiensi kerja Fa', 0.83], ['Fv', 'Faktor kedalaman galian Fv', 0.9], ['Ts', 'Waktu siklus Ts (menit)', 0.39], ['Fk', 'Faktor pengembangan Fk', 1.25]] },
  { id: 'dt', label: 'Dump truck – angkut', params: [['V', 'Kapasitas bak V (m³)', 6], ['Fa', 'Efisiensi kerja Fa', 0.83], ['L', 'Jarak angkut L (km)', 1], ['v1', 'Kecepatan isi v₁ (km/jam)', 20], ['v2', 'Kecepatan kosong v₂ (km/jam)', 30], ['T3', 'Waktu muat T₃ (menit)', 2.81], ['T4', 'Waktu lain T₄ (menit)', 1], ['Fk', 'Faktor konversi Fk', 1]] },
  { id: 'doz', label: 'Bulldozer – gusur / kupas', params: [['L', 'Lebar blade L (m)', 3.175], ['H', 'Tinggi blade H (m)', 1.3], ['Fb', 'Faktor blade Fb', 1], ['Fm', 'Faktor kemiringan Fm', 1], ['Fa', 'Efisiensi kerja Fa', 0.83], ['D', 'Jarak gusur D (m)', 30], ['VF', 'Kecepatan maju (km/jam)', 3.4], ['VR', 'Kecepatan mundur (km/jam)', 6.97], ['T3', 'Waktu tetap T₃ (menit)', 0.1], ['Fk', 'Faktor pengembangan Fk', 1.25]] },
  { id: 'rol', label: 'Vibro roller – pemadatan', params: [['W', 'Lebar efektif W (m)', 1.48], ['v', 'Kecepatan rata-rata v (km/jam)', 2], ['t', 'Tebal lapis padat t (m)', 0.2], ['n', 'Jumlah lintasan n', 8], ['Fa', 'Efisiensi kerja Fa', 0.83]] },
  { id: 'q', label: 'Produktivitas diketahui (isi Q)', params: [['Q', 'Kapasitas Q per jam', 50]] },
];

export const DEFAULT_NAME = 'Galian 1 m³ tanah dengan excavator (produktivitas lapangan)';
const typeOf = (t) => TYPES.find((x) => x.id === t) || TYPES[0];

/** Parameter values of a type: the typed ones over the defaults. */
export function params(t, typed = {}) {
  const out = {};
  for (const [k, , d] of typeOf(t).params) out[k] = typed[k] === undefined || typed[k] === '' ? d : num(typed[k]);
  return out;
}

const ok = (q) => (Number.isFinite(q) && q > 0 ? q : 0);
const f3 = (x) => fq(ROUND(x, 3));

export function capacity(t, typed = {}) {
  const p = params(t, typed);
  switch (typeOf(t).id) {
    case 'exc': {
      const fv = p.Fv || 1;
      return { Q: ok((p.V * p.Fb * p.Fa * 60) / (p.Ts * p.Fk * fv)), f: 'Q = V × Fb × Fa × 60 ÷ (Ts × Fk × Fv)', d: `Q = ${fq(p.V)} × ${fq(p.Fb)} × ${fq(p.Fa)} × 60 ÷ (${fq(p.Ts)} × ${fq(p.Fk)} × ${fq(fv)})` };
    }
    case 'dt': {
      const ts = (p.L / p.v1) * 60 + (p.L / p.v2) * 60 + p.T3 + p.T4;
      return { Q: ok((p.V * p.Fa * 60) / (ts * p.Fk)), f: 'Ts = L ÷ v₁ × 60 + L ÷ v₂ × 60 + T₃ + T₄; Q = V × Fa × 60 ÷ (Ts × Fk)', d: `Ts = ${f3(ts)} menit; Q = ${fq(p.V)} × ${fq(p.Fa)} × 60 ÷ (${f3(ts)} × ${fq(p.Fk)})` };
    }
    case 'doz': {
      const q = p.L * p.H * p.H;
      const ts = (p.D * 60) / (p.VF * 1000) + (p.D * 60) / (p.VR * 1000) + p.T3;
      return { Q: ok((q * p.Fb * p.Fm * p.Fa * 60) / (ts * p.Fk)), f: 'q = L × H²; Ts = D × 60 ÷ (VF × 1000) + D × 60 ÷ (VR × 1000) + T₃; Q = q × Fb × Fm × Fa × 60 ÷ (Ts × Fk)', d: `q = ${f3(q)} m³; Ts = ${f3(ts)} menit; Q = ${f3(q)} × ${fq(p.Fb)} × ${fq(p.Fm)} × ${fq(p.Fa)} × 60 ÷ (${f3(ts)} × ${fq(p.Fk)})` };
    }
    case 'rol':
      return { Q: ok((p.W * p.v * 1000 * p.t * p.Fa) / p.n), f: 'Q = W × v × 1000 × t × Fa ÷ n', d: `Q = ${fq(p.W)} × ${fq(p.v)} × 1000 × ${fq(p.t)} × ${fq(p.Fa)} ÷ ${fq(p.n)}` };
    default:
      return { Q: ok(p.Q), f: 'Q diketahui', d: `Q = ${fq(p.Q)}` };
  }
}

const r5 = (x) => ROUND(x, 5);

/** Coefficients per m³ (5 decimals): equipment hours, labourer and foreman person-days. */
export function coefficients(Q, P, M, Tk) {
  if (!(Q > 0)) return { alat: 0, pekerja: 0, mandor: 0 };
  const tk = Tk > 0 ? Tk : 7;
  return { alat: r5(1 / Q), pekerja: r5(P / (Q * tk)), mandor: r5(M / (Q * tk)) };
}

export function prdState() {
  const st = S.set.prd && typeof S.set.prd === 'object' ? S.set.prd : (S.set.prd = {});
  st.t = st.t || 'exc';
  st.p = st.p || {};
  st.P = st.P || {};
  st.M = st.M || {};
  st.Tk = st.Tk ?? 7;
  st.n = st.n ?? DEFAULT_NAME;
  return st;
}

/** Helpers and foremen per machine type (defaults 1 and 0.1). */
export const helpers = (st) => num(st.P[st.t] ?? 1);
export const foremen = (st) => num(st.M[st.t] ?? 0.1);

export function equipmentChoices() {
  const L = S.hsd.filter((e) => /jam/i.test(e.s || '')).slice().sort((a, b) => String(a.n).localeCompare(String(b.n)));
  const def = L.find((e) => e.k === 'E.15.c') || L.find((e) => /^excavator/i.test(e.n || ''));
  return { list: L, def: def ? def.k : '' };
}

export function draftFrom(st) {
  const p = st.p[st.t] || {};
  const cap = capacity(st.t, p);
  if (!cap.Q) return { ok: false, msg: 'Kapasitas produksi belum bisa dihitung. Periksa isian.' };
  const al = st.k || equipmentChoices().def;
  if (!al) return { ok: false, msg: 'Pilih alat dari daftar Harga dasar.' };
  const P = helpers(st), M = foremen(st), Tk = num(st.Tk) > 0 ? num(st.Tk) : 7;
  const co = coefficients(cap.Q, P, M, Tk);
  const c = [];
  if (P > 0) c.push({ k: 'L.01', q: co.pekerja });
  if (M > 0) c.push({ k: 'L.04', q: co.mandor });
  c.push({ k: al, q: co.alat });
  const draft = { n: st.n || DEFAULT_NAME, s: 'm3', d: 'AHSP manual – produktivitas alat', c };
  const rec = { t: st.t, p: params(st.t, p), Tk, P, M, al, Q: cap.Q, f: cap.f, d: cap.d, n: draft.n };
  return { ok: true, draft, rec };
}

export function keepRecord(code, rec, now = Date.now()) {
  const L = Array.isArray(S.set.prdL) ? S.set.prdL.filter((x) => x.k !== code) : [];
  L.push({ k: code, ...rec, dt: now });
  S.set.prdL = L;
  save();
  return `AHSP manual ${code} dibuat dari perhitungan produktivitas. Rinciannya tercetak di Laporan → Analisa produktivitas alat berat.`;
}
