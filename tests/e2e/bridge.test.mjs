// The engine page inside a minimal parent that publishes a recording facade, in Chromium
// against serve mode: storage reports and undo steps, links routed outside, Ctrl+wheel, and
// the engine opened alone.
import test from 'node:test';
import assert from 'node:assert/strict';
import { openEngine, notBuilt as missing } from './support/engine.mjs';

/**
 * Publishes a facade recording every call before the engine loads in its frame; it resets the
 * undo history on the ready report, as the shell does.
 */
function recordingFacade(ready) {
  const calls = [];
  window.__calls = calls;
  const rec = (name) => (...args) => { calls.push({ name, args: args.map((a) => (a && a.AGN ? 'window' : a && a.key ? a.key : a)) }); };
  window.AmbarlisShell = {
    lsChanged: rec('lsChanged'), lsCleared: rec('lsCleared'), idbChanged: rec('idbChanged'), idbCleared: rec('idbCleared'),
    openExternal: rec('openExternal'), saveDownload: rec('saveDownload'), legacyRendered: rec('legacyRendered'),
    rabFocus: rec('rabFocus'), undoChanged: rec('undoChanged'), logError: rec('logError'),
    shortcut: (e) => { rec('shortcut')(e); return false; },
    zoomWheel: (dy) => { rec('zoomWheel')(dy); return true; },
    legacyReady: (w) => { rec('legacyReady')(w); w.AGN.undoReset(); ready(); },
  };
}

/** The engine in a frame of a blank same-origin parent that records every facade call. */
async function engineInParent(t) {
  const s = await openEngine(t, { frame: recordingFacade });
  return { ...s, calls: (name) => s.page.evaluate((n) => window.__calls.filter((c) => !n || c.name === n), name) };
}

test('five storage writes 100 ms apart record one undo step, after the fifth; undo restores', { skip: missing }, async (t) => {
  const { frame, calls, errors } = await engineInParent(t);
  const before = await frame.evaluate(() => window.AGN.project().proyek);
  await frame.evaluate(async () => {
    window.parent.__calls.push({ name: 'burst', args: [] });
    for (let i = 1; i <= 5; i++) {
      window.AGN.setProject({ proyek: `Bendung ${i}` });
      window.AGN.flush();
      await new Promise((r) => setTimeout(r, 100));
    }
  });
  await frame.waitForTimeout(1500);
  const all = await calls();
  const L = all.slice(all.findIndex((c) => c.name === 'burst'));
  const firstUndo = L.findIndex((c) => c.name === 'undoChanged');
  assert.equal(L.filter((c) => c.name === 'undoChanged').length, 1, 'one undo step for the burst');
  const written = L.slice(0, firstUndo).filter((c) => c.name === 'lsChanged' && c.args[0] === 'rab-sda-v1');
  assert.equal(written.length, 5, 'recorded only after the fifth write');
  assert.equal(JSON.parse(written[4].args[1]).set.proyek, 'Bendung 5');

  assert.equal(await frame.evaluate(() => window.AGN.undo()), true);
  assert.equal(await frame.evaluate(() => window.AGN.project().proyek), before);
  assert.deepEqual(await frame.evaluate(() => window.AGN.undoState()), { undo: false, redo: true });
  assert.deepEqual(errors, []);
});

test('session storage is not reported; local storage is', { skip: missing }, async (t) => {
  const { frame, calls } = await engineInParent(t);
  await frame.evaluate(() => {
    sessionStorage.setItem('rab-sda-v1', 'sesi');
    localStorage.setItem('rab-sda-p-x', 'lokal');
  });
  const values = (await calls('lsChanged')).map((c) => c.args[1]);
  assert.ok(values.includes('lokal'));
  assert.ok(!values.includes('sesi'));
});

test('a mail-to click goes to openExternal and the frame does not navigate', { skip: missing }, async (t) => {
  const { frame, calls } = await engineInParent(t);
  const url = frame.url();
  await frame.evaluate(() => {
    const a = document.createElement('a');
    a.id = 'mail';
    a.href = 'mailto:ppk@contoh.invalid';
    a.textContent = 'Kirim surel';
    document.querySelector('#view').prepend(a);
  });
  await frame.click('#mail');
  await frame.waitForTimeout(300);
  assert.deepEqual((await calls('openExternal')).map((c) => c.args[0]), ['mailto:ppk@contoh.invalid']);
  assert.equal(frame.url(), url);
  assert.equal(await frame.evaluate(() => typeof window.AGN), 'object', 'the engine page is still there');
});

test('inside the shell: desktop look, ready and rendered reports, Ctrl+wheel goes to the shell', { skip: missing }, async (t) => {
  const { page, frame, calls } = await engineInParent(t);
  assert.equal(await frame.evaluate(() => document.documentElement.classList.contains('desktop')), true);
  assert.equal(await frame.locator('header.top').isVisible(), false);
  assert.equal((await calls('legacyReady')).length, 1);
  await frame.evaluate(() => window.AGN.go('hsd'));
  assert.deepEqual((await calls('legacyRendered')).map((c) => c.args[0]).slice(-1), ['hsd']);
  await page.mouse.move(400, 300);
  await page.keyboard.down('Control');
  await page.mouse.wheel(0, -120);
  await page.keyboard.up('Control');
  await frame.waitForTimeout(200);
  const z = await calls('zoomWheel');
  assert.equal(z.length, 1);
  assert.ok(z[0].args[0] < 0);
});

test('the engine opened alone keeps its header and publishes no host', { skip: missing }, async (t) => {
  const { page, errors } = await openEngine(t);
  await page.waitForFunction(() => window.AGN);
  assert.equal(await page.evaluate(() => document.documentElement.classList.contains('desktop')), false);
  assert.equal(await page.evaluate(() => 'AmbarlisHost' in window), false);
  assert.equal(await page.locator('header.top').isVisible(), true);
  assert.equal(await page.evaluate(() => document.getElementById('ambarlis-desktop')), null);
  assert.deepEqual(errors, []);
});
