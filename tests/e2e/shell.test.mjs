// The shell page in Chromium against serve mode: real native core, real SQLite
// files, the real bridge. One test runs the whole project cycle with the real
// engine page. The others replace the engine page by a small double that loads
// the real bridge and keeps its project in "rab-sda-v1", so they depend only on
// the engine interface and can make the engine misbehave (a late report of an
// older generation, no ready report, a failed write).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startServe, ambarlisBin } from './support/serve.mjs';
import { launchBrowser } from './support/browser.mjs';

const skip = existsSync(ambarlisBin) ? false : `program not built (${ambarlisBin}); run make build`;

const ENGINE_DOUBLE = `<!doctype html><html><head><meta charset="utf-8">
<script src="../bridge/bridge.js"></script>
<script>
const KEY = 'rab-sda-v1';
let S;
try { S = JSON.parse(localStorage.getItem(KEY)) || null; } catch { S = null; }
S = S || { set: { proyek: '', ppn: 11, oh: 10 }, rows: [] };
const save = () => { localStorage.setItem(KEY, JSON.stringify(S)); return true; };
let tab = 'set';
window.AGN = Object.freeze({
  version: 1,
  tab: () => tab,
  tabs: () => [['set', 'Proyek & pengaturan'], ['rab', 'RAB'], ['ter', 'Termin & arus kas']],
  groups: () => [['Perencanaan', ['set', 'rab']], ['Pelaksanaan', ['ter']]],
  go: (t) => { tab = t; window.AmbarlisHost.rendered(t); return true; },
  run: async () => true,
  find() {}, hsdAuto() {},
  templates: () => [],
  newProject: async () => {},
  project: () => ({ ...S.set }),
  setProject(p) { for (const k of Object.keys(p)) S.set[k] = p[k] ?? ''; save(); },
  summary: () => ({ total: S.rows.reduce((a, r) => a + r.v * 1000, 0), items: S.rows.length }),
  flush: () => (window.parent.__failEngineFlush ? false : save()),
  undoReset() {}, undo: () => false, redo: () => false, undoState: () => ({ undo: false, redo: false }),
  addRab: async (items) => { for (const it of items) S.rows.push({ a: it.a, v: it.v }); save(); return { added: items.length }; },
  video: () => '',
});
if (!location.search.includes('silent') && !window.parent.__engineSilent) window.AmbarlisHost.ready();
</script></head><body><p>engine double</p></body></html>`;

async function open({ dataDir, keepDataDir, realEngine = false } = {}) {
  const serve = await startServe({ dataDir, keepDataDir });
  const browser = await launchBrowser();
  const { page } = browser;
  if (!realEngine) await page.route(/\/legacy\/index\.html/, (route) => route.fulfill({ contentType: 'text/html', body: ENGINE_DOUBLE }));
  await page.goto(serve.authUrl);
  await page.waitForFunction(() => document.body.dataset.ready === '1');
  async function close() {
    await browser.close();
    await serve.stop();
  }
  return { serve, page, close };
}

const shellState = (page) => page.evaluate(() => {
  const s = window.__shell.state;
  return { info: s.info, ready: !!s.legacy, gen: s.gen, title: s.title, busy: s.busy, view: s.view };
});

async function newBlank(page) {
  await page.evaluate(() => window.__shell.newProject('blank'));
  await page.waitForFunction(() => !!window.__shell.state.legacy);
}

const engine = (page, fn, arg) => page.evaluate(([f, a]) => {
  const A = window.__shell.state.legacy.AGN;
  return (0, eval)(f)(A, a);
}, [fn.toString(), arg]);

async function addRows(page, n) {
  await engine(page, (A, count) => A.addRab(Array.from({ length: count }, (_, i) => ({ a: 'A.1', v: i + 1, u: 'r' + i }))), n);
  await page.evaluate(() => window.__shell.flushAll());
}

/** Answers the next in-page path dialog; returns the suggested text it showed. */
async function answerPath(page, path) {
  const input = page.locator('dialog.host-path-dialog input');
  await input.waitFor();
  const suggested = await input.inputValue();
  await input.fill(path);
  await page.locator('dialog.host-path-dialog button[type=submit]').click();
  return suggested;
}

async function waitFor(check, ms = 10000) {
  const end = Date.now() + ms;
  while (!(await check())) {
    if (Date.now() > end) throw new Error('condition not reached');
    await new Promise((r) => setTimeout(r, 50));
  }
}

async function modalButton(page, title, label) {
  const box = page.locator('.modal', { has: page.locator('.modal-title', { hasText: title }) });
  await box.waitFor();
  await box.locator('.modal-buttons button', { hasText: label }).click();
}

test('create, save as, close, reopen from the recent list: same total', { skip, timeout: 60000 }, async () => {
  const dir = mkdtempSync(join(tmpdir(), 'ambarlis-shell-'));
  const s = await open();
  try {
    const { page } = s;
    await newBlank(page);
    await engine(page, (A) => A.setProject({ proyek: 'Bendung A/B: Hulu?' }));
    await addRows(page, 3);
    const total = await engine(page, (A) => A.summary().total);
    assert.equal(total, 6000);
    await page.waitForFunction(() => window.__shell.state.title === 'Bendung A/B: Hulu?');
    const saving = page.evaluate(() => window.__shell.saveAs());
    const suggested = await answerPath(page, join(dir, 'bendung'));
    assert.equal(suggested, 'Bendung A B Hulu.ambarlissda');
    assert.equal(await saving, true);
    const saved = (await shellState(page)).info;
    assert.equal(saved.path, join(dir, 'bendung.ambarlissda'));
    assert.equal(saved.untitled, false);

    await page.evaluate(() => window.__shell.exec({ act: 'close' }));
    await page.waitForFunction(() => document.body.classList.contains('no-project'));
    const row = page.locator('#start .recent-row', { hasText: 'bendung.ambarlissda' });
    await row.waitFor();
    assert.match(await row.textContent(), /Bendung A\/B: Hulu\?/);
    assert.equal(await page.evaluate(() => localStorage.getItem('rab-sda-v1')), null);

    await row.click();
    await page.waitForFunction(() => !!window.__shell.state.legacy);
    assert.equal(await engine(page, (A) => A.summary().total), total);
    assert.equal((await shellState(page)).info.path, saved.path);
  } finally {
    await s.close();
    rmSync(dir, { recursive: true, force: true });
  }
});

/** The engine frame of the current generation (the shell loads it as "…/index.html?g=N"). */
const engineFrame = (page) => page.frames().find((f) => /\/legacy\/index\.html\?g=\d+$/.test(f.url()));

const statusTotal = (page) => page.locator('#status .st-total b').textContent();

const statusShowsTotal = (page, total) => page.waitForFunction(
  (t) => document.querySelector('#status .st-total b')?.textContent === t, total);

/** Shows the engine's RAB tab through the navigator; returns the total the tab shows. */
async function rabTabTotal(page) {
  await page.locator('#navTree .n-item[data-nid="rab"]').click();
  const total = engineFrame(page).locator('#rab-total');
  await total.waitFor();
  return total.textContent();
}

/** Adds analysis `code` to the first RAB group through the engine's picker, found by `query`. */
async function pickRow(frame, query, code) {
  await frame.click('tr.grp-head button[data-act="add"]');
  await frame.fill('.modal input[name="q"]', query);
  const pick = frame.locator(`.modal .pick[data-k="${code}"]`);
  await pick.waitFor();
  await pick.click();
}

test('the real engine: rows from its picker and from addRab, the total in the status bar and the panel, saved, closed and reopened from the recent list', { skip, timeout: 120000 }, async () => {
  const dir = mkdtempSync(join(tmpdir(), 'ambarlis-shell-'));
  const s = await open({ realEngine: true });
  const errors = [];
  s.page.on('pageerror', (e) => errors.push(String(e)));
  try {
    const { page } = s;
    await newBlank(page);
    const code = await engineFrame(page).evaluate(() => {
      window.AGN.hsdSet([{ k: 'L.01', h: 150000 }]);
      return window.AGN.ahspFind('galian tanah', '')[0].k;
    });
    const added = await engineFrame(page).evaluate((a) => window.AGN.addRab([{ a, v: 3, bag: 'Pekerjaan Tanah' }]), code);
    assert.equal(added.added, 1);
    const oneRow = await rabTabTotal(page);
    await pickRow(engineFrame(page), 'galian tanah', code);
    await engineFrame(page).locator('table.rab tr[data-id]').nth(1).waitFor();

    // Volume 3 + 1 of one analysis, PPN 11 %: the shell shows what the engine computed.
    const { sum, unit } = await engineFrame(page).evaluate((k) => ({ sum: window.AGN.summary(), unit: window.AGN.ahspInfo([k])[0].hs }), code);
    assert.ok(unit > 0, 'the analysis has a unit price');
    assert.ok(Math.abs(sum.total - 4 * unit * 1.11) < 0.01, `total ${sum.total} of two rows`);
    const total = await engineFrame(page).locator('#rab-total').textContent();
    assert.notEqual(total, oneRow);
    await statusShowsTotal(page, total);
    assert.equal(await page.locator('#propsBody .pp-total').textContent(), total);
    assert.match(await page.locator('#propsBody').textContent(), /2 item pekerjaan/);

    const name = page.locator('#propsBody input[data-field="proyek"]');
    await name.fill('Bendung Cipanas');
    // Enter keeps the focus in the field: Save as must still suggest the new name.
    await name.press('Enter');
    assert.equal(await page.evaluate(() => document.activeElement.dataset.field), 'proyek');
    const saving = page.evaluate(() => window.__shell.saveAs());
    assert.equal(await answerPath(page, join(dir, 'cipanas')), 'Bendung Cipanas.ambarlissda');
    assert.equal(await saving, true);
    assert.equal((await shellState(page)).info.path, join(dir, 'cipanas.ambarlissda'));
    await page.waitForFunction(() => window.__shell.state.title === 'Bendung Cipanas');

    await page.evaluate(() => window.__shell.exec({ act: 'close' }));
    await page.waitForFunction(() => document.body.classList.contains('no-project'));
    assert.equal(engineFrame(page), undefined, 'the engine frame is gone');
    assert.equal(await statusTotal(page), '–');
    const row = page.locator('#start .recent-row', { hasText: 'cipanas.ambarlissda' });
    assert.match(await row.textContent(), /Bendung Cipanas/);

    await row.click();
    await page.waitForFunction(() => !!window.__shell.state.legacy);
    await statusShowsTotal(page, total);
    assert.equal(await page.locator('#propsBody .pp-total').textContent(), total);
    assert.equal(await rabTabTotal(page), total);
    assert.equal(await engineFrame(page).locator('table.rab tr[data-id]').count(), 2);
    assert.equal((await shellState(page)).title, 'Bendung Cipanas');
    assert.deepEqual(errors, []);
    assert.equal(await page.evaluate(() => localStorage.getItem('ambarlis-log')), null, 'nothing in the error log');
  } finally {
    await s.close();
    rmSync(dir, { recursive: true, force: true });
  }
});

test('an unsaved project with entries asks "Simpan proyek?"; "Batal" keeps it open and the title stays text', { skip, timeout: 60000 }, async () => {
  const s = await open();
  try {
    const { page } = s;
    await newBlank(page);
    await engine(page, (A) => A.setProject({ proyek: '<b data-v="discard">x</b>' }));
    await addRows(page, 1);
    await page.waitForFunction(() => window.__shell.state.title.startsWith('<b'));
    const before = await shellState(page);
    const closing = page.evaluate(() => window.__shell.closeCurrent());
    const box = page.locator('.modal', { hasText: 'Simpan proyek?' });
    await box.waitFor();
    assert.match(await box.locator('.modal-body').textContent(), /Proyek <b data-v="discard">x<\/b> belum pernah disimpan/);
    // The title is text: clicking it answers nothing.
    await box.locator('.modal-body b').click();
    assert.equal(await box.count(), 1);
    await modalButton(page, 'Simpan proyek?', 'Batal');
    assert.equal(await closing, false);
    const after = await shellState(page);
    assert.equal(after.info.path, before.info.path);
    assert.equal(after.ready, true);
    assert.ok(existsSync(after.info.path));
    assert.equal(await page.locator('#doctitle b').textContent(), '<b data-v="discard">x</b>');
  } finally {
    await s.close();
  }
});

test('a killed program offers the unsaved project in the recovery list', { skip, timeout: 60000 }, async () => {
  const dataDir = mkdtempSync(join(tmpdir(), 'ambarlis-shell-data-'));
  try {
    const first = await open({ dataDir, keepDataDir: true });
    await newBlank(first.page);
    await engine(first.page, (A) => A.setProject({ proyek: 'Tanggul kiri' }));
    await addRows(first.page, 2);
    // The title reaches the file through title tracking, a moment after the edit.
    await waitFor(async () => (await first.serve.invoke('project_info')).title === 'Tanggul kiri');
    await first.serve.stop({ signal: 'SIGKILL' });
    await first.close();

    const second = await open({ dataDir, keepDataDir: true });
    try {
      const row = second.page.locator('.recovery-row', { hasText: 'Tanggul kiri' });
      await row.waitFor();
      await row.locator('button', { hasText: 'Pulihkan' }).click();
      await second.page.waitForFunction(() => !!window.__shell.state.legacy);
      const st = await shellState(second.page);
      assert.equal(st.info.untitled, true);
      assert.equal(await engine(second.page, (A) => A.summary().items), 2);
    } finally {
      await second.close();
    }
  } finally {
    rmSync(dataDir, { recursive: true, force: true });
  }
});

test('opening the open file only closes the backstage; old engine reports change nothing', { skip, timeout: 60000 }, async () => {
  const s = await open();
  try {
    const { page } = s;
    await newBlank(page);
    await page.evaluate(() => window.__shell.exec({ act: 'file' }));
    assert.equal(await page.locator('#backstage').isHidden(), false);
    const before = await shellState(page);
    await page.evaluate((p) => window.__shell.openPath(p), before.info.path);
    assert.equal(await page.locator('#backstage').isHidden(), true);
    assert.equal((await shellState(page)).gen, before.gen);

    await page.evaluate(() => { window.__old = { facade: window.AmbarlisShell, frame: window.__shell.state.legacy }; });
    const closing = page.evaluate(() => window.__shell.closeCurrent());
    await modalButton(page, 'Simpan proyek?', 'Jangan simpan');
    assert.equal(await closing, true);
    const late = await page.evaluate(() => {
      const { facade, frame } = window.__old;
      facade.legacyReady(frame);
      facade.lsChanged('rab-sda-v1', '{"late":1}');
      facade.legacyRendered('rab');
      facade.rabFocus({ i: 1 });
      const s = window.__shell.state;
      return { legacy: s.legacy, tab: s.tab, rabSel: s.rabSel, queued: window.__shell.syncer.q.size, info: s.info };
    });
    assert.deepEqual(late, { legacy: null, tab: 'set', rabSel: null, queued: 0, info: null });
  } finally {
    await s.close();
  }
});

test('identity fields: PPN "1.000" is invalid, "11,5" is written as text', { skip, timeout: 60000 }, async () => {
  const s = await open();
  try {
    const { page } = s;
    await newBlank(page);
    const ppn = page.locator('#propsBody input[data-field="ppn"]');
    await ppn.waitFor();
    await ppn.fill('1.000');
    await ppn.press('Enter');
    assert.equal(await ppn.getAttribute('title'), 'Isi angka 0–100');
    assert.ok(await ppn.evaluate((el) => el.classList.contains('invalid')));
    assert.equal((await engine(page, (A) => A.project())).ppn, 11);
    await ppn.fill('11,5');
    await ppn.press('Enter');
    assert.equal((await engine(page, (A) => A.project())).ppn, '11,5');
    assert.ok(!(await ppn.evaluate((el) => el.classList.contains('invalid'))));
  } finally {
    await s.close();
  }
});

test('zoom stays within bounds and reaches the engine frame', { skip, timeout: 60000 }, async () => {
  const s = await open();
  try {
    const { page } = s;
    await newBlank(page);
    for (let i = 0; i < 12; i += 1) await page.keyboard.press('Control+=');
    assert.equal(await page.evaluate(() => window.__shell.prefs.zoom), 1.6);
    assert.equal(await page.frameLocator('#legacy').locator('html').evaluate((el) => el.style.zoom), '1.6');
    for (let i = 0; i < 12; i += 1) await page.evaluate(() => window.__shell.exec({ act: 'zoom:out' }));
    assert.equal(await page.evaluate(() => window.__shell.prefs.zoom), 0.7);
    await page.locator('#status [data-zoomreset]').click();
    assert.equal(await page.evaluate(() => window.__shell.prefs.zoom), 1);
    assert.equal(JSON.parse(await page.evaluate(() => localStorage.getItem('ambarlis-desktop-prefs'))).zoom, 1);
  } finally {
    await s.close();
  }
});

test('Ctrl+S without a project does nothing; the Save button is disabled', { skip, timeout: 60000 }, async () => {
  const s = await open();
  try {
    const { page } = s;
    await page.keyboard.press('Control+s');
    await page.waitForTimeout(300);
    assert.equal(await page.locator('dialog.host-path-dialog').count(), 0);
    assert.equal(await page.locator('.modal').count(), 0);
    assert.equal((await shellState(page)).info, null);
    assert.ok(await page.locator('#qa button[title="Simpan (Ctrl+S)"]').isDisabled());
  } finally {
    await s.close();
  }
});

test('a failed engine write is not reported as saved, and Close asks', { skip, timeout: 60000 }, async () => {
  const dir = mkdtempSync(join(tmpdir(), 'ambarlis-shell-'));
  const s = await open();
  try {
    const { page } = s;
    await newBlank(page);
    const saving = page.evaluate(() => window.__shell.saveAs());
    await answerPath(page, join(dir, 'a.ambarlissda'));
    assert.equal(await saving, true);
    await page.evaluate(() => { window.__failEngineFlush = true; });
    await page.keyboard.press('Control+s');
    const box = page.locator('.modal', { hasText: 'Gagal menyimpan' });
    await box.waitFor();
    assert.match(await box.textContent(), /tidak bisa menulis data proyek/);
    await modalButton(page, 'Gagal menyimpan', 'Tutup');
    const closing = page.evaluate(() => window.__shell.closeCurrent());
    await modalButton(page, 'Perubahan terakhir belum tersimpan', 'Batal');
    assert.equal(await closing, false);
    assert.equal((await shellState(page)).ready, true);
  } finally {
    await s.close();
    rmSync(dir, { recursive: true, force: true });
  }
});

test('an engine that never reports ready closes the half-open project', { skip, timeout: 60000 }, async () => {
  const s = await open();
  try {
    const { page } = s;
    await page.evaluate(() => { window.__engineSilent = true; window.__shell.timing.readyMs = 1500; });
    const starting = page.evaluate(() => window.__shell.newProject('blank'));
    await modalButton(page, 'Tidak bisa melanjutkan', 'Tutup');
    await starting;
    const st = await shellState(page);
    assert.equal(st.info, null);
    assert.equal(st.busy, false);
    assert.ok(await page.evaluate(() => document.body.classList.contains('no-project')));
    assert.equal(await s.serve.invoke('project_info'), null);
    await page.locator('#start .card[data-kind="blank"]').waitFor();
  } finally {
    await s.close();
  }
});

test('the problem report without a project', { skip, timeout: 60000 }, async () => {
  const dir = mkdtempSync(join(tmpdir(), 'ambarlis-shell-'));
  const s = await open();
  try {
    const { page } = s;
    await page.evaluate(() => window.__shell.exec({ act: 'report' }));
    await page.locator('#bsNote').fill('Tombol macet');
    await page.locator('[data-report="file"]').click();
    const suggested = await answerPath(page, join(dir, 'laporan.txt'));
    assert.match(suggested, /^Laporan-masalah-Ambarlis-\d{4}-\d\d-\d\d\.txt$/);
    await page.locator('.toast', { hasText: 'File laporan laporan.txt disimpan.' }).waitFor();
    const text = readFileSync(join(dir, 'laporan.txt'), 'utf8');
    assert.ok(text.startsWith('\uFEFFLAPORAN MASALAH AMBARLIS DESKTOP\r\n'));
    assert.match(text, /\r\nProyek     : tidak ada proyek terbuka\r\n/);
    assert.match(text, /\r\nModel IFC  : -\r\n/);
    assert.match(text, /\r\nAplikasi   : 2\.1\.0\r\n/);
    assert.match(text, /\r\nTombol macet\r\n/);
  } finally {
    await s.close();
    rmSync(dir, { recursive: true, force: true });
  }
});
