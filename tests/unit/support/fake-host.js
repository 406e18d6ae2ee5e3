// A host that records the Syncer's commands and lets a test fail or hold them.
export class FakeHost {
  constructor() {
    this.calls = [];
    this.failures = [];
    this.held = [];
    this.holding = false;
  }

  /** The next commands fail with these messages, one each. */
  failNext(...messages) { this.failures.push(...messages); }

  /** Commands from now on wait until release() is called. */
  hold() { this.holding = true; }

  release() {
    this.holding = false;
    for (const resume of this.held.splice(0)) resume();
  }

  async record(cmd, args) {
    this.calls.push({ cmd, ...structuredClone(args) });
    if (this.holding) await new Promise((resume) => this.held.push(resume));
    if (this.failures.length) throw new Error(this.failures.shift());
    return null;
  }

  put(entries) { return this.record('put', { entries }); }

  replaceNs(ns, entries) { return this.record('replaceNs', { ns, entries }); }

  count(cmd) { return this.calls.filter((c) => c.cmd === cmd).length; }
}
