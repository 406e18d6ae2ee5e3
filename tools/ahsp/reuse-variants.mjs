// Formwork-reuse variants: a formwork table is printed for the third use of
// its timber or plywood, and its note gives the coefficients of the other
// uses ("yang ke-1, koefisien 0,353 (multiflex) dan 0,014 (Kaso)", or
// "ke-1: 4,5 batang; ke-2: 2,475; …"). A variant is the printed analysis with
// only those material coefficients replaced.
import { parseCoef } from './numbers.mjs';

const USE = /ke-(\d)\b/g;
const DEFAULT_USE = 3;

const numbersIn = (text) => text.split(/\s+/)
  .map((t) => t.replace(/[;:.,)]+$/, ''))
  .filter((t) => /^\d+(,\d+)?$/.test(t))
  .map((t) => parseCoef(t).value);

/** Coefficients per use read from the note lines under a table: Map(use → [values]). */
export function reuseCoefficients(tail) {
  const start = tail.findIndex((s) => /ke-1\b/.test(s));
  if (start < 0) return new Map();
  const text = [];
  for (let i = start; i < tail.length && /ke-\d\b/.test(tail[i]); i++) text.push(tail[i]);
  const joined = text.join(' ');
  const marks = [...joined.matchAll(USE)];
  const uses = new Map();
  marks.forEach((m, k) => {
    const end = k + 1 < marks.length ? marks[k + 1].index : joined.length;
    uses.set(Number(m[1]), numbersIn(joined.slice(m.index + m[0].length, end)));
  });
  return uses;
}

/** The number of uses a listed description asks for: "(bahan berulang 2x)", "(digunakan berulang 4 kali)". */
export const usesOf = (description) => {
  const m = /berulang\s*(\d+)\s*(x|kali)/i.exec(description);
  return m ? Number(m[1]) : null;
};

/**
 * Which material entries of the printed analysis the note's values belong to:
 * the starred rows when their number fits, else the one material whose printed
 * coefficient is the note's default-use value. Returns {entries, disagree} or
 * {why}; `disagree` names a starred row whose printed coefficient is not the
 * note's default-use value (the note's own values are still the printed ones).
 */
export function reusedEntries(comps, isMaterial, uses) {
  const printed = uses.get(DEFAULT_USE);
  if (!printed?.length) return { why: 'catatan tidak memberi koefisien pemakaian ke-3 (nilai tabel)' };
  const materials = comps.map((c, i) => ({ c, i })).filter(({ c }) => isMaterial(c.code));
  const starred = materials.filter(({ c }) => c.star);
  if (starred.length === printed.length) {
    const k = starred.findIndex(({ c }, j) => c.coef !== printed[j]);
    const disagree = k < 0 ? '' : `${starred[k].c.code}: pemakaian ke-3 di catatan ${printed[k]}, di tabel ${starred[k].c.coef}`;
    return { entries: starred.map(({ i }) => i), disagree };
  }
  const picked = printed.map((v) => {
    const hits = materials.filter(({ c }) => c.coef === v);
    return hits.length === 1 ? hits[0].i : -1;
  });
  if (picked.includes(-1)) return { why: 'bahan yang dipakai ulang tidak dapat ditunjuk dari tabel' };
  return { entries: picked, disagree: '' };
}

/** Components of the variant for `n` uses, or {why}. */
export function reuseComponents(comps, entries, uses, n) {
  const values = uses.get(n);
  if (!values || values.length !== entries.length) return { why: `catatan tidak memberi koefisien pemakaian ke-${n} untuk setiap bahan` };
  const out = comps.map((c) => ({ ...c }));
  entries.forEach((i, k) => { out[i].coef = values[k]; });
  return { comps: out };
}

export const reuseDescription = (baseDescription, n) => `${baseDescription} (bahan berulang ${n}x)`;

export const reuseNote = (baseCode, n) =>
  `Disusun dari AHSP ${baseCode} dengan koefisien bahan bekisting untuk pemakaian ke-${n} menurut catatan lampiran; koefisien lain sama dengan AHSP dasar.`;
