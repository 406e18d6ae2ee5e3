// Base prices through the engine interface: the list, the codes the RAB uses, prices set by
// modules (never NaN or Infinity) and the IKK.
import test from 'node:test';
import assert from 'node:assert/strict';
import { setup, entry } from './engine-env.js';
import { S, hooks } from '../../ui/legacy/engine/state.js';
import { priceOf } from '../../ui/legacy/engine/prices.js';
import { hsdList, hsdUsed, hsdSet, ikk, SRC_MAX } from '../../ui/legacy/engine/agn-prices.js';

test('hsdSet applies only known codes with finite prices ≥ 0', () => {
  const cases = [
    [{ k: 'L.01', h: 1234.567 }, 1234.57],
    [{ k: 'L.01', h: 0 }, 0],
    [{ k: 'L.01', h: -1 }, null],
    [{ k: 'L.01', h: NaN }, null],
    [{ k: 'L.01', h: Infinity }, null],
    [{ k: 'L.01', h: '5000' }, null],
    [{ k: 'L.01' }, null],
    [{ k: 'X.99', h: 10 }, null],
    [null, null],
  ];
  for (const [it, price] of cases) {
    setup();
    entry('L.01').h = 777;
    const n = hsdSet([it]);
    assert.equal(n, price === null ? 0 : 1, JSON.stringify(it));
    assert.equal(priceOf('L.01'), price === null ? 777 : price, JSON.stringify(it));
  }
  setup();
  assert.equal(hsdSet('not a list'), 0);
});

test('hsdSet removes the automatic mark, keeps the source note and saves once', () => {
  const { timers } = setup();
  let drawn = 0;
  hooks.redraw = () => { drawn++; };
  S.set.loc = 'Kota Bandung';
  Object.assign(entry('L.01'), { h: 100, a: 1 });
  S.set.sa = { 'L.02': 'Impor SSH 2025' };
  const long = 'x'.repeat(SRC_MAX + 50);
  assert.equal(hsdSet([{ k: 'L.01', h: 150000, src: 'SSH Kota Bandung 2026' }, { k: 'L.02', h: 200000, src: long }]), 2);
  assert.equal(entry('L.01').a, undefined);
  assert.deepEqual(S.set.src, { 'L.01': 'SSH Kota Bandung 2026', 'L.02': 'x'.repeat(SRC_MAX) });
  assert.equal(S.set.sa['L.02'], undefined, 'the import origin no longer applies');
  assert.equal(drawn, 1);
  const row = hsdList().find((e) => e.k === 'L.01');
  assert.deepEqual(row, { k: 'L.01', n: 'Pekerja', s: 'OH', h: 150000, t: 'A', src: 'SSH Kota Bandung 2026', auto: false });
  timers.run();
});

test('hsdUsed lists the components of the analyses the RAB uses, once each', () => {
  setup();
  S.rab = [{ id: 'r1', a: 'A.1.02.1', v: 1 }, { id: 'r2', a: 'A.1.01.a.1', v: 1 }, { id: 'r3', a: 'A.1.02.1', v: 2 }, { id: 'r4', a: 'X', v: 1 }];
  assert.deepEqual(hsdUsed(), ['M.01.1', 'M.05.b.3', 'M.23', 'L.01', 'L.02']);
});

test('ikk: the location value, 100 when unknown or unusable', () => {
  const cases = [[undefined, undefined, 100], ['Negeri Antah', undefined, 100], ['_lain', '0', 100], ['_lain', '104,5', 104.5]];
  for (const [loc, own, want] of cases) {
    setup();
    S.set.loc = loc;
    S.set.ikk = own;
    assert.equal(ikk(), want, String(loc));
  }
});
