// Toasts and message boxes of the shell. Bodies are HTML: callers escape
// every text that comes from users or files before passing it here.
import { esc } from './shell-core.js';

let openBoxes = 0;
let logger = () => {};

/** Where error toasts and message boxes are logged. */
export function setLogger(fn) { logger = fn; }

/** Whether a message box is open (shortcuts are off meanwhile). */
export const modalOpen = () => openBoxes > 0;

function toastHost() {
  let host = document.getElementById('toasts');
  if (!host) {
    host = document.createElement('div');
    host.id = 'toasts';
    host.setAttribute('aria-live', 'polite');
    document.body.append(host);
  }
  return host;
}

// The log keeps what the user read, not the markup around it.
function plainText(html) {
  const t = document.createElement('template');
  t.innerHTML = String(html ?? '');
  return t.content.textContent.replace(/\s+/g, ' ').trim();
}

/** A transient note at the bottom; errors stay longer and are logged. */
export function toast(text, kind = 'info') {
  if (kind === 'err') logger('galat', text);
  const el = document.createElement('div');
  el.className = `toast ${kind === 'err' ? 'err' : kind === 'ok' ? 'ok' : 'info'}`;
  el.textContent = String(text ?? '');
  toastHost().append(el);
  setTimeout(() => el.remove(), kind === 'err' ? 6000 : 3200);
}

/**
 * A message box: resolves with the chosen button's value. Escape answers the
 * first button, Enter the primary (else the last), a click on an element of
 * the body with a data-v attribute answers that attribute's value.
 */
export function modal({ title, body, buttons = [{ label: 'Tutup', value: null, primary: true }], wide = false }) {
  return new Promise((resolve) => {
    openBoxes += 1;
    logger('pesan', `${title}: ${plainText(body)}`);
    const back = document.createElement('div');
    back.className = 'modal-back';
    const box = document.createElement('div');
    box.className = 'modal' + (wide ? ' wide' : '');
    box.setAttribute('role', 'dialog');
    box.setAttribute('aria-modal', 'true');
    box.innerHTML = `<h2 class="modal-title">${esc(title)}</h2><div class="modal-body">${body ?? ''}</div><div class="modal-buttons"></div>`;
    const bar = box.querySelector('.modal-buttons');
    const made = buttons.map((b) => {
      const el = document.createElement('button');
      el.type = 'button';
      el.textContent = b.label;
      el.className = b.primary ? 'primary' : b.danger ? 'danger' : '';
      el.addEventListener('click', () => done(b.value));
      bar.append(el);
      return el;
    });
    const primaryIndex = Math.max(buttons.findIndex((b) => b.primary), -1);
    const mainIndex = primaryIndex >= 0 ? primaryIndex : buttons.length - 1;
    const previous = document.activeElement;
    let settled = false;
    function done(value) {
      if (settled) return;
      settled = true;
      openBoxes -= 1;
      back.remove();
      document.removeEventListener('keydown', onKey, true);
      if (previous && typeof previous.focus === 'function') previous.focus();
      resolve(value);
    }
    function onKey(e) {
      if (e.key === 'Escape') { e.preventDefault(); e.stopPropagation(); done(buttons.length ? buttons[0].value : null); }
      else if (e.key === 'Enter' && e.target.tagName !== 'TEXTAREA' && !e.target.closest('.modal-buttons')) {
        e.preventDefault(); e.stopPropagation(); done(buttons.length ? buttons[mainIndex].value : null);
      }
    }
    box.querySelector('.modal-body').addEventListener('click', (e) => {
      const t = e.target.closest('[data-v]');
      if (t) done(t.getAttribute('data-v'));
    });
    document.addEventListener('keydown', onKey, true);
    back.append(box);
    document.body.append(back);
    if (made[mainIndex]) made[mainIndex].focus();
  });
}

/** A message box with one button "Tutup". */
export function alertBox(title, text) {
  return modal({ title, body: `<p>${esc(text)}</p>`, buttons: [{ label: 'Tutup', value: null, primary: true }] });
}

/** A confirmation box; `html` is already escaped by the caller. */
export async function confirm(html) {
  const v = await modal({
    title: 'Konfirmasi', body: `<p>${html}</p>`,
    buttons: [{ label: 'Batal', value: false }, { label: 'Lanjut', value: true, primary: true }],
  });
  return v === true;
}
