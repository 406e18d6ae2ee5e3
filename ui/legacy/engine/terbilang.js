// Amounts in Indonesian words, up to triliun: "Seratus dua puluh lima ribu rupiah".
const ONES = ['', 'satu', 'dua', 'tiga', 'empat', 'lima', 'enam', 'tujuh', 'delapan', 'sembilan', 'sepuluh', 'sebelas'];

/** Words of a non-negative integer, lower case, without "rupiah". */
export function words(n) {
  if (n < 12) return ONES[n];
  if (n < 20) return `${ONES[n - 10]} belas`;
  if (n < 100) return `${ONES[Math.floor(n / 10)]} puluh ${ONES[n % 10]}`;
  if (n < 200) return `seratus ${words(n - 100)}`;
  if (n < 1000) return `${ONES[Math.floor(n / 100)]} ratus ${words(n % 100)}`;
  if (n < 2000) return `seribu ${words(n - 1000)}`;
  const scales = [[1e12, 'triliun'], [1e9, 'miliar'], [1e6, 'juta'], [1e3, 'ribu']];
  for (const [size, name] of scales) {
    if (n >= size) return `${words(Math.floor(n / size))} ${name} ${words(n % size)}`;
  }
  return '';
}

/** "Nol rupiah" for 0; the integer part of |n| otherwise, first letter upper case. */
export function terbilang(n) {
  const v = Math.floor(Math.abs(Number(n) || 0));
  const text = (v === 0 ? 'nol' : words(v)).replace(/\s+/g, ' ').trim() + ' rupiah';
  return text[0].toUpperCase() + text.slice(1);
}
