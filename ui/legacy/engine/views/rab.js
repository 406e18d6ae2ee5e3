// Tab "rab": groups with their rows, totals and the RAB's commands. Every change goes through
// rab-edit.js (which saves) and redraws the whole tab. The table is drawn as light cells
// (rab-lines.js); a cell becomes a field only while it has focus (rab-cells.js), so a redraw
// of a long RAB parses text instead of thousands of form fields.
import { S } from '../state.js';
import { calc, rabCSV, rabHooks, STD_GROUPS } from '../rab.js';
import * as E from '../rab-edit.js';
import { smkkState } from '../smkk.js';
import { toast, download, confirmBox, promptBox, commitNumber } from './ui.js';
import { openPicker } from './picker.js';
import { openBoqImport } from './boq-import-dialog.js';
import { openSmkk } from './smkk-dialog.js';
import { tabHtml, editorHtml } from './rab-lines.js';
import { focusKey, restoreFocus, openEditor, closeEditor, volumeNeighbour } from './rab-cells.js';

const call = (f, ...a) => { try { return f ? f(...a) : null; } catch { return null; } };

function rabParts(c, fill) {
  return tabHtml(c, {
    bag: S.bag, ppn: S.set.ppn, smkkOn: smkkState().on,
    suggest: (r) => call(rabHooks.suggest, r), span: call(rabHooks.span),
  }, fill);
}

/** The whole tab as text, every row drawn. */
export const rabHtml = (c = calc()) => rabParts(c).html;

async function exportCsv() {
  const gate = rabHooks.gate ? await rabHooks.gate() : 'ok';
  if (!gate) return;
  const f = rabCSV(calc(), gate === 'draft');
  await download(f.name, '\uFEFF' + f.text, 'text/csv');
}

async function addGroup() {
  const used = new Set(S.bag.map((b) => b.n));
  const free = STD_GROUPS.filter((n) => !used.has(n));
  const name = await promptBox(`Nama pekerjaan (kelompok), mis. Pekerjaan Persiapan${free.length ? `\nSaran: ${free.slice(0, 6).join(', ')}` : ''}`);
  return E.addGroup(name);
}

function addItem(b, redraw) {
  if (!S.ahsp.length) return toast('Impor AHSP dulu di tab AHSP.', 'err');
  openPicker((k) => { E.addRow(k, b); redraw(); });
}

async function groupAct(act, b, redraw) {
  if (act === 'add') return addItem(b, redraw);
  if (act === 'gup' || act === 'gdown') E.moveGroup(b, act === 'gup' ? -1 : 1);
  if (act === 'gdel') {
    const g = S.bag.find((x) => x.id === b);
    const n = E.groupRows(b).length;
    if (n && !(await confirmBox(`Hapus bagian “${g.n}” beserta ${n} pekerjaan di dalamnya?`, 'Hapus'))) return;
    E.delGroup(b);
  }
  redraw();
}

function rowAct(act, id, redraw) {
  if (act === 'code') return openPicker((k) => { E.setCode(id, k); redraw(); });
  if (act === 'vol') return rabHooks.openVolume ? rabHooks.openVolume(id) : toast('Tab Volume belum tersedia.', 'err');
  if (act === 'up' || act === 'down') E.moveRow(id, act === 'up' ? -1 : 1);
  if (act === 'del') E.delRow(id);
  redraw();
}

async function topAct(act, ctx, redraw) {
  if (act === 'addgroup') { if (await addGroup()) redraw(); return; }
  if (act === 'import') return openBoqImport(() => ctx.go('rab'));
  if (act === 'csv') return exportCsv();
  if (act === 'excel') return rabHooks.excel ? rabHooks.excel() : toast('Ekspor Excel belum tersedia.', 'err');
  if (act === 'report') return rabHooks.report ? rabHooks.report() : ctx.go('lap');
  if (act === 'smkk') return openSmkk(redraw);
}

function openCell(cell) {
  const id = cell.closest('tr[data-id]')?.dataset.id;
  const r = S.rab.find((x) => x.id === id);
  if (!r) return;
  const a = S.ahsp.find((x) => x.k === r.a) || null;
  openEditor(cell, editorHtml(cell.dataset.f, r, a, S.bag, call(rabHooks.suggest, r)));
}

// Pixels beyond the window whose rows are drawn at once; the rest follow in later tasks.
const NEAR_PX = 800;
const CHUNKS_PER_TASK = 4;
// Height of a chunk never laid out; the style sheet uses the same figure.
const CHUNK_PX = 1400;

function chunkSizes(view) {
  return view ? [...view.querySelectorAll('.rab-chunk')].map((c) => c.offsetHeight) : [];
}

/** Chunk positions of the last drawing that lie in or near the window; at first the top ones. */
function nearView(view) {
  if (!view) return new Set([0, 1]);
  const near = new Set();
  view.querySelectorAll('.rab-chunk').forEach((c, i) => {
    const r = c.getBoundingClientRect();
    if (r.bottom > -NEAR_PX && r.top < window.innerHeight + NEAR_PX) near.add(i);
  });
  return near;
}

// Chunks the browser has not laid out are sized by estimate; giving each new chunk the size its
// predecessor at the same place had keeps the page height, and so the scroll position, steady.
// An empty chunk holds its height until it is filled.
function applySizes(view, sizes) {
  view.querySelectorAll('.rab-chunk').forEach((c, i) => {
    if (sizes[i]) c.style.containIntrinsicSize = `auto ${sizes[i]}px`;
    if (!c.firstChild) c.style.height = `${sizes[i] || CHUNK_PX}px`;
  });
}

/** Fills the chunks left empty, a few per task, until the drawing is replaced. */
function fillLater(view, chunks) {
  const step = () => {
    if (!view.isConnected) return;
    const empty = [...view.querySelectorAll('.rab-chunk:empty')];
    empty.slice(0, CHUNKS_PER_TASK).forEach((c) => { c.innerHTML = chunks[Number(c.dataset.c)].html(); c.style.height = ''; });
    if (empty.length > CHUNKS_PER_TASK) setTimeout(step, 0);
  };
  setTimeout(step, 0);
}

/** Draws the tab in place of `old` (or into an empty root), rows near the window first. */
function paint(root, old, key) {
  const near = nearView(old);
  const sizes = chunkSizes(old);
  const { html, chunks } = rabParts(calc(), (i, keys) => near.has(i) || (key !== null && keys.includes(key.where)));
  if (old) old.outerHTML = html; else root.innerHTML = html;
  const view = root.querySelector(':scope > .rab-view');
  applySizes(view, sizes);
  fillLater(view, chunks);
}

/** Redraws the tab in place (the footer after it stays), keeping focus and its place on screen. */
function redrawIn(root) {
  const old = root.querySelector(':scope > .rab-view');
  if (!old) return;
  const key = focusKey(root);
  const top = document.activeElement?.getBoundingClientRect().top;
  paint(root, old, key);
  restoreFocus(root, key);
  const now = key && root.contains(document.activeElement) ? document.activeElement.getBoundingClientRect().top : null;
  if (now !== null && top !== undefined) window.scrollBy(0, now - top);
}

// Up/down arrows and Enter walk the volume column, so a bill can be typed row after row.
const VOLUME_STEP = { Enter: 1, ArrowDown: 1, ArrowUp: -1 };

function onKey(e, root) {
  const t = e.target;
  if (e.key === 'Enter' && t.matches('textarea.desc')) { e.preventDefault(); t.blur(); return; }
  if (!t.matches('input.vol') || !(e.key in VOLUME_STEP) || e.shiftKey || e.altKey || e.ctrlKey) return;
  const next = volumeNeighbour(root, t, VOLUME_STEP[e.key]);
  if (!next) return;
  e.preventDefault();
  next.focus();
}

function onChange(t, later) {
  const f = t.dataset.f;
  if (f === 'gn') {
    const b = t.closest('[data-b]').dataset.b;
    if (!E.renameGroup(b, t.value)) t.value = S.bag.find((g) => g.id === b)?.n || '';
    return later();
  }
  const id = t.closest('tr[data-id]')?.dataset.id;
  if (!id) return;
  if (f === 'u') E.setDesc(id, t.value);
  else if (f === 'v') return commitNumber(t, 'id', (v) => { E.setVolume(id, v); later(); });
  else if (f === 'd') E.setDuration(id, t.value);
  else if (f === 'b') E.moveRowTo(id, t.value);
  later();
}

// Focus events have no handler property, so each drawing swaps its listener for the last one.
const listeners = new WeakMap();
function listenOnce(root, type, fn) {
  const all = listeners.get(root) || {};
  if (all[type]) root.removeEventListener(type, all[type]);
  root.addEventListener(type, fn);
  listeners.set(root, { ...all, [type]: fn });
}

export function renderRab(root, ctx) {
  let pending = null;
  const redraw = () => { clearTimeout(pending); pending = null; redrawIn(root); };
  // A typed change redraws only after the browser has moved focus (Tab, a click elsewhere),
  // so the control the user went to exists when the table is replaced and is found again.
  const later = () => { clearTimeout(pending); pending = setTimeout(redraw, 0); };
  const mine = (e) => e.target.closest?.('.rab-view');
  paint(root, null, null);
  root.onclick = (e) => {
    const b = mine(e) && e.target.closest('button[data-act]');
    if (!b) return;
    const act = b.dataset.act;
    const tr = b.closest('tr[data-id]');
    if (tr) return rowAct(act, tr.dataset.id, redraw);
    const grp = b.closest('[data-b]');
    if (grp) return groupAct(act, grp.dataset.b, redraw);
    return topAct(act, ctx, redraw);
  };
  listenOnce(root, 'focusin', (e) => { if (mine(e) && e.target.matches('.cell[data-f]')) openCell(e.target); });
  listenOnce(root, 'focusout', (e) => { if (e.target.rabCell) closeEditor(e.target); });
  root.onkeydown = (e) => { if (mine(e)) onKey(e, root); };
  root.onchange = (e) => { if (mine(e)) onChange(e.target, later); };
}
