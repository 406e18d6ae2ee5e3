// Undo and redo over snapshots of the stored parts.
//
// Guarantees:
//  1. At most `UNDO_MAX` snapshots; the oldest goes first.
//  2. Nothing is recorded while a snapshot is being restored: the restore saves, the save writes
//     local storage, and the bridge asks to record after every write.
//  3. `undo` records the present state first, so a change the bridge has not yet recorded is
//     not lost by stepping back.
import { S, parts, applyCloud, normRab, save, hooks } from './state.js';

export const UNDO_MAX = 40;

/** A history over any `snapshot()` → text and `restore(text)`. */
export function createHistory({ snapshot, restore, max = UNDO_MAX }) {
  let list = [];
  let at = -1;
  let busy = false;

  function rec() {
    if (busy) return false;
    const snap = snapshot();
    if (at >= 0 && list[at] === snap) return false;
    list = list.slice(0, at + 1);
    list.push(snap);
    if (list.length > max) list = list.slice(list.length - max);
    at = list.length - 1;
    return true;
  }

  function goTo(i) {
    busy = true;
    try {
      at = i;
      restore(list[i]);
      // Restoring normalises; keeping the restored form means the next comparison sees no
      // change where there was none, and so does not cut off the redo steps.
      list[i] = snapshot();
    } finally {
      busy = false;
    }
  }

  return {
    rec,
    reset() {
      list = [];
      at = -1;
      busy = false;
      rec();
    },
    undo() {
      rec();
      if (at <= 0) return false;
      goTo(at - 1);
      return true;
    },
    redo() {
      if (at >= list.length - 1) return false;
      goTo(at + 1);
      return true;
    },
    state: () => ({ undo: at > 0, redo: at < list.length - 1 }),
    get busy() { return busy; },
    get size() { return list.length; },
  };
}

export const snapshotParts = () => JSON.stringify(parts());

/** Puts the stored parts of a snapshot back as the project, then saves and redraws. */
export function restoreParts(text) {
  S.rab = []; S.bag = []; S.mon = {}; S.img = { foto: '', logo: '' };
  S.revs = []; S.log = []; S.aud = { L: [] };
  applyCloud(JSON.parse(text));
  normRab();
  save();
  hooks.redraw?.();
}

/** The engine's own history. */
export const history = createHistory({ snapshot: snapshotParts, restore: restoreParts });

export const undoRec = () => history.rec();
export const undoReset = () => history.reset();
export const undo = () => history.undo();
export const redo = () => history.redo();
export const undoState = () => history.state();
