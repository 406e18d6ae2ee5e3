// Keyword search over the working analysis list (the AHSP picker).
//
// Exports:
//   normWord(s)                  lower case; blanks, "-", ".", "/" removed
//   queryGroups(query)           [{toks, eq}] — alternative tokens per query word or strength
//   search(list, query, div?)    {items, full}: analyses by relevance, `full` = number of
//                                analyses that hit every group (for the picker's footer);
//                                an empty query lists `list` (or one division) in order
//   divs(list)                   distinct division titles, sorted as strings
//
// Normalised haystacks are cached per analysis object and recomputed only when
// its code, description, division or label changes, so a keystroke re-scores
// the list without re-normalising it.

const MPA_TO_K = { 15: 175, 20: 250, 25: 300, 30: 350, 35: 400 };
const K_TO_MPA = Object.fromEntries(Object.entries(MPA_TO_K).map(([m, k]) => [k, Number(m)]));

const SYNONYMS = {
  pengecoran: ['beton'], cor: ['beton', 'pengecoran'], pembesian: ['penulangan'], besi: ['penulangan', 'baja'],
  plester: ['plesteran'], acian: ['acian'], tanggul: ['timbunan', 'tanggul'], riprap: ['batukosong'],
  sheetpile: ['turap'], turap: ['turap', 'sheet'], dewatering: ['pompa', 'kistdam'], pompa: ['pompa'],
  bronjong: ['bronjong'], normalisasi: ['galian', 'mengeruk'], sedimen: ['sedimen', 'lumpur'],
  excavator: ['exca', 'excavator'], ekskavator: ['exca', 'excavator'], sumur: ['sumur', 'pengeboran'],
  pintu: ['pintu'], cerucuk: ['cerucuk', 'dolken'],
};
const EQUIVALENTS = {
  pasangan: ['pemasangan', 'pas'], plester: ['plesteran'], galian: ['penggalian', 'menggali', 'gali'],
  urugan: ['urug', 'pengurugan', 'timbunan'], timbunan: ['urugan', 'urug'], bongkar: ['pembongkaran'],
  keruk: ['pengerukan', 'mengeruk'], pengerukan: ['mengeruk', 'keruk'],
};
const own = (table, w) => (Object.hasOwn(table, w) ? table[w] : []);

const DEMOLITION = /^(pembongkaran|perbaikan|perawatan)/;
const ASKS_DEMOLITION = /bongkar|perbaik|rawat/;

export const normWord = (s) => String(s).toLowerCase().replace(/[\s\-./]/g, '');
// "25 cm" and "25cm" are the same size, in the haystack and in the query.
const dropCm = (s) => s.replace(/(\d)cm/g, '$1');

const MPA = /(?:f\s*['’`]?\s*c\s*)?(\d+(?:[.,]\d+)?)\s*mpa\b/g;
const KGRADE = /\bk[\s-]*(\d{3})\b/g;

export function queryGroups(query) {
  const groups = [];
  let rest = String(query).toLowerCase().replace(MPA, (_, n) => {
    const k = MPA_TO_K[n];
    groups.push({ toks: k ? [`${n}mpa`, `k${k}`] : [`${n}mpa`], eq: true });
    return ' ';
  });
  rest = rest.replace(KGRADE, (_, d) => {
    const m = K_TO_MPA[d];
    groups.push({ toks: m ? [`k${d}`, `${m}mpa`] : [`k${d}`], eq: true });
    return ' ';
  });
  for (const word of rest.split(/\s+/)) {
    const w = dropCm(normWord(word));
    if (!w) continue;
    const eq = own(EQUIVALENTS, w);
    groups.push({ toks: [w, ...own(SYNONYMS, w), ...eq], eq: eq.length > 0 });
  }
  return groups;
}

const cache = new WeakMap();
function haystackOf(a) {
  let c = cache.get(a);
  if (!c || c.k !== a.k || c.n !== a.n || c.d !== a.d || c.g !== a.g) {
    const n = a.n || '';
    c = { k: a.k, n, d: a.d, g: a.g, hay: dropCm(normWord(`${a.k}${n}${a.d || ''}${a.g || ''}`)), lo: n.toLowerCase(), nd: dropCm(normWord(n)) };
    cache.set(a, c);
  }
  return c;
}

function scoreOne(a, groups, phrase, demolitionAsked) {
  const c = haystackOf(a);
  let hits = 0;
  let score = 0;
  for (const g of groups) {
    if (c.hay.includes(g.toks[0])) { hits++; score += 1; }
    else if (g.toks.some((t, i) => i > 0 && c.hay.includes(t))) { hits++; score += g.eq ? 1 : 0.7; }
    if (g.toks.some((t) => c.nd.includes(t))) score += 0.2;
  }
  if (!demolitionAsked && DEMOLITION.test(c.lo)) score -= 0.6;
  if (phrase.length > 3 && c.lo.includes(phrase)) score += 0.5;
  return { a, hits, score, len: c.n.length };
}

const byRelevance = (x, y) => y.hits - x.hits || y.score - x.score || x.len - y.len;

export function search(list, query, div) {
  const pool = div ? list.filter((a) => a.d === div) : list;
  const groups = queryGroups(query || '');
  if (!groups.length) return { items: pool.slice(), full: pool.length };
  const phrase = String(query).trim().replace(/\s+/g, ' ').toLowerCase();
  const asked = ASKS_DEMOLITION.test(phrase);
  const scored = pool.map((a) => scoreOne(a, groups, phrase, asked));
  const full = scored.filter((r) => r.hits === groups.length).sort(byRelevance);
  let partial = [];
  if (groups.length >= 2 && full.length < 30) {
    const min = Math.max(1, Math.ceil(groups.length / 2));
    partial = scored.filter((r) => r.hits >= min && r.hits < groups.length).sort(byRelevance);
  }
  return { items: full.concat(partial).map((r) => r.a), full: full.length };
}

export const divs = (list) => [...new Set(list.map((a) => a.d))].sort();
