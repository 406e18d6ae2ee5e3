// The footer every tab ends with: previous tab, back to the top, next tab, in group order.
// The buttons carry `data-tab` / `data-top`, which the page's one click handler answers.
import { neighbours, tabLabel } from '../tabs.js';
import { esc } from './ui.js';

export function footerHtml(tab) {
  const { prev, next } = neighbours(tab);
  const to = (id, text) => `<button type="button" data-tab="${esc(id)}">${esc(text)}</button>`;
  return `<nav class="tab-foot" aria-label="Navigasi tab">${prev ? to(prev, `‹ ${tabLabel(prev)}`) : '<span></span>'}
    <button type="button" data-top="1">↑ Ke atas</button>
    ${next ? to(next, `${tabLabel(next)} ›`) : '<span></span>'}</nav>`;
}
