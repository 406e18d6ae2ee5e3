// Unit price of an analysis in the fixed A–F layout: A labour, B materials, C equipment,
// D = A + B + C, E = BU & K on D, F = D + E, rounded by the project's rounding step.
//
// Exports (prices are read through the price map of prices.js; settings from S.set):
//   compSum(a)        {A, B, C}: Σ coefficient × price by component class
//   base(a)           D
//   unitOf(a, oh, rhs) F rounded by `rhs` for given settings (what `unit` uses)
//   unit(a)           the unit price used everywhere
//   incomplete(a)     true when a component has no positive price
//   sheet(a)          the analysis sheet: blocks A/B/C with their lines, D, E, F, rounded F
//   hspList(used)     one line per analysis of the RAB: code, description, unit, A, B, C, D, BU&K, price
//   hspNote()         the closing note of the unit-price list
// Amounts are never rounded here except F by the step; display rounds to the rupiah.
import { S } from './state.js';
import { priceOf, hsdOf, typ } from './prices.js';
import { ROUND } from './round.js';
import { num, rp } from './num.js';

const coef = (c) => num(c.q);

export function compSum(a) {
  const s = { A: 0, B: 0, C: 0 };
  for (const c of (a && a.c) || []) s[typ(c.k)] += coef(c) * priceOf(c.k);
  return s;
}

export function base(a) {
  const { A, B, C } = compSum(a);
  return A + B + C;
}

/** F from D: D + D × oh ÷ 100 (so 100,000 at 15 % is exactly 115,000). */
export const withOh = (d, oh) => d + (d * oh) / 100;

/** Rounds F to the step, halves up; no step keeps F as it is. */
export function roundStep(f, rhs) {
  const step = Number(rhs) || 0;
  return step > 0 ? ROUND(f / step, 0) * step : f;
}

export const ohPct = () => num(S.set.oh);
export const step = () => Number(S.set.rhs) || 0;

export const unitOf = (a, oh, rhs) => roundStep(withOh(base(a), oh), rhs);
export const unit = (a) => unitOf(a, ohPct(), step());

export function incomplete(a) {
  return ((a && a.c) || []).some((c) => !(priceOf(c.k) > 0));
}

/** Name shown for a component: its display name, else the price-list name, else the code. */
export const compName = (c) => c.n || hsdOf(c.k)?.n || c.k;

export const BLOCKS = [
  ['A', 'A. Tenaga kerja', 'Jumlah harga tenaga kerja'],
  ['B', 'B. Bahan', 'Jumlah harga bahan'],
  ['C', 'C. Peralatan', 'Jumlah harga peralatan'],
];

export function sheet(a) {
  const oh = ohPct(), rhs = step();
  const blocks = BLOCKS.map(([cls, title, sumLabel]) => {
    const lines = (a.c || []).filter((c) => typ(c.k) === cls).map((c) => {
      const h = priceOf(c.k);
      return { k: c.k, n: compName(c), s: hsdOf(c.k)?.s || '', q: coef(c), h, j: coef(c) * h };
    });
    return { cls, title, sumLabel, lines, sum: lines.reduce((t, l) => t + l.j, 0) };
  });
  const D = blocks.reduce((t, b) => t + b.sum, 0);
  const E = (D * oh) / 100;
  const F = D + E;
  return {
    head: `${a.k} ${a.n} (per ${a.s})${a.u ? ' [Manual]' : ''}`,
    blocks, D, E, F, oh, rhs, R: roundStep(F, rhs),
    labels: {
      D: 'D. Jumlah harga tenaga kerja, bahan, dan peralatan (A+B+C)',
      E: `E. Biaya umum dan keuntungan ${oh}% × D`,
      F: 'F. Harga satuan pekerjaan (D+E)',
      R: rhs ? `Dibulatkan (ke ${rp(rhs)})` : '',
    },
  };
}

export function hspList(used) {
  const oh = ohPct();
  return used.map((a) => {
    const { A, B, C } = compSum(a);
    const D = A + B + C;
    return { k: a.k, n: a.n, s: a.s, A, B, C, D, E: (D * oh) / 100, hs: unit(a) };
  });
}

export const hspNote = () => 'Harga satuan = Jumlah + BU & K' + (step() ? `, dibulatkan ke ${rp(step())}` : '');
