// Tab "hsp": the unit-price list of the analyses used by the RAB, and each analysis sheet.
import { calc } from '../rab.js';
import { hspList, hspNote, sheet } from '../analysis.js';
import { rp, fq } from '../num.js';
import { esc } from './ui.js';

export function sheetHtml(a) {
  const s = sheet(a);
  const blocks = s.blocks.map((b) => `<tr class="grp-head"><th colspan="6">${b.title}</th></tr>
    ${b.lines.map((l) => `<tr><td>${esc(l.n)}</td><td class="code">${esc(l.k)}</td><td>${esc(l.s)}</td><td class="num">${fq(l.q)}</td><td class="num">${esc(rp(l.h))}</td><td class="num">${esc(rp(l.j))}</td></tr>`).join('')}
    <tr><td colspan="5">${b.sumLabel}</td><td class="num">${esc(rp(b.sum))}</td></tr>`).join('');
  return `<h4>${esc(s.head)}</h4><table class="list sheet"><thead><tr><th>Uraian</th><th>Kode</th><th>Sat.</th><th>Koefisien</th><th>Harga</th><th>Jumlah</th></tr></thead><tbody>${blocks}
    <tr><th colspan="5">${esc(s.labels.D)}</th><td class="num">${esc(rp(s.D))}</td></tr>
    <tr><th colspan="5">${esc(s.labels.E)}</th><td class="num">${esc(rp(s.E))}</td></tr>
    <tr><th colspan="5">${esc(s.labels.F)}</th><td class="num">${esc(rp(s.F))}</td></tr>
    ${s.rhs ? `<tr><th colspan="5">${esc(s.labels.R)}</th><td class="num">${esc(rp(s.R))}</td></tr>` : ''}</tbody></table>`;
}

export function renderHsp(root) {
  const used = calc().used;
  if (!used.length) {
    root.innerHTML = '<h2>HSP</h2><p class="muted">Belum ada pekerjaan. Mulai dari tab RAB.</p>';
    return;
  }
  const L = hspList(used);
  root.innerHTML = `<h2>HSP</h2><table class="list"><thead><tr><th>Kode</th><th>Uraian</th><th>Sat.</th><th>Upah (A)</th><th>Bahan (B)</th><th>Alat (C)</th><th>Jumlah (D)</th><th>BU &amp; K</th><th>Harga satuan</th></tr></thead><tbody>
    ${L.map((x) => `<tr><td class="code">${esc(x.k)}</td><td>${esc(x.n)}</td><td>${esc(x.s)}</td>${[x.A, x.B, x.C, x.D, x.E, x.hs].map((v) => `<td class="num">${esc(rp(v))}</td>`).join('')}</tr>`).join('')}</tbody></table>
    <p class="muted">${esc(hspNote())}</p><h3>Analisa harga satuan</h3>${used.map(sheetHtml).join('')}`;
}
