// Builds the listed height-band and formwork-reuse analyses whose tables the
// appendix does not print, from a printed analysis and the appendix's own
// labour table or reuse note. A variant whose source cannot be checked is
// left unread with the reason, never filled in.
import { bandOf, labourTableOf, bandLabour, heightNote, heightDescription } from './height-variants.mjs';
import { reuseCoefficients, usesOf, reusedEntries, reuseComponents, reuseDescription, reuseNote } from './reuse-variants.mjs';

const joinNotes = (...notes) => notes.filter(Boolean).join(' ');

/** Printed analyses of each height-band group, lowest band first. */
export function printedBands(read) {
  const groups = new Map();
  for (const a of read.values()) {
    const b = bandOf(a.code);
    if (!b) continue;
    if (!groups.has(b.group)) groups.set(b.group, []);
    groups.get(b.group).push({ band: b.band, analysis: a });
  }
  for (const list of groups.values()) list.sort((x, y) => x.band - y.band);
  return groups;
}

/**
 * ctx: {read: Map(code → analysis read from print), listed: Map(code → contents row),
 * labourTables, bands: printedBands(read), classOf(code)}.
 * The base is the lowest printed band whose labour agrees with the table.
 */
export function heightVariant(row, ctx) {
  const b = bandOf(row.code);
  if (!b || b.band < 1) return { why: 'kode tanpa pita beda tinggi' };
  const table = labourTableOf(ctx.labourTables, b.group);
  if (!table) return { why: `Tabel Koefisien Tenaga Kerja untuk ${b.group} tidak ditemukan` };
  const printed = ctx.bands.get(b.group) || [];
  if (!printed.length) return { why: `tidak ada AHSP tercetak untuk ${b.group}` };
  let why = '';
  for (const { band, analysis: base } of printed) {
    const labourAt = base.comps.map((c, i) => (ctx.classOf(c.code) === 'A' ? i : -1)).filter((i) => i >= 0);
    const got = bandLabour(table, b.band, band, labourAt.map((i) => base.comps[i].coef));
    if (got.why) { why = why || `${base.code}: ${got.why}`; continue; }
    const comps = base.comps.map((c) => ({ ...c }));
    labourAt.forEach((i, k) => { comps[i].coef = got.labour[k]; });
    return {
      n: heightDescription(row.description, b.band),
      nt: joinNotes(base.nt, heightNote(base.code, table.key, b.band, got.haul)),
      comps, s: base.s, from: base.code, page: table.page,
    };
  }
  return { why };
}

export function reuseVariant(row, ctx) {
  const baseCode = row.code.replace(/\.[a-z]$/, '');
  const base = ctx.read.get(baseCode);
  if (!base) return { why: `AHSP dasar ${baseCode} tidak terbaca` };
  const n = usesOf(row.description);
  if (!n) return { why: 'jumlah pemakaian bahan tidak terbaca dari uraian' };
  const uses = reuseCoefficients(base.tail || []);
  const picked = reusedEntries(base.comps, (code) => ctx.classOf(code) === 'B', uses);
  if (picked.why) return picked;
  const got = reuseComponents(base.comps, picked.entries, uses, n);
  if (got.why) return got;
  const listedBase = ctx.listed.get(baseCode);
  return {
    n: reuseDescription(listedBase ? listedBase.description : base.n, n),
    nt: joinNotes(base.nt, reuseNote(baseCode, n)),
    comps: got.comps, s: base.s, from: baseCode, page: base.page, disagree: picked.disagree,
  };
}
