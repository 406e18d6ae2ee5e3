import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import {
  filtersFor, EXT_NAMES, detectTransport, createInvoker, createNativeHost, createDesktopPlatform,
  createMemoryHost, PROJECT_FILTER, IFC_FILTER,
} from '../../ui/host.js';

describe('filtersFor', () => {
  const cases = [
    ['Laporan.XLSX', [{ name: 'Excel', extensions: ['XLSX'] }]],
    ['catatan', []],
    ['gambar.dwg', [{ name: 'DWG', extensions: ['dwg'] }]],
    ['RAB Bendung.xls', [{ name: 'Excel', extensions: ['xls'] }]],
    ['rekap.Json', [{ name: 'File proyek versi HTML (JSON)', extensions: ['Json'] }]],
    ['arsip.tar.gz', [{ name: 'GZ', extensions: ['gz'] }]],
    ['titik.', []],
    ['nama.ab-c', []],
    ['folder.v2/berkas', []],
    ['peta.jpg', [{ name: 'Gambar JPEG', extensions: ['jpg'] }]],
  ];
  for (const [name, expected] of cases) {
    test(`${JSON.stringify(name)}`, () => assert.deepEqual(filtersFor(name), expected));
  }

  test('every export type has an Indonesian name', () => {
    assert.deepEqual(Object.keys(EXT_NAMES).sort(),
      ['csv', 'dxf', 'htm', 'html', 'jpg', 'json', 'pdf', 'png', 'txt', 'xls', 'xlsx']);
  });
});

describe('detectTransport', () => {
  const cases = [
    ['the desktop window', { location: { protocol: 'app:' }, document: { cookie: '' } }, 'desktop'],
    ['serve mode', { location: { protocol: 'http:' }, document: { cookie: 'x=1; ambarlis-serve=1' } }, 'serve'],
    ['serve mode, cookie first', { location: { protocol: 'http:' }, document: { cookie: 'ambarlis-serve=1; x=1' } }, 'serve'],
    ['a look-alike cookie', { location: { protocol: 'http:' }, document: { cookie: 'ambarlis-serve=10' } }, 'memory'],
    ['a plain static server', { location: { protocol: 'http:' }, document: { cookie: '' } }, 'memory'],
    ['no page at all', {}, 'memory'],
  ];
  for (const [name, scope, expected] of cases) {
    test(name, () => assert.equal(detectTransport(scope), expected));
  }
});

// A fetch that records each request and answers from a queue.
function fakeFetch() {
  const requests = [];
  const answers = [];
  const fetch = async (url, init) => {
    requests.push({ url, ...init });
    const answer = answers.shift() || { status: 200, type: 'application/json', body: 'null' };
    if (answer.throws) throw new TypeError('Failed to fetch');
    const body = answer.body;
    return {
      ok: answer.status >= 200 && answer.status < 300,
      status: answer.status,
      headers: { get: (name) => (name.toLowerCase() === 'content-type' ? answer.type : null) },
      text: async () => (typeof body === 'string' ? body : new TextDecoder().decode(body)),
      arrayBuffer: async () => (typeof body === 'string' ? new TextEncoder().encode(body).buffer : body.buffer.slice(0)),
    };
  };
  const answer = (a) => answers.push(a);
  return { fetch, requests, answer };
}

function fakePlatform() {
  const calls = [];
  const record = (name) => async (arg) => { calls.push([name, arg]); return name.startsWith('pick') ? '/pilihan' : undefined; };
  return {
    calls,
    pickOpen: record('pickOpen'), pickSave: record('pickSave'), message: record('message'), confirm: record('confirm'),
    openExternal: record('openExternal'), setTitle: record('setTitle'), setTheme: record('setTheme'),
    onCloseRequested: record('onCloseRequested'),
  };
}

function nativeHost({ base = 'app://localhost/', hiding = false } = {}) {
  const net = fakeFetch();
  const platform = fakePlatform();
  const invoker = createInvoker({ fetch: net.fetch, base, keepalive: () => hiding });
  return { host: createNativeHost({ invoker, platform }), net, platform };
}

const header = (req, name) => req.headers[name];

describe('native host commands', () => {
  const jsonCases = [
    ['startup', [], 'app_startup', {}],
    ['newProject', [], 'project_new', {}],
    ['openProject', ['/d/Bendung.ambarlissda'], 'project_open', { path: '/d/Bendung.ambarlissda' }],
    ['saveAs', ['/d/Baru'], 'project_save_as', { path: '/d/Baru' }],
    ['close', [true], 'project_close', { discard: true }],
    ['info', [], 'project_info', {}],
    ['entries', ['legacy'], 'project_entries', { prefix: 'legacy' }],
    ['put', [[{ ns: 'kon', key: 'd', value: null }]], 'project_put', { entries: [{ ns: 'kon', key: 'd', value: null }] }],
    ['replaceNs', ['legacy.ls', [['rab-sda-v1', '{}']]], 'project_replace_ns', { ns: 'legacy.ls', entries: [['rab-sda-v1', '{}']] }],
    ['setTitle', ['Bendung Kali Progo'], 'project_set_title', { title: 'Bendung Kali Progo' }],
    ['recoveryDiscard', ['/r/p.ambarlissda'], 'recovery_discard', { path: '/r/p.ambarlissda' }],
    ['recentRemove', ['/d/x.ambarlissda'], 'recent_remove', { path: '/d/x.ambarlissda' }],
    ['getBlob', ['bim', 'ifc'], 'project_get_blob', { ns: 'bim', key: 'ifc' }],
    ['readFile', ['/d/model.ifc'], 'read_file_bytes', { path: '/d/model.ifc' }],
  ];
  for (const [member, args, command, body] of jsonCases) {
    test(`${member} posts ${command} with JSON arguments`, async () => {
      const { host, net } = nativeHost();
      await host[member](...args);
      assert.equal(net.requests.length, 1);
      const [req] = net.requests;
      assert.equal(req.url, `app://localhost/invoke/${command}`);
      assert.equal(req.method, 'POST');
      assert.equal(header(req, 'content-type'), 'application/json');
      assert.deepEqual(JSON.parse(req.body), body);
    });
  }

  test('serve mode posts to the same origin', async () => {
    const { host, net } = nativeHost({ base: '/' });
    await host.info();
    assert.equal(net.requests[0].url, '/invoke/project_info');
  });

  test('a JSON result is returned as parsed, a byte result as a byte array', async () => {
    const { host, net } = nativeHost();
    const info = { path: '/d/a.ambarlissda', title: 'A', untitled: false, created: 1, updated: 2, app_version: '2.1.0', entries: 3 };
    net.answer({ status: 200, type: 'application/json', body: JSON.stringify(info) });
    net.answer({ status: 200, type: 'application/octet-stream', body: new Uint8Array([1, 2, 3]) });
    assert.deepEqual(await host.info(), info);
    assert.deepEqual(await host.readFile('/d/x.bin'), new Uint8Array([1, 2, 3]));
  });

  test('a failure rejects with exactly the native message', async () => {
    const { host, net } = nativeHost();
    net.answer({ status: 500, type: 'text/plain; charset=utf-8', body: 'File tidak ditemukan: /d/hilang.ambarlissda' });
    await assert.rejects(host.openProject('/d/hilang.ambarlissda'), { message: 'File tidak ditemukan: /d/hilang.ambarlissda' });
  });

  test('an unreachable core still fails with an Indonesian message', async () => {
    const { host, net } = nativeHost();
    net.answer({ throws: true });
    net.answer({ status: 502, type: 'text/plain', body: '' });
    await assert.rejects(host.info(), /^Error: Program tidak bisa dihubungi/);
    await assert.rejects(host.info(), /Program tidak bisa dihubungi.*HTTP 502/);
  });

  test('getBlob turns an empty payload into null', async () => {
    const { host, net } = nativeHost();
    net.answer({ status: 200, type: 'application/octet-stream', body: new Uint8Array(0) });
    net.answer({ status: 200, type: 'application/octet-stream', body: new Uint8Array([7]) });
    assert.equal(await host.getBlob('bim', 'ifc'), null);
    assert.deepEqual(await host.getBlob('bim', 'ifc'), new Uint8Array([7]));
  });
});

describe('native host raw bodies', () => {
  const path = 'D:/Data Proyek/Laporan Bendung Ĳssel – ü.xlsx';

  const bodies = [
    ['a byte array', () => new Uint8Array([1, 2, 3]), [1, 2, 3]],
    ['a view on part of a buffer', () => new Uint8Array([9, 1, 2, 9]).subarray(1, 3), [1, 2]],
    ['an array buffer', () => new Uint8Array([5, 6]).buffer, [5, 6]],
    ['a Blob', () => new Blob([new Uint8Array([4, 5, 6])]), [4, 5, 6]],
    ['a text', () => 'ü', [0xc3, 0xbc]],
  ];
  for (const [name, make, bytes] of bodies) {
    test(`writeFile sends ${name} as an ArrayBuffer with its length`, async () => {
      const { host, net } = nativeHost();
      await host.writeFile(path, make());
      const [req] = net.requests;
      assert.equal(req.url, 'app://localhost/invoke/export_write');
      assert.ok(req.body instanceof ArrayBuffer, 'body must be an ArrayBuffer, never a Blob');
      assert.deepEqual([...new Uint8Array(req.body)], bytes);
      assert.equal(header(req, 'content-type'), 'application/octet-stream');
      assert.equal(header(req, 'x-body-length'), String(bytes.length));
    });
  }

  test('the path header is percent-encoded ASCII that decodes to the path', async () => {
    const { host, net } = nativeHost();
    await host.writeFile(path, new Uint8Array(1));
    const value = header(net.requests[0], 'x-path');
    assert.match(value, /^[\x21-\x7e]+$/);
    assert.equal(decodeURIComponent(value), path);
  });

  test('a path that cannot be encoded fails before anything is sent', async () => {
    const { host, net } = nativeHost();
    await assert.rejects(host.writeFile('D:/x\uD800.txt', new Uint8Array(1)), { message: 'Nama file tidak valid.' });
    assert.equal(net.requests.length, 0);
  });

  test('putBlob sends the bytes raw with encoded namespace and key', async () => {
    const { host, net } = nativeHost();
    await host.putBlob('bim', 'model ifc/1', new Uint8Array([1, 2]));
    const [req] = net.requests;
    assert.equal(req.url, 'app://localhost/invoke/project_put_blob');
    assert.ok(req.body instanceof ArrayBuffer);
    assert.equal(header(req, 'x-ns'), 'bim');
    assert.equal(header(req, 'x-key'), 'model%20ifc%2F1');
    assert.equal(header(req, 'x-body-length'), '2');
  });

  for (const missing of [null, undefined]) {
    test(`putBlob with ${missing} sends a JSON null body, which deletes`, async () => {
      const { host, net } = nativeHost();
      await host.putBlob('bim', 'ifc', missing);
      const [req] = net.requests;
      assert.equal(header(req, 'content-type'), 'application/json');
      assert.equal(req.body, 'null');
      assert.equal(header(req, 'x-ns'), 'bim');
      assert.equal(header(req, 'x-key'), 'ifc');
    });
  }

  test('small JSON commands survive the page going away; raw bodies are never kept alive', async () => {
    const { host, net } = nativeHost({ hiding: true });
    await host.put([{ ns: 'kon', key: 'd', value: 'x' }]);
    await host.put([{ ns: 'kon', key: 'd', value: 'x'.repeat(70000) }]);
    // Under the limit in characters, over it in bytes.
    await host.put([{ ns: 'kon', key: 'd', value: 'ü'.repeat(40000) }]);
    await host.writeFile('/t', new Uint8Array(1));
    assert.deepEqual(net.requests.map((r) => !!r.keepalive), [true, false, false, false]);
  });
});

describe('native host platform services', () => {
  test('dialogs get the project, export and IFC filters', async () => {
    const { host, platform } = nativeHost();
    assert.equal(await host.pickOpen(), '/pilihan');
    await host.pickSaveProject('Bendung.ambarlissda');
    await host.pickSave('Laporan.XLSX');
    await host.pickOpenIfc();
    assert.deepEqual(platform.calls.map(([op, a]) => [op, a.defaultPath, a.filters]), [
      ['pickOpen', '', [PROJECT_FILTER]],
      ['pickSave', 'Bendung.ambarlissda', [PROJECT_FILTER]],
      ['pickSave', 'Laporan.XLSX', [{ name: 'Excel', extensions: ['XLSX'] }]],
      ['pickOpen', '', [IFC_FILTER]],
    ]);
  });

  const urls = [
    ['https://pu.go.id/', true], ['HTTP://x.id', true], ['mailto:ppk@example.id', true], ['tel:+62274123', true],
    ['javascript:alert(1)', false], ['file:///etc/passwd', false], ['ms-settings:', false], ['', false],
  ];
  for (const [url, allowed] of urls) {
    test(`openExternal ${allowed ? 'opens' : 'refuses'} ${JSON.stringify(url)}`, async () => {
      const { host, platform } = nativeHost();
      if (allowed) {
        await host.openExternal(url);
        assert.deepEqual(platform.calls, [['openExternal', url]]);
      } else {
        await assert.rejects(host.openExternal(url), /^Error: Alamat tidak didukung/);
        assert.deepEqual(platform.calls, []);
      }
    });
  }

  test('setTheme passes light and dark and treats anything else as system', async () => {
    const { host, platform } = nativeHost();
    for (const t of ['light', 'dark', 'system', 'ungu']) host.setTheme(t);
    assert.deepEqual(platform.calls.map(([, a]) => a), ['light', 'dark', 'system', 'system']);
  });
});

describe('desktop platform channel', () => {
  function fakeWindow() {
    const posted = [];
    const win = { webkit: { messageHandlers: { ambarlis: { postMessage: (m) => posted.push(structuredClone(m)) } } } };
    return { win, posted };
  }

  test('a request carries an id and settles with the value resolved for that id', async () => {
    const { win, posted } = fakeWindow();
    const platform = createDesktopPlatform(win);
    const first = platform.pickSave({ title: 'Simpan file', defaultPath: 'a.csv', filters: [{ name: 'CSV', extensions: ['csv'] }] });
    const second = platform.confirm('Hapus?');
    assert.deepEqual(posted, [
      { id: 1, op: 'pickSave', title: 'Simpan file', defaultPath: 'a.csv', filters: [{ name: 'CSV', extensions: ['csv'] }] },
      { id: 2, op: 'confirm', message: 'Hapus?' },
    ]);
    win.__ambarlisNative.resolve(2, true);
    win.__ambarlisNative.resolve(1, null);
    win.__ambarlisNative.resolve(1, '/late/answer');
    assert.equal(await second, true);
    assert.equal(await first, null);
  });

  test('fire-and-forget operations carry id 0', () => {
    const { win, posted } = fakeWindow();
    const platform = createDesktopPlatform(win);
    platform.setTitle('Bendung — Ambarlis Redido Zori Air');
    platform.setTheme('dark');
    assert.deepEqual(posted, [
      { id: 0, op: 'setTitle', title: 'Bendung — Ambarlis Redido Zori Air' },
      { id: 0, op: 'setTheme', theme: 'dark' },
    ]);
  });

  test('a close request runs every handler, even after a failure, and then reports closeDone', async () => {
    const { win, posted } = fakeWindow();
    const platform = createDesktopPlatform(win);
    const order = [];
    let releaseFlush;
    platform.onCloseRequested(() => new Promise((r) => { releaseFlush = r; }).then(() => order.push('flush')));
    platform.onCloseRequested(async () => { order.push('failing'); throw new Error('Gagal'); });
    const closing = win.__ambarlisNative.closeRequested();
    await new Promise((r) => setImmediate(r));
    assert.deepEqual(posted, [], 'the window must wait for the flush');
    releaseFlush();
    await closing;
    assert.deepEqual(order, ['flush', 'failing']);
    assert.deepEqual(posted, [{ id: 0, op: 'closeDone', ok: true, close: true }]);
  });

  describe('the close answer follows the handlers', () => {
    const cases = [
      ['a handler keeps the window', [async () => true, async () => false], false],
      ['every handler lets it close', [async () => true, () => undefined], true],
      ['a failing handler does not keep it', [async () => { throw new Error('Gagal'); }], true],
      ['only false keeps it, not a falsy value', [async () => 0, async () => null, async () => ''], true],
      ['no handler at all', [], true],
    ];
    for (const [name, handlers, close] of cases) {
      test(name, async () => {
        const { win, posted } = fakeWindow();
        const platform = createDesktopPlatform(win);
        for (const handler of handlers) platform.onCloseRequested(handler);
        await win.__ambarlisNative.closeRequested();
        assert.deepEqual(posted, [{ id: 0, op: 'closeDone', ok: true, close }]);
      });
    }
  });

  test('a handler that keeps the window stops the handlers after it', async () => {
    const { win } = fakeWindow();
    const platform = createDesktopPlatform(win);
    let later = 0;
    platform.onCloseRequested(async () => false);
    platform.onCloseRequested(async () => { later += 1; });
    await win.__ambarlisNative.closeRequested();
    assert.equal(later, 0);
  });

  test('asking() tells the window to wait, once, before the final answer', async () => {
    const { win, posted } = fakeWindow();
    const platform = createDesktopPlatform(win);
    let answerUser;
    platform.onCloseRequested((request) => {
      request.asking();
      request.asking();
      return new Promise((r) => { answerUser = r; });
    });
    const closing = win.__ambarlisNative.closeRequested();
    await new Promise((r) => setImmediate(r));
    assert.deepEqual(posted, [{ id: 0, op: 'closeWait' }]);
    answerUser(false);
    await closing;
    assert.deepEqual(posted, [{ id: 0, op: 'closeWait' }, { id: 0, op: 'closeDone', ok: true, close: false }]);
  });

  test('a new close request may ask again', async () => {
    const { win, posted } = fakeWindow();
    const platform = createDesktopPlatform(win);
    platform.onCloseRequested(async (request) => { request.asking(); return false; });
    await win.__ambarlisNative.closeRequested();
    await win.__ambarlisNative.closeRequested();
    assert.deepEqual(posted.map((m) => m.op), ['closeWait', 'closeDone', 'closeWait', 'closeDone']);
  });

  test('openExternal fails when the window refuses the address', async () => {
    const { win, posted } = fakeWindow();
    const platform = createDesktopPlatform(win);
    const refused = platform.openExternal('https://a.id/');
    const opened = platform.openExternal('https://b.id/');
    win.__ambarlisNative.resolve(posted[0].id, false);
    win.__ambarlisNative.resolve(posted[1].id, true);
    await assert.rejects(refused, { message: 'Alamat tidak bisa dibuka: https://a.id/' });
    assert.equal(await opened, undefined);
  });

  test('a missing channel rejects instead of hanging', async () => {
    const platform = createDesktopPlatform({});
    await assert.rejects(platform.pickOpen({ title: 'Buka proyek', defaultPath: '', filters: [] }));
  });
});

describe('in-memory host', () => {
  function memory() {
    let t = 1000;
    const win = { document: { title: '', documentElement: attributes() } };
    const host = createMemoryHost({ win, now: () => ++t });
    return { host, mock: win.__mock, win };
  }

  function attributes() {
    const map = new Map();
    return { map, setAttribute: (k, v) => map.set(k, v), removeAttribute: (k) => map.delete(k) };
  }

  test('answers asynchronously, like the real bridge', async () => {
    const { host, mock } = memory();
    const pending = host.newProject();
    assert.equal(mock.files.size, 0);
    const info = await pending;
    assert.equal(info.path, '/mock/belum-disimpan/proyek-1.ambarlissda');
    assert.equal(info.untitled, true);
    assert.equal(info.app_version, 'mock');
    assert.equal((await host.newProject()).path, '/mock/belum-disimpan/proyek-2.ambarlissda');
    await host.openProject(info.path);
    assert.deepEqual((await host.startup()).recent, [], 'unsaved projects are never remembered');
  });

  test('saveAs adds the extension, drops the unsaved file and remembers the project', async () => {
    const { host, mock } = memory();
    const unsaved = await host.newProject();
    await host.put([{ ns: 'kon', key: 'd', value: '{}' }]);
    await host.putBlob('bim', 'ifc', new Uint8Array([1]));
    const saved = await host.saveAs('D:/x/Proyek');
    assert.equal(saved.path, 'D:/x/Proyek.ambarlissda');
    assert.equal(saved.untitled, false);
    assert.equal(saved.entries, 1);
    assert.equal(mock.files.has(unsaved.path), false);
    assert.deepEqual(await host.getBlob('bim', 'ifc'), new Uint8Array([1]));
    const start = await host.startup();
    assert.deepEqual(start.recent.map((r) => r.path), ['D:/x/Proyek.ambarlissda']);
  });

  test('saveAs without a project fails with the native message', async () => {
    const { host } = memory();
    await assert.rejects(host.saveAs('D:/x/Proyek'), { message: 'Belum ada file proyek yang dibuka.' });
  });

  test('openProject of an unknown path fails; a known one moves to the front of the recent list', async () => {
    const { host } = memory();
    await assert.rejects(host.openProject('/tidak/ada.ambarlissda'), { message: 'File tidak ditemukan: /tidak/ada.ambarlissda' });
    await host.newProject();
    await host.saveAs('/d/a');
    await host.newProject();
    await host.saveAs('/d/b');
    await host.openProject('/d/a.ambarlissda');
    const start = await host.startup();
    assert.deepEqual(start.recent.map((r) => r.path), ['/d/a.ambarlissda', '/d/b.ambarlissda']);
  });

  test('startup offers unsaved projects with entries that are not open', async () => {
    const { host, mock } = memory();
    const withData = await host.newProject();
    await host.put([{ ns: 'docs', key: 'f', value: '[]' }]);
    await host.newProject();
    const open = await host.newProject();
    await host.put([{ ns: 'docs', key: 'f', value: '[]' }]);
    mock.startupOpen = '/d/arg.ambarlissda';
    const start = await host.startup();
    assert.equal(start.version, 'mock');
    assert.deepEqual(start.recovery.map((r) => r.path), [withData.path]);
    assert.notEqual(open.path, withData.path);
    assert.equal(start.open_path, '/d/arg.ambarlissda');
  });

  test('entries follow the namespace prefix rule', async () => {
    const { host } = memory();
    await host.newProject();
    await host.put([
      { ns: 'bimx', key: 'a', value: '1' }, { ns: 'bim', key: 'b', value: '2' },
      { ns: 'bim.sub', key: 'a', value: '3' }, { ns: 'bim', key: 'a', value: '4' },
    ]);
    const names = (list) => list.map((e) => `${e.ns}/${e.key}`);
    assert.deepEqual(names(await host.entries('bim')), ['bim/a', 'bim/b', 'bim.sub/a']);
    assert.deepEqual(names(await host.entries('')), ['bim/a', 'bim/b', 'bim.sub/a', 'bimx/a']);
  });

  test('put deletes on null, later entries win, and an empty list changes nothing', async () => {
    const { host } = memory();
    await host.newProject();
    await host.put([{ ns: 'a', key: 'k', value: '1' }, { ns: 'a', key: 'k', value: null }, { ns: 'a', key: 'j', value: '2' }]);
    assert.deepEqual(await host.entries('a'), [{ ns: 'a', key: 'j', value: '2' }]);
    const before = (await host.info()).updated;
    await host.put([]);
    assert.equal((await host.info()).updated, before);
  });

  test('replaceNs empties the namespace first and refuses a repeated key as a whole', async () => {
    const { host } = memory();
    await host.newProject();
    await host.put([{ ns: 'legacy.ls', key: 'old', value: '1' }, { ns: 'legacy.idb.ver', key: '1', value: '{}' }]);
    await assert.rejects(host.replaceNs('legacy.ls', [['a', '1'], ['a', '2']]));
    assert.deepEqual((await host.entries('legacy.ls')).map((e) => e.key), ['old']);
    await host.replaceNs('legacy.ls', [['new', '2']]);
    assert.deepEqual((await host.entries('legacy')).map((e) => `${e.ns}/${e.key}`), ['legacy.idb.ver/1', 'legacy.ls/new']);
  });

  test('close with discard deletes only an unsaved project', async () => {
    const { host, mock } = memory();
    const unsaved = await host.newProject();
    await host.close(true);
    assert.equal(mock.files.has(unsaved.path), false);
    await host.newProject();
    const saved = await host.saveAs('/d/simpan');
    await host.close(true);
    assert.equal(mock.files.has(saved.path), true);
    assert.equal(await host.info(), null);
  });

  test('dialogs answer from the queue, then cancel; files and links are logged', async () => {
    const { host, mock } = memory();
    mock.next.push('/d/a.ambarlissda', '/d/out.csv');
    assert.equal(await host.pickOpen(), '/d/a.ambarlissda');
    assert.equal(await host.pickSave('out.csv'), '/d/out.csv');
    assert.equal(await host.pickOpenIfc(), null);
    await host.writeFile('/d/out.csv', new Uint8Array([65, 66]));
    await host.openExternal('https://pu.go.id/');
    assert.deepEqual(mock.written, [{ path: '/d/out.csv', size: 2, bytes: new Uint8Array([65, 66]) }]);
    assert.deepEqual(mock.opened, ['https://pu.go.id/']);
  });

  test('an empty blob reads back as null, like a missing one', async () => {
    const { host } = memory();
    await host.newProject();
    await host.putBlob('bim', 'ifc', new Uint8Array(0));
    assert.equal(await host.getBlob('bim', 'ifc'), null);
    assert.equal(await host.getBlob('bim', 'lain'), null);
  });

  test('window title and theme attribute', async () => {
    const { host, win } = memory();
    await host.setWindowTitle('Bendung — Ambarlis Redido Zori Air');
    await host.setTheme('dark');
    assert.equal(win.document.title, 'Bendung — Ambarlis Redido Zori Air');
    assert.equal(win.document.documentElement.map.get('data-theme'), 'dark');
    await host.setTheme('system');
    assert.equal(win.document.documentElement.map.has('data-theme'), false);
  });
});
