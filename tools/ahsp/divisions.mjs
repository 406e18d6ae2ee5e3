// Division titles, in the order the analyses refer to them by index.
export const DIVISIONS = [
  'A.1.01 Pekerjaan Tanah – Manual',
  'A.2.01 Pekerjaan Tanah – Semi Mekanis',
  'A.3.01 Gali, Muat & Angkut Tanah/Batu – Mekanis',
  'A.3.02 Irigasi & Rawa (Timbunan, Tanggul) – Mekanis',
  'A.3.03 Pengerukan Sedimen & Gulma Air – Mekanis',
  'A.1.02 Pekerjaan Pasangan – Manual',
  'A.2.02 Pekerjaan Pasangan – Semi Mekanis',
  'A.3.11 Pasangan Batu/Bata Beda Tinggi',
  'A.1.03 Pekerjaan Beton & Bekisting – Manual',
  'A.2.03 Pekerjaan Beton – Semi Mekanis',
  'A.3.04 Pekerjaan Beton – Mekanis',
  'A.1.04 Pekerjaan Dewatering',
  'A.1.05 Pemancangan – Manual',
  'A.2.05 Pemancangan & Tiang Bor – Semi Mekanis',
  'A.3.05 Pemancangan – Mekanis',
  'A.3.06 Pondasi Tiang Bor – Mekanis',
  'A.1.06 Pintu Air & Hidromekanik – Manual',
  'A.3.10 Pintu Air & Hidromekanik',
  'A.1.07 Pekerjaan Pantai – Manual',
  'A.3.07 Pekerjaan Pantai – Mekanis',
  'A.3.08 Air Tanah & Air Baku (Sumur, Pipa)',
  'A.1.08 Pekerjaan Lain-lain – Manual',
  'A.2.08 Pekerjaan Lain-lain – Semi Mekanis',
  'A.3.09 Pekerjaan Lain-lain – Mekanis',
  'Z.CK Pelengkap dari AHSP Bidang Cipta Karya (SE 47/2026)',
  'Z.LS Pekerjaan Lump Sum (Persiapan & Umum)',
];

/** Analyses per division in the reference table the report compares against. */
export const EXPECTED_COUNTS = [12, 7, 95, 25, 16, 127, 16, 161, 148, 5, 26, 11, 2, 65, 145, 22, 13, 3, 40, 68, 406, 13, 13, 99, 190, 6];

export const DIV_CK = 24;
export const DIV_LS = 25;

const BY_CODE = new Map(DIVISIONS.map((t, i) => [t.split(' ')[0], i]));
/** Division index from an analysis code ("A.3.01.1.a.1" → 2), or -1. */
export const divisionOf = (code) => BY_CODE.get(code.split('.').slice(0, 3).join('.')) ?? -1;

export const LUMP_SUMS = [
  ['LS.01', 'Mobilisasi dan demobilisasi peralatan dan tenaga kerja', 'LS.MOB'],
  ['LS.02', 'Pengukuran, pemasangan patok, profil melintang (uitzet) dan gambar kerja', 'LS.UKR'],
  ['LS.03', 'Jalan kerja / jalan masuk sementara dan pemeliharaannya', 'LS.JLN'],
  ['LS.04', 'Pengendalian dan pengalihan aliran air (saluran pengelak sementara)', 'LS.ALR'],
  ['LS.05', 'Dokumentasi, laporan, dan gambar terlaksana (as built drawing)', 'LS.DOK'],
  ['LS.06', 'Uji mutu bahan dan pekerjaan (laboratorium)', 'LS.LAB'],
];
