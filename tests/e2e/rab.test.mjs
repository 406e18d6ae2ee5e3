// The RAB tab in serve mode: a row added through the picker, a volume typed the Indonesian
// way, the total on screen and the saved working copy.
import test from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { startServe, ambarlisBin } from './support/serve.mjs';
import { launchBrowser } from './support/browser.mjs';

const missing = !existsSync(ambarlisBin) && `program not built (${ambarlisBin}); run make build`;

async function openEngine(t) {
  const app = await startServe();
  t.after(() => app.stop());
  const { page, close } = await launchBrowser();
  t.after(close);
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(app.authUrl);
  await page.goto(`${app.origin}/legacy/index.html`);
  return { page, errors };
}

const working = (page) => page.evaluate(() => JSON.parse(localStorage.getItem('rab-sda-v1') || 'null'));

/** Expected total computed in the page from the database record, with only "Pekerja" priced. */
const expectedTotal = (page, code, price, volume) => page.evaluate(([k, h, v]) => {
  const rec = globalThis.DB.a.find((r) => r[0] === k);
  const d = rec[5].filter(([i]) => globalThis.DB.h[i][0] === 'L.01').reduce((t, [, q]) => t + q * h, 0);
  const total = (d + d * 15 / 100) * v * 1.11;
  return 'Rp ' + Math.round(total).toString().replace(/\B(?=(\d{3})+(?!\d))/g, '.');
}, [code, price, volume]);

test('a row added through the picker, a typed volume, the total and the saved working copy', { skip: missing }, async (t) => {
  const { page, errors } = await openEngine(t);
  await page.click('button[data-tab="hsd"]');
  const price = page.locator('tr[data-k="L.01"] input[data-f="h"]');
  await price.fill('150000');
  await price.press('Tab');

  await page.click('button[data-tab="rab"]');
  await page.click('tbody.grp-block button[data-act="add"]');
  await page.fill('.modal input[name="q"]', 'galian tanah');
  await page.waitForSelector('.modal .pick');
  assert.match(await page.locator('.modal .pick-foot').textContent(), /^\d+ item cocok/);
  const pick = page.locator('.modal .pick').first();
  const code = await pick.getAttribute('data-k');
  await pick.click();
  assert.equal(await page.locator('.modal').count(), 0, 'the picker closes');

  const vol = page.locator('table.rab input.vol').first();
  assert.equal(await vol.inputValue(), '1', 'a new row starts with volume 1');
  await vol.fill('-');
  await vol.press('Tab');
  assert.equal(await page.locator('.toast').last().textContent(), 'Angka negatif tidak diterima.');
  await page.locator('table.rab input.vol').first().fill('12,5 m3');
  await page.locator('table.rab input.vol').first().press('Tab');
  assert.equal(await page.locator('table.rab input.vol').first().inputValue(), '12,5');
  assert.equal(await page.locator('#rab-total').textContent(), await expectedTotal(page, code, 150000, 12.5));
  assert.equal(await page.locator('tbody.grp-block th').first().textContent(), 'I');

  await page.waitForFunction((k) => {
    const w = JSON.parse(localStorage.getItem('rab-sda-v1') || '{"rab":[]}');
    return w.rab.length === 1 && w.rab[0].a === k && w.rab[0].v === 12.5;
  }, code, { timeout: 1500 });
  const w = await working(page);
  assert.deepEqual(w.recent, [code]);
  assert.equal(w.bag.some((b) => b.id === w.rab[0].b), true);

  await page.click('button[data-tab="rek"]');
  assert.match(await page.locator('.rekap + p em').textContent(), /^Terbilang: [A-Z][a-z ]+ rupiah$/);
  assert.deepEqual(errors, []);
});

test('a group name made of markup shows as text', { skip: missing }, async (t) => {
  const { page, errors } = await openEngine(t);
  await page.click('button[data-tab="rab"]');
  const name = page.locator('input.gname').first();
  await name.fill('<img src=x onerror="window.__hit=1">');
  await name.press('Tab');
  assert.equal(await page.locator('input.gname').first().inputValue(), '<img src=x onerror="window.__hit=1">');
  assert.equal(await page.evaluate(() => window.__hit), undefined);
  assert.equal(await page.locator('main img').count(), 0);
  assert.deepEqual(errors, []);
});
