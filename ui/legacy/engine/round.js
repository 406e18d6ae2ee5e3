// Spreadsheet rounding. Estimates are checked in Excel/LibreOffice, so every rounding in the
// engine goes through here: half away from zero, applied to the decimal value as written
// (15 significant digits) rather than to the binary float, so ROUND(1.005;2) is 1.01 and
// ROUNDDOWN(4.35*100;0) is 435 as in a spreadsheet.

/** x × 10^d computed on the 15-digit decimal form of x, so no binary error creeps in. */
function shift(x, d) {
  const [mant, exp] = x.toExponential(14).split('e');
  return Number(`${mant}e${Number(exp) + d}`);
}

function roundWith(x, digits, pick) {
  const v = Number(x);
  if (!Number.isFinite(v)) return v;
  const d = Math.trunc(Number(digits) || 0);
  if (v === 0) return 0;
  const s = shift(Math.abs(v), d);
  const r = Number.isInteger(s) ? s : pick(s, Math.floor(s));
  if (r === 0) return 0;
  const out = shift(r, -d);
  return v < 0 ? -out : out;
}

/** ROUND(x; d): half away from zero. */
export const ROUND = (x, d = 0) => roundWith(x, d, (s, fl) => (s - fl >= 0.5 ? fl + 1 : fl));
/** ROUNDDOWN(x; d): towards zero. */
export const ROUNDDOWN = (x, d = 0) => roundWith(x, d, (s, fl) => fl);
/** ROUNDUP(x; d): away from zero. */
export const ROUNDUP = (x, d = 0) => roundWith(x, d, (s, fl) => fl + 1);
