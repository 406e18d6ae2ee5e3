// Small page helpers shared by the engine's views: escaping, notices, message boxes, files.
// Every piece of user or file text that goes into HTML passes through `esc`.
import { fmtTyping, checkTyped } from '../num.js';

const ENT = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };
export const esc = (s) => String(s ?? '').replace(/[&<>"']/g, (c) => ENT[c]);

export const $ = (sel, root = document) => root.querySelector(sel);

/** Transient notice; errors stay longer and go to the console log as well. */
export function toast(msg, kind = 'ok', ms = kind === 'err' ? 9000 : 4000) {
  if (!msg) return;
  let box = $('#toasts');
  if (!box) {
    box = document.createElement('div');
    box.id = 'toasts';
    document.body.append(box);
  }
  const el = document.createElement('div');
  el.className = `toast ${kind}`;
  el.textContent = msg;
  box.append(el);
  if (kind === 'err') console.error(msg);
  setTimeout(() => el.remove(), ms);
}

/**
 * A message box. `body` is trusted HTML built by the caller with `esc`; buttons are
 * [{label, value, primary}]. Resolves with the chosen value, null on Escape or outside click.
 * `onOpen(box)` lets a dialog wire its own controls; `read(box)` turns the box into the value
 * a primary button returns.
 */
export function modal({ title, body = '', buttons = [{ label: 'Tutup', value: null }], wide = false, onOpen, read }) {
  return new Promise((resolve) => {
    const back = document.createElement('div');
    back.className = 'modal-back';
    back.innerHTML = `<div class="modal${wide ? ' wide' : ''}" role="dialog" aria-label="${esc(title)}">
      <h3>${esc(title)}</h3><div class="modal-body">${body}</div>
      <div class="modal-btns">${buttons.map((b, i) => `<button type="button" data-i="${i}" class="${b.primary ? 'primary' : ''}">${esc(b.label)}</button>`).join('')}</div></div>`;
    const box = back.firstElementChild;
    const done = (v) => { document.removeEventListener('keydown', key); back.remove(); resolve(v); };
    const key = (e) => { if (e.key === 'Escape') done(null); };
    back.addEventListener('click', (e) => {
      if (e.target === back) return done(null);
      const b = e.target.closest('.modal-btns button');
      if (!b) return;
      const def = buttons[Number(b.dataset.i)];
      if (def.primary && read) {
        const v = read(box);
        if (v !== undefined) done(v);
      } else done(def.value);
    });
    document.addEventListener('keydown', key);
    document.body.append(back);
    onOpen?.(box, done);
    (box.querySelector('input, select, textarea') || box.querySelector('.primary'))?.focus();
  });
}

export const confirmBox = async (text, ok = 'Ya') =>
  (await modal({ title: 'Konfirmasi', body: `<p class="pre">${esc(text)}</p>`, buttons: [{ label: 'Batal', value: false }, { label: ok, value: true, primary: true }], read: () => true })) === true;

export const promptBox = (text) => modal({
  title: 'Konfirmasi', body: `<p class="pre">${esc(text)}</p><input type="text" class="wide" autocomplete="off">`,
  buttons: [{ label: 'Batal', value: null }, { label: 'OK', value: null, primary: true }],
  read: (box) => box.querySelector('input').value,
});

/** Saves a file through the desktop host when present, else as a browser download. */
export async function download(name, data, type = 'application/octet-stream') {
  const host = window.AmbarlisHost;
  if (host && typeof host.save === 'function') {
    try {
      const saved = await host.save(name, data);
      if (saved) toast(`File ${saved} disimpan.`);
    } catch (e) {
      toast(`File tidak bisa disimpan: ${e && e.message ? e.message : e}`, 'err');
    }
    return;
  }
  const url = URL.createObjectURL(new Blob([data], { type }));
  const a = Object.assign(document.createElement('a'), { href: url, download: name });
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}

/** Lets the user pick one file; resolves with the File or null. */
export function pickFile(accept) {
  return new Promise((resolve) => {
    const inp = Object.assign(document.createElement('input'), { type: 'file', accept });
    inp.addEventListener('change', () => resolve(inp.files[0] || null), { once: true });
    inp.addEventListener('cancel', () => resolve(null), { once: true });
    inp.click();
  });
}

/** Marks a refused field for 3.5 s and says why. */
function refuse(input, msg) {
  input.classList.add('bad');
  setTimeout(() => input.classList.remove('bad'), 3500);
  toast(msg, 'err');
}

/**
 * Checks a numeric field's text on change: refuses "-" and text without digits with their
 * messages, else calls `commit(value)`.
 */
export function commitNumber(input, kind, commit, detail = false) {
  const r = checkTyped(input.value, { kind, detail, prev: input.dataset.prev ?? '' });
  if (!r.ok) {
    input.value = r.text;
    refuse(input, r.msg);
    if (!/\d/.test(r.text)) return;
    const again = checkTyped(r.text, { kind, detail });
    if (again.ok) commit(again.v);
    return;
  }
  commit(r.v);
}

/** Price fields format themselves while typing (delegated from a view's root). */
export function formatPriceInput(e) {
  const input = e.target;
  if (!input.classList || !input.classList.contains('rp-in')) return;
  if (input.value.includes('-')) {
    input.value = input.value.replace(/-/g, '');
    refuse(input, 'Angka negatif tidak diterima.');
  }
  const { text, caret } = fmtTyping(input.value, input.selectionStart ?? input.value.length);
  if (text !== input.value) {
    input.value = text;
    input.setSelectionRange(caret, caret);
  }
}

/** Keeps focus and caret on the element with the same data-focus key across a redraw. */
export function keepFocus(root, draw) {
  const a = document.activeElement;
  const key = a && root.contains(a) ? a.dataset.focus : null;
  const pos = key && 'selectionStart' in a ? [a.selectionStart, a.selectionEnd] : null;
  draw();
  if (!key) return;
  const el = root.querySelector(`[data-focus="${CSS.escape(key)}"]`);
  if (!el) return;
  el.focus();
  if (pos && el.setSelectionRange) try { el.setSelectionRange(pos[0], pos[1]); } catch { /* not a text field */ }
}
