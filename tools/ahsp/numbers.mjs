// Coefficients as printed in the appendix: "0,050", "1.009", "267", "0.0496".

const NUMERIC = /^\d[\d.,]*$/;

export const isNumberToken = (t) => NUMERIC.test(t) && /\d/.test(t);

/**
 * Reads one printed coefficient. Returns {value, ambiguous} or null.
 * A dot followed by exactly three digits in a number without a comma is a
 * thousands separator ("1.009" kg of gravel), except after a leading zero;
 * such readings are flagged so the quality report can list them.
 */
export function parseCoef(token) {
  const r = readCoef(token.replace(/,$/, ''));
  return r && Number.isFinite(r.value) ? r : null;
}

function readCoef(t) {
  if (!isNumberToken(t)) return null;
  if (t.includes(',')) {
    t = t.replace(/\.(?=\d{3}(\D|$))/g, '').replace(',', '.');
    if (!/^\d+(\.\d+)?$/.test(t)) return null;
    if ((t.match(/\./g) || []).length > 1) return null;
    return { value: Number(t), ambiguous: false };
  }
  if (/^[1-9]\d{0,2}(\.\d{3})+$/.test(t)) return { value: Number(t.replace(/\./g, '')), ambiguous: true };
  if ((t.match(/\./g) || []).length > 1) return null;
  return { value: Number(t), ambiguous: false };
}

/** Rounds away binary noise after a unit conversion (÷7, ×7). */
export const tidy = (x) => Number(x.toPrecision(10));
