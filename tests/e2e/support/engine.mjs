// The engine page in Chromium against serve mode, for one test: serve mode, a browser with the
// auth cookie set, and the page errors collected; everything stops after the test.
import { existsSync } from 'node:fs';
import { startServe, ambarlisBin } from './serve.mjs';
import { launchBrowser } from './browser.mjs';

/** A skip reason while the program is not built, else false. */
export const notBuilt = !existsSync(ambarlisBin) && `program not built (${ambarlisBin}); run make build`;

/** Serve mode and a browser on the origin, both stopped after `t`. Returns { app, page, errors }. */
async function startBrowser(t) {
  const app = await startServe();
  t.after(() => app.stop());
  const { page, close } = await launchBrowser();
  t.after(close);
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(app.authUrl);
  return { app, page, errors };
}

/**
 * Opens the engine page alone, or with `frame` inside a same-origin page that is not the shell
 * (any path of the origin serves as a blank parent). `frame` is a function run in that parent
 * before the engine loads: it gets `ready` and must publish `window.AmbarlisShell`, whose ready
 * report calls `ready()`. Returns { app, page, errors } and, with `frame`, the engine's `frame`.
 */
export async function openEngine(t, { frame } = {}) {
  const s = await startBrowser(t);
  if (!frame) {
    await s.page.goto(`${s.app.origin}/legacy/index.html`);
    return s;
  }
  await s.page.goto(`${s.app.origin}/__test-parent-${Date.now()}`);
  await s.page.evaluate((publish) => new Promise((ready) => {
    (0, eval)(`(${publish})`)(ready);
    const f = document.createElement('iframe');
    f.id = 'legacy';
    f.style.cssText = 'width:1000px;height:700px;border:0';
    f.src = '/legacy/index.html?g=1';
    document.body.append(f);
  }), frame.toString());
  return { ...s, frame: s.page.frame({ url: /legacy\/index\.html/ }) };
}
