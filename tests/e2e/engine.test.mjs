// The engine page in serve mode: a typed price is saved as the working copy within a second
// and is still there after a reload.
import test from 'node:test';
import assert from 'node:assert/strict';
import { openEngine, notBuilt as missing } from './support/engine.mjs';

const stored = (page, code) => page.evaluate((k) => {
  const w = JSON.parse(localStorage.getItem('rab-sda-v1') || 'null');
  return w && w.hsd.find((e) => e.k === k);
}, code);

test('a typed base price survives a reload', { skip: missing }, async (t) => {
  const { page, errors } = await openEngine(t);
  await page.click('button[data-tab="hsd"]');
  const field = page.locator('tr[data-k="L.02"] input[data-f="h"]');
  await field.fill('');
  await field.pressSequentially('1905005');
  assert.equal(await field.inputValue(), '1.905.005', 'the field groups while typing');
  await field.press('Tab');

  await page.waitForFunction(() => (JSON.parse(localStorage.getItem('rab-sda-v1') || '{"hsd":[]}').hsd
    .find((e) => e.k === 'L.02') || {}).h === 1905005, null, { timeout: 1500 });
  assert.match(await page.locator('#status').textContent(), /^✓ Tersimpan \d\d:\d\d$/);

  await page.reload();
  await page.click('button[data-tab="hsd"]');
  assert.equal(await page.locator('tr[data-k="L.02"] input[data-f="h"]').inputValue(), '1.905.005');
  assert.deepEqual(await stored(page, 'L.02'), { k: 'L.02', n: 'Tukang', s: 'OH', h: 1905005 });
  assert.deepEqual(errors, []);
});

test('a negative price is refused and a project title is shown as text', { skip: missing }, async (t) => {
  const { page, errors } = await openEngine(t);

  const title = '<b data-v="x">Bendung</b>';
  await page.fill('input[data-set="proyek"]', title);
  await page.press('input[data-set="proyek"]', 'Tab');
  await page.click('button[data-tab="hsd"]');
  const field = page.locator('tr[data-k="L.01"] input[data-f="h"]');
  await field.fill('-5');
  await field.press('Tab');
  assert.equal(await page.locator('.toast').last().textContent(), 'Angka negatif tidak diterima.');
  await page.click('button[data-tab="set"]');
  assert.equal(await page.locator('input[data-set="proyek"]').inputValue(), title);
  assert.equal(await page.locator('b[data-v]').count(), 0);
  await page.waitForTimeout(700);
  assert.equal((await stored(page, 'L.01')).h, 5);
  assert.deepEqual(errors, []);
});
