// What the analysis picker lists: the recently used analyses, or search results with the
// footer that says how many matched.
import { S } from './state.js';
import { search } from './search.js';
import { unit, incomplete } from './analysis.js';

export const PICK_MAX = 50;

/** {items: [{a, hs, ic}], footer, empty} for a query and a division filter. */
export function pickList(q = '', div = '') {
  const query = String(q).trim();
  const wrap = (a) => ({ a, hs: unit(a), ic: incomplete(a) });
  if (!query && !div) {
    const byCode = new Map(S.ahsp.map((a) => [a.k, a]));
    const recent = S.recent.map((k) => byCode.get(k)).filter(Boolean).slice(0, 8);
    return {
      items: recent.map(wrap),
      footer: (recent.length ? 'Terakhir dipakai. ' : '') + `Ketik kata kunci untuk mencari di ${S.ahsp.length} item AHSP.`,
      empty: S.ahsp.length ? '' : 'Database AHSP kosong. Impor dari CSV di tab AHSP.',
    };
  }
  const { items, full } = search(S.ahsp, query, div || undefined);
  const n = items.length;
  let footer = `${n} item cocok`;
  if (n > full) footer += ` (${full} cocok penuh, sisanya sebagian)`;
  footer += n > PICK_MAX ? '. Menampilkan 50 pertama, persempit pencarian.' : '.';
  return {
    items: items.slice(0, PICK_MAX).map(wrap),
    footer,
    empty: n ? '' : (S.ahsp.length ? 'Tidak ada yang cocok. Coba kata kunci lebih pendek.' : 'Database AHSP kosong. Impor dari CSV di tab AHSP.'),
  };
}
