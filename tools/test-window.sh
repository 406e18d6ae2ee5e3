#!/usr/bin/env bash
# The desktop window under Xvfb, from inside its own page.
#
# Starts the real executable once, with a fresh data folder, a project file on
# the command line and a test page (AMBARLIS_TEST=1, AMBARLIS_TEST_PAGE) on the
# app:// origin. The page checks the assets, the invoke transport and the
# platform channel and writes its findings through export_write; this script
# checks the X window itself, keeps a screenshot in test-artifacts/, then lets
# the page exercise the close request (refused once, then left unanswered so the
# bounded wait has to close the window).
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
: > "$project"
title="Uji Jendela Ambarlis"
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
  const [file, openPath, out, title, external, externalBlank] = process.argv.slice(1);
  require("fs").writeFileSync(file, JSON.stringify({
    openPath, title, external, externalBlank,
    exportPath: out + "/Laporan Ümit 東京.xlsx",
    results1: out + "/results-1.json",
    results2: out + "/results-2.json",
    shotDone: out + "/shot-done",
  }));' "$work/page/config.json" "$project" "$work/out" "$title" "$external" "$external_blank"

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

// The platform channel as the host layer sees it.
const pending = new Map();
let nextId = 1;
let onClose = () => {};
window.__ambarlisNative = {
  resolve(id, value) { const done = pending.get(id); pending.delete(id); if (done) done(value); },
  closeRequested() { onClose(); },
};
function platform(op, args = {}) {
  const id = nextId++;
  const answer = new Promise((resolve) => pending.set(id, resolve));
  window.webkit.messageHandlers.ambarlis.postMessage({ id, op, ...args });
  return Promise.race([answer, sleep(10000).then(() => 'tidak dijawab')]);
}

async function writeResults(path) {
  const r = await invoke('export_write', { raw: utf8.encode(JSON.stringify(results)), headers: { 'x-path': encodeURIComponent(path) } });
  if (r.status !== 200) throw new Error(`hasil tidak tertulis: ${decode(r.bytes)}`);
  results = [];
}

async function checkAssets() {
  const index = await fetch('/index.html');
  check('index.html is served as HTML', index.status === 200 && index.headers.get('content-type').startsWith('text/html'),
    `${index.status} ${index.headers.get('content-type')}`);
  const frame = document.getElementById('start');
  const loaded = new Promise((r) => frame.addEventListener('load', r, { once: true }));
  frame.src = '/index.html';
  await Promise.race([loaded, sleep(10000)]);
  const doc = frame.contentDocument;
  check('index.html loads in the window', doc && doc.readyState === 'complete' && doc.body && doc.body.children.length > 0,
    doc ? doc.readyState : 'no document');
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

async function checkClose() {
  let asked = 0;
  const first = new Promise((resolve) => { onClose = () => { asked += 1; resolve(); }; });
  window.close();
  await Promise.race([first, sleep(10000)]);
  check('closing asks the page first', asked === 1, `asked ${asked} times`);
  window.webkit.messageHandlers.ambarlis.postMessage({ op: 'closeDone', close: false });
  await sleep(800);
  check('closeDone false keeps the window open', true, '');
  await writeResults(cfg.results2);
  // Now ask again and never answer: the bounded wait must close the window.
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
for (let i = 0; i < 300; i++) {
  const flag = await invoke('read_file_bytes', { json: { path: cfg.shotDone } });
  if (flag.status === 200) break;
  await sleep(200);
}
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

shot="$artifacts/window.png"
import -window root "$shot" 2>/dev/null
[ -s "$shot" ]; check "a screenshot is saved to test-artifacts/window.png" $?
: > "$work/out/shot-done"

# The close request: refused once, then unanswered; the bounded wait ends it.
exited=""
for _ in $(seq 1 150); do
  if ! kill -0 "$pid" 2>/dev/null; then exited=1; break; fi
  sleep 0.2
done
if [ -n "$exited" ]; then
  wait "$pid"; code=$?; pid=""
  check "the program exits cleanly after the window closes" "$code" "exit status $code"
  grep -q "tidak menjawab dalam batas waktu" "$work/stderr.txt"
  check "an unanswered close request closes the window after the bound" $?
else
  fail "the window closes when the page does not answer" "still running after 30 s"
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
  }' "$work/out/results-1.json" "$work/out/results-2.json")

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
