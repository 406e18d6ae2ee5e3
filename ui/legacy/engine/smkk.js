// The SMKK safety cost: a breakdown by category that enters the RAB as one lump-sum row
// "SMKK" whose price follows the breakdown's total.
//
// Exports:
//   CATS                      the nine category names
//   smkkDef(sched)            default rows [cat, description, unit, volume, price] from the schedule
//                             ({kal, peak, W, floors}; without one: one month, four workers)
//   smkkTotal(rows)           Σ volume × price
//   smkkState()               S.set.smkk with its defaults
//   smkkSave(rows, on, bk)    keeps rows with a description, stores the flags, applies
//   smkkApply()               price entry, analysis and RAB row in or out of the project
//   syncPrice()               the SMKK price from the breakdown (runs before every price-map build)
//   smkkHooks.schedule        () → {kal, peak, W, floors} once the schedule exists
import { S, save, normalise } from './state.js';
import { priceHooks, locIkk, rnd, hsdOf } from './prices.js';
import { ROUND } from './round.js';
import { num, rp } from './num.js';
import { newBag, calc } from './rab.js';

export const CODE = 'SMKK';
export const CATS = [
  'Penyiapan Rencana Keselamatan Konstruksi (RKK)', 'Sosialisasi, promosi, dan pelatihan',
  'Alat pelindung kerja (APK) dan alat pelindung diri (APD)', 'Asuransi dan perizinan',
  'Personel keselamatan konstruksi', 'Fasilitas sarana, prasarana, dan alat kesehatan',
  'Rambu-rambu dan perlengkapan lalu lintas', 'Konsultasi dengan ahli keselamatan konstruksi',
  'Kegiatan dan peralatan terkait pengendalian risiko keselamatan',
];

export const smkkHooks = { schedule: null };

/** Without a schedule: 30 calendar days, 4 weeks, no workforce figure, one floor. */
const NO_SCHEDULE = { kal: 30, peak: 0, W: 4, floors: 1 };

function schedule() {
  try { return { ...NO_SCHEDULE, ...(smkkHooks.schedule ? smkkHooks.schedule() || {} : {}) }; } catch { return NO_SCHEDULE; }
}

/** Σ amounts of the rows that are not the SMKK row itself. */
function otherWork() {
  return calc().rows.reduce((t, row) => t + (row.r.a === CODE ? 0 : row.j), 0);
}

export function smkkDef(sched = schedule(), others = otherWork()) {
  const M = Math.max(1, Math.ceil(sched.kal / 30));
  const N = Math.max(4, Math.ceil(sched.peak * 0.8));
  const W = Math.max(1, Math.ceil(sched.W || 0));
  const fl = sched.floors || 1;
  const ikk = locIkk();
  const p = (v) => rnd((v * ikk) / 100);
  return [
    [0, 'Penyusunan dokumen Rencana Keselamatan Konstruksi (RKK)', 'ls', 1, p(750000)],
    [1, 'Induksi keselamatan konstruksi (safety induction) bagi pekerja baru', 'ls', 1, p(250000)],
    [1, 'Pertemuan pagi keselamatan (safety morning talk), 1 kali per minggu', 'kali', W, p(25000)],
    [1, 'Spanduk / banner keselamatan konstruksi', 'buah', 2, p(150000)],
    [1, 'Poster keselamatan konstruksi', 'lembar', 4, p(40000)],
    [1, 'Papan informasi keselamatan konstruksi', 'buah', 1, p(350000)],
    [2, 'Pita pembatas area kerja (safety line)', 'roll', 2, p(100000)],
    [2, 'Rompi pelampung (life jacket) untuk pekerjaan di atas/dekat air', 'buah', Math.ceil(N / 2), p(250000)],
    [2, 'Pelampung lingkar (ring buoy) dengan tali lempar', 'buah', 2, p(350000)],
    [2, 'Tali pengaman / life line untuk kerja di tebing dan lereng', "m'", fl > 1 ? 30 : 20, p(25000)],
    [2, 'Helm keselamatan', 'buah', N, p(75000)],
    [2, 'Rompi keselamatan', 'buah', N, p(60000)],
    [2, 'Sepatu keselamatan', 'pasang', N, p(175000)],
    [2, 'Sarung tangan kerja', 'pasang', Math.ceil((N * M) / 2), p(12000)],
    [2, 'Masker debu', 'buah', N * M, p(3000)],
    [2, 'Kacamata pelindung', 'buah', Math.ceil(N / 3), p(40000)],
    [2, 'Sabuk keselamatan tubuh penuh (full body harness) untuk kerja di tebing/pilar', 'buah', 2, p(650000)],
    [3, 'Kepesertaan BPJS Ketenagakerjaan pekerja jasa konstruksi (sesuaikan dengan tarif berlaku)', 'ls', 1, rnd(0.0021 * others)],
    [4, 'Petugas keselamatan konstruksi (merangkap pelaksana; tunjangan tambahan)', 'orang-bulan', M, p(500000)],
    [5, 'Kotak P3K lengkap dengan isi', 'set', 1, p(350000)],
    [5, 'Penggantian obat-obatan P3K', 'bulan', M, p(75000)],
    [5, 'Alat pemadam api ringan (APAR) 3 kg', 'unit', 1, p(450000)],
    [6, 'Rambu peringatan keselamatan (air dalam, arus deras, alat berat)', 'buah', 4, p(100000)],
    [6, 'Kerucut lalu lintas (traffic cone) jalan kerja alat berat', 'buah', 4, p(75000)],
    [6, 'Bendera/lampu peringatan dan pengatur lalu lintas alat berat', 'ls', 1, p(500000)],
    [7, 'Konsultasi dengan ahli keselamatan konstruksi (bila diperlukan)', 'ls', 0, p(2000000)],
    [8, 'Pemeriksaan alat berat, kistdam, dan stabilitas lereng galian sebelum dipakai', 'ls', 1, p(350000)],
    [8, 'Perahu/sampan penyelamat untuk pekerjaan di sungai/waduk (sewa)', 'bulan', M, p(1500000)],
  ];
}

export const smkkTotal = (rows) => rows.reduce((t, r) => t + num(r[3]) * num(r[4]), 0);

export function smkkState() {
  const st = S.set.smkk && typeof S.set.smkk === 'object' ? S.set.smkk : null;
  return { on: Boolean(st && st.on), bk: Boolean(st && st.bk), rows: st && Array.isArray(st.rows) ? st.rows : null };
}

/** The SMKK price: the breakdown total without BU & K (so the RAB amount equals it), or with. */
export function syncPrice() {
  const st = smkkState();
  const e = hsdOf(CODE) || S.hsd.find((x) => x.k === CODE);
  if (!st.on || !e) return;
  const T = smkkTotal(st.rows || []);
  const h = st.bk ? T : ROUND(T / (1 + num(S.set.oh) / 100), 2);
  e.h = Number.isFinite(h) && h > 0 ? h : 0;
}
priceHooks.beforeBuild.push(syncPrice);

const PREP = /persiapan|pendahuluan|mobilisasi|smkk|k3|umum|lump sum/i;

export function smkkApply() {
  const st = smkkState();
  S.hsd = S.hsd.filter((e) => e.k !== CODE);
  S.ahsp = S.ahsp.filter((a) => a.k !== CODE);
  if (!st.on) S.rab = S.rab.filter((r) => r.a !== CODE);
  else {
    S.hsd.push({ k: CODE, n: 'Biaya penerapan SMKK (sesuai rincian)', s: 'ls', h: 0, t: 'B' });
    S.ahsp.push({ k: CODE, n: 'Penerapan Sistem Manajemen Keselamatan Konstruksi (SMKK)', s: 'ls', d: '', u: 1, c: [{ k: CODE, q: 1 }] });
    if (!S.rab.some((r) => r.a === CODE)) {
      let g = S.bag.find((b) => PREP.test(b.n));
      if (!g) { newBag('Pekerjaan Persiapan'); g = S.bag.pop(); S.bag.unshift(g); }
      S.rab.push({ id: '', a: CODE, v: 1, u: 'Biaya penerapan SMKK', b: g.id });
    }
  }
  normalise();
  save();
}

/** "Simpan" of the dialog: keeps rows with a description, stores the flags and applies. */
export function smkkSave(rows, on, bk) {
  const kept = rows.filter((r) => String(r[1] ?? '').trim())
    .map(([c, n, s, v, h]) => [Number(c) || 0, String(n).trim(), String(s ?? ''), num(v), num(h)]);
  S.set.smkk = { on: Boolean(on), bk: Boolean(bk), rows: kept };
  smkkApply();
  return on ? `Biaya penerapan SMKK ${rp(smkkTotal(kept))} diterapkan di RAB.` : 'SMKK tidak diterapkan pada proyek ini.';
}

/** Report lines: per category its rows with volume above 0. */
export function smkkReport() {
  const st = smkkState();
  if (!st.on) return null;
  const rows = st.rows || [];
  const cats = CATS.map((n, i) => ({ no: i + 1, n, rows: rows.filter((r) => r[0] === i && num(r[3]) > 0) }))
    .filter((c) => c.rows.length);
  return { cats, total: smkkTotal(rows), bk: st.bk };
}
