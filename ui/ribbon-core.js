// The shell's command vocabulary and the pure rules around it: the ribbon
// table, which commands need a project, keyboard shortcuts, the navigator's
// groups and the display preferences. No page access.

const go = (id) => ({ go: id });
const act = (name) => ({ act: name });
const run = (tab, sel) => ({ run: [tab, sel] });
const big = (label, icon, cmd, extra = {}) => ({ kind: 'big', label, icon, cmd, ...extra });
const small = (label, icon, cmd, extra = {}) => ({ kind: 'small', label, icon, cmd, ...extra });
const stack = (...items) => ({ kind: 'stack', items });
const group = (label, ...items) => ({ label, items });

/** The modules of the shell, in the order they are loaded. */
export const MODULES = [
  { id: 'bim', factory: 'createBim', label: 'Model 3D & BOQ', view: 'BIM · Model 3D & BOQ' },
  { id: 'docs', factory: 'createDocs', label: 'Pusat Dokumen', view: 'Pusat Dokumen' },
  { id: 'kon', factory: 'createKon', label: 'Keuangan proyek', view: 'Keuangan proyek' },
  { id: 'kal', factory: 'createKal', label: 'Kalkulator lapangan', view: 'Kalkulator lapangan' },
  { id: 'nil', factory: 'createNil', label: 'Estimasi & penilaian', view: 'Estimasi & penilaian' },
  { id: 'hrg', factory: 'createHrg', label: 'Harga & sumber', view: 'Harga & sumber' },
  { id: 'hid', factory: 'createHid', label: 'Hidrolika & pompa', view: 'Hidrolika & pompa' },
  { id: 'ukur', factory: 'createUkur', label: 'Penampang & STA', view: 'Penampang & STA' },
];
export const MODULE_IDS = MODULES.map((m) => m.id);

/** Views with their own properties-panel preference. */
export const PANE_VIEWS = ['docs', 'help', 'kon', 'kal', 'nil', 'hrg', 'hid', 'ukur'];

export const NEW_KINDS = [
  ['blank', 'Proyek kosong', 'Mulai dari nol: susun sendiri daftar pekerjaan dan volume.', 'file-plus'],
  ['irg', 'Rehabilitasi Saluran Irigasi Pasangan Batu (500 m)', 'Galian, pasangan batu mortar N, plesteran, bangunan bagi beton, pintu sorong.', 'channel'],
  ['bdg', 'Bendung Tetap Pasangan Batu & Beton (±20 m)', 'Pengalihan aliran, kistdam & pompa, tubuh bendung, kolam olak, pintu pembilas.', 'weir'],
  ['nrm', 'Normalisasi Sungai & Tanggul (2 km)', 'Galian alur long arm, tanggul dipadatkan, bronjong di belokan.', 'levee'],
  ['tbg', 'Perkuatan Tebing Bronjong & Cerucuk (300 m)', 'Cerucuk dolken, turap kayu, bronjong 3 lapis, krib batu.', 'layers'],
  ['smr', 'Sumur Bor Air Tanah Dalam (100 m)', 'Pilot hole, reaming, casing & screen 8", gravel pack, uji pemompaan.', 'water'],
  ['pnt', 'Pengaman Pantai Revetmen Armor (100 m)', 'Filter geotekstil, armor blok beton 0,4 ton, pelindung kaki.', 'wave'],
  ['krk', 'Pengerukan Sedimen Embung (±20.000 m³)', 'Excavator estafet, dump truck ke disposal area, TPS.', 'pump'],
  ['emb', 'Embung kecil (±10.000 m³)', 'Galian kolam, tanggul dipadatkan, pelindung lereng, pelimpah beton, outlet pipa & pintu.', 'water'],
  ['trs', 'Jaringan irigasi tersier U-ditch (1 km)', 'Galian, U-ditch pracetak 40×60, boks bagi tersier beton, urugan samping.', 'layers'],
].map(([id, title, desc, icon]) => ({ id, title, desc, icon }));

export const RIBBON = [
  { id: 'beranda', label: 'Beranda', groups: [
    group('Proyek', big('Baru', 'file-plus', act('new'), { key: 'Ctrl+N' }), big('Buka', 'folder-open', act('open'), { key: 'Ctrl+O' }),
      stack(small('Simpan', 'save', act('save'), { key: 'Ctrl+S' }), small('Simpan sebagai', 'save-as', act('saveAs'), { key: 'Ctrl+Shift+S' }),
        small('Tutup proyek', 'x', act('close'), { key: 'Ctrl+W' }))),
    group('Edit', stack(small('Urungkan', 'undo', act('undo'), { key: 'Ctrl+Z' }), small('Ulangi', 'redo', act('redo'), { key: 'Ctrl+Y' }))),
    group('Navigasi', big('Rekap', 'sigma', go('rek')), big('RAB', 'table', go('rab')), big('Laporan', 'file-text', go('lap'))),
    group('Perintah cepat', big('Cari fitur', 'search', act('find'), { key: 'Ctrl+K' }),
      stack(small('Tambah pekerjaan', 'list-plus', run('rab', '#addb')), small('Cetak / simpan PDF', 'printer', run('lap', '#prn')),
        small('Ekspor Excel berumus', 'sheet', run('lap', '#xl')))),
  ] },
  { id: 'perencanaan', label: 'Perencanaan', groups: [
    group('Kalkulator lapangan', big('Kalkulator lapangan', 'calculator', go('kal'))),
    group('Estimasi & penilaian', big('Estimasi & penilaian', 'activity', go('nil'))),
    group('Harga & sumber', big('Harga & sumber', 'tag', go('hrg'))),
    group('Hidrolika', big('Hidrolika & pompa', 'activity', go('hid'))),
    group('Data ukur', big('Penampang & STA', 'ruler', go('ukur'))),
    group('Proyek', big('Pengaturan proyek', 'settings', go('set'))),
    group('Anggaran', big('Rekap', 'sigma', go('rek')), big('RAB', 'table', go('rab')),
      stack(small('Tambah pekerjaan', 'list-plus', run('rab', '#addb')), small('Impor RAB dari Excel/CSV', 'import', run('rab', '#imrab')))),
    group('Analisa harga', big('AHSP', 'flask', go('ahsp')), big('HSP', 'calculator', go('hsp')), big('Harga dasar', 'tag', go('hsd')),
      stack(small('Impor harga SSH/HSPK', 'import', run('hsd', '#sshb')), small('Isi harga otomatis per lokasi', 'tag', act('hsdAuto')))),
    group('Kuantitas', big('Volume, penampang & STA', 'channel', go('vol'))),
    group('Redido Zori Air', big('Produktivitas alat berat', 'hammer', run('ahsp', '#prdo')),
      stack(small('Harga bahan di lokasi (angkut)', 'truck', run('hsd', '#hlok')), small('Biaya SMKK', 'shield', run('rab', '#smk')),
        small('Kebutuhan alat berat', 'calculator', go('alat'))),
      stack(small('Rencana pengeringan & aliran', 'pump', act('docs:dewa')), small('AHSP manual', 'flask', run('ahsp', '#na')))),
  ] },
  { id: 'kebutuhan', label: 'Kebutuhan', groups: [
    group('Redido daya', big('Material', 'package', go('mat')), big('Tenaga kerja', 'users', go('tk')), big('Alat', 'truck', go('alat'))),
  ] },
  { id: 'pelaksanaan', label: 'Pelaksanaan', groups: [
    group('Waktu', big('Jadwal & Kurva S', 'chart', go('jad')), big('Monitoring progres', 'activity', go('mon'))),
    group('Lapangan', big('Laporan lapangan', 'camera', go('lh')),
      stack(small('Rencana pengeringan', 'pump', act('docs:dewa')), small('Uji fungsi pintu & pengaliran', 'gate', act('docs:uji_alir')),
        small('Rencana O&P', 'water', act('docs:op')))),
    group('Keuangan', big('Termin & arus kas', 'wallet', go('ter'))),
    group('Dokumen pelaksanaan', big('Laporan 1 halaman', 'chart', act('docs:lap1')),
      stack(small('BA kemajuan pekerjaan', 'stamp', act('docs:ba_prog')), small('BA pembayaran termin', 'stamp', act('docs:ba_ter')),
        small('Laporan harian (muka air & pompa)', 'clipboard', act('docs:lh_sda')))),
  ] },
  { id: 'kontrak', label: 'Kontrak & Tender', groups: [
    group('Tender', big('BQ & penawaran', 'clipboard', go('bq')), stack(small('Ekspor BQ tanpa harga', 'export', run('bq', '#bqx')))),
    group('Kontrak', big('Revisi & CCO', 'repeat', go('rev')), big('TKDN', 'flag', go('tkdn'))),
    group('Perubahan & arsip', big('CCO dari revisi model', 'repeat', act('docs:cco')), big('Eskalasi harga', 'percent', act('docs:esk')),
      big('Register & transmittal', 'archive', act('docs:reg'))),
  ] },
  { id: 'kontraktor', label: 'Kontraktor', groups: [
    group('Keuangan proyek', big('Ringkasan & laba-rugi', 'chart', act('kon:ring')), big('Pengeluaran', 'wallet', act('kon:exp')),
      big('Kas proyek', 'sigma', act('kon:kas'))),
    group('Lapangan', big('Upah & absensi', 'users', act('kon:upah')), big('Material & stok', 'package', act('kon:mat')),
      big('Log alat', 'truck', act('kon:alat'))),
    group('Terkait', big('Monitoring progres', 'activity', go('mon')),
      stack(small('Termin & arus kas', 'wallet', go('ter')), small('Jadwal & Kurva S', 'chart', go('jad')))),
  ] },
  { id: 'dokumen', label: 'Dokumen', groups: [
    group('Pusat Dokumen', big('Pusat Dokumen', 'files', go('docs')),
      stack(small('Spesifikasi khusus / teknis', 'book', act('docs:rks')), small('Metode pelaksanaan', 'layers', act('docs:metode')),
        small('MC-0 pemeriksaan bersama', 'ruler', act('docs:mc0'))),
      stack(small('BA serah terima lapangan', 'stamp', act('docs:ba_lap')), small('Permohonan izin kerja', 'clipboard', act('docs:req')),
        small('BA serah terima (PHO)', 'stamp', act('docs:ba_pho')))),
    group('Laporan', big('Laporan', 'file-text', go('lap')), big('Cover', 'book', go('cov')),
      stack(small('Cetak / simpan PDF', 'printer', run('lap', '#prn')), small('Ekspor Excel berumus', 'sheet', run('lap', '#xl')),
        small('Back-up volume model', 'cube', act('docs:bk_ifc')))),
    group('Mutu', big('Validasi & audit', 'shield', go('val')),
      stack(small('Rencana pengujian mutu', 'shield', act('docs:rmk')), small('Uji fungsi pintu & pengaliran', 'gate', act('docs:uji_alir')),
        small('Back-up kuantitas per STA', 'ruler', act('docs:bk_sta')))),
    group('Keamanan data', big('Cadangan & versi', 'history', go('aman')),
      stack(small('Simpan versi sekarang', 'history', run('aman', '#vnew')), small('Cadangkan semua proyek', 'archive', run('aman', '#bkall')))),
    group('Bantuan', big('Panduan', 'help', go('help'), { key: 'F1' }), big('Video tutorial', 'play', go('vid')),
      stack(small('Panduan rinci per tab', 'book', go('pan')), small('Laporkan masalah', 'alert', act('report')))),
  ] },
  { id: 'bim', label: 'BIM', groups: [
    group('Model IFC', big('Impor IFC', 'import', act('bim:import')), big('Model 3D & BOQ', 'cube', go('bim'))),
    group('BOQ', big('Kirim ke RAB', 'table', act('bim:send')),
      stack(small('Ekspor BOQ (CSV)', 'export', act('bim:csv')), small('Back-up volume (cetak)', 'file-text', act('bim:backup')),
        small('Daftar potong besi', 'export', act('bim:cut')), small('Back-up kuantitas per STA', 'ruler', act('bim:sta'))),
      stack(small('Laporan validasi', 'shield', act('bim:val')), small('Pandangan awal 3D', 'zoom-reset', act('bim:fit')))),
  ] },
  { id: 'tampilan', label: 'Tampilan', groups: [
    group('Panel', big('Navigator', 'sidebar-left', act('toggle:nav'), { toggle: 'nav' }),
      big('Properti', 'sidebar-right', act('toggle:props'), { toggle: 'props' }),
      big('Tabel ringkas', 'rows', act('toggle:compact'), { toggle: 'compact' })),
    group('Tema', stack(small('Ikuti sistem', 'monitor', act('theme:system'), { radio: 'system' }),
      small('Terang', 'sun', act('theme:light'), { radio: 'light' }), small('Gelap', 'moon', act('theme:dark'), { radio: 'dark' }))),
    group('Perbesaran', big('Perbesar', 'zoom-in', act('zoom:in'), { key: 'Ctrl+=' }), big('Perkecil', 'zoom-out', act('zoom:out'), { key: 'Ctrl+-' }),
      big('100%', 'zoom-reset', act('zoom:reset'), { key: 'Ctrl+0' })),
  ] },
];

const NEEDS_PROJECT = new Set(['docs', 'save', 'saveAs', 'close', 'find', 'hsdAuto', 'zoom:in', 'zoom:out', 'zoom:reset',
  'bim:import', 'bim:send', 'bim:csv', 'bim:val', 'bim:fit', 'bim:cut', 'bim:backup', 'bim:sta', 'undo', 'redo']);
const MODULE_ACTION = /^(docs|kon|kal|nil|hrg|hid|ukur):/;

/** Whether a command can only run while an engine is ready. */
export function needsProject(cmd) {
  if (!cmd || cmd.soon !== undefined) return false;
  if (cmd.go !== undefined) return cmd.go !== 'help';
  if (cmd.run !== undefined) return true;
  if (cmd.act !== undefined) return NEEDS_PROJECT.has(cmd.act) || MODULE_ACTION.test(cmd.act);
  return false;
}

/** Tooltip of a ribbon item. */
export function itemTip(item) {
  if (item.cmd && item.cmd.soon !== undefined) return String(item.cmd.soon);
  return item.key ? `${item.label} (${item.key})` : item.label;
}

const NOT_TEXT_INPUTS = new Set(['checkbox', 'radio', 'button', 'submit', 'range', 'color', 'file']);

/** Whether an element (or a plain {tagName, type, isContentEditable} record) is a text field. */
export function isTextField(el) {
  if (!el) return false;
  if (el.isContentEditable) return true;
  const tag = String(el.tagName || '').toUpperCase();
  if (tag === 'TEXTAREA') return true;
  return tag === 'INPUT' && !NOT_TEXT_INPUTS.has(String(el.type || 'text').toLowerCase());
}

/**
 * The command a key event stands for, or null. `inText` tells whether the
 * event's target is a text field, where Ctrl+Z/Y keep their editing meaning.
 * Special results: {ribbon: 'toggle'} and {backstage: 'close'}.
 */
export function shortcutCommand(e, { inText = false, backstageOpen = false } = {}) {
  const ctrl = !!(e.ctrlKey || e.metaKey);
  const key = String(e.key || '');
  const lower = key.toLowerCase();
  if (key === 'Escape' && backstageOpen) return { backstage: 'close' };
  if (key === 'F1') return ctrl ? { ribbon: 'toggle' } : go('help');
  if (key === 'F3') return act('find');
  if (!ctrl) return null;
  if (lower === 'n' && !e.shiftKey) return act('new');
  if (lower === 'o') return act('open');
  if (lower === 's') return act(e.shiftKey ? 'saveAs' : 'save');
  if (lower === 'w') return act('close');
  if (lower === 'k') return act('find');
  if (lower === 'z' && !inText) return act(e.shiftKey ? 'redo' : 'undo');
  if (lower === 'y' && !inText) return act('redo');
  if (key === '=' || key === '+') return act('zoom:in');
  if (key === '-') return act('zoom:out');
  if (key === '0') return act('zoom:reset');
  return null;
}

export const TAB_ICONS = {
  set: 'settings', rek: 'sigma', rab: 'table', ahsp: 'flask', hsp: 'calculator', hsd: 'tag', vol: 'ruler', mat: 'package',
  tk: 'users', alat: 'truck', jad: 'chart', mon: 'activity', lh: 'camera', ter: 'wallet', bq: 'clipboard', rev: 'repeat',
  tkdn: 'flag', val: 'shield', aman: 'history', cov: 'book', lap: 'file-text', pan: 'help', vid: 'play', bim: 'cube',
  docs: 'files', kon: 'briefcase', kal: 'calculator', nil: 'activity', hrg: 'tag', hid: 'activity', ukur: 'ruler',
};
export const tabIcon = (id) => TAB_ICONS[id] || 'file-text';

function insertAfter(groups, anchor, id, fallbackName) {
  const g = groups.find((x) => x.ids.includes(anchor));
  if (g) g.ids.splice(g.ids.indexOf(anchor) + 1, 0, id);
  else groups.push({ name: fallbackName, ids: [id] });
}

/**
 * The navigator's groups: the engine's groups with the modules inserted.
 * `engineGroups` is the engine's [name, ids] list.
 */
export function navGroups(engineGroups) {
  const groups = (engineGroups || []).map(([name, ids]) => ({ name: String(name), ids: [...ids] }));
  groups.splice(Math.min(1, groups.length), 0, { name: 'BIM', ids: ['bim'] });
  const docs = groups.find((g) => g.name.startsWith('Dokumen'));
  if (docs) docs.ids.unshift('docs');
  else groups.push({ name: 'Dokumen', ids: ['docs'] });
  insertAfter(groups, 'ter', 'kon', 'Keuangan');
  insertAfter(groups, 'hsd', 'kal', 'Kalkulator lapangan');
  insertAfter(groups, 'hsd', 'nil', 'Estimasi & penilaian');
  insertAfter(groups, 'hsd', 'hrg', 'Harga & sumber');
  insertAfter(groups, 'vol', 'hid', 'Hidrolika & pompa');
  insertAfter(groups, 'vol', 'ukur', 'Penampang & STA');
  return groups;
}

/** Navigator label of an id: the engine's tab label or the module's. */
export function navLabel(id, engineTabs) {
  const m = MODULES.find((x) => x.id === id);
  if (m) return m.label;
  const t = (engineTabs || []).find((x) => x[0] === id);
  return t ? t[1] : id;
}

/** Status-bar name of a view. */
export function viewName(view, tab, engineTabs) {
  if (view === 'help') return 'Panduan';
  const m = MODULES.find((x) => x.id === view);
  if (m) return m.view;
  const t = (engineTabs || []).find((x) => x[0] === tab);
  return t ? t[1] : '';
}

export const PREFS_KEY = 'ambarlis-desktop-prefs';
export const PREF_DEFAULTS = Object.freeze({
  nav: true, props: true, compact: true, navW: 232, propsW: 288, zoom: 1, theme: 'system',
  ribbon: 'beranda', collapsed: false, closedGroups: [],
});
export const PANE_MIN = 180;
export const PANE_MAX = 460;

/** Preferences: the stored JSON object merged over the defaults; unreadable counts as empty. */
export function readPrefs(text) {
  let stored = {};
  try {
    const v = JSON.parse(text);
    if (v && typeof v === 'object' && !Array.isArray(v)) stored = v;
  } catch { /* unreadable counts as empty */ }
  const prefs = { ...PREF_DEFAULTS, closedGroups: [], ...stored };
  if (!Array.isArray(prefs.closedGroups)) prefs.closedGroups = [];
  return prefs;
}

/** A pane width dragged by the user, held within bounds. */
export const clampPane = (w) => Math.round(Math.min(PANE_MAX, Math.max(PANE_MIN, Number(w) || PANE_MIN)));

/** Whether the properties panel shows in a view. */
export function propsVisible(prefs, view) {
  return PANE_VIEWS.includes(view) ? !!prefs.docsProps : !!prefs.props;
}
