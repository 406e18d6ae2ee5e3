// Where later features plug into the engine interface. Until a feature is there, the members
// that depend on it answer "nothing yet" (false, an empty string, null, empty lists).
export const agnHooks = {
  /** Contract revisions: `current()` → id of the contract revision or '', `add(note)` → name or ''. */
  revisions: null,
  /** `(id)` → promise: prints one report section. */
  printSec: null,
  /** Tutorial videos: [id, title, web address]. */
  videos: [],
  /** Schedule of the RAB rows: `()` → {plan, rows: Map row id → {d0, d1, D, w0, w1, crew, eq}}. */
  schedule: null,
  /** `()` → {weeks, at(rowId, week)}: cumulative progress per row, weeks with entries. */
  progress: null,
  /** `()` → payment-term settings with their defaults. */
  terms: null,
  /** `()` → frozen revision lines as {id, n, t, note, ppn, oh, d, total}. */
  revLines: null,
  /** `(name)` → labour name as in the resource lists. */
  labourName: null,
};
