// The feature search list and its filter.
import test from 'node:test';
import assert from 'node:assert/strict';
import { featureItems, filterFeatures, normFeature, CMDS, CLICKED } from '../../ui/legacy/engine/agn-features.js';

const labels = (q) => filterFeatures(featureItems(), q).map((it) => it.label);

test('the list holds every tab with its group, then every command with its tab', () => {
  const items = featureItems();
  assert.equal(items.length, 23 + CMDS.length);
  assert.deepEqual(items[0], { kind: 'tab', id: 'set', label: 'Proyek & pengaturan', group: 'Perencanaan' });
  assert.deepEqual(items.at(-1), { kind: 'cmd', label: 'Riwayat perhitungan (audit trail)', group: 'Perintah · Validasi & audit', tab: 'val', sel: null });
  for (const sel of CLICKED) assert.ok(CMDS.some((c) => c[2] === sel), sel);
});

test('filtering by label and group, ignoring case, blanks and punctuation', () => {
  const cases = [
    ['kurva s', ['Jadwal & Kurva S']],
    ['KURVA-S', ['Jadwal & Kurva S']],
    ['tkdn', ['TKDN']],
    ['kontrak', ['BQ & penawaran', 'Revisi & CCO', 'TKDN']],
    ['excel', ['Impor RAB dari Excel/CSV', 'Ekspor Excel lengkap (berumus)', 'Impor harga HSPK/SSH dari Excel']],
    ['zzz', []],
  ];
  for (const [q, want] of cases) assert.deepEqual(labels(q), want, q);
  assert.equal(labels('').length, featureItems().length);
  assert.equal(normFeature('Cadangan & versi'), 'cadanganversi');
});
