// Temporary start page: shows the native core's start-up state until the shell arrives.
const out = document.getElementById('startup');
const note = document.querySelector('.muted');

async function invoke(command, args = {}) {
  const res = await fetch(new URL(`invoke/${command}`, location.origin + '/'), {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify(args),
  });
  if (!res.ok) throw new Error(await res.text());
  return res.json();
}

invoke('app_startup').then((startup) => {
  note.textContent = `Versi ${startup.version} siap.`;
  out.textContent = JSON.stringify(startup, null, 2);
  out.hidden = false;
}).catch((error) => {
  note.textContent = `Gagal membaca status aplikasi: ${error.message}`;
});
