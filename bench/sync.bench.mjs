// Syncer under an editing burst, in Chromium against the real native core:
// 100 storage writes within one second should cost one project_put, and the
// last write should be in the file one quiet time plus one transaction later.
// Prints one line per figure; the transaction is also timed on its own as the
// baseline of the same run.
import { existsSync } from 'node:fs';
import { startServe, ambarlisBin } from '../tests/e2e/support/serve.mjs';
import { launchBrowser } from '../tests/e2e/support/browser.mjs';

const WRITES = 100;
const SPACING_MS = 9;
const ROUNDS = 5;

// Runs in the page: one burst, returning the put count and the latency from
// the last write to the put's answer (the committed transaction).
async function burst({ writes, spacing }) {
  const { host } = await import('/host.js');
  const { Syncer, hydrate } = await import('/sync.js');
  await hydrate([]);
  let puts = 0;
  let committedAt = 0;
  const counting = {
    ...host,
    put: async (entries) => {
      puts += 1;
      const result = await host.put(entries);
      committedAt = performance.now();
      return result;
    },
  };
  const syncer = new Syncer(counting);
  syncer.start();
  const done = new Promise((resolve) => { syncer.onState = (s) => { if (s !== 'busy') resolve(s); }; });
  const state = { rab: [] };
  let firstWrite = 0;
  let lastWrite = 0;
  for (let i = 0; i < writes; i++) {
    state.rab.push({ k: `R${i}`, v: i * 1.5, n: 'Galian tanah biasa sedalam 1 m' });
    const text = JSON.stringify(state);
    localStorage.setItem('rab-sda-v1', text);
    syncer.lsChanged('rab-sda-v1', text);
    lastWrite = performance.now();
    if (i === 0) firstWrite = lastWrite;
    // Paced against the start, so timer lateness does not stretch the burst.
    await new Promise((r) => setTimeout(r, Math.max(0, firstWrite + (i + 1) * spacing - performance.now())));
  }
  const outcome = await done;
  syncer.stop();
  // Baseline: the same put sent directly.
  const t0 = performance.now();
  await host.put([{ ns: 'legacy.ls', key: 'rab-sda-v1', value: JSON.stringify(state) }]);
  const direct = performance.now() - t0;
  return { outcome, puts, latency: committedAt - lastWrite, direct, span: lastWrite - firstWrite };
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function main() {
  if (!existsSync(ambarlisBin)) {
    console.log(`sync burst: skipped (${ambarlisBin} is not built)`);
    return;
  }
  const serve = await startServe();
  const browser = await launchBrowser();
  try {
    await browser.page.goto(serve.authUrl);
    await serve.invoke('project_new');
    const runs = [];
    for (let i = 0; i < ROUNDS; i++) {
      runs.push(await browser.page.evaluate(burst, { writes: WRITES, spacing: SPACING_MS }));
    }
    const failed = runs.find((r) => r.outcome !== 'ok');
    if (failed) throw new Error(`a burst ended in state ${failed.outcome}`);
    const latency = median(runs.map((r) => r.latency));
    const direct = median(runs.map((r) => r.direct));
    const span = Math.max(...runs.map((r) => r.span));
    console.log(`sync burst ${WRITES} writes within ${span.toFixed(0)} ms: ${Math.max(...runs.map((r) => r.puts))} project_put per burst (max of ${ROUNDS})`);
    console.log(`sync last write -> committed: ${latency.toFixed(0)} ms (median of ${ROUNDS}; goal 400 ms quiet time + one transaction)`);
    console.log(`sync latency beyond quiet time: ${((latency - 400) / direct).toFixed(2)} x one direct project_put (${direct.toFixed(1)} ms)`);
  } finally {
    await browser.close();
    await serve.stop();
  }
}

await main();
