// The page's offline copy: on the first visit it keeps the page, the program and its icons in a
// cache, and answers from there ever after, with or without a network. The cache's name holds a
// hash of the build's files (written in when the page is built), so a new build's worker, which
// the browser finds changed on a visit, fills a new cache and drops the old one. The settings and
// the high score live in the page's localStorage, which the cache never touches.
"use strict";
const BUILD = "@VARO_BUILD_HASH@";
// Per place the page is served from: two copies on one host keep their own.
const PREFIX = "varo " + self.registration.scope + " ";
const CACHE = PREFIX + BUILD;
const FILES = ["index.html", "varo.js", "varo.wasm", "manifest.webmanifest",
               "icons/varo-192.png", "icons/varo-512.png"];

self.addEventListener("install", (e) => {
    // Past the browser's HTTP cache, so that the files are this build's.
    e.waitUntil(caches.open(CACHE)
        .then((c) => c.addAll(FILES.map((f) => new Request(f, { cache: "reload" }))))
        .then(() => self.skipWaiting()));
});

self.addEventListener("activate", (e) => {
    e.waitUntil(caches.keys()
        .then((keys) => Promise.all(keys.filter((k) => k.startsWith(PREFIX) && k !== CACHE)
            .map((k) => caches.delete(k))))
        .then(() => self.clients.claim()));
});

self.addEventListener("fetch", (e) => {
    if (e.request.method !== "GET") return;
    // The folder itself is the page; anything else of the site the cache does not hold goes to
    // the network as it would without the worker.
    const folder = e.request.url.split(/[?#]/)[0] === self.registration.scope;
    e.respondWith(caches.open(CACHE).then(async (c) => {
        const hit = await c.match(e.request, { ignoreSearch: true }) ||
                    (folder ? await c.match("index.html") : undefined);
        return hit || fetch(e.request);
    }));
});
