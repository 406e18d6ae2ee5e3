// Tab "set" (Proyek & pengaturan): project settings, the "Isi proyek" panel, the JSON project
// file and emptying the project.
import { S, save, projectFile, importProject, startBlank, emptyProject } from '../state.js';
import { fmtIn } from '../num.js';
import { esc, toast, download, pickFile, commitNumber } from './ui.js';

const TEXT_FIELDS = [
  ['proyek', 'Nama proyek / pekerjaan'], ['lok', 'Lokasi'], ['client', 'Pemilik / pemberi tugas'],
  ['ta', 'Tahun anggaran'], ['pembuat', 'Perusahaan / pembuat'], ['pj', 'Nama penandatangan'],
  ['jab', 'Jabatan penandatangan'], ['ttdK', 'Tempat tanda tangan'],
];
const NUM_FIELDS = [['oh', 'BU & K / overhead dan keuntungan (%)'], ['ppn', 'PPN (%)']];
const STEPS = [0, 1, 10, 100, 1000];

/** Project templates come from the templates feature when it is present. */
export const setHooks = { templates: () => [], newProject: null };

function fieldsHtml() {
  const text = TEXT_FIELDS.map(([k, label]) => `<label>${esc(label)}<input type="text" data-set="${k}" data-focus="set-${k}" value="${esc(S.set[k] ?? '')}"></label>`).join('');
  const nums = NUM_FIELDS.map(([k, label]) => `<label>${esc(label)}<input type="text" inputmode="decimal" class="num" data-setn="${k}" data-prev="${esc(fmtIn(S.set[k]))}" value="${esc(fmtIn(S.set[k]))}"></label>`).join('');
  const rhs = Number(S.set.rhs) || 0;
  return `<div class="grid2">${text}
    <label>Tanggal tanda tangan<input type="date" data-set="ttdT" value="${esc(S.set.ttdT ?? '')}"></label>
    ${nums}
    <label>Pembulatan harga satuan (Rp)<select data-set="rhs">${STEPS.map((v) => `<option value="${v}"${v === rhs ? ' selected' : ''}>${v ? v.toLocaleString('id-ID') : 'tanpa pembulatan'}</option>`).join('')}</select></label>
    <label class="span2">Catatan umum sumber harga<textarea data-set="hsrc" rows="2">${esc(S.set.hsrc ?? '')}</textarea></label></div>`;
}

function contentsHtml() {
  const tpl = setHooks.templates().map(([k, n]) => `<button type="button" data-tpl="${esc(k)}">Template: ${esc(n)}</button>`).join('');
  return `<section class="panel"><h3>Isi proyek</h3>
    <p class="muted">Di program desktop, satu file proyek berisi satu proyek. Template dan impor mengganti isi file ini setelah versi saat ini disimpan. Proyek lain dibuat lewat File › Baru atau File › Buka.</p>
    <div class="row">${tpl}<button type="button" data-act="blank">Kosongkan (mulai dari nol)</button>
    <button type="button" data-act="import">Impor file proyek versi HTML (.json)</button></div></section>
    <section class="panel"><h3>File proyek</h3><div class="row">
    <button type="button" id="psave" data-act="export">Simpan file proyek</button>
    <button type="button" class="danger" data-act="empty">Kosongkan data proyek ini</button></div></section>`;
}

async function act(name, ctx) {
  if (name === 'export') {
    const f = projectFile();
    return download(f.name, f.text, 'application/json');
  }
  if (name === 'import') {
    const file = await pickFile('.json,application/json');
    if (!file) return;
    const r = await importProject(await file.text(), file.name);
    toast(r.msg, r.ok ? 'ok' : 'err');
    return ctx.draw();
  }
  const msg = name === 'blank' ? await startBlank() : await emptyProject();
  toast(msg, /Dibatalkan|tidak/.test(msg) ? 'err' : 'ok');
  ctx.draw();
}

export function renderSet(root, ctx) {
  root.innerHTML = `<h2>Proyek &amp; pengaturan</h2>${fieldsHtml()}${contentsHtml()}`;
  root.onchange = (e) => {
    const t = e.target;
    if (t.dataset.set) {
      S.set[t.dataset.set] = t.dataset.set === 'rhs' ? Number(t.value) : t.value;
      save();
    } else if (t.dataset.setn) {
      commitNumber(t, 'n', (v) => { S.set[t.dataset.setn] = v; save(); t.dataset.prev = fmtIn(v); });
    }
  };
  root.onclick = (e) => {
    const b = e.target.closest('[data-act], [data-tpl]');
    if (!b) return;
    if (b.dataset.tpl && setHooks.newProject) setHooks.newProject(b.dataset.tpl);
    else if (b.dataset.act) act(b.dataset.act, ctx);
  };
}
