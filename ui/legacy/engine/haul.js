// Material price at the work site: quarry price plus loading by excavator and haulage by
// dump truck. A result counts only when every step gives a finite positive number, so a
// capacity or efficiency of 0 can never turn into an infinite price.
import { S, env, save } from './state.js';
import { HLQ, HLD } from './data/tables.js';
import { hsdOf, typ, normUnit, needs, rnd, locK, putPrice, buildHM } from './prices.js';
import { num, rp, fq } from './num.js';

export const HAUL_KEYS = ['q', 'L', 'ex', 'ek', 'V1', 'Fb', 'Fa1', 'T1', 'T2', 'Fk', 'T3m', 'dk', 'V2', 'Fa2', 'v1', 'v2', 'T4', 'r3'];
const pos = (x) => Number.isFinite(x) && x > 0;
const NOTE = 'HSD di lokasi';

/** Working hours per day of the schedule (default 7). */
export const hoursPerDay = () => num(S.set.jd && S.set.jd.jk) || 7;

/** Hourly price of an equipment entry; a price per day is spread over the working hours. */
export function hourly(e, hpd = hoursPerDay()) {
  if (!e) return 0;
  return /hari/i.test(e.s || '') ? (e.h || 0) / hpd : e.h || 0;
}

/** The loading and haulage computation; `exP`/`dtP` are the hourly prices of the two machines. */
export function sitePrice(x, exP, dtP) {
  const v = (k) => num(x[k]);
  const ex = v('ex') === 1;
  const fk = v('Fk') || 1;
  const Q1 = ex ? (v('V1') * v('Fb') * v('Fa1') * 60) / ((v('T1') + v('T2')) * fk) : 0;
  const Rp1 = Q1 ? exP / Q1 : 0;
  const t1 = v('v1') ? (v('L') / v('v1')) * 60 : 0;
  const t2 = v('v2') ? (v('L') / v('v2')) * 60 : 0;
  const t3 = ex ? (v('V2') / Q1) * 60 : v('T3m');
  const Ts2 = t1 + t2 + t3 + v('T4');
  const Q2 = (v('V2') * v('Fa2') * 60) / Ts2;
  const Rp2 = dtP / Q2;
  const total = v('q') + Rp1 + Rp2 + v('r3');
  const ok = pos(v('q')) && pos(Q2) && pos(Rp2) && pos(total) && (!ex || (pos(Q1) && pos(Rp1)));
  return { Q1, Rp1, t1, t2, t3, Ts2, Q2, Rp2, total, ok };
}

export const incompleteText = (ex) => `Lengkapi harga bahan di sumber dan pastikan harga sewa ${ex ? 'excavator dan ' : ''}dump truck sudah terisi di Harga dasar.`;

/** Materials in m3 or ton, those the RAB uses first, then by name. */
export function haulCandidates() {
  const need = needs();
  const L = S.hsd.filter((e) => typ(e.k) === 'B' && ['m3', 'ton'].includes(normUnit(e.s)));
  const used = (e) => (need.get(e.k) > 0 ? 0 : 1);
  return L.sort((a, b) => used(a) - used(b) || String(a.n).localeCompare(String(b.n), 'id'));
}

const ROCKY = /batu|pasir|kerikil|krikil|sirtu|tanah|agregat/i;

export function haulInitial(code) {
  const c = haulCandidates();
  const need = needs();
  const hl = S.set.hlok || {};
  return (code && c.find((e) => e.k === code))
    || c.find((e) => hl[e.k])
    || c.find((e) => need.get(e.k) > 0 && ROCKY.test(e.n))
    || c[0] || null;
}

/** Priced equipment whose name matches, the preferred code first when present. */
function machine(re, prefer) {
  const L = S.hsd.filter((e) => typ(e.k) === 'C' && e.h > 0 && re.test(e.n || ''));
  return (L.find((e) => e.k === prefer) || L[0] || null);
}

/** Inputs for a material: its saved ones, else the defaults with the quarry price. */
export function haulInputs(code) {
  const saved = S.set.hlok && S.set.hlok[code];
  if (saved) return { ...HLD, ...saved };
  const e = hsdOf(code);
  const exM = machine(/exca/i, 'E.15.e');
  const dtM = machine(/dump truck/i, 'E.13.c');
  return {
    ...HLD,
    q: code in HLQ ? rnd(HLQ[code] * locK()) : (e ? e.h : 0),
    ek: exM ? exM.k : '', dk: dtM ? dtM.k : '',
  };
}

/** The computation for a material's inputs with the current equipment prices. */
export function haulResult(x) {
  return sitePrice(x, hourly(hsdOf(x.ek)), hourly(hsdOf(x.dk)));
}

/** "Terapkan ke Harga dasar". */
export function applyHaul(code, x) {
  const e = hsdOf(code);
  const r = haulResult(x);
  if (!e || !r.ok) return { ok: false, msg: 'Perhitungan belum lengkap. Periksa harga di sumber dan harga sewa alat.' };
  const keep = Object.fromEntries(HAUL_KEYS.map((k) => [k, x[k]]));
  S.set.hlok = { ...(S.set.hlok || {}), [code]: { ...keep, t: env.now() } };
  putPrice(e, rnd(r.total));
  S.set.src = { ...(S.set.src || {}), [code]: `${NOTE} = harga sumber ${rp(num(x.q))} + muat & angkut ${fq(num(x.L))} km (lihat Analisa harga bahan di lokasi)` };
  buildHM();
  save();
  return { ok: true, msg: `Harga ${e.n} di lokasi: ${rp(e.h)} per ${e.s}. Semua AHSP yang memakai bahan ini ikut diperbarui.` };
}

/** "Hapus analisa ini": inputs and the site-price note go, the price stays. */
export function removeHaul(code) {
  if (S.set.hlok) delete S.set.hlok[code];
  if (S.set.src && String(S.set.src[code] || '').startsWith(NOTE)) delete S.set.src[code];
  save();
  return 'Analisa harga di lokasi dihapus. Harga dasar tidak diubah.';
}
