// Buildings-field analyses taken into division 24 under "CK." codes.
import { labourCode } from './components.mjs';

const CK_LABOUR = [[/pembantu\s+juru\s+ukur/, 'L.CK06'], [/juru\s+ukur/, 'L.CK05'], [/tenaga\s+ahli/, 'L.CK12d'], [/operator|tenaga\s+terampil/, 'L.CK14b']];

export const cleanTitle = (s) => s.replace(/\(\s*Lihat\s+Peraturan[^)]*\)*\s*\)?/gi, '').replace(/\s+/g, ' ').trim();

const UNIT_IN_TITLE = /(?:^|\s)(?:1|per-?)\s*(m3|m2|m'|m1|kg|buah|bh|unit|titik|batang|ls|lembar|m)(?=[\s,.;)]|$)/i;
export function unitFromTitle(title) {
  const m = UNIT_IN_TITLE.exec(title);
  if (!m) return null;
  const u = m[1].toLowerCase();
  return { bh: 'buah', m1: "m'" }[u] ?? u;
}

/** Coefficient of one workbook row, or null where a decimal point may be lost. */
export function ckCoef(text, cell) {
  const v = Number(text);
  if (!Number.isFinite(v)) return null;
  if (cell === 'n' && Number.isInteger(v) && v >= 1000) return null;
  return v;
}

function componentOf(r) {
  if (r.kategori === 'Tenaga Kerja') {
    const n = r.item.toLowerCase();
    const ck = CK_LABOUR.find(([re]) => re.test(n));
    const code = ck ? ck[1] : labourCode('', r.item);
    return code ? { code, t: 'A', name: r.item.replace(/\s+/g, ' ').trim() } : null;
  }
  const digits = (r.kode_item_lookup.match(/\d+/) || [''])[0];
  if (!digits) return null;
  if (r.kategori === 'Bahan') return { code: `M.CK${digits}`, t: 'B' };
  if (r.kategori === 'Peralatan') return { code: `E.CK${digits}`, t: 'C' };
  return null;
}

/**
 * Groups the workbook rows by analysis and maps them. Returns
 * {analyses: [{code, n, s, comps: [{code, t, coef, name, unit, item}]}], rejected: [{code, why}]}.
 */
export function readSupplements(rows) {
  const groups = new Map();
  for (const r of rows) {
    if (!groups.has(r.kode_ahsp)) groups.set(r.kode_ahsp, []);
    groups.get(r.kode_ahsp).push(r);
  }
  const analyses = [];
  const rejected = [];
  for (const [code, rs] of groups) {
    const n = cleanTitle(rs[0].nama_ahsp);
    const s = unitFromTitle(n);
    if (!s) { rejected.push({ code, why: 'satuan tidak terbaca dari uraian' }); continue; }
    const comps = [];
    let why = '';
    for (const r of rs) {
      const c = componentOf(r);
      const coef = ckCoef(r.koefisien, r.cell);
      if (!c) { why = `komponen tidak dapat dipetakan: ${r.kategori || '(tanpa kategori)'} ${r.item}`; break; }
      if (coef === null) { why = `koefisien ${r.item} tertulis ${r.koefisien} (angka bulat tanpa titik desimal, diragukan)`; break; }
      comps.push({ ...c, coef, unit: r.satuan, item: r.item.replace(/\s+/g, ' ').trim() });
    }
    if (why) rejected.push({ code, why }); else analyses.push({ code, n, s, comps });
  }
  return { analyses, rejected };
}
