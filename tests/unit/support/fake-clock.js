// A manual clock for timer-driven code: time moves only when a test says so.
export class FakeClock {
  constructor(start = 1_000_000) {
    this.time = start;
    this.timers = new Map();
    this.nextId = 1;
    // What each fired callback returned, as a promise: code that leaves a
    // timer's promise to nobody can still be checked through here.
    this.outcomes = [];
    this.setTimeout = (fn, ms) => {
      const id = this.nextId++;
      this.timers.set(id, { at: this.time + ms, fn });
      return id;
    };
    this.clearTimeout = (id) => { this.timers.delete(id); };
    this.now = () => this.time;
  }

  /** Moves time forward, firing due timers in order. */
  advance(ms) {
    const end = this.time + ms;
    for (;;) {
      const due = [...this.timers].filter(([, t]) => t.at <= end).sort((a, b) => a[1].at - b[1].at)[0];
      if (!due) break;
      this.timers.delete(due[0]);
      this.time = due[1].at;
      const outcome = Promise.resolve(due[1].fn());
      outcome.catch(() => {});
      this.outcomes.push(outcome);
    }
    this.time = end;
  }

  get pendingTimers() { return this.timers.size; }
}
