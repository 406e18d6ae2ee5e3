// The analysis picker: recently used analyses, search with a division filter, "+ AHSP manual".
import { S } from '../state.js';
import { divs } from '../search.js';
import { pickList } from '../pick.js';
import { touchRecent } from '../rab-edit.js';
import { rp } from '../num.js';
import { esc, modal } from './ui.js';
import { openAhspEditor } from './analysis-editor.js';

function listHtml(q, div) {
  const v = pickList(q, div);
  const rows = v.items.map(({ a, hs, ic }) => `<li><button type="button" class="pick" data-k="${esc(a.k)}">
    <span class="pick-n">${esc(a.n)}<small class="muted">${esc(a.k)}${a.u ? ' – AHSP manual' : ''} · ${esc(a.d || '')}${a.g ? ' · ' + esc(a.g) : ''}</small></span>
    <span class="pick-p">${ic ? '<span class="err">harga belum lengkap</span>' : `${esc(rp(hs))}<small class="muted"> per ${esc(a.s)}</small>`}</span></button></li>`).join('');
  return `${v.empty ? `<p class="muted">${esc(v.empty)}</p>` : `<ul class="picklist">${rows}</ul>`}<p class="muted pick-foot">${esc(v.footer)}</p>`;
}

/** Lets the user choose one analysis; `done(code)` is called with the choice. */
export function openPicker(done, { q = '' } = {}) {
  const options = divs(S.ahsp).map((d) => `<option value="${esc(d)}">${esc(d)}</option>`).join('');
  const body = `<div class="row"><input type="search" class="wide" name="q" value="${esc(q)}" placeholder="Cari: galian saluran, bronjong, pasangan batu tipe N" autocomplete="off">
    <select name="div"><option value="">Semua divisi</option>${options}</select>
    <button type="button" data-act="manual">+ AHSP manual</button></div><div class="pick-body">${listHtml(q, '')}</div>`;
  return modal({
    title: 'Pilih AHSP', wide: true, body,
    onOpen: (box, close) => {
      const read = () => [box.querySelector('[name=q]').value, box.querySelector('[name=div]').value];
      const refresh = () => { box.querySelector('.pick-body').innerHTML = listHtml(...read()); };
      // Only the division filter refreshes on change: the search field's change fires when it
      // loses focus, which would replace the line being clicked between press and release.
      box.addEventListener('input', refresh);
      box.querySelector('[name=div]').addEventListener('change', refresh);
      const choose = (k) => { touchRecent(k); close(k); done(k); };
      box.addEventListener('click', (e) => {
        const b = e.target.closest('.pick');
        if (b) return choose(b.dataset.k);
        if (e.target.closest('[data-act=manual]')) { close(null); openAhspEditor(null, (k) => { touchRecent(k); done(k); }); }
      });
    },
  });
}
