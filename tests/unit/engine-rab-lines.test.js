// The RAB table's HTML text: light cells, escaping, group lines, short tables and the fields
// a cell turns into.
import test from 'node:test';
import assert from 'node:assert/strict';
import { setup, entry } from './engine-env.js';
import { S } from '../../ui/legacy/engine/state.js';
import { buildHM } from '../../ui/legacy/engine/prices.js';
import { calc } from '../../ui/legacy/engine/rab.js';
import { tableLines, chunkTables, editorHtml, tabHtml, CHUNK_LINES } from '../../ui/legacy/engine/views/rab-lines.js';

const MARKUP = '<img src=x onerror="alert(1)">';

function project() {
  setup();
  entry('L.01').h = 100000; buildHM();
  S.set.oh = 10; S.set.ppn = 11; S.set.rhs = 0;
  S.bag = [{ id: 'b0', n: 'Persiapan' }, { id: 'b1', n: MARKUP }, { id: 'b2', n: 'Tanah' }];
  S.rab = [
    { id: 'r1', a: 'A.1.01.a.1', v: 12.5, b: 'b0', u: MARKUP, d: 4 },
    { id: 'r2', a: 'NOPE', v: 5, b: 'b0', sg: 'Galian' },
    { id: 'r3', a: 'A.1.02.1', v: 2, b: 'b2', vm: 'r', bv: [{}, {}] },
  ];
}

const rowLine = (lines, id) => lines.find((l) => l.includes(`data-id="${id}"`));

test('row lines are text cells with a tab stop; only the group name is a field', () => {
  project();
  const lines = tableLines(calc(), S.bag);
  assert.equal(lines.filter((l) => l.includes('data-id=')).length, 3);
  for (const id of ['r1', 'r2', 'r3']) assert.doesNotMatch(rowLine(lines, id), /<(input|textarea|select)\b/, id);
  assert.equal(lines.join('').match(/<input\b/g).length, S.bag.length);
  const r1 = rowLine(lines, 'r1');
  for (const f of ['u', 'v', 'd', 'b']) assert.match(r1, new RegExp(`class="cell[^"]*" tabindex="0" data-f="${f}"`), f);
  assert.match(r1, /data-f="v">12,5</);
  assert.match(r1, />manual</);
  assert.match(r1, /data-f="b">Persiapan</);
});

test('every project text is escaped, in cells, group names and sums', () => {
  project();
  const html = tableLines(calc(), S.bag).join('');
  assert.equal(html.includes('<img'), false);
  assert.equal(html.split('&lt;img src=x onerror=&quot;alert(1)&quot;&gt;').length - 1, 3, 'row description, group name and its sum line');
});

test('groups: numerals close up over empty groups, which show their hint; sub-headings and unknown codes', () => {
  project();
  const lines = tableLines(calc(), S.bag);
  const heads = lines.filter((l) => l.startsWith('<tr class="grp-head"'));
  assert.deepEqual(heads.map((h) => h.match(/<th>([^<]*)<\/th>/)[1]), ['I', '–', 'II']);
  assert.match(heads[0], /2 pekerjaan · Rp/);
  assert.match(heads[0], /data-act="gup" disabled/);
  assert.match(heads[2], /data-act="gdown" disabled/);
  assert.equal(lines.filter((l) => l.includes('Belum ada item di pekerjaan ini.')).length, 1);
  assert.ok(lines.indexOf(rowLine(lines, 'r2')) - 1 === lines.findIndex((l) => l.includes('<em>Galian</em>')), 'the sub-heading line comes right before its row');
  assert.match(rowLine(lines, 'r2'), /data-act="code">NOPE</);
});

test('a volume from detail lines is read-only with its tooltip and counts its lines', () => {
  project();
  const line = rowLine(tableLines(calc(), S.bag), 'r3');
  assert.match(line, /data-f="v" title="Dihitung dari rincian di tab Volume"/);
  assert.match(line, />Rincian \(2\)</);
  assert.match(editorHtml('v', S.rab[2], null, S.bag), /readonly title="Dihitung dari rincian di tab Volume"/);
  assert.doesNotMatch(editorHtml('v', S.rab[0], null, S.bag), /readonly/);
});

test('the schedule suggestion shows as placeholder and "saran <n> hari" only without a manual duration', () => {
  project();
  const lines = tableLines(calc(), S.bag, () => 6);
  assert.match(rowLine(lines, 'r2'), /<i class="muted">6<\/i><\/span><small class="muted">saran 6 hari</);
  assert.match(rowLine(lines, 'r1'), /data-f="d">4<\/span><small class="muted">manual</);
  assert.match(editorHtml('d', S.rab[1], null, S.bag, 6), /value="" placeholder="6"/);
});

test('fields built for a cell carry its value', () => {
  project();
  const a = S.ahsp[0];
  const cases = [
    ['u', S.rab[0], a, /^<textarea [^>]*data-f="u" placeholder="1 m3 Galian tanah">&lt;img/],
    ['u', S.rab[1], null, /placeholder="">$|placeholder=""><\/textarea>$/],
    ['v', S.rab[0], a, /data-prev="12,5" value="12,5"/],
    ['d', S.rab[0], a, /class="num dur" data-f="d" value="4"/],
    ['b', S.rab[2], null, /<option value="b2" selected>Tanah<\/option><\/select>$/],
  ];
  for (const [f, r, an, re] of cases) assert.match(editorHtml(f, r, an, S.bag), re, `${f} of ${r.id}`);
  assert.equal(editorHtml('b', S.rab[0], a, S.bag).match(/<option/g).length, 3);
  assert.equal(editorHtml('x', S.rab[0], a, S.bag), '');
});

test('lines are cut into short tables that share the column layout', () => {
  const lines = Array.from({ length: 2 * CHUNK_LINES + 5 }, (_, i) => ({ key: `r:${i}`, html: () => `<tr><td>${i}</td></tr>` }));
  const tables = chunkTables(lines).map((k) => k.html());
  assert.deepEqual(chunkTables(lines)[1].keys, lines.slice(CHUNK_LINES, 2 * CHUNK_LINES).map((l) => l.key));
  assert.deepEqual(tables.map((t) => t.match(/<tr>/g).length), [CHUNK_LINES, CHUNK_LINES, 5]);
  assert.ok(tables.every((t) => t.includes('<colgroup>')));
  assert.ok(tables[2].includes(`<td>${2 * CHUNK_LINES + 4}</td>`));
  assert.deepEqual(chunkTables([]), []);
});

test('the whole tab: commands, totals with PPN and the duration line', () => {
  project();
  const c = calc();
  const { html } = tabHtml(c, { bag: S.bag, ppn: 11, smkkOn: true, suggest: () => null, span: { T: 30, kal: 42 } });
  assert.match(html, /Biaya SMKK ✓/);
  assert.match(html, /PPN 11%/);
  assert.match(html, /id="rab-total">Rp [\d.]+</);
  assert.match(html, /30 hari kerja \(± 42 hari kalender\)/);
  assert.match(tabHtml(c, { bag: S.bag, ppn: 11, smkkOn: false, suggest: () => null, span: null }).html, /<td colspan="4">–<\/td>/);
});

test('only the chunks the caller asks for are drawn; the others stay empty boxes with their tables aside', () => {
  project();
  S.rab = Array.from({ length: 100 }, (_, i) => ({ id: `x${i}`, a: 'A.1.01.a.1', v: 1, b: 'b0' }));
  const opts = { bag: S.bag, ppn: 11, smkkOn: false, suggest: () => null, span: null };
  const { html, chunks } = tabHtml(calc(), opts, (i, keys) => i === 0 || keys.includes('r:x95'));
  assert.equal(chunks.length, 3);
  const boxes = html.match(/<div class="rab-chunk" data-c="\d+">(<table)?/g);
  assert.deepEqual(boxes.map((b) => b.endsWith('<table')), [true, false, true]);
  assert.equal((html.match(/<tr data-id=/g) || []).length, (CHUNK_LINES - 1) + (100 - (2 * CHUNK_LINES - 1)), 'the first chunk (after the heading line) and the last');
  assert.equal(chunks.map((k) => k.html()).join('').match(/<tr data-id=/g).length, 100);
});
