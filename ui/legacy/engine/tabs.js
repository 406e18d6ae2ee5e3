// The engine's tabs and their groups; the order of the groups is the order of the
// previous/next buttons.
export const TABS = [
  ['set', 'Proyek & pengaturan'], ['rek', 'Rekap'], ['rab', 'RAB'], ['ahsp', 'AHSP'], ['hsp', 'HSP'],
  ['hsd', 'Harga dasar'], ['vol', 'Volume'], ['jad', 'Jadwal & Kurva S'], ['mon', 'Monitoring progres'],
  ['mat', 'Kebutuhan material'], ['tk', 'Kebutuhan tenaga kerja'], ['alat', 'Kebutuhan alat'],
  ['cov', 'Cover'], ['lap', 'Laporan'], ['pan', 'Panduan'], ['vid', 'Video tutorial'],
  ['lh', 'Laporan lapangan'], ['ter', 'Termin & arus kas'], ['bq', 'BQ & penawaran'],
  ['rev', 'Revisi & CCO'], ['tkdn', 'TKDN'], ['val', 'Validasi & audit'], ['aman', 'Cadangan & versi'],
];

export const GROUPS = [
  ['Perencanaan', ['set', 'rek', 'rab', 'ahsp', 'hsp', 'hsd', 'vol']],
  ['Kebutuhan', ['mat', 'tk', 'alat']],
  ['Pelaksanaan', ['jad', 'mon', 'lh', 'ter']],
  ['Kontrak & tender', ['bq', 'rev', 'tkdn']],
  ['Dokumen', ['val', 'aman', 'cov', 'lap', 'pan', 'vid']],
];

export const tabLabel = (id) => (TABS.find((t) => t[0] === id) || [id, id])[1];

/** Previous and next tab ids in group order (null at either end). */
export function neighbours(id) {
  const order = GROUPS.flatMap((g) => g[1]);
  const i = order.indexOf(id);
  return { prev: i > 0 ? order[i - 1] : null, next: i >= 0 && i < order.length - 1 ? order[i + 1] : null };
}
