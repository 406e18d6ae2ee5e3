// The RAB tab in serve mode: a row added through the picker, a volume typed the Indonesian
// way, the total on screen and the saved working copy.
import test from 'node:test';
import assert from 'node:assert/strict';
import { openEngine, notBuilt as missing } from './support/engine.mjs';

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
  await page.click('tr.grp-head button[data-act="add"]');
  await page.fill('.modal input[name="q"]', 'galian tanah');
  await page.waitForSelector('.modal .pick');
  assert.match(await page.locator('.modal .pick-foot').textContent(), /^\d+ item cocok/);
  const pick = page.locator('.modal .pick').first();
  const code = await pick.getAttribute('data-k');
  await pick.click();
  assert.equal(await page.locator('.modal').count(), 0, 'the picker closes');

  // The volume is a light cell that turns into a field on focus.
  const volCell = page.locator('table.rab tr[data-id] [data-f="v"]').first();
  assert.equal(await volCell.textContent(), '1', 'a new row starts with volume 1');
  await volCell.click();
  const vol = page.locator('table.rab input.vol');
  await vol.fill('-');
  await vol.press('Tab');
  assert.equal(await page.locator('.toast').last().textContent(), 'Angka negatif tidak diterima.');
  await volCell.click();
  await vol.fill('12,5 m3');
  await vol.press('Tab');
  const total = await expectedTotal(page, code, 150000, 12.5);
  await page.waitForFunction((t) => document.querySelector('#rab-total')?.textContent === t, total, { timeout: 1500 });
  assert.equal(await volCell.textContent(), '12,5');
  assert.equal(await page.evaluate(() => document.activeElement.dataset.act), 'vol', 'Tab moved on to the next control and focus stayed there after the redraw');
  assert.equal(await page.locator('tr.grp-head th').first().textContent(), 'I');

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

/** Puts `n` rows of the first analyses into one group and draws the RAB tab. */
const seedRows = (page, n) => page.evaluate(async (count) => {
  const { S, save } = await import('./engine/state.js');
  const { go } = await import('./engine/main.js');
  S.bag = [{ id: 'g1', n: 'Pekerjaan Tanah' }];
  S.rab = Array.from({ length: count }, (_, i) => ({ id: `r${i}`, a: S.ahsp[i].k, v: i + 1, b: 'g1' }));
  save();
  go('rab');
}, n);

const focused = (page) => page.evaluate(() => {
  const a = document.activeElement;
  return { f: a.dataset.f, tag: a.tagName, row: a.closest('tr')?.dataset.id, value: a.value };
});

test('Enter and the arrows walk the volume column; focus follows each redraw', { skip: missing }, async (t) => {
  const { page, errors } = await openEngine(t);
  await seedRows(page, 3);
  await page.locator('tr[data-id="r0"] [data-f="v"]').click();
  await page.keyboard.type('5');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.querySelector('tr[data-id="r0"] .cell[data-f="v"]')?.textContent === '15');
  assert.deepEqual(await focused(page), { f: 'v', tag: 'INPUT', row: 'r1', value: '2' }, 'Enter goes to the next row\'s volume field');
  await page.keyboard.press('ArrowDown');
  assert.deepEqual(await focused(page), { f: 'v', tag: 'INPUT', row: 'r2', value: '3' });
  await page.keyboard.press('ArrowDown');
  assert.equal((await focused(page)).row, 'r2', 'the last row stays put');
  await page.keyboard.press('ArrowUp');
  await page.keyboard.press('ArrowUp');
  assert.deepEqual(await focused(page), { f: 'v', tag: 'INPUT', row: 'r0', value: '15' });
  const stored = await page.evaluate(async () => (await import('./engine/state.js')).S.rab.map((r) => r.v));
  assert.deepEqual(stored, [15, 2, 3]);
  assert.deepEqual(errors, []);
});

test('a description field: Enter ends editing, line breaks become blanks, clearing returns to the analysis', { skip: missing }, async (t) => {
  const { page, errors } = await openEngine(t);
  await seedRows(page, 2);
  const cell = page.locator('tr[data-id="r1"] .cell[data-f="u"]');
  const own = await cell.textContent();
  await cell.click();
  await page.locator('tr[data-id="r1"] textarea.desc').fill('Galian\nsaluran  tersier');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.querySelector('tr[data-id="r1"] .cell[data-f="u"]')?.textContent === 'Galian saluran  tersier');
  assert.equal(await page.locator('tr[data-id="r1"] textarea').count(), 0, 'Enter closed the field');
  await cell.click();
  await page.locator('tr[data-id="r1"] textarea.desc').fill('');
  await page.keyboard.press('Enter');
  await page.waitForFunction((t0) => document.querySelector('tr[data-id="r1"] .cell[data-f="u"]')?.textContent === t0, own);
  assert.deepEqual(errors, []);
});

test('a row moved to another group through its selector keeps focus on that selector', { skip: missing }, async (t) => {
  const { page, errors } = await openEngine(t);
  await seedRows(page, 2);
  await page.evaluate(async () => {
    const { S } = await import('./engine/state.js');
    const { go } = await import('./engine/main.js');
    S.bag.push({ id: 'g2', n: 'Pekerjaan Beton' });
    go('rab');
  });
  await page.locator('tr[data-id="r0"] .cell[data-f="b"]').click();
  assert.deepEqual(await page.locator('tr[data-id="r0"] select[data-f="b"] option').allTextContents(), ['Pekerjaan Tanah', 'Pekerjaan Beton']);
  await page.locator('tr[data-id="r0"] select[data-f="b"]').selectOption('g2');
  await page.waitForFunction(() => document.activeElement?.matches('tr[data-id="r0"] select[data-f="b"]'));
  const order = await page.locator('tr[data-id] td:first-child').allTextContents();
  assert.deepEqual(order, ['1', '1'], 'each group numbers its own rows');
  assert.equal(await page.locator('tr.grp-head').nth(1).locator('th').first().textContent(), 'II');
  assert.deepEqual(errors, []);
});

test('a long RAB: every row is in the page, its fields open on focus and Tab reaches the last row', { skip: missing }, async (t) => {
  const { page, errors } = await openEngine(t);
  await seedRows(page, 300);
  // Rows far from the window arrive in the tasks right after the first paint.
  await page.waitForFunction(() => document.querySelectorAll('table.rab tr[data-id]').length === 300);
  assert.equal(await page.locator('table.rab input, table.rab textarea, table.rab select').count(), 1, 'only the group name is a field until a cell gets focus');
  await page.locator('tr[data-id="r299"] .cell[data-f="d"]').click();
  await page.keyboard.type('7');
  await page.keyboard.press('Tab');
  await page.waitForFunction(() => document.querySelector('tr[data-id="r299"] small')?.textContent === 'manual');
  assert.deepEqual(await focused(page), { f: 'b', tag: 'SELECT', row: 'r299', value: 'g1' }, 'Tab went on to the group selector after the redraw');
  assert.deepEqual(errors, []);
});
