// The command table and the feature search list: every tab and every command, filtered as
// the user types. No page access.
import { TABS, GROUPS, tabLabel } from './tabs.js';

/** [label, tab or null, element selector or null]. */
export const CMDS = [
  ['Tambah pekerjaan ke RAB', 'rab', '#addb'],
  ['Impor RAB dari Excel/CSV', 'rab', '#imrab'],
  ['Ekspor Excel lengkap (berumus)', 'lap', '#xl'],
  ['Cetak / simpan PDF laporan', 'lap', '#prn'],
  ['Unduh laporan (HTML siap cetak)', 'lap', '#dlh'],
  ['Ekspor BQ tanpa harga', 'bq', '#bqx'],
  ['Impor harga HSPK/SSH dari Excel', 'hsd', '#sshb'],
  ['Isi harga dasar otomatis per lokasi', 'hsd', null],
  ['Simpan versi proyek sekarang', 'aman', '#vnew'],
  ['Cadangkan semua proyek', 'aman', '#bkall'],
  ['Pulihkan dari file cadangan', 'aman', null],
  ['Simpan file proyek', 'set', '#psave'],
  ['Proyek baru / buka proyek lain', 'set', null],
  ['Periksa validasi & kesalahan', 'val', null],
  ['Riwayat perhitungan (audit trail)', 'val', null],
];

/** Commands whose element is clicked after the search opened it, not only shown. */
export const CLICKED = new Set(['#xl', '#prn', '#dlh', '#bqx', '#addb', '#imrab', '#sshb', '#vnew', '#bkall', '#psave']);
export const AUTO_PRICE = 'Isi harga dasar otomatis per lokasi';

export const groupOf = (tab) => (GROUPS.find((g) => g[1].includes(tab)) || [''])[0];

/** Every tab {kind 'tab', id, label, group}, then every command {kind 'cmd', label, group, tab, sel}. */
export function featureItems() {
  const tabs = TABS.map(([id, label]) => ({ kind: 'tab', id, label, group: groupOf(id) }));
  const cmds = CMDS.map(([label, tab, sel]) => ({ kind: 'cmd', label, group: `Perintah · ${tabLabel(tab)}`, tab, sel }));
  return tabs.concat(cmds);
}

/** Lower case without accents, blanks or punctuation, so "kurva-s" finds "Kurva S". */
export const normFeature = (s) => String(s ?? '').normalize('NFD').replace(/[\u0300-\u036f]/g, '')
  .toLowerCase().replace(/[^a-z0-9]/g, '');

export function filterFeatures(items, query) {
  const q = normFeature(query);
  if (!q) return items.slice();
  const words = String(query).trim().toLowerCase();
  return items.filter((it) => normFeature(it.label + it.group).includes(q)
    || it.label.toLowerCase().split(/\s+/).some((w) => w.startsWith(words)));
}

/** The deep copies handed out by `tabs`, `groups` and `cmds`. */
export const tableCopy = (t) => JSON.parse(JSON.stringify(t));
