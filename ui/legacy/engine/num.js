// Reading and showing numbers the Indonesian way: "." groups thousands, "," is the decimal sign.
// Readers never return NaN or Infinity, so nothing non-finite can reach the project state.
import { ROUND } from './round.js';

const finite = (n) => (Number.isFinite(n) ? n : 0);

/** General reader: takes the first numeric run of a text and guesses its decimal sign. */
export function num(v) {
  if (typeof v === 'number') return finite(v);
  const m = /-?\d[\d.,]*/.exec(String(v ?? ''));
  if (!m) return 0;
  let t = m[0];
  const lastC = t.lastIndexOf(','), lastD = t.lastIndexOf('.');
  if (lastC >= 0 && lastD >= 0) {
    const dec = lastC > lastD ? ',' : '.';
    t = t.split(dec === ',' ? '.' : ',').join('').replace(',', '.');
  } else if (lastC >= 0) {
    t = t.split(',').length > 2 ? t.split(',').join('') : t.replace(',', '.');
  } else if (lastD >= 0 && t.split('.').length > 2) {
    t = t.split('.').join('');
  }
  return finite(parseFloat(t));
}

// "1.250" / "150.000,5": one to three digits, then dot-separated groups of exactly three.
const GROUPED = /^\d{1,3}(\.\d{3})+(,\d+)?$/;
const GROUPED_SIGNED = /^-?\d{1,3}(\.\d{3})+(,\d+)?$/;
const readGrouped = (t) => finite(parseFloat(t.split('.').join('').replace(',', '.')));

/** Money reader: "Rp 150.000" is one hundred fifty thousand, never 150. */
export function rpNum(v) {
  if (typeof v === 'number') return finite(v);
  const t = String(v ?? '').trim().replace(/^rp\.?/i, '').replace(/\s+/g, '');
  return GROUPED.test(t) ? readGrouped(t) : num(t);
}

/** Volume/dimension reader: "1.250" is 1250 but "1.25" stays 1.25. */
export function numID(v) {
  if (typeof v === 'number') return finite(v);
  const t = String(v ?? '').trim();
  return GROUPED_SIGNED.test(t) ? readGrouped(t) : num(t);
}

/** Integer digits with "." every three places. */
function group(intDigits) {
  return intDigits.replace(/\B(?=(\d{3})+(?!\d))/g, '.');
}

/** Fixed-point text of |n| with at most `dec` decimals, trailing zeros dropped, "," as sign. */
function decimalText(n, dec, grouped) {
  const r = ROUND(Math.abs(n), dec);
  const [i, f = ''] = r.toFixed(dec).split('.');
  const frac = f.replace(/0+$/, '');
  const sign = n < 0 && r !== 0 ? '-' : '';
  return sign + (grouped ? group(i) : i) + (frac ? ',' + frac : '');
}

/** "Rp 1.250.000": whole rupiah, "." grouping. */
export function rp(n) {
  return 'Rp ' + decimalText(finite(Number(n)), 0, true);
}

/** Quantity: 4 decimals at most, "," as decimal sign. */
export function fq(n) {
  return decimalText(finite(Number(n)), 4, false);
}

function editable(v) {
  if (v === null || v === undefined) return null;
  if (typeof v === 'string' && v.trim() === '') return null;
  const n = Number(v);
  return Number.isFinite(n) ? n : null;
}

/** Value of an edit field: up to 4 decimals, no grouping; empty for empty or non-numeric. */
export function fmtIn(v) {
  const n = editable(v);
  return n === null ? '' : decimalText(n, 4, false);
}

/** Value of a price field: "." grouping, up to 2 decimals. */
export function fmtRp(v) {
  const n = editable(v);
  return n === null ? '' : decimalText(n, 2, true);
}

/**
 * Price field formatting while typing: keeps digits and the first ",", drops leading zeros,
 * groups the integer part and keeps two decimals. The caret stays after the same number of
 * digits (and comma) as before.
 */
export function fmtTyping(text, caret = String(text).length) {
  const src = String(text ?? '');
  const kept = (s) => {
    let out = '', comma = false;
    for (const ch of s) {
      if (ch >= '0' && ch <= '9') out += ch;
      else if (ch === ',' && !comma) { out += ch; comma = true; }
    }
    return out;
  };
  const all = kept(src);
  const before = kept(src.slice(0, caret)).length;
  let [intPart, frac] = all.split(',');
  const lead = intPart.length - intPart.replace(/^0+/, '').length;
  const trimmedLead = intPart.replace(/^0+/, '');
  intPart = trimmedLead === '' && (frac !== undefined || lead > 0) ? '0' : trimmedLead;
  const dropped = lead - (intPart === '0' && trimmedLead === '' ? 1 : 0);
  const out = group(intPart) + (frac !== undefined ? ',' + frac.slice(0, 2) : '');
  let want = Math.max(0, before - dropped), pos = 0;
  while (pos < out.length && want > 0) {
    if (out[pos] !== '.') want--;
    pos++;
  }
  return { text: out, caret: pos };
}

/**
 * Checks what the user typed into a numeric field before it reaches the state.
 * kind: "rp" money, "id" volumes/dimensions, "n" plain; detail: volume detail line.
 * Returns {ok: true, v} or {ok: false, msg, text}: `text` is what the field should show.
 */
export function checkTyped(text, { kind = 'n', detail = false, prev = '' } = {}) {
  const t = String(text ?? '');
  if (t.includes('-')) {
    return {
      ok: false, text: t.replace(/-/g, ''),
      msg: detail
        ? 'Angka negatif tidak diterima. Untuk volume pengurang, centang kolom (−) Kurangi.'
        : 'Angka negatif tidak diterima.',
    };
  }
  if (t.trim() === '') return { ok: true, v: 0 };
  if (!/\d/.test(t)) return { ok: false, text: String(prev), msg: `“${t}” bukan angka. Nilai sebelumnya dipertahankan.` };
  const read = kind === 'rp' ? rpNum : kind === 'id' ? numID : num;
  return { ok: true, v: read(t) };
}
