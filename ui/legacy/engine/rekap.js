// The recapitulation: its notes, signature date, missing prices and the section a commitment
// officer signs, as data for the tab and the report.
//
// Exports:
//   noteLines(text)       note lines stripped of a leading "1." / "1)" / "-" / "•" / "*"
//   dateID(ymd)           "17 Agustus 2026" (empty for an empty or malformed date)
//   unpriced(c)           distinct components used by the RAB without a positive price
//   rekap(c)              {lines, sub, ppn, total, bul, words, notes, place, date, ...}
//   rekapHooks.verified() → the validation line when the validation feature says it passed
import { S } from './state.js';
import { priceOf } from './prices.js';
import { calc } from './rab.js';
import { terbilang } from './terbilang.js';
import { num } from './num.js';

export const rekapHooks = { verified: null, peak: null, span: null };

const MONTHS = ['Januari', 'Februari', 'Maret', 'April', 'Mei', 'Juni', 'Juli', 'Agustus', 'September', 'Oktober', 'November', 'Desember'];

export function noteLines(text) {
  return String(text ?? '').split(/\r?\n/).map((l) => l.trim().replace(/^(\d+[.)]|[-•*])\s*/, '').trim()).filter(Boolean);
}

export function dateID(ymd) {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(String(ymd ?? ''));
  if (!m || Number(m[2]) < 1 || Number(m[2]) > 12) return '';
  return `${Number(m[3])} ${MONTHS[Number(m[2]) - 1]} ${m[1]}`;
}

export function unpriced(c = calc()) {
  return [...c.need.keys()].filter((k) => !(priceOf(k) > 0));
}

export function rekap(c = calc()) {
  const hidden = S.set.rcm === 'tidak';
  const notes = noteLines(S.set.rcat);
  let verified = '';
  try { verified = rekapHooks.verified ? rekapHooks.verified() || '' : ''; } catch { verified = ''; }
  return {
    lines: c.gs.map((g) => ({ no: g.no, n: g.n, sum: g.sum })),
    sub: c.sub, ppnPct: num(S.set.ppn), ppn: c.ppn, total: c.total, bul: c.bul, words: terbilang(c.bul),
    notes: hidden ? null : notes, blankNotes: !hidden && !notes.length,
    place: S.set.ttdK || '', date: dateID(S.set.ttdT), maker: S.set.pembuat || '', name: S.set.pj || '', title: S.set.jab || '',
    verified,
  };
}
