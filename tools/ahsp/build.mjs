// Builds ui/legacy/ahsp-db.js and docs/ahsp-data.md from data/ahsp/.
// Run with `make ahsp-db`; the generated files are committed.
import { readFileSync, writeFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { readCsvObjects } from './csv.mjs';
import { tableLines, findHeaders, looseCode, parseTable, tableSpan } from './appendix.mjs';
import { ComponentRegistry, NOTE_OJ, NOTE_DAY } from './components.mjs';
import { DIVISIONS, DIV_CK, DIV_LS, LUMP_SUMS, divisionOf } from './divisions.mjs';
import { readSupplements } from './supplements.mjs';
import { writeReport } from './report.mjs';
import { serializeDb } from './serialize.mjs';
import { findLabourTables, bandOf, bandLetter } from './height-variants.mjs';
import { heightVariant, reuseVariant, printedBands } from './variants.mjs';

export const DB_VERSION = 'SDA-SE47-2026-r3';
export const SOURCE = { APPENDIX: 0, HEIGHT: 1, REUSE: 2, CK: 3, LUMP: 4 };

const root = new URL('../../', import.meta.url);
const read = (p) => readFileSync(new URL(p, root), 'utf8');

/** Contents rows with unique codes: a repeated code gets "-2", "-3" … in print order. */
export function uniqueIndex(rows, log) {
  const seen = new Map();
  const out = [];
  for (const r of rows) {
    if (!r.code) { log.skipped.push({ code: `(baris ${r.no})`, n: r.description, why: 'baris daftar isi tanpa kode' }); continue; }
    const k = (seen.get(r.code) || 0) + 1;
    seen.set(r.code, k);
    const code = k === 1 ? r.code : `${r.code}-${k}`;
    if (k > 1) log.renamed.push({ from: r.code, to: code, n: r.description });
    out.push({ ...r, code, printed: r.code, occurrence: k });
  }
  return out;
}

/**
 * Height bands end in a letter a–j; where the contents numbers some bands of
 * one group 2 … 9 among lettered ones (A.3.11.2b.1.a, .2 … .9, .j), the
 * numbers are read as the band letters so that the group is coded one way.
 */
export function bandLetterCodes(rows, log) {
  const groups = new Map();
  for (const r of rows) {
    const b = r.height_band_row === '1' ? bandOf(r.code) : null;
    if (!b) continue;
    if (!groups.has(b.group)) groups.set(b.group, []);
    groups.get(b.group).push({ r, b });
  }
  for (const list of groups.values()) {
    const lettered = list.some(({ r }) => /\.[a-j]$/.test(r.code));
    if (!lettered) continue;
    for (const { r, b } of list) {
      if (/\.[a-j]$/.test(r.code)) continue;
      const code = `${b.group}.${bandLetter(b.band)}`;
      log.renamed.push({ from: r.code, to: code, n: r.description });
      r.code = code;
    }
  }
  return rows;
}

/** Pairs the n-th listed analysis of a code with the n-th printed table of it. */
function pairTables(index, lines, headers) {
  const byKey = new Map();
  headers.forEach((h, i) => {
    if (!byKey.has(h.key)) byKey.set(h.key, []);
    byKey.get(h.key).push(i);
  });
  return index.map((r) => {
    const list = byKey.get(looseCode(r.printed)) || byKey.get(looseCode(r.code)) || [];
    const h = list[r.occurrence - 1];
    return h === undefined ? null : { page: lines[headers[h].line].p, ...parseTable(tableSpan(lines, headers, h)) };
  });
}

function unitOf(r, log) {
  if (r.unit && r.unit !== '-') return r.unit;
  const m = /(?:^|\s)1\s*(m3|m2|m'|m|kg|buah|unit|titik|ls|lokasi|sampel)\b/i.exec(r.description);
  const u = m ? m[1].toLowerCase() : '-';
  log.units.push({ code: r.code, from: r.unit || '(kosong)', to: u });
  return u;
}

/** One listed analysis read from its printed table: {analysis} or {why}. */
function readListed(r, t, base, reg, log) {
  if (!t || !t.rows.length) return { why: t ? 'tabel tanpa baris komponen yang terbaca' : 'tabel tidak ditemukan di teks lampiran' };
  const comps = [];
  const notes = new Set();
  const faults = [];
  for (const row of t.rows) {
    if (!(row.coef > 0)) { faults.push(`koefisien ${row.raw} pada ${row.code || row.name}`); continue; }
    const c = reg.use(row);
    if (c.error) { faults.push(c.error); continue; }
    c.notes.forEach((n) => notes.add(n));
    if (row.ambiguous) log.ambiguous.push({ code: r.code, comp: c.code, raw: row.raw, value: row.coef });
    if (row.note) log.codeFixes.push({ code: r.code, note: row.note });
    if (c.conflict) faults.push(`kode tenaga kerja ${c.conflict} tidak cocok (koefisien tetap dipakai)`);
    comps.push({ code: c.code, coef: c.coef, name: c.name, star: row.star });
  }
  t.problems.forEach((s) => log.lines.push({ code: r.code, page: t.page, s }));
  if (!comps.length) return { why: faults.join('; ') || 'tidak ada komponen' };
  const full = !faults.length && !t.problems.length;
  if (!full) log.partial.push({ ...base, why: [...faults, ...t.problems.map((s) => `baris tak terbaca: ${s}`)].join(' | ') });
  const nt = [NOTE_OJ, NOTE_DAY].filter((n) => notes.has(n)).join(' ');
  return { analysis: { ...base, s: unitOf(r, log), nt, comps, full, page: t.page, tail: t.tail } };
}

/** A listed row without a printed table that the appendix lets us derive. */
function deriveListed(r, ctx) {
  if (r.height_band_row === '1') return { kind: SOURCE.HEIGHT, ...heightVariant(r, ctx) };
  if (r.formwork_reuse_row === '1') return { kind: SOURCE.REUSE, ...reuseVariant(r, ctx) };
  return { why: null };
}

function appendixAnalyses(reg, log, inputs) {
  const pages = read('data/ahsp/sda_pages.jsonl').trim().split('\n').map(JSON.parse);
  const index = bandLetterCodes(uniqueIndex(readCsvObjects(read('data/ahsp/sda_lampiran_iv_index.csv')), log), log);
  const lines = tableLines(pages);
  const headers = findHeaders(lines, new Set(index.flatMap((r) => [looseCode(r.printed), looseCode(r.code)])));
  const tables = pairTables(index, lines, headers);
  reg.learnHourly(tables.flatMap((t) => (t ? t.rows : [])));
  const slots = index.map((r, i) => {
    if (inputs.omit.has(r.code)) return null;
    const d = divisionOf(r.printed);
    const base = { code: r.code, n: r.description, d, kind: SOURCE.APPENDIX, w: r.status === 'Normatif' ? 1 : 2 };
    if (d < 0) { log.skipped.push({ ...base, why: `divisi ${r.division || '?'} tidak ada dalam daftar divisi` }); return null; }
    return { r, base, ...readListed(r, tables[i], base, reg, log) };
  }).filter(Boolean);
  const ctx = {
    read: new Map(slots.filter((x) => x.analysis).map((x) => [x.analysis.code, x.analysis])),
    listed: new Map(index.map((r) => [r.code, r])),
    labourTables: findLabourTables(lines),
    bands: null,
    classOf: (code) => reg.byCode.get(code)?.t,
  };
  ctx.bands = printedBands(ctx.read);
  const out = [];
  for (const x of slots) {
    if (x.analysis) { out.push(x.analysis); continue; }
    const v = deriveListed(x.r, ctx);
    if (v.comps) {
      out.push({ ...x.base, kind: v.kind, n: v.n, s: v.s, nt: v.nt, comps: v.comps, full: true, from: v.from });
      (v.kind === SOURCE.HEIGHT ? log.height : log.reuse).push({ code: x.base.code, from: v.from, page: v.page });
      if (v.disagree) log.disagree.push({ code: x.base.code, from: v.from, s: v.disagree });
      continue;
    }
    log.unread.push({ ...x.base, why: v.why ? `${x.why}; ${v.why}` : x.why });
  }
  log.headers = headers.length;
  log.labourTables = ctx.labourTables.size;
  log.indexRows = index.length;
  return out;
}

function supplementAnalyses(reg, log, inputs) {
  const { analyses, rejected } = readSupplements(inputs.supplements(readCsvObjects(read('data/ahsp/ck_supplements.csv'))));
  log.ckRejected = rejected;
  return analyses.map((a) => {
    const comps = a.comps.map((c) => {
      const code = c.t === 'A' ? c.code : reg.place(c.code, c.item, c.unit, c.t);
      const rec = reg.byCode.get(code);
      rec.used++;
      rec.names.set(c.item, (rec.names.get(c.item) || 0) + 1);
      const display = c.t === 'A' && c.name.toLowerCase() !== rec.n.toLowerCase() ? c.name : undefined;
      return { code, coef: c.coef, name: display };
    });
    return { code: `CK.${a.code}`, n: a.n, s: a.s, d: DIV_CK, kind: SOURCE.CK, w: 1, nt: `Pelengkap dari AHSP Bidang Cipta Karya, kode asal ${a.code}.`, comps, full: true };
  });
}

function lumpSums(reg) {
  return LUMP_SUMS.map(([code, n, comp]) => {
    reg.byCode.set(comp, { k: comp, n, s: 'ls', t: 'B', names: new Map(), used: 1 });
    return { code, n, s: 'ls', d: DIV_LS, kind: SOURCE.LUMP, w: 2, nt: 'Harga lump sum diisi sendiri di Harga dasar.', comps: [{ code: comp, coef: 1 }], full: true };
  });
}

const asRead = (rows) => rows;

/**
 * Builds the database. `inputs.omit` (a set of analysis codes) leaves listed
 * analyses out after their tables are found, and `inputs.supplements` may
 * change the workbook rows before they are read; both serve to check that codes
 * do not depend on unrelated analyses.
 */
export function build(inputs = {}) {
  const log = { height: [], reuse: [], disagree: [], skipped: [], renamed: [], unread: [], partial: [], lines: [], ambiguous: [], codeFixes: [], units: [], ckRejected: [] };
  const reg = new ComponentRegistry();
  const src = { omit: inputs.omit || new Set(), supplements: inputs.supplements || asRead };
  const analyses = [...appendixAnalyses(reg, log, src), ...supplementAnalyses(reg, log, src), ...lumpSums(reg)];
  const codes = reg.finish();
  const final = (code) => codes.get(code) ?? code;
  for (const x of analyses) x.comps = x.comps.map((c) => ({ ...c, code: final(c.code) }));
  for (const x of log.ambiguous) x.comp = final(x.comp);
  const h = reg.list();
  const pos = new Map(h.map((c, i) => [c[0], i]));
  const a = analyses.map((x) => [x.code, x.n, x.s, x.d, x.nt, x.comps.map((c) => (c.name ? [pos.get(c.code), c.coef, c.name] : [pos.get(c.code), c.coef])), 0, x.w, x.kind]);
  return { db: { v: DB_VERSION, h, d: DIVISIONS, a }, analyses, log, rules: reg.rules };
}

function main() {
  const { db, analyses, log, rules } = build();
  writeFileSync(new URL('ui/legacy/ahsp-db.js', root), serializeDb(db));
  writeFileSync(new URL('docs/ahsp-data.md', root), writeReport(db, analyses, log, rules));
  const full = analyses.filter((x) => x.full).length;
  console.log(`${db.a.length} analyses (${full} fully read), ${db.h.length} components, ${log.unread.length} listed analyses without readable components`);
}

if (process.argv[1] === fileURLToPath(import.meta.url)) main();
