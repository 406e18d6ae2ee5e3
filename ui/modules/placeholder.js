// Stand-in for a module that is not part of the program yet: it offers the
// module interface and shows a plain note, so the shell treats it like any other.
import { esc } from '../shell-core.js';

const NOTE = 'Modul ini sedang disiapkan.';

export function createPlaceholder(label) {
  let root = null;
  const draw = () => {
    if (root) root.innerHTML = `<div class="placeholder"><h2>${esc(label)}</h2><p>${NOTE}</p></div>`;
  };
  return {
    placeholder: true,
    mount(el) { root = el; draw(); },
    load() {},
    clear() {},
    show() {},
    hide() {},
    render: draw,
    props(panel) { panel.innerHTML = `<section class="pp-sec"><h3>${esc(label)}</h3><p class="muted">${NOTE}</p></section>`; },
    open() {},
    hasModel: () => false,
    state: () => null,
  };
}
