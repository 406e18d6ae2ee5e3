#!/usr/bin/env bash
# The desktop window under Xvfb, from inside its own page.
#
# Starts the real executable once, with a fresh data folder, a project file on
# the command line (made beforehand by the program in serve mode) and a test
# page (AMBARLIS_TEST=1, AMBARLIS_TEST_PAGE) on the app:// origin. The page
# checks the assets, the invoke transport and the platform channel and writes
# its findings through export_write; this script checks the X window itself.
# Then the page runs the real shell with the real engine in a full-window frame:
# the command-line project opens, is closed, the start screen shows, a blank
# project starts, a typed project name reaches the project file and the project
# is closed again; this script keeps a screenshot of the start screen and of the
# open project in test-artifacts/. Last the page exercises the close request:
# refused once, kept open past the bound while the page says it is asking the
# user, then left unanswered so the bounded wait has to close the window.
# Prints "N passed, M failed" and exits non-zero on any failure.
set -uo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"

if [ "${AMBARLIS_WINDOW_INNER:-}" != 1 ]; then
  if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "test-window: dilewati: xvfb-run tidak terpasang (paket Debian xvfb)"
    exit 0
  fi
  for tool in import xwininfo xprop node make; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "test-window: dilewati: $tool tidak terpasang"
      exit 0
    fi
  done
  exec env AMBARLIS_WINDOW_INNER=1 xvfb-run -a -s "-screen 0 1600x1000x24" "$0" "$@"
fi

bin="${AMBARLIS_BIN:-$repo/build/ambarlis}"
artifacts="$repo/test-artifacts"
work="$(mktemp -d)"
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

passed=0
failed=0
pass() { passed=$((passed + 1)); echo "ok - $1"; }
fail() { failed=$((failed + 1)); echo "not ok - $1${2:+: $2}"; }
check() { if [ "$2" = 0 ]; then pass "$1"; else fail "$1" "${3:-}"; fi; }
finish() {
  echo "$passed passed, $failed failed"
  [ "$failed" = 0 ]
  exit
}

# Waits up to $2 seconds for file $1 while the program is still running.
wait_for_file() {
  local deadline=$((SECONDS + $2))
  while [ $SECONDS -lt $deadline ]; do
    [ -s "$1" ] && return 0
    kill -0 "$pid" 2>/dev/null || { [ -s "$1" ]; return; }
    sleep 0.2
  done
  return 1
}

if [ ! -x "$bin" ]; then
  fail "program exists" "$bin is not an executable"
  finish
fi

# --- fixtures: a project file, the test page, a stand-in default browser ----
mkdir -p "$work/page" "$work/data" "$work/out" "$work/share/applications" "$work/config" "$artifacts"
project="$work/Proyek Uji Ünïkode.ambarlissda"
project_title="Bendung Uji Jendela"
title="Uji Jendela Ambarlis"

# A real project file, written by the program itself through serve mode.
made="$(AMBARLIS_BIN="$bin" node --input-type=module -e '
  const [support, path, title] = process.argv.slice(1);
  const { startServe } = await import(support);
  const serve = await startServe();
  try {
    await serve.invoke("project_new");
    await serve.invoke("project_set_title", { title });
    await serve.invoke("project_save_as", { path });
    await serve.invoke("project_close", { discard: false });
  } finally {
    await serve.stop();
  }' "$repo/tests/e2e/support/serve.mjs" "$project" "$project_title" 2>&1)"
[ -s "$project" ]; check "serve mode writes the project file for the command line" $? "$made"
external="https://contoh.invalid/buka?dari=ambarlis"
external_blank="https://contoh.invalid/tab-baru"

cat > "$work/opener.sh" <<EOF
#!/bin/sh
printf '%s\n' "\$1" >> "$work/out/opened.txt"
EOF
chmod +x "$work/opener.sh"
cat > "$work/share/applications/ambarlis-test-opener.desktop" <<EOF
[Desktop Entry]
Type=Application
Name=Pembuka uji
Exec=$work/opener.sh %u
MimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;x-scheme-handler/tel;
NoDisplay=true
EOF
cat > "$work/config/mimeapps.list" <<EOF
[Default Applications]
x-scheme-handler/http=ambarlis-test-opener.desktop
x-scheme-handler/https=ambarlis-test-opener.desktop
x-scheme-handler/mailto=ambarlis-test-opener.desktop
x-scheme-handler/tel=ambarlis-test-opener.desktop
EOF

node -e '
  const [file, openPath, out, title, external, externalBlank, projectTitle] = process.argv.slice(1);
  require("fs").writeFileSync(file, JSON.stringify({
    openPath, title, external, externalBlank, projectTitle,
    exportPath: out + "/Laporan Ümit 東京.xlsx",
    results1: out + "/results-1.json",
    results2: out + "/results-2.json",
    results3: out + "/results-3.json",
    out,
  }));' "$work/page/config.json" "$project" "$work/out" "$title" "$external" "$external_blank" "$project_title"

cat > "$work/page/index.html" <<'EOF'
<!doctype html>
<html lang="id">
<head>
<meta charset="utf-8">
<meta http-equiv="Content-Security-Policy" content="default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; worker-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; font-src 'self' data:; connect-src 'self'; frame-src 'self'; object-src 'none'; base-uri 'none'">
<title>Uji jendela</title>
<style>
  html, body { margin: 0; height: 100%; }
  iframe { border: 0; width: 100%; height: 100%; display: block; }
</style>
</head>
<body>
<iframe id="start" title="halaman awal"></iframe>
<script type="module" src="checks.js"></script>
</body>
</html>
EOF

cat > "$work/page/checks.js" <<'EOF'
// Runs inside the window on app://localhost; every finding is written to disk
// through export_write, the same transport it checks.
const cfg = await (await fetch('config.json')).json();
let results = [];
const check = (name, ok, detail) => results.push({ name, ok: !!ok, detail: ok ? '' : String(detail) });
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const utf8 = new TextEncoder();
const decode = (bytes) => new TextDecoder().decode(bytes);

async function invoke(command, { json = {}, raw = null, headers = {} } = {}) {
  const init = { method: 'POST', headers: { ...headers } };
  if (raw) {
    init.headers['content-type'] = 'application/octet-stream';
    init.headers['x-body-length'] = String(raw.byteLength);
    init.body = raw.buffer.slice(raw.byteOffset, raw.byteOffset + raw.byteLength);
  } else {
    init.headers['content-type'] = 'application/json';
    init.body = JSON.stringify(json);
  }
  const res = await fetch(`/invoke/${command}`, init);
  return { status: res.status, type: res.headers.get('content-type'), bytes: new Uint8Array(await res.arrayBuffer()) };
}

// The platform channel as the host layer sees it. The window answers only the
// top page; answers for ids this page did not send belong to the shell in the
// frame, whose own ids count from 1.
const pending = new Map();
let nextId = 1e6;
let onClose = () => {};
const shellFrame = () => document.getElementById('start').contentWindow;
window.__ambarlisNative = {
  resolve(id, value) {
    const done = pending.get(id);
    pending.delete(id);
    if (done) done(value);
    else shellFrame()?.__ambarlisNative?.resolve(id, value);
  },
  closeRequested() { onClose(); },
};
function platform(op, args = {}) {
  const id = nextId++;
  const answer = new Promise((resolve) => pending.set(id, resolve));
  window.webkit.messageHandlers.ambarlis.postMessage({ id, op, ...args });
  return Promise.race([answer, sleep(10000).then(() => 'tidak dijawab')]);
}

async function writeFile(path, text) {
  const r = await invoke('export_write', { raw: utf8.encode(text), headers: { 'x-path': encodeURIComponent(path) } });
  if (r.status !== 200) throw new Error(`file tidak tertulis: ${decode(r.bytes)}`);
}

async function writeResults(path) {
  await writeFile(path, JSON.stringify(results));
  results = [];
}

// Asks the script for a step outside the page (a screenshot, checks of the X
// window) and waits until it is done.
const stepsAsked = new Set();
async function outside(step) {
  stepsAsked.add(step);
  await writeFile(`${cfg.out}/want-${step}`, step);
  for (let i = 0; i < 300; i++) {
    if ((await invoke('read_file_bytes', { json: { path: `${cfg.out}/done-${step}` } })).status === 200) return;
    await sleep(200);
  }
}

async function until(test, ms) {
  for (const end = Date.now() + ms; Date.now() < end; await sleep(100)) {
    try { if (test()) return true; } catch { /* not there yet */ }
  }
  return false;
}

async function checkAssets() {
  const index = await fetch('/index.html');
  check('index.html is served as HTML', index.status === 200 && index.headers.get('content-type').startsWith('text/html'),
    `${index.status} ${index.headers.get('content-type')}`);
  const miss = await fetch('/tidak-ada.js');
  check('a missing asset is 404', miss.status === 404, miss.status);
  const get = await fetch('/invoke/app_startup');
  check('an invoke by GET is refused', get.status === 405, get.status);
}

async function checkCommands() {
  const startup = await invoke('app_startup');
  const info = startup.status === 200 ? JSON.parse(decode(startup.bytes)) : {};
  check('app_startup round-trips as JSON', startup.status === 200 && startup.type.startsWith('application/json') && info.version === '2.1.0',
    `${startup.status} ${startup.type} ${decode(startup.bytes)}`);
  check('open_path is the file argument', info.open_path === cfg.openPath, `${info.open_path} != ${cfg.openPath}`);

  const payload = new Uint8Array([0, 1, 2, 0xff, 0xfe, 0x80, 13, 10, ...utf8.encode('Rp 1.234,56 — ünïkode')]);
  const written = await invoke('export_write', { raw: payload, headers: { 'x-path': encodeURIComponent(cfg.exportPath) } });
  check('export_write with a percent-encoded non-ASCII x-path succeeds', written.status === 200 && decode(written.bytes) === 'null',
    `${written.status} ${decode(written.bytes)}`);
  const back = await invoke('read_file_bytes', { json: { path: cfg.exportPath } });
  check('the raw body arrives intact', back.status === 200 && back.type === 'application/octet-stream' &&
    back.bytes.length === payload.length && back.bytes.every((b, i) => b === payload[i]),
  `${back.status} ${back.type} ${back.bytes.length} bytes`);

  const failure = await invoke('project_entries', { json: { prefix: '' } });
  check('a command failure reaches the page as its exact text',
    failure.status === 500 && failure.type === 'text/plain; charset=utf-8' && decode(failure.bytes) === 'Belum ada file proyek yang dibuka.',
    `${failure.status} ${failure.type} ${decode(failure.bytes)}`);
  const badJson = await fetch('/invoke/app_startup', { method: 'POST', headers: { 'content-type': 'application/json' }, body: '{' });
  check('a malformed JSON body is a 400 with a message', badJson.status === 400 && (await badJson.text()).length > 0, badJson.status);
  const short = await fetch('/invoke/export_write', { method: 'POST',
    headers: { 'content-type': 'application/octet-stream', 'x-body-length': '10', 'x-path': encodeURIComponent(cfg.exportPath) },
    body: new Uint8Array([1, 2, 3]).buffer });
  check('a body shorter than x-body-length is refused', short.status === 400, short.status);
}

async function checkChannel() {
  const refused = ['file:///etc/hostname', 'javascript:alert(1)', 'ambarlis-x:jalankan', 'https://spasi di.sini/', 'smb://server/berbagi'];
  for (const url of refused) {
    const answer = await platform('openExternal', { url });
    check(`openExternal refuses ${url}`, answer === false, answer);
  }
  const opened = await platform('openExternal', { url: cfg.external });
  check('openExternal hands an https address to the default program', opened === true, opened);
  const link = Object.assign(document.createElement('a'), { href: cfg.externalBlank, target: '_blank' });
  document.body.append(link);
  link.click();
  window.open('file:///etc/hostname', '_blank');

  check('setTitle answers', await platform('setTitle', { title: cfg.title }) === null, 'no answer');
  for (const [theme, dark] of [['dark', true], ['light', false]]) {
    const answer = await platform('setTheme', { theme });
    const query = matchMedia('(prefers-color-scheme: dark)');
    for (let i = 0; i < 50 && query.matches !== dark; i++) await sleep(100);
    check(`setTheme ${theme} reaches prefers-color-scheme`, answer === null && matchMedia('(prefers-color-scheme: dark)').matches === dark,
      `answer ${answer}, dark ${matchMedia('(prefers-color-scheme: dark)').matches}`);
  }
  await platform('setTheme', { theme: 'system' });
  check('an unknown op still gets an answer', await platform('tidakAda') === null, 'no answer');
  localStorage.setItem('ambarlis-uji-jendela', 'tersimpan');
}

// The real shell and engine, full size in the frame, as the user sees them.
async function checkShell() {
  const frame = document.getElementById('start');
  const loaded = new Promise((r) => frame.addEventListener('load', r, { once: true }));
  frame.src = '/index.html';
  await Promise.race([loaded, sleep(10000)]);
  const w = frame.contentWindow;
  const booted = await until(() => w.document.body.dataset.ready === '1', 30000);
  check('the shell starts in the window', booted, w.document.readyState);
  const shell = w.__shell;
  const engineReady = () => !!(shell.state.info && shell.state.legacy && shell.state.legacy.AGN && !shell.state.wait);
  const opened = await until(() => engineReady() && shell.state.info.path === cfg.openPath, 30000);
  check('the project named on the command line opens at start', opened,
    JSON.stringify(shell.state.info));
  check('its title comes from the file', shell.state.title === cfg.projectTitle, shell.state.title);

  // "Tutup proyek" as the ribbon runs it; a saved project closes without a question.
  shell.exec({ act: 'close' });
  const start = w.document.getElementById('start');
  const startShown = await until(() => !shell.state.info && w.document.body.classList.contains('no-project')
    && start.offsetHeight > 0 && start.querySelector('[data-kind="blank"]'), 10000);
  check('the start screen shows', startShown, start.innerHTML.slice(0, 200));
  check('the closed project is in the recent list', await until(() => start.textContent.includes(cfg.openPath.split('/').pop().replace(/\.ambarlissda$/, '')), 5000),
    start.querySelector('.recent-row, .muted')?.textContent);
  await outside('start-screen');

  start.querySelector('[data-kind="blank"]').click();
  const blank = await until(() => engineReady() && shell.state.info.untitled && !shell.state.busy, 30000);
  check('a blank project starts and the engine reports ready', blank, JSON.stringify(shell.state.info));
  const field = await until(() => w.document.querySelector('#propsBody input[data-field="proyek"]'), 10000)
    && w.document.querySelector('#propsBody input[data-field="proyek"]');
  const name = 'Saluran Induk Uji Jendela';
  if (field) {
    field.focus();
    field.value = name;
    field.dispatchEvent(new w.Event('change', { bubbles: true }));
    field.blur();
  }
  check('the properties panel has the project name field', !!field, 'no field');
  await sleep(300);
  await shell.flushAll();
  const entries = await invoke('project_entries', { json: { prefix: '' } });
  const stored = decode(entries.bytes);
  check('the typed project name reaches the project file', entries.status === 200 && stored.includes(name),
    `${entries.status} ${stored.slice(0, 300)}`);
  check('the shell tracks the typed name as the title', await until(() => shell.state.title === name, 5000), shell.state.title);
  await outside('project');

  shell.exec({ act: 'close' });
  const dontSave = await until(() => [...w.document.querySelectorAll('.modal-buttons button')]
    .find((b) => b.textContent === 'Jangan simpan'), 10000)
    && [...w.document.querySelectorAll('.modal-buttons button')].find((b) => b.textContent === 'Jangan simpan');
  check('closing an unsaved project with entries asks "Simpan proyek?"', !!dontSave,
    w.document.querySelector('.modal-title')?.textContent);
  if (dontSave) dontSave.click();
  check('"Jangan simpan" closes the project and shows the start screen again',
    await until(() => !shell.state.info && w.document.body.classList.contains('no-project') && start.offsetHeight > 0, 10000),
    JSON.stringify(shell.state.info));
}

async function checkClose() {
  const post = (message) => window.webkit.messageHandlers.ambarlis.postMessage(message);
  let asked = 0;
  let nextAsk;
  onClose = () => { asked += 1; nextAsk(); };
  const ask = () => new Promise((resolve) => { nextAsk = resolve; window.close(); });
  await Promise.race([ask(), sleep(10000)]);
  check('closing asks the page first', asked === 1, `asked ${asked} times`);
  post({ op: 'closeDone', close: false });
  await sleep(800);
  check('closeDone false keeps the window open', asked === 1, `asked ${asked} times`);

  // The page asks the user: the bound (5 s) must not close the window.
  await Promise.race([ask(), sleep(10000)]);
  post({ id: 0, op: 'closeWait' });
  await sleep(6500);
  check('closeWait keeps the window open past the bound', asked === 2, `asked ${asked} times`);
  post({ id: 0, op: 'closeDone', ok: true, close: false });
  await sleep(500);
  await writeResults(cfg.results3);

  // A closeWait outside a close request changes nothing; the request after it
  // is never answered, and the bounded wait must close the window.
  post({ id: 0, op: 'closeWait' });
  await sleep(300);
  onClose = () => {};
  window.close();
}

try {
  await checkAssets();
  await checkCommands();
  await checkChannel();
} catch (error) {
  check('the checks ran to the end', false, error && error.stack || error);
}
await writeResults(cfg.results1);
await outside('x-checks');
try {
  await checkShell();
} catch (error) {
  check('the shell flow ran to the end', false, error && error.stack || error);
}
// The script waits for every step; ask for those a failure skipped.
for (const step of ['start-screen', 'project']) if (!stepsAsked.has(step)) await outside(step);
await writeResults(cfg.results2);
await checkClose();
EOF

# --- no display: the start fails with the program's own message -------------
nodisplay="$(env -u DISPLAY -u WAYLAND_DISPLAY "$bin" --data-dir "$work/data-nodisplay" 2>&1 >/dev/null)"
code=$?
[ "$code" != 0 ] && grep -q '^gagal menjalankan aplikasi Ambarlis' <<<"$nodisplay"
check "without a display the start fails with \"gagal menjalankan aplikasi Ambarlis\"" $? "exit $code: $nodisplay"

# --- the desktop integration that "make install" lays down ----------------
inst="$work/inst"
if make -s -C "$repo" -o build install DESTDIR="$inst" PREFIX=/usr BUILD="$(dirname "$bin")" >"$work/install.txt" 2>&1; then
  pass "make install lays out the program"
  for file in bin/ambarlis share/applications/id.ambarlis.redidozoriair.desktop \
              share/mime/packages/id.ambarlis.redidozoriair.xml \
              share/icons/hicolor/32x32/apps/id.ambarlis.redidozoriair.png \
              share/icons/hicolor/128x128/apps/id.ambarlis.redidozoriair.png \
              share/icons/hicolor/256x256/apps/id.ambarlis.redidozoriair.png; do
    [ -s "$inst/usr/$file" ]; check "installed: $file" $?
  done
  if command -v update-mime-database >/dev/null 2>&1 && command -v gio >/dev/null 2>&1; then
    update-mime-database "$inst/usr/share/mime" 2>/dev/null
    head -c 64 /dev/urandom > "$work/Nama Apa Saja.ambarlissda"
    { printf 'SQLite format 3\000'; head -c 52 /dev/zero; printf 'AMBS'; head -c 60 /dev/zero; } > "$work/tanpa-akhiran"
    { printf 'SQLite format 3\000'; head -c 52 /dev/zero; printf 'LAIN'; head -c 60 /dev/zero; } > "$work/basis-data-lain"
    while read -r expected file; do
      got="$(XDG_DATA_HOME="$inst/usr/share" gio info -a standard::content-type "$work/$file" | awk '/content-type/ {print $2}')"
      [ "$got" = "$expected" ]; check "MIME type of $file is $expected" $? "$got"
    done <<EOF2
application/x-ambarlissda Nama Apa Saja.ambarlissda
application/x-ambarlissda tanpa-akhiran
application/vnd.sqlite3 basis-data-lain
EOF2
  fi
else
  fail "make install lays out the program" "$(tail -n 5 "$work/install.txt")"
fi

# --- one window start ------------------------------------------------------
XDG_DATA_HOME="$work/share" XDG_CONFIG_HOME="$work/config" AMBARLIS_TEST=1 \
  AMBARLIS_TEST_PAGE="$work/page/index.html" \
  "$bin" --data-dir "$work/data" "$project" > "$work/stdout.txt" 2> "$work/stderr.txt" &
pid=$!

if ! wait_for_file "$work/out/results-1.json" 60; then
  fail "the test page reports back" "no results within 60 s"
  echo "--- program output:"; tail -n 30 "$work/stdout.txt" "$work/stderr.txt"
  finish
fi

# Checks of the X window itself, while it is open.
win_info="$(xwininfo -name "$title" 2>&1)"
check "the page's setTitle names the X window" $? "$win_info"
size="$(printf '%s\n' "$win_info" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')"
[ "$size" = "1440x900" ]; check "the window opens at 1440 x 900" $? "$size"
props="$(xprop -name "$title" WM_CLASS WM_WINDOW_ROLE WM_NORMAL_HINTS _NET_WM_ICON 2>&1 | cut -c1-200)"
printf '%s\n' "$props" | grep -q 'WM_CLASS(STRING) = "id.ambarlis.redidozoriair"'
check "the window class is the application id" $? "$(printf '%s\n' "$props" | grep WM_CLASS)"
printf '%s\n' "$props" | grep -q 'WM_WINDOW_ROLE(STRING) = "main"'
check "the window is labelled main" $? "$(printf '%s\n' "$props" | grep ROLE)"
printf '%s\n' "$props" | grep -q 'minimum size: 1024 by 640'
check "the minimum size is 1024 x 640" $? "$(printf '%s\n' "$props" | grep -i minimum)"
printf '%s\n' "$props" | grep -q '_NET_WM_ICON(CARDINAL)'
check "the window carries the product icons" $? "no _NET_WM_ICON"

# Steps the page asks for: $1 is the step's name; the rest is run for it.
outside_step() {
  local step="$1"; shift
  if ! wait_for_file "$work/out/want-$step" 90; then
    fail "the page reaches step $step" "not asked for"
    return
  fi
  "$@"
  : > "$work/out/done-$step"
}
screenshot() {
  local shot="$artifacts/$1.png"
  rm -f "$shot"
  import -window root "$shot" 2>/dev/null
  [ -s "$shot" ]; check "a screenshot is saved to test-artifacts/$1.png" $?
}
: > "$work/out/done-x-checks"
outside_step start-screen screenshot start-screen
outside_step project screenshot project

# The close request: refused once, kept past the bound by closeWait, then
# unanswered; the bounded wait ends it.
exited=""
for _ in $(seq 1 250); do
  if ! kill -0 "$pid" 2>/dev/null; then exited=1; break; fi
  sleep 0.2
done
if [ -n "$exited" ]; then
  wait "$pid"; code=$?; pid=""
  check "the program exits cleanly after the window closes" "$code" "exit status $code"
  bounds="$(grep -c "tidak menjawab dalam batas waktu" "$work/stderr.txt")"
  [ "$bounds" = 1 ]
  check "only the unanswered close request ran out the bound" $? "the bound ran out $bounds times"
else
  fail "the window closes when the page does not answer" "still running after 50 s"
fi

# What the page found.
while IFS=$'\t' read -r verdict name detail; do
  if [ "$verdict" = PASS ]; then pass "$name"; else fail "$name" "$detail"; fi
done < <(node -e '
  const fs = require("fs");
  for (const file of process.argv.slice(1)) {
    if (!fs.existsSync(file)) { console.log(`FAIL\tpage results ${file.split("/").pop()}\tmissing`); continue; }
    for (const r of JSON.parse(fs.readFileSync(file, "utf8")))
      console.log(`${r.ok ? "PASS" : "FAIL"}\t${r.name}\t${r.detail.replace(/\s+/g, " ")}`);
  }' "$work/out/results-1.json" "$work/out/results-2.json" "$work/out/results-3.json")

cmp -s "$work/out/Laporan Ümit 東京.xlsx" <(printf '\000\001\002\377\376\200\r\nRp 1.234,56 — ünïkode')
check "the exported file holds the page's bytes" $?
opened="$(cat "$work/out/opened.txt" 2>/dev/null)"
grep -qxF "$external" <<<"$opened"; check "the default program received the address" $? "$opened"
grep -qxF "$external_blank" <<<"$opened"; check "a target=_blank link opens in the default program" $? "$opened"
! grep -q '^file:' <<<"$opened"; check "window.open of a file: address opens nothing" $? "$opened"
[ -n "$(find "$work/data/webview" -ipath '*localstorage*' -type f 2>/dev/null)" ]
check "localStorage is kept under <data-dir>/webview" $? "$(find "$work/data/webview" | head -20)"

if [ "$failed" != 0 ]; then
  echo "--- program output:"; tail -n 30 "$work/stdout.txt" "$work/stderr.txt"
fi
finish
