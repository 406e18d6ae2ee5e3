// Starts the real program in serve mode for a test and stops it afterwards.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { createInterface } from 'node:readline';

const repo = join(dirname(fileURLToPath(import.meta.url)), '..', '..', '..');
export const ambarlisBin = process.env.AMBARLIS_BIN || join(repo, 'build', 'ambarlis');

/**
 * Starts `ambarlis --serve` on a free port with a fresh data folder.
 * Returns { url, origin, token, authUrl, dataDir, invoke(cmd, args), stop() }.
 * `keepDataDir` lets a test restart the program on the same data folder.
 */
export async function startServe({ dataDir, args = [], keepDataDir = false } = {}) {
  const ownDir = !dataDir;
  dataDir = dataDir || mkdtempSync(join(tmpdir(), 'ambarlis-e2e-'));
  const child = spawn(ambarlisBin, ['--serve', '--port', '0', '--data-dir', dataDir, ...args], {
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const authUrl = await new Promise((resolve, reject) => {
    const lines = createInterface({ input: child.stdout });
    const timer = setTimeout(() => reject(new Error('serve mode did not print its address')), 15000);
    child.once('exit', (code) => reject(new Error(`serve mode exited early (${code})`)));
    lines.on('line', (line) => {
      const m = /^AMBARLIS_URL=(.*)$/.exec(line);
      if (m) { clearTimeout(timer); resolve(m[1]); }
    });
  });
  const url = new URL(authUrl);
  const token = url.searchParams.get('token');
  const origin = url.origin;

  async function invoke(command, body = {}, headers = {}) {
    const raw = body instanceof Uint8Array || body instanceof ArrayBuffer;
    const res = await fetch(`${origin}/invoke/${command}`, {
      method: 'POST',
      headers: {
        'x-ambarlis-token': token,
        'content-type': raw ? 'application/octet-stream' : 'application/json',
        ...headers,
      },
      body: raw ? body : JSON.stringify(body),
    });
    const type = res.headers.get('content-type') || '';
    if (!res.ok) throw new Error(await res.text());
    if (type.startsWith('application/json')) return res.json();
    return new Uint8Array(await res.arrayBuffer());
  }

  async function stop({ signal = 'SIGTERM' } = {}) {
    if (child.exitCode === null && child.signalCode === null) {
      const exited = new Promise((r) => child.once('exit', r));
      child.kill(signal);
      await exited;
    }
    if (ownDir && !keepDataDir) rmSync(dataDir, { recursive: true, force: true });
  }

  return { url: authUrl, authUrl, origin, token, dataDir, invoke, stop, process: child };
}
