// Base prices as the price-list import and the price-source views reach them.
//
// Guarantee: `hsdSet` stores only finite prices ≥ 0, so a module's bad number never becomes a
// price (NaN or Infinity would spread into every unit price that uses the component).
import { S, save, hooks } from './state.js';
import { buildHM, hsdOf, typ, hsSrc, isAutoP, putPrice, locIkk } from './prices.js';
import { ROUND } from './round.js';
import { analysisMap } from './agn-rows.js';

export const SRC_MAX = 200;

export const hsdList = () => S.hsd.map((e) => ({
  k: e.k, n: e.n, s: e.s, h: e.h, t: typ(e.k), src: hsSrc(e), auto: isAutoP(e),
}));

/** Analyses used by the RAB, in order of first use. */
export function usedAnalyses() {
  const A = analysisMap();
  const out = new Map();
  for (const r of S.rab) if (A.has(r.a) && !out.has(r.a)) out.set(r.a, A.get(r.a));
  return [...out.values()];
}

export function hsdUsed() {
  const codes = new Set();
  for (const a of usedAnalyses()) for (const c of a.c || []) codes.add(c.k);
  return [...codes];
}

/** A price a module hands over: a finite number ≥ 0, else null. */
const priceIn = (h) => (typeof h === 'number' && Number.isFinite(h) && h >= 0 ? h : null);

export function hsdSet(L) {
  let n = 0;
  for (const it of Array.isArray(L) ? L : []) {
    const e = it && typeof it === 'object' ? hsdOf(it.k) : null;
    const h = e ? priceIn(it.h) : null;
    if (h === null) continue;
    putPrice(e, ROUND(h, 2));
    if (typeof it.src === 'string' && it.src.trim()) {
      if (!S.set.src || typeof S.set.src !== 'object') S.set.src = {};
      S.set.src[e.k] = it.src.slice(0, SRC_MAX);
    }
    n++;
  }
  if (n) {
    buildHM();
    save();
    hooks.redraw?.();
  }
  return n;
}

export function ikk() {
  try {
    const v = locIkk();
    return Number.isFinite(v) && v > 0 ? v : 100;
  } catch {
    return 100;
  }
}
