// The component list: one record per code, with the code rules that keep a
// code meaning one name in one unit. Coefficients are converted here so that
// the engine never converts at run time.
import { createHash } from 'node:crypto';
import { tidy } from './numbers.mjs';

export const LABOUR = [
  ['L.01', 'Pekerja'], ['L.02', 'Tukang'], ['L.03', 'Kepala tukang'], ['L.04', 'Mandor'],
  ['L.05', 'Operator alat berat/Penyelam Madya'], ['L.07', 'Juru/Juru bor/Juru grout'],
  ['L.10', 'Ahli Madya'], ['L.12.t', 'Teknisi (0,6 × Manajer puncak L.12)'],
  ['L.12.p', 'Penyelia (0,75 × Manajer puncak L.12)'], ['L.29', 'Welding Inspector'],
  ['L.CK05', 'Juru ukur'], ['L.CK06', 'Pembantu juru ukur'], ['L.CK14b', 'Tenaga terampil operator'],
  ['L.CK12d', 'Tenaga ahli pratama'],
];
const LABOUR_NAME = new Map(LABOUR);

export const NOTE_OJ = 'Koefisien tenaga di lampiran dalam orang-jam (OJ), di aplikasi dikonversi ke OH (÷ 7 jam kerja efektif).';
export const NOTE_DAY = 'Satuan alat disamakan (1 hari = 7 jam).';
export const HOURS_PER_DAY = 7;

const UNIT_SPELLING = { oh: 'OH', oj: 'OJ', jam: 'Jam', hari: 'Hari', kg: 'kg', m3: 'm3', m2: 'm2', m: 'm', "m'": "m'", buah: 'buah', bh: 'buah', liter: 'liter', ltr: 'liter', l: 'liter', lembar: 'lembar', lbr: 'lembar', batang: 'batang', btg: 'batang', ls: 'ls', unit: 'unit', roll: 'roll', rol: 'roll', set: 'set', nos: 'nos' };
export const spellUnit = (u) => UNIT_SPELLING[u.toLowerCase()] ?? u;

const CLASS_BY_PREFIX = [[/^L\./, 'A'], [/^(E|To|G|T|LKA)\./, 'C'], [/^(M|B|U|LS)\./, 'B']];
const classOf = (code, section) => (CLASS_BY_PREFIX.find(([re]) => re.test(code)) || [null, section])[1];

const words = (s) => s.toLowerCase().normalize('NFKD').replace(/[^a-z0-9 ]/g, ' ').split(/\s+/).filter((w) => w.length > 2 && !/^\d+$/.test(w));
/** Two printed names of one code name different things when neither shares a word with the other. */
export const differentThing = (a, b) => {
  const wa = words(a); const wb = new Set(words(b));
  return wa.length > 0 && wb.size > 0 && !wa.some((w) => wb.has(w));
};

/** Maps a printed labour row to one of the fixed labour codes, by code and then by name. */
export function labourCode(code, name) {
  const n = name.toLowerCase();
  if (code === 'L.12') return /penyelia/.test(n) ? 'L.12.p' : 'L.12.t';
  if (LABOUR_NAME.has(code) && !/^L\.CK/.test(code)) return code;
  const byName = [[/mandor/, 'L.04'], [/kepala\s*tukang/, 'L.03'], [/tukang/, 'L.02'], [/operator|penyelam/, 'L.05'],
    [/juru/, 'L.07'], [/welding|inspektur/, 'L.29'], [/penyelia|supervis/, 'L.12.p'], [/teknisi/, 'L.12.t'],
    [/ahli/, 'L.10'], [/pekerja|buruh/, 'L.01']].find(([re]) => re.test(n));
  return byName ? byName[1] : null;
}

/**
 * The identity of a component printed without a code: its name with case,
 * accents and punctuation ignored but every number kept, since "Batu 30-50 kg"
 * and "Batu 1000-2000 kg" are different goods at different prices.
 */
export const nameKey = (s) => s.toLowerCase().normalize('NFKD').replace(/[\u0300-\u036f]/g, '').replace(/[^a-z0-9]+/g, ' ').trim();

export const X_SLOTS = 10000;
const xHome = (key) => createHash('sha256').update(key).digest().readUInt32BE(0) % X_SLOTS;

/**
 * X codes for the given identity keys ("M|name|unit"): the number is a hash of
 * the key, so it never depends on which analysis used the component first. Keys
 * that land on a taken number move to the next free one, in key order.
 * Four digits keep them apart from the two-digit numbers of earlier builds, so
 * a price stored under an old X code never lands on another item.
 */
export function xNumbers(keys) {
  const out = new Map();
  const taken = new Set();
  let moved = 0;
  for (const key of [...new Set(keys)].sort()) {
    const p = key.slice(0, key.indexOf('|'));
    let n = xHome(key);
    if (taken.has(`${p}${n}`)) moved++;
    while (taken.has(`${p}${n}`)) n = (n + 1) % X_SLOTS;
    taken.add(`${p}${n}`);
    out.set(key, `${p}.X${String(n).padStart(4, '0')}`);
  }
  return { codes: out, moved };
}

const X_PENDING = '.X?';
const natural = new Intl.Collator('en', { numeric: true }).compare;
const CLASS_ORDER = { A: 0, B: 1, C: 2 };

/**
 * Collects components. `use` returns {code, coef, name?} for one printed row,
 * or {error} when the row cannot be placed. A component without a printed code
 * gets a pending code until `finish` gives every X code at once.
 */
export class ComponentRegistry {
  constructor() {
    this.byCode = new Map();
    this.rules = new Map();
    for (const [k, n] of LABOUR) this.byCode.set(k, { k, n, s: 'OH', t: 'A', names: new Map(), used: 0 });
  }

  rule(text) { this.rules.set(text, (this.rules.get(text) || 0) + 1); }

  /** The first pass only learns which equipment codes are priced per hour. */
  learnHourly(rows) {
    this.hourly = new Set(rows.filter((r) => r.code && spellUnit(r.unit) === 'Jam' && classOf(r.code, r.section) === 'C').map((r) => r.code));
  }

  use(row) {
    const unit = spellUnit(row.unit);
    if (row.section === 'A' || /^L\./.test(row.code)) return this.useLabour(row, unit);
    let code = row.code || this.xCode(row, unit);
    let coef = row.coef;
    const notes = [];
    const t = classOf(code, row.section);
    let u = unit;
    if (t === 'C' && unit === 'Hari' && this.hourly?.has(code)) {
      coef = tidy(coef * HOURS_PER_DAY); u = 'Jam'; notes.push(NOTE_DAY); this.rule('alat per hari dikali 7 (1 hari = 7 jam)');
    }
    code = this.place(code, row.name, u, t);
    const rec = this.byCode.get(code);
    rec.used++;
    rec.names.set(row.name, (rec.names.get(row.name) || 0) + 1);
    return { code, coef, notes };
  }

  useLabour(row, unit) {
    const code = labourCode(row.code, row.name);
    if (!code) return { error: `tenaga kerja tidak dikenal: ${row.code || '(tanpa kode)'} ${row.name}` };
    if (row.code && code !== row.code) this.rule(`kode tenaga ${row.code} → ${code} menurut nama`);
    const rec = this.byCode.get(code);
    rec.used++;
    const notes = [];
    let coef = row.coef;
    if (unit === 'OJ' || unit === 'Jam') { coef = tidy(coef / HOURS_PER_DAY); notes.push(NOTE_OJ); }
    else if (unit !== 'OH') return { error: `satuan tenaga ${row.unit} tidak dikenal` };
    const name = row.name.replace(/\s+/g, ' ').trim();
    const display = name && name.toLowerCase() !== rec.n.toLowerCase() ? name : undefined;
    // A printed code that the row's own name contradicts ("Mandor L.01") is kept but reported.
    const byName = row.code ? labourCode('', name) : null;
    const out = { code, coef, name: display, notes };
    if (byName && byName !== code) out.conflict = `${row.code} bernama "${name}"`;
    return out;
  }

  xCode(row, unit) {
    const p = row.section === 'C' ? 'E' : 'M';
    return `${p}${X_PENDING}${p}|${nameKey(row.name)}|${unit}`;
  }

  /** Gives the pending components their X codes; returns pending code → final code. */
  finish() {
    const pending = [...this.byCode.keys()].filter((k) => k.includes(X_PENDING));
    const keyOf = (k) => k.slice(k.indexOf(X_PENDING) + X_PENDING.length);
    const { codes: numbers, moved } = xNumbers(pending.map(keyOf));
    if (moved) this.rule(`kode X bertabrakan: nomor bebas berikutnya (${moved} komponen)`);
    const codes = new Map(pending.map((k) => [k, numbers.get(keyOf(k))]));
    for (const [from, to] of codes) {
      const rec = this.byCode.get(from);
      this.byCode.delete(from);
      this.byCode.set(to, { ...rec, k: to });
    }
    return codes;
  }

  /** Applies the unit-suffix and ~1 rules; creates the record on first use. */
  place(code, name, unit, t) {
    const base = this.byCode.get(code);
    if (!base) { this.byCode.set(code, { k: code, n: name, s: unit, t, names: new Map(), used: 0 }); return code; }
    if (base.s !== unit) {
      const alt = `${code}-${unit}`;
      if (!this.byCode.has(alt)) { this.byCode.set(alt, { k: alt, n: name || base.n, s: unit, t, names: new Map(), used: 0 }); this.rule('kode sama dengan satuan lain: akhiran -satuan'); }
      return alt;
    }
    if (name && base.n && differentThing(name, base.n)) {
      const alt = `${code}~1`;
      const rec = this.byCode.get(alt);
      if (!rec) { this.byCode.set(alt, { k: alt, n: name, s: unit, t, names: new Map(), used: 0 }); this.rule('kode sama untuk barang lain: akhiran ~1'); return alt; }
      if (!differentThing(name, rec.n)) return alt;
    }
    if (!base.n && name) base.n = name;
    return code;
  }

  /**
   * Records in use, each named by its most frequent printed name (ties: the
   * first in sort order): labour in its fixed order, then by class and code,
   * so the list does not follow the order the analyses were read in.
   */
  list() {
    const out = [];
    const labour = new Map(LABOUR.map(([k], i) => [k, i]));
    const order = (a, b) => (labour.get(a.k) ?? 99) - (labour.get(b.k) ?? 99) || CLASS_ORDER[a.t] - CLASS_ORDER[b.t] || natural(a.k, b.k);
    for (const rec of [...this.byCode.values()].sort(order)) {
      if (!rec.used) continue;
      let best = rec.n; let max = 0;
      for (const [n, c] of [...rec.names].sort(([x], [y]) => (x < y ? -1 : x > y ? 1 : 0))) if (n && c > max) { best = n; max = c; }
      if (rec.t === 'A') best = rec.n;
      out.push([rec.k, (best || rec.k).replace(/\s+/g, ' ').trim(), rec.s, rec.t]);
    }
    return out;
  }
}
