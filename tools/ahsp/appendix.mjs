// Reads the appendix's page text into analysis tables: finds each analysis
// header listed in the contents, cuts its table, and reads the component rows.
// Everything that cannot be read is returned as a problem, never guessed.
import { parseCoef, isNumberToken } from './numbers.mjs';

export const FIRST_TABLE_PAGE = 52;

/** Analysis codes compared without punctuation or case: the printed headers
 *  drop or add dots ("A.3.01.1a.1" for "A.3.01.1.a.1"). */
export const looseCode = (code) => code.toLowerCase().replace(/[^a-z0-9]/g, '');

const HEADER = /^(A\.\d\.\d{2}(?:\.?[0-9a-z]+)*)/;
const TABLE_START = /^(No\.?\s+Uraian\s+Kode\s+Satuan|1 2 3 4 5 6 7$)/;
const SECTION = /^([ABC])\.?\s*(Tenaga|Bahan|Peralatan)/i;
const TABLE_END = /^(F\s+Harga Satuan|D\s+Jumlah Harga|D$|E\s+Biaya Umum)/;
const SKIP = /^(Harga|No\.?(\s|$)|\(Rp\)|1 2 3 4 5 6 7$|Satuan|Koefisie|n$|\(A\+B\+C\)$)/;
const SUBTOTAL = /^Jumlah Harga/i;
const COMPONENT_CODE = /^(L|M|E|To|G|T|B|U|LKA|A)\.[0-9A-Za-z]/;

/** Lines of the table pages with their page numbers; the printed page number
 *  heading each page is dropped. */
export function tableLines(pages) {
  const out = [];
  for (const { p, t } of pages) {
    if (p < FIRST_TABLE_PAGE) continue;
    t.split('\n').forEach((line, i) => {
      const s = line.trim();
      if (i === 0 && /^-?\s*\d+\s*-?$/.test(s)) return;
      // "A.1. 03.2g.1": a blank the extraction put inside a printed header code.
      out.push({ p, s: s.replace(/^(A\.\d\.)\s+(\d{2}\.)/, '$1$2') });
    });
  }
  return out;
}

/** The code a line opens with, when it is one of the listed analysis codes
 *  (trailing digits glued to the description, "A.1.07.7.a1 m2", are tried off). */
function headerCode(s, known) {
  const m = HEADER.exec(s);
  if (!m) return null;
  let c = m[1];
  while (c.length > 6) {
    if (known.has(looseCode(c))) return looseCode(c);
    if (!/\d$/.test(c)) break;
    c = c.slice(0, -1);
  }
  return null;
}

/**
 * Finds every printed analysis table. A header counts only when a table head
 * follows it before any other header, so group titles ("A.1.01.b1 Galian
 * Batu") are passed over. Returns [{key, line}] in print order.
 */
export function findHeaders(lines, knownLoose) {
  const found = [];
  for (let i = 0; i < lines.length; i++) {
    const key = headerCode(lines[i].s, knownLoose);
    if (!key) continue;
    for (let j = i + 1; j < Math.min(lines.length, i + 10); j++) {
      if (TABLE_START.test(lines[j].s)) { found.push({ key, line: i }); break; }
      if (HEADER.test(lines[j].s) && headerCode(lines[j].s, knownLoose)) break;
    }
  }
  return found;
}

/** Printed code fixed for the typos the appendix is known to carry. */
export function cleanComponentCode(raw) {
  let c = raw.replace(/[),;]+$/, '').replace(/,/g, '.');
  c = c.replace(/\.([A-Z])$/, (_, l) => `.${l.toLowerCase()}`);
  return c;
}

/**
 * Reads one component row. Returns {no, name, code, unit, coef, ambiguous}
 * or null when the line holds no code–unit–coefficient triple.
 */
export function parseRow(s) {
  const tok = s.split(/\s+/);
  for (let i = 0; i < tok.length - 2; i++) {
    const isCode = COMPONENT_CODE.test(tok[i]);
    const isDash = tok[i] === '-' && i > 0;
    if (!isCode && !isDash) continue;
    let code = isCode ? cleanComponentCode(tok[i]) : '';
    let k = i + 1;
    let note = '';
    // "E.25 f" and ranges "M.132.a - f" spread one code over several tokens.
    if (isCode && /^[a-z]$/.test(tok[k]) && !isNumberToken(tok[k + 1] || '') && tok[k + 2] && isNumberToken(tok[k + 2])) {
      code = `${code}.${tok[k]}`; k += 1;
    } else if (isCode && tok[k] === '-' && /^[a-z]$/.test(tok[k + 1] || '')) {
      note = `rentang kode ${tok[i]} - ${tok[k + 1]}, dipakai ${code}`; k += 2;
    }
    const unit = tok[k];
    const num = tok[k + 1] !== undefined ? parseCoef(tok[k + 1]) : null;
    if (!unit || isNumberToken(unit) || !num) continue;
    if (isDash && !KNOWN_UNITS.has(unit.toLowerCase())) continue;
    const head = tok.slice(0, i);
    return rowOf(head, code, unit, num, tok[k + 1], note);
  }
  return parseUncodedRow(tok);
}

/** A single star on a name marks material the printed note gives per use ("Kaso 5/7 cm *"). */
export const hasStar = (text) => /(^|[^*])\*(?!\*)/.test(text);

function rowOf(head, code, unit, num, raw, note = '') {
  const no = head.length && /^\*?\d+\.?\**\)?$/.test(head[0]) ? head.shift() : '';
  const name = head.filter((t) => !/^\*+\)?$/.test(t)).join(' ').trim();
  return { no, name, code, unit, coef: num.value, ambiguous: num.ambiguous, raw, note, star: hasStar(head.join(' ')) };
}

/** A row printed without a component code: name, a known unit, coefficient. */
function parseUncodedRow(tok) {
  for (let k = 0; k < tok.length - 1; k++) {
    if (!KNOWN_UNITS.has(tok[k].toLowerCase())) continue;
    const num = parseCoef(tok[k + 1]);
    if (!num) continue;
    if (k > 0 && !/^\*?\d+\.?\**\)?$/.test(tok[0])) return null;
    return rowOf(tok.slice(0, k), '', tok[k], num, tok[k + 1]);
  }
  return null;
}

const KNOWN_UNITS = new Set(['oh', 'oj', 'jam', 'hari', 'kg', 'm3', 'm2', 'm', "m'", 'buah', 'bh', 'ls', 'liter', 'ltr', 'lembar', 'lbr', 'batang', 'btg', 'set', 'unit', 'tube', 'zak', 'sak', 'titik', 'ton', 'kwh', 'roll', 'pcs', 'lot']);

/**
 * Reads the rows of one table. Wrapped names are laid out around the code
 * line, so a row that took n name lines before it takes up to n after it
 * (at least one when it printed no name of its own).
 */
export function parseTable(lines) {
  const rows = [];
  const problems = [];
  let section = 'A';
  let pending = [];
  let last = null;
  let need = 0;
  let started = false;
  const addName = (row, text, before = false) => {
    row.name = (before ? `${text} ${row.name}` : `${row.name} ${text}`).trim();
    row.star = row.star || hasStar(text);
  };
  let pendingProblems = 0;
  const flush = () => {
    if (pending.length && last) addName(last, pending.join(' '));
    pending = []; need = 0; pendingProblems = 0;
  };
  let end = lines.length;
  for (let idx = 0; idx < lines.length; idx++) {
    const s = lines[idx].s;
    if (!started) { if (TABLE_START.test(s)) started = true; continue; }
    if (TABLE_END.test(s)) { end = idx; break; }
    const sec = SECTION.exec(s);
    if (sec) { flush(); section = sec[1].toUpperCase(); last = null; continue; }
    if (SUBTOTAL.test(s)) { flush(); last = null; continue; }
    if (SKIP.test(s)) continue;
    if (/^[23]$/.test(s)) continue; // superscript of a unit, read with the row
    // "1 Batu" / "Andesite/Limestone, W  m3 1,250": a numbered name wrapped above a row printed without code.
    const wraps = !parseRow(s) && !/^\d+\s/.test(s) && pending.length === 1 && /^\d+\s/.test(pending[0]);
    const joinedRow = wraps ? parseRow(`${pending[0]} ${s}`) : null;
    // The coefficient must be printed on the wrapped line itself, never a row number above it.
    const joined = joinedRow && s.split(/\s+/).includes(joinedRow.raw) ? joinedRow : null;
    const row = joined || parseRow(s);
    if (joined) { problems.length -= pendingProblems; pending = []; pendingProblems = 0; }
    if (row) {
      if (row.unit.toLowerCase() === 'm') {
        const sup = [lines[idx - 1]?.s, lines[idx + 1]?.s].find((x) => /^[23]$/.test(x || ''));
        if (sup) row.unit = `m${sup}`;
      }
      const prefix = pending;
      // Number-bearing lines taken as this row's name ("Molen/Beton Mixer 0,35 m3") were not lost rows.
      problems.length -= pendingProblems;
      pending = []; pendingProblems = 0;
      if (prefix.length) addName(row, prefix.join(' '), true);
      need = Math.max(prefix.length, row.name === '' ? 1 : 0);
      row.section = section;
      rows.push(row);
      last = row;
      continue;
    }
    if (last && need > 0) { addName(last, s); need--; continue; }
    if (/\d,\d/.test(s) && /\b(OH|OJ|Jam|Hari|kg|m3|m2|m'|buah)\b/i.test(s)) { problems.push(s); pendingProblems++; }
    pending.push(s);
  }
  if (pending.length && last) addName(last, pending.join(' '));
  // The printed notes under the totals: reuse coefficients of formwork live there.
  return { rows, problems, started, tail: lines.slice(end + 1).map((l) => l.s) };
}

/** Lines of a table: from its header to the next header or the end of its
 *  total lines, with the printed notes that follow it. */
export function tableSpan(lines, headers, h) {
  const end = h + 1 < headers.length ? headers[h + 1].line : lines.length;
  return lines.slice(headers[h].line + 1, end);
}
