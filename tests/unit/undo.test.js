// The undo history: its limits and branching on plain snapshots, and restoring the engine's
// stored parts with the busy flag.
import test from 'node:test';
import assert from 'node:assert/strict';
import { setup } from './engine-env.js';
import { S, hooks, KEY } from '../../ui/legacy/engine/state.js';
import { createHistory, history, undoRec, undoReset, undo, redo, undoState, UNDO_MAX } from '../../ui/legacy/engine/undo.js';

/** A history over one number, with every restore logged. */
function counter() {
  const box = { v: 0, restored: [] };
  box.h = createHistory({ snapshot: () => String(box.v), restore: (t) => { box.v = Number(t); box.restored.push(box.v); } });
  box.h.reset();
  return box;
}

test('after 41 recorded changes undo goes back 39 steps at most', () => {
  const c = counter();
  for (let i = 1; i <= 41; i++) { c.v = i; assert.equal(c.h.rec(), true); }
  assert.equal(c.h.size, UNDO_MAX);
  let steps = 0;
  while (c.h.undo()) steps++;
  assert.equal(steps, 39);
  assert.equal(c.v, 2, 'the two oldest states were dropped');
  assert.deepEqual(c.h.state(), { undo: false, redo: true });
});

test('a new change after an undo discards the redo steps', () => {
  const c = counter();
  for (const v of [1, 2, 3]) { c.v = v; c.h.rec(); }
  assert.equal(c.h.undo(), true);
  assert.equal(c.h.undo(), true);
  assert.equal(c.v, 1);
  assert.deepEqual(c.h.state(), { undo: true, redo: true });
  c.v = 9;
  assert.equal(c.h.rec(), true);
  assert.deepEqual(c.h.state(), { undo: true, redo: false });
  assert.equal(c.h.redo(), false);
  assert.equal(c.h.undo(), true);
  assert.equal(c.v, 1);
});

test('recording the unchanged state adds nothing', () => {
  const c = counter();
  assert.equal(c.h.rec(), false);
  c.v = 5;
  assert.equal(c.h.rec(), true);
  assert.equal(c.h.rec(), false);
  assert.equal(c.h.size, 2);
});

test('undo first records a change not yet recorded, so redo brings it back', () => {
  const c = counter();
  c.v = 1; c.h.rec();
  c.v = 2; // the bridge's timer has not fired yet
  assert.equal(c.h.undo(), true);
  assert.equal(c.v, 1);
  assert.equal(c.h.redo(), true);
  assert.equal(c.v, 2);
});

test('undo and redo at either end change nothing', () => {
  const c = counter();
  assert.equal(c.h.undo(), false);
  assert.equal(c.h.redo(), false);
  assert.deepEqual(c.restored, []);
  assert.deepEqual(c.h.state(), { undo: false, redo: false });
});

test('nothing is recorded while a snapshot is being restored, even when the restore throws', () => {
  const box = { v: 0, during: [] };
  const h = createHistory({
    snapshot: () => String(box.v),
    restore: (t) => { box.v = Number(t); box.during.push(h.rec(), h.busy); if (box.v === 0) throw new Error('x'); },
  });
  h.reset();
  box.v = 1; h.rec();
  box.v = 2; h.rec();
  assert.equal(h.undo(), true);
  assert.deepEqual(box.during, [false, true]);
  assert.throws(() => h.undo(), /x/);
  assert.equal(h.busy, false, 'the flag is cleared after a failed restore');
});

test('the engine history restores rows, groups and settings and saves them', () => {
  const { storage, timers } = setup();
  let redraws = 0;
  const seenBusy = [];
  hooks.redraw = () => { redraws++; seenBusy.push(undoRec()); };
  S.set.proyek = 'Bendung A';
  undoReset();
  S.rab.push({ id: 'r1', a: 'A.1.01.a.1', v: 12, u: 'Galian' });
  S.set.proyek = 'Bendung B';
  assert.equal(undoRec(), true);
  S.rab[0].v = 20;
  S.img.logo = 'data:image/png;base64,AA';
  assert.equal(undoRec(), true);

  assert.equal(undo(), true);
  assert.equal(S.rab[0].v, 12);
  assert.equal(S.img.logo, '');
  assert.equal(undo(), true);
  assert.deepEqual(S.rab, []);
  assert.equal(S.set.proyek, 'Bendung A');
  assert.deepEqual(undoState(), { undo: false, redo: true });
  assert.equal(redo(), true);
  assert.equal(S.set.proyek, 'Bendung B');
  assert.equal(S.rab.length, 1);
  assert.ok(S.bag.some((b) => b.id === S.rab[0].b), 'the restored row has its group');
  assert.equal(redraws, 3);
  assert.deepEqual(seenBusy, [false, false, false], 'no recording during a restore');

  timers.run();
  assert.equal(JSON.parse(storage.getItem(KEY)).set.proyek, 'Bendung B', 'the restore was saved');
  assert.equal(undoRec(), false, 'a restored state equals its snapshot');
  assert.equal(history.size, 3);
});
