// Light cells of the RAB table become fields only while they have focus, and focus survives a
// redraw: an element is known by its row (or group) and its field or command, not by identity,
// because every redraw replaces the whole table.

/** Where focus is, as text that still means the same control after a redraw. */
export function focusKey(root) {
  const el = document.activeElement;
  if (!el || el === root || !root.contains(el)) return null;
  const what = el.dataset.f ? `f:${el.dataset.f}` : el.dataset.act ? `act:${el.dataset.act}` : el.id ? `id:${el.id}` : null;
  if (!what) return null;
  const tr = el.closest('tr[data-id]');
  const grp = tr ? null : el.closest('[data-b]');
  const where = tr ? `r:${tr.dataset.id}` : grp ? `g:${grp.dataset.b}` : 't:';
  const caret = 'selectionStart' in el && el.selectionStart !== null ? [el.selectionStart, el.selectionEnd] : null;
  return { where, what, caret };
}

function findByKey(root, { where, what }) {
  const [scope, id] = [where.slice(0, 1), where.slice(2)];
  const box = scope === 'r' ? root.querySelector(`tr[data-id="${CSS.escape(id)}"]`)
    : scope === 'g' ? root.querySelector(`tr.grp-head[data-b="${CSS.escape(id)}"]`) : root;
  if (!box) return null;
  const [kind, name] = [what.slice(0, what.indexOf(':')), what.slice(what.indexOf(':') + 1)];
  const attr = kind === 'f' ? 'data-f' : kind === 'act' ? 'data-act' : 'id';
  return box.querySelector(`[${attr}="${CSS.escape(name)}"]`);
}

/** Puts focus (and the caret) back on the control a key names; a light cell opens its field. */
export function restoreFocus(root, key) {
  if (!key) return;
  const el = findByKey(root, key);
  if (!el) return;
  el.focus();
  const now = document.activeElement;
  if (key.caret && now && now.setSelectionRange) {
    try { now.setSelectionRange(key.caret[0], key.caret[1]); } catch { /* not a text field */ }
  }
}

/** Replaces a light cell by its field (built from `html`) and moves focus into it. */
export function openEditor(cell, html) {
  const tpl = document.createElement('template');
  tpl.innerHTML = html;
  const ed = tpl.content.firstElementChild;
  if (!ed) return null;
  ed.rabCell = cell;
  cell.replaceWith(ed);
  ed.focus();
  if (ed.setSelectionRange && !ed.readOnly) {
    const end = ed.value.length;
    try { ed.setSelectionRange(end, end); } catch { /* not a text field */ }
  }
  return ed;
}

/** Puts the light cell back when its field loses focus; a change already redrew or will. */
export function closeEditor(ed) {
  if (ed && ed.rabCell && ed.isConnected) ed.replaceWith(ed.rabCell);
}

/** The volume cell (or field) `dir` rows away from `el`, in table order. */
export function volumeNeighbour(root, el, dir) {
  const all = [...root.querySelectorAll('tr[data-id] [data-f="v"]')];
  const i = all.indexOf(el);
  return i < 0 ? null : all[i + dir] || null;
}
