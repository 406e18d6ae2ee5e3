// Tab "rek" (Rekap): key figures, signature fields and notes, the recapitulation section and
// the cost composition.
import { S, save } from '../state.js';
import { calc, composition } from '../rab.js';
import { rekap, unpriced, rekapHooks } from '../rekap.js';
import { rp, fq, num } from '../num.js';
import { esc, keepFocus } from './ui.js';

const DOTS = '.................................';

export function rekapSectionHtml(r) {
  const notes = r.notes === null ? '' : r.blankNotes
    ? '<p>Catatan:</p><ol class="blank"><li></li><li></li><li></li></ol>'
    : `<p>Catatan:</p><ol>${r.notes.map((n) => `<li>${esc(n)}</li>`).join('')}</ol>`;
  return `<table class="list rekap">${r.lines.map((l) => `<tr><td>${l.no}</td><td>${esc(l.n)}</td><td class="num">${esc(rp(l.sum))}</td></tr>`).join('')}
    <tr><td></td><th>Jumlah</th><td class="num">${esc(rp(r.sub))}</td></tr>
    <tr><td></td><th>PPN ${fq(r.ppnPct)}%</th><td class="num">${esc(rp(r.ppn))}</td></tr>
    <tr><td></td><th>Total</th><td class="num">${esc(rp(r.total))}</td></tr>
    <tr><td></td><th>Dibulatkan</th><td class="num" id="rek-bul">${esc(rp(r.bul))}</td></tr></table>
    <p><em>Terbilang: ${esc(r.words)}</em></p>${notes}
    <div class="sign"><p>${esc(r.place || DOTS)}, ${esc(r.date || DOTS)}</p><p>Disusun oleh,</p><p>${esc(r.maker)}</p><br><br>
    <p>${r.name ? `<u>${esc(r.name)}</u>` : `(${DOTS})`}</p>${r.title ? `<p>${esc(r.title)}</p>` : ''}</div>
    ${r.verified ? `<p class="muted">${esc(r.verified)}</p>` : ''}`;
}

function cards(c) {
  const miss = unpriced(c).length;
  const peak = rekapHooks.peak ? rekapHooks.peak() : null;
  const span = rekapHooks.span ? rekapHooks.span() : null;
  return `<div class="cards">
    <div class="card"><small>Total RAB (termasuk PPN ${fq(num(S.set.ppn))}%)</small><strong id="rek-total">${esc(rp(c.total))}</strong><small>Dibulatkan ${esc(rp(c.bul))}</small></div>
    <div class="card"><small>Jumlah pekerjaan</small><strong>${c.rows.length} item</strong><small>${c.gs.length} bagian</small></div>
    <div class="card"><small>Durasi pelaksanaan</small><strong>${span ? `${span.T} hari kerja` : '–'}</strong></div>
    <div class="card"><small>Tenaga kerja puncak</small><strong>${peak ? `${peak} orang/hari` : '–'}</strong></div>
    <div class="card"><small>Komponen belum berharga</small><strong>${miss ? `${miss} item` : 'Lengkap'}</strong>${miss ? '<button type="button" data-tab="hsd">Buka Harga dasar</button>' : ''}</div></div>
    ${miss ? `<p class="err">${miss} komponen terpakai belum berharga, jadi total RAB belum lengkap.</p>` : ''}`;
}

function fields() {
  const f = (k, label, type = 'text') => `<label>${label}<input type="${type}" data-set="${k}" data-focus="rk-${k}" value="${esc(S.set[k] ?? '')}"></label>`;
  return `<div class="grid2">${f('ttdK', 'Tempat')}${f('ttdT', 'Tanggal', 'date')}${f('pj', 'Nama penyusun')}${f('jab', 'Jabatan')}
    <label class="span2">Catatan rekapitulasi (satu catatan per baris)<textarea data-set="rcat" rows="3">${esc(S.set.rcat ?? '')}</textarea></label>
    <label>Kolom catatan di laporan<select data-set="rcm"><option value=""${S.set.rcm !== 'tidak' ? ' selected' : ''}>Tampilkan (kosong = garis isian)</option><option value="tidak"${S.set.rcm === 'tidak' ? ' selected' : ''}>Jangan tampilkan</option></select></label></div>`;
}

function compositionHtml(c) {
  const k = composition(c);
  return `<h3>Komposisi biaya</h3><table class="list">${k.lines.map((l) => `<tr><td>${esc(l.n)}</td><td class="num">${esc(rp(l.v))}</td><td class="num">${fq(l.pct)}%</td></tr>`).join('')}
    <tr><th>Jumlah</th><td class="num">${esc(rp(k.total))}</td><td class="num">${fq(k.pct)}%</td></tr></table>`;
}

export function renderRek(root, ctx) {
  const c = calc();
  if (!c.rows.length) {
    root.innerHTML = '<h2>Rekap</h2><p class="muted">Belum ada pekerjaan. Mulai dari tab RAB.</p>';
    return;
  }
  root.innerHTML = `<h2>Rekap</h2>${cards(c)}${fields()}<section class="panel">${rekapSectionHtml(rekap(c))}</section>${compositionHtml(c)}
    <div class="row"><button type="button" data-act="print">Cetak rekapitulasi</button><button type="button" data-tab="lap">Buka Laporan</button></div>`;
  root.onchange = (e) => {
    const k = e.target.dataset.set;
    if (!k) return;
    const v = e.target.value;
    if (v === '') delete S.set[k]; else S.set[k] = v;
    save();
    keepFocus(root, () => renderRek(root, ctx));
  };
  root.onclick = (e) => { if (e.target.dataset.act === 'print') window.print(); };
}
