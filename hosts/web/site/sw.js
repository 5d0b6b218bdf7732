// Keeps the site's files, so that the page loads and works without a
// network once it has been opened. The cache is named by the build: a new
// build brings a new name, its files replace the old ones, and the old cache
// is deleted.
const cacheName = 'meldor-@MELDOR_SITE_VERSION@';
const files = [
  './', 'index.html', 'style.css', 'start.js', 'meldor.js', 'messages.js', 'meldor-core.js',
  'meldor-core.wasm', 'manifest.webmanifest', 'icon.svg',
];
// The new files are fetched past the browser's HTTP cache, which may still
// hold the old ones for as long as the server allows.
self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(cacheName)
    .then((cache) => cache.addAll(files.map((file) => new Request(file, { cache: 'reload' }))))
    .then(() => self.skipWaiting()));
});
self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name.startsWith('meldor-') && name !== cacheName)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});
self.addEventListener('fetch', (event) => {
  const { request } = event;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin) return;
  event.respondWith(caches.open(cacheName)
    .then((cache) => cache.match(request, { ignoreSearch: true }))
    .then((kept) => kept || fetch(request)));
});
