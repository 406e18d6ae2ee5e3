// The feature search dialog (`AGN.find`, Ctrl+K): every tab and command, filtered as the user
// types; ↑/↓ move, Enter opens, Esc closes.
import { esc } from './views/ui.js';
import { featureItems, filterFeatures, CLICKED, AUTO_PRICE } from './agn-features.js';

export const SHOW_DELAY_MS = 60;
export const HIGHLIGHT_MS = 2500;

const CSS = `.find-list { list-style: none; margin: .5rem 0 0; padding: 0; max-height: 60vh; overflow: auto; }
.find-list li { padding: .3rem .5rem; border-radius: 4px; cursor: pointer; }
.find-list li.on { background: #e3eef8; }
.find-hit { outline: 3px solid #f2b705; outline-offset: 2px; }`;

function addStyle() {
  if (document.getElementById('find-style')) return;
  const s = document.createElement('style');
  s.id = 'find-style';
  s.textContent = CSS;
  document.head.append(s);
}

/** Opens the search; `nav` = {go(tab), hsdAuto()}. */
export function openFind(nav) {
  if (document.querySelector('.find-back')) return;
  addStyle();
  const items = featureItems();
  let shown = items;
  let at = 0;
  const back = document.createElement('div');
  back.className = 'modal-back find-back';
  back.innerHTML = `<div class="modal" role="dialog" aria-label="Cari fitur">
    <input type="search" class="wide" placeholder="Cari fitur atau perintah…" autocomplete="off" aria-label="Cari fitur">
    <ul class="find-list" role="listbox"></ul></div>`;
  const input = back.querySelector('input');
  const ul = back.querySelector('ul');
  const close = () => back.remove();
  const draw = () => {
    ul.innerHTML = shown.length
      ? shown.map((it, i) => `<li role="option" data-i="${i}" class="${i === at ? 'on' : ''}"><strong>${esc(it.label)}</strong> <span class="muted">${esc(it.group)}</span></li>`).join('')
      : '<li class="muted">Tidak ditemukan.</li>';
    ul.querySelector('li.on')?.scrollIntoView({ block: 'nearest' });
  };
  const choose = (it) => { close(); if (it) openFeature(it, nav); };
  input.addEventListener('input', () => { shown = filterFeatures(items, input.value); at = 0; draw(); });
  input.addEventListener('keydown', (e) => {
    if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
      e.preventDefault();
      if (shown.length) at = (at + (e.key === 'ArrowDown' ? 1 : shown.length - 1)) % shown.length;
      draw();
    } else if (e.key === 'Enter') { e.preventDefault(); choose(shown[at]); }
    else if (e.key === 'Escape') { e.preventDefault(); close(); }
  });
  back.addEventListener('click', (e) => {
    if (e.target === back) return close();
    const li = e.target.closest('li[data-i]');
    if (li) choose(shown[Number(li.dataset.i)]);
  });
  document.body.append(back);
  draw();
  input.focus();
}

function openFeature(it, nav) {
  if (it.kind === 'tab') { nav.go(it.id); return; }
  if (it.label === AUTO_PRICE) nav.hsdAuto(); else nav.go(it.tab);
  if (!it.sel) return;
  setTimeout(() => {
    const el = document.querySelector(it.sel);
    if (!el) return;
    el.scrollIntoView({ block: 'center' });
    el.classList.add('find-hit');
    setTimeout(() => el.classList.remove('find-hit'), HIGHLIGHT_MS);
    if (CLICKED.has(it.sel)) el.click();
  }, SHOW_DELAY_MS);
}

/** Ctrl+K inside the engine opens the search. */
export function installFindKey(nav) {
  document.addEventListener('keydown', (e) => {
    if ((e.ctrlKey || e.metaKey) && !e.altKey && e.key.toLowerCase() === 'k') {
      e.preventDefault();
      openFind(nav);
    }
  });
}
