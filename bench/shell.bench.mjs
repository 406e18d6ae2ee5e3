// Time from "Buka" to the engine's ready report for a project with 2,000 RAB
// rows, against opening an empty saved project in the same run.
// Usage: node bench/shell.bench.mjs   (needs build/ambarlis and Debian's chromium)
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startServe } from '../tests/e2e/support/serve.mjs';
import { launchBrowser } from '../tests/e2e/support/browser.mjs';

const ROWS = 2000;
const RUNS = 3;
const dir = mkdtempSync(join(tmpdir(), 'ambarlis-bench-shell-'));
const serve = await startServe();
const browser = await launchBrowser();
const { page } = browser;

async function saveAs(path) {
  const saving = page.evaluate(() => window.__shell.saveAs());
  const input = page.locator('dialog.host-path-dialog input');
  await input.fill(path);
  await page.locator('dialog.host-path-dialog button[type=submit]').click();
  if (!(await saving)) throw new Error('save as failed');
}

async function makeProject(path, rows) {
  await page.evaluate(() => window.__shell.newProject('blank'));
  await page.waitForFunction(() => !!window.__shell.state.legacy, null, { timeout: 60000 });
  if (rows) {
    const code = await page.evaluate(() => window.__shell.state.legacy.AGN.ahspFind('galian', '')[0].k);
    await page.evaluate(([n, a]) => window.__shell.state.legacy.AGN.addRab(
      Array.from({ length: n }, (_, i) => ({ a, v: 1 + (i % 50), u: `Baris ${i + 1}`, ifk: `bench::${i}` }))), [rows, code]);
  }
  await saveAs(path);
  const items = await page.evaluate(() => window.__shell.state.legacy.AGN.summary().items);
  await page.evaluate(() => window.__shell.closeCurrent());
  return items;
}

/** Median milliseconds from openPath to the ready report. */
async function timeOpen(path) {
  const times = [];
  for (let i = 0; i < RUNS; i += 1) {
    times.push(await page.evaluate(async (p) => {
      const t0 = performance.now();
      await window.__shell.openPath(p);
      if (!window.__shell.state.legacy) throw new Error('engine not ready');
      return performance.now() - t0;
    }, path));
    await page.evaluate(() => window.__shell.closeCurrent());
  }
  return times.sort((a, b) => a - b)[Math.floor(times.length / 2)];
}

try {
  await page.goto(serve.authUrl);
  await page.waitForFunction(() => document.body.dataset.ready === '1');
  const empty = join(dir, 'kosong.ambarlissda');
  const big = join(dir, 'besar.ambarlissda');
  await makeProject(empty, 0);
  const items = await makeProject(big, ROWS);
  const base = await timeOpen(empty);
  const t = await timeOpen(big);
  console.log(`shell open ${items} RAB rows → engine ready: ${t.toFixed(0)} ms (${(t / base).toFixed(2)} × empty project, ${base.toFixed(0)} ms)`);
} catch (e) {
  console.log(`shell open benchmark not run: ${e.message.split('\n')[0]}`);
  process.exitCode = 1;
} finally {
  await browser.close();
  await serve.stop();
  rmSync(dir, { recursive: true, force: true });
}
