// CSV reading shared by every import of the engine: byte-order-mark decoding, the separator
// rule, quoting and header detection. Page-free, so node tests read the same code the page runs.

/** Text of a file's bytes: UTF-16LE/BE when the matching byte-order mark starts it, else UTF-8. */
export function decodeText(bytes, { fatal = false } = {}) {
  const b = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
  let enc = 'utf-8';
  if (b[0] === 0xff && b[1] === 0xfe) enc = 'utf-16le';
  else if (b[0] === 0xfe && b[1] === 0xff) enc = 'utf-16be';
  const text = new TextDecoder(enc, { fatal }).decode(b);
  return text.charCodeAt(0) === 0xfeff ? text.slice(1) : text;
}

/** ";" when the text uses it and its first line has no ","; otherwise ",". */
export function sepOf(text) {
  const first = text.split(/\r?\n/, 1)[0];
  return text.includes(';') && !first.includes(',') ? ';' : ',';
}

/**
 * Rows of trimmed cells. Double quotes switch quoting on and off (a doubled quote inside a
 * quoted cell is one literal quote); line breaks inside quotes belong to the cell; blank lines
 * are skipped.
 */
export function parseCSV(text, sep = sepOf(text)) {
  const rows = [];
  let row = [], cell = '', quoted = false;
  const endCell = () => { row.push(cell.trim()); cell = ''; };
  const endRow = () => {
    endCell();
    if (row.some((c) => c !== '')) rows.push(row);
    row = [];
  };
  for (let i = 0; i < text.length; i++) {
    const ch = text[i];
    if (ch === '"') {
      if (quoted && text[i + 1] === '"') { cell += '"'; i++; } else quoted = !quoted;
    } else if (quoted) cell += ch;
    else if (ch === sep) endCell();
    else if (ch === '\n') endRow();
    else if (ch !== '\r') cell += ch;
  }
  endRow();
  return rows;
}

/** A first row whose price column (the fourth cell) holds no digit is a header line. */
export function isHeaderRow(row, priceCol = 3) {
  return !/\d/.test(String(row?.[priceCol] ?? ''));
}

/** One CSV cell, quoted when it needs to be. */
export function csvCell(v) {
  const s = String(v ?? '');
  return /[",;\r\n]/.test(s) ? `"${s.replace(/"/g, '""')}"` : s;
}

/** A text cell that is always quoted (names in exported lists). */
export const csvQuoted = (v) => `"${String(v ?? '').replace(/"/g, '""')}"`;
