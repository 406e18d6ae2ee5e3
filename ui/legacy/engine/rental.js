// Equipment rental cost per hour after the equipment-cost method of the ministry's AHSP
// guideline. The price is usable only when every intermediate result is finite, so an age
// of 0 years with interest, or 0 working hours a year, cannot produce an infinite price.
import { S, save } from './state.js';
import { SWD } from './data/tables.js';
import { hsdOf, typ, needs, putPrice, buildHM } from './prices.js';
import { num } from './num.js';
import { ROUND } from './round.js';

export const RENTAL_RANGES = { fh: [12, 15], fi: [2.5, 3], fj: [6.25, 8.75], fk: [12.5, 17.5] };

/** E…S of the method for inputs x (missing inputs take the defaults). */
export function rentalCost(x = {}) {
  const v = (k) => (x[k] === undefined || x[k] === '' ? SWD[k] : num(x[k]));
  const B = v('B'), A = v('A'), W = v('W'), i = v('i') / 100;
  const C = (B * v('C')) / 100;
  const D = i === 0 ? 1 / A : (i * (1 + i) ** A) / ((1 + i) ** A - 1);
  const E = ((B - C) * D) / W;
  const F = (0.002 * B) / W;
  const G = E + F;
  const H = (v('fh') / 100) * v('Pw') * v('Ms');
  const I = (v('fi') / 100) * v('Pw') * v('Mp');
  const J = ((v('fj') / 100) * B) / W;
  const K = ((v('fk') / 100) * B) / W;
  const L = v('U1'), M = v('U2');
  const P = H + I + J + K + L + M;
  const S_ = G + P;
  const all = [C, D, E, F, G, H, I, J, K, L, M, P, S_];
  const ok = B > 0 && all.every(Number.isFinite) && S_ > 0;
  return { C, D, E, F, G, H, I, J, K, L, M, P, S: S_, ok };
}

/** Equipment priced per hour, the ones the RAB uses first (flagged), then by name. */
export function rentalCandidates() {
  const need = needs();
  return S.hsd.filter((e) => typ(e.k) === 'C' && /jam/i.test(e.s || ''))
    .map((e) => ({ e, used: need.get(e.k) > 0 }))
    .sort((a, b) => Number(b.used) - Number(a.used) || String(a.e.n).localeCompare(String(b.e.n), 'id'));
}

/** "Pakai <Rp S> sebagai harga <name>". */
export function applyRental(code, x) {
  const e = hsdOf(code);
  const r = rentalCost(x);
  if (!e || !r.ok) return { ok: false, msg: '' };
  S.sewa = { ...S.sewa, [code]: { ...x } };
  putPrice(e, ROUND(r.S, 0), 'Analisa biaya sewa alat');
  buildHM();
  save();
  return { ok: true, msg: `Harga sewa ${e.n} diperbarui.` };
}
