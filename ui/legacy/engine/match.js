// Similarity match of a free-text item description against the analysis list
// (RAB import, BIM recipes).
//
// Exports:
//   tokenize(text)                         distinct-able tokens after stop words and stems
//   normUnit(u), unitDim(u)                unit comparison used by the score
//   ahspMatch(list, text, unit?, opts?)    up to 6 {a, s} best first, s in 0..1;
//                                          opts.templates: Map code → [descriptions] of the
//                                          built-in project templates (enrich the index)
//
// The idf index is cached per list and rebuilt when the number of analyses or
// the template map changes.

const STOP = new Set(['dan', 'atau', 'untuk', 'yang', 'dengan', 'per', 'ukuran', 'uk', 'tebal', 'jenis', 'type', 'tipe', 'kelas', 'isi', 'merk']);
const DROP = new Set(['pasang', 'pekerjaan', 'm1']);
const STEM = {
  penggalian: 'galian', gali: 'galian', urukan: 'urug', urugan: 'urug', pengurugan: 'urug', timbunan: 'urug',
  pasangan: 'pasang', pemasangan: 'pasang', pengecoran: 'cor', pembesian: 'besi', penulangan: 'besi', tulangan: 'besi',
  plesteran: 'plester', pengecatan: 'cat', begisting: 'bekisting', pembersihan: 'bersih', pembongkaran: 'bongkar',
  bowplank: 'bouwplank', pemadatan: 'padat', dipadatkan: 'padat', pemancangan: 'pancang', kosen: 'kusen',
};
const PENALISED = ['bongkar', 'perbaikan', 'pracetak', 'penyapuan', 'tanam', 'pengangkutan', 'pengadaan', 'jack'];
const MAX_RESULTS = 6;

export function tokenize(text) {
  const s = String(text ?? '').toLowerCase()
    .replace(/f\s*['’‘`´]\s*c/g, 'fc')
    .replace(/(\d)\s*\/\s*(\d)/g, '$1x$2')
    .replace(/[^a-z0-9,]/g, ' ')
    // A comma belongs to a number ("0,5"); elsewhere it only separates words.
    .replace(/,(?!\d)|(?<!\d),/g, ' ');
  const out = [];
  for (const w of s.split(/\s+/)) {
    if (w.length < 2 || STOP.has(w)) continue;
    const t = Object.hasOwn(STEM, w) ? STEM[w] : w;
    if (!DROP.has(t)) out.push(t);
  }
  return out;
}

export const normUnit = (u) => String(u ?? '').toLowerCase().replace(/³/g, '3').replace(/²/g, '2')
  .replace(/unit/g, '').replace(/['’‘`\s/.]/g, '');
const DIMS = { m3: 3, m2: 2, m: 1, m1: 1 };
export const unitDim = (u) => DIMS[normUnit(u)] ?? null;

const indexes = new WeakMap();
function indexOf(list, templates) {
  const cached = indexes.get(list);
  if (cached && cached.count === list.length && cached.templates === templates) return cached;
  const docs = list.map((a) => {
    const extra = templates?.get(a.k) || [];
    return { a, toks: new Set([a.n, ...extra].flatMap(tokenize)), tpl: extra.length > 0 };
  });
  const df = new Map();
  for (const d of docs) for (const t of d.toks) df.set(t, (df.get(t) || 0) + 1);
  const n = docs.length;
  // A query word no analysis uses weighs as a word used once: it still lowers
  // the share of the query that an analysis covers.
  const idf = (t) => Math.log(1 + n / (df.get(t) || 1));
  const postings = new Map();
  for (const d of docs) {
    let w = 0;
    for (const t of d.toks) {
      w += idf(t);
      if (!postings.has(t)) postings.set(t, []);
      postings.get(t).push(d);
    }
    d.w = w || 1;
  }
  const built = { count: list.length, templates, idf, postings };
  indexes.set(list, built);
  return built;
}

export function ahspMatch(list, text, unit, opts = {}) {
  const T = [...new Set(tokenize(text))];
  if (!T.length) return [];
  const ix = indexOf(list, opts.templates);
  const q = T.reduce((s, t) => s + ix.idf(t), 0) || 1;
  const shared = new Map();
  for (const t of T) for (const d of ix.postings.get(t) || []) shared.set(d, (shared.get(d) || 0) + ix.idf(t));
  const qSet = new Set(T);
  const qUnit = unit ? normUnit(unit) : null;
  const qDim = unit ? unitDim(unit) : null;
  const out = [];
  for (const [d, v] of shared) {
    let s = 0.75 * (v / q) + 0.25 * (v / d.w);
    if (d.tpl) s += 0.05;
    for (const p of PENALISED) if (d.toks.has(p) && !qSet.has(p)) s -= 0.2;
    if (qUnit !== null) {
      const aDim = unitDim(d.a.s);
      if (normUnit(d.a.s) === qUnit) s += 0.1;
      else if (qDim !== null && aDim !== null && qDim !== aDim) s -= 0.3;
    }
    out.push({ a: d.a, s: Math.min(1, Math.max(0, s)) });
  }
  return out.sort((x, y) => y.s - x.s).slice(0, MAX_RESULTS);
}
