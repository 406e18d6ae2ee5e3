// The engine interface `AGN`: the one object through which the shell and the modules reach the
// estimate. Built from a small `page` object (current tab, tab switch, element lookup, a wait,
// the feature search) so that node tests drive the same members without a page.
import { S, env, save, saveNow, hooks, startBlank } from './state.js';
import { TABS, GROUPS } from './tabs.js';
import { num } from './num.js';
import { openAutoPanel } from './views/hsd.js';
import { setHooks } from './views/set.js';
import { CMDS, tableCopy } from './agn-features.js';
import { agnHooks } from './agn-hooks.js';
import { undoRec, undoReset, undo, redo, undoState } from './undo.js';
import { addRab, rabRow, rabRows, ifcRows, removeIfcRows } from './agn-rows.js';
import { hsdList, hsdUsed, hsdSet, ikk } from './agn-prices.js';
import {
  ahspInfo, ahspFind, srcInfo, lockInfo, lock, lockDiff, summary, docData, photos,
} from './agn-rab.js';

export const RUN_TRIES = 40;
export const RUN_EVERY_MS = 50;
export const SEEN_KEY = 'sda-vt-seen';

/** Settings typed by a module: BU & K and PPN as numbers, everything else as text. */
export function setProject(p) {
  if (!p || typeof p !== 'object') return;
  for (const [k, v] of Object.entries(p)) {
    S.set[k] = k === 'oh' || k === 'ppn' ? num(v) : (v === null || v === undefined ? '' : String(v));
  }
  save();
  hooks.redraw?.();
}

/** The web address of a tutorial, remembered as seen; nothing for an unknown id. */
export function video(id) {
  const row = agnHooks.videos.find((v) => v[0] === id);
  if (!row) return undefined;
  let seen = [];
  try { seen = JSON.parse(env.storage.getItem(SEEN_KEY) || '[]'); } catch { seen = []; }
  if (!Array.isArray(seen)) seen = [];
  if (!seen.includes(id)) {
    seen.push(id);
    try { env.storage.setItem(SEEN_KEY, JSON.stringify(seen)); } catch { /* only a marker */ }
  }
  return row[2];
}

export function revAdd(note) {
  const name = agnHooks.revisions ? String(agnHooks.revisions.add(String(note ?? '')) || '') : '';
  if (name) { save(); hooks.redraw?.(); }
  return name;
}

export async function newProject(k) {
  if (k === 'blank') {
    const msg = await startBlank();
    if (msg) env.notify(msg);
    return Boolean(msg);
  }
  const known = setHooks.templates().some((t) => t[0] === k);
  if (!known || !setHooks.newProject) return false;
  return setHooks.newProject(k);
}

/**
 * `page`: {tab() → id, go(id) → boolean, query(sel) → element or null, wait(ms) → promise,
 * openFind()}.
 */
export function createAgn(page) {
  async function run(t, sel) {
    if (t && t !== page.tab() && !page.go(t)) return false;
    for (let n = 0; n < RUN_TRIES; n++) {
      if (n) await page.wait(RUN_EVERY_MS);
      const el = sel ? page.query(sel) : null;
      if (el) {
        el.scrollIntoView({ block: 'center' });
        el.click();
        return true;
      }
    }
    return false;
  }

  return Object.freeze({
    version: 1,
    tabs: () => tableCopy(TABS),
    groups: () => tableCopy(GROUPS),
    cmds: () => tableCopy(CMDS),
    tab: () => page.tab(),
    go: (t) => page.go(t),
    run,
    find: () => { page.openFind(); },
    hsdAuto: () => { openAutoPanel(); page.go('hsd'); },
    newProject,
    templates: () => tableCopy(setHooks.templates()),
    project: () => tableCopy(S.set),
    setProject,
    summary,
    flush: () => saveNow(),
    printSec: (id) => (agnHooks.printSec ? Promise.resolve(agnHooks.printSec(id)) : Promise.resolve(false)),
    video,
    revAdd,
    undoRec, undoReset, undo, redo, undoState,
    ahspInfo, ahspFind, ikk, ifcRows, rabRow, rabRows, removeIfcRows, addRab,
    hsdList, hsdUsed, hsdSet, lockInfo, lock, lockDiff, srcInfo,
    docData, photos,
  });
}

/** Publishes `AGN` on the engine's window, read-only, once. */
export function publishAgn(win, page) {
  const agn = createAgn(page);
  Object.defineProperty(win, 'AGN', { value: agn, enumerable: true });
  return agn;
}
