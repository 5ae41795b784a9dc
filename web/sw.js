// The page's service worker: keeps this build's files in a cache named after the build, so that
// after one visit the game starts and plays with no network. The build writes the version (a hash
// of the files) and the list of files into this script, so a new build is a new script: the
// browser fetches it in the background, the new worker fills a cache of its own, takes over and
// removes the old one, and the next start uses the new files.
//
// It answers only for the page's own files. Everything else (the remote configuration, pictures,
// any other site) goes to the network untouched and fails offline as it does in the desktop game.
"use strict";

const VERSION = "@PC_VERSION@";
const PREFIX = "pocket-clinic-";
const CACHE = PREFIX + VERSION;
const FILES = [@PC_FILES@];
// Files kept only once a visit asks for them (another script's font): never fetched ahead.
const LAZY = [@PC_LAZY_FILES@];
// Files an operator edits on the host without a rebuild: the network's copy when it answers in
// time, otherwise the kept one.
const FRESH = new Set(["settings.json"]);
const FRESH_WAIT_MS = 4000;

self.addEventListener("install", (event) => {
  event.waitUntil(
    caches
      .open(CACHE)
      .then((cache) => cache.addAll(FILES.map((name) => new Request(name, { cache: "no-cache" }))))
      .then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((names) =>
        Promise.all(
          names.filter((n) => n.startsWith(PREFIX) && n !== CACHE).map((n) => caches.delete(n)))));
});

self.addEventListener("message", (event) => {
  if (event.data === "version" && event.source) event.source.postMessage({ version: VERSION });
});

function fromCache(name, request) {
  return caches
    .open(CACHE)
    .then((cache) => cache.match(name))
    .then((kept) => kept || fetch(request));
}

function keptOnUse(name, request) {
  return caches
    .open(CACHE)
    .then((cache) =>
      cache.match(name).then(
        (kept) =>
          kept ||
          fetch(request).then((response) => {
            if (response.ok) cache.put(name, response.clone()).catch(() => {});
            return response;
          })))
    .catch(() => fetch(request));
}

function fresh(name, request) {
  const network = fetch(request).then((response) => {
    if (response.ok) {
      const copy = response.clone();
      caches.open(CACHE).then((cache) => cache.put(name, copy)).catch(() => {});
    }
    return response;
  });
  const late = new Promise((resolve) => setTimeout(resolve, FRESH_WAIT_MS));
  const kept = () => caches.open(CACHE).then((cache) => cache.match(name));
  return Promise.race([network, late.then(() => null)])
    .catch(() => null)
    .then((response) => {
      if (response && response.ok) return response;
      return kept().then((k) => k || response || network);
    });
}

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  let name = url.pathname.slice(scope.pathname.length);
  if (request.mode === "navigate") {
    // The page under any address of its own (the address's parameters are the game's).
    if (name !== "" && name !== "index.html") return;
    name = "index.html";
  } else if (url.search) {
    return;
  }
  if (LAZY.includes(name)) {
    event.respondWith(keptOnUse(name, request));
    return;
  }
  if (!FILES.includes(name)) return;
  event.respondWith(FRESH.has(name) ? fresh(name, request) : fromCache(name, request));
});
