// Touch play (emcc --pre-js, before backend.js): fingers become the keys a keyboard player
// presses, so the game, its pictures and its recordings cannot tell them apart. The stick holds
// the arrows, the fire button and the playfield hold Z, the two small buttons F2 and Esc; a held
// key repeats its key-down as a desktop keyboard does. The menu bar stays the mouse's: a tap
// there, or anywhere while a menu is open, is left to the browser's emulated mouse events, and
// every other touch cancels them.

Module.varoTouch = (function () {
    "use strict";
    const FIRST_REPEAT_MS = 660, REPEAT_MS = 40; // the usual desktop defaults
    const Z = 90, LEFT = 37, UP = 38, RIGHT = 39, DOWN = 40;
    const W = 357, H = 340, BAR = 19;
    // A tap is held at least this long, so that the game's next frames see the key down (the
    // title starts on fire held, not on its key-down).
    const SHORTEST_MS = 150;
    let api = null;             // {page, push, Kind, fit, startAudio}
    const fingers = new Map();  // Touch.identifier -> {role, keys: Set of held virtual keys}
    const holds = new Map();    // virtual key -> {count, timer}: a key held by some fingers
    const lifting = new Set();  // fingers gone whose short tap still holds its key a moment

    function key(kind, vk, repeat) { api.push([kind, vk, repeat ? 1 : 0, 0, 0, 0, 0]); }

    function press(vk) {
        const held = holds.get(vk);
        if (held) {
            ++held.count;
            return;
        }
        const h = { count: 1, timer: 0 };
        holds.set(vk, h);
        api.page.held.set("Touch" + vk, vk);
        key(api.Kind.KeyDown, vk, false);
        const repeat = () => {
            key(api.Kind.KeyDown, vk, true);
            h.timer = setTimeout(repeat, REPEAT_MS);
        };
        h.timer = setTimeout(repeat, FIRST_REPEAT_MS);
    }

    function release(vk, all) {
        const h = holds.get(vk);
        if (!h || (--h.count > 0 && !all)) return;
        clearTimeout(h.timer);
        holds.delete(vk);
        api.page.held.delete("Touch" + vk);
        key(api.Kind.KeyUp, vk, false);
    }

    function setKeys(finger, keys) {
        for (const vk of finger.keys) if (!keys.has(vk)) release(vk);
        for (const vk of keys) if (!finger.keys.has(vk)) press(vk);
        finger.keys = keys;
        const fire = document.getElementById("varo-fire");
        if (fire) fire.classList.toggle("down", holds.has(Z));
    }

    // A lost touch (cancelled, the page hidden, the focus gone) lets go of every key.
    function releaseAll() {
        fingers.clear();
        for (const f of lifting) clearTimeout(f.timer);
        lifting.clear();
        for (const vk of Array.from(holds.keys())) release(vk, true);
        knob(0, 0);
        const fire = document.getElementById("varo-fire");
        if (fire) fire.classList.remove("down");
    }

    function knob(dx, dy) {
        const k = document.getElementById("varo-knob");
        if (k) k.style.transform = "translate(" + dx + "px, " + dy + "px)";
    }

    // The arrows the stick holds for a finger at x, y: eight ways, nothing near the middle.
    function steer(t) {
        const r = document.getElementById("varo-stick").getBoundingClientRect();
        const radius = r.width / 2;
        let dx = t.clientX - (r.left + radius), dy = t.clientY - (r.top + radius);
        const d = Math.hypot(dx, dy);
        const keys = new Set();
        if (d > radius * 0.25) {
            const lean = 0.38 * d; // sin 22.5 degrees
            if (dx < -lean) keys.add(LEFT);
            if (dx > lean) keys.add(RIGHT);
            if (dy < -lean) keys.add(UP);
            if (dy > lean) keys.add(DOWN);
        }
        if (d > radius * 0.6) {
            dx *= radius * 0.6 / d;
            dy *= radius * 0.6 / d;
        }
        knob(dx, dy);
        return keys;
    }

    function menuActive() {
        const g = api.page.game;
        return !!g && (HEAP32[g.open >> 2] >= 0 || HEAP32[g.selected >> 2] >= 0);
    }
    function atTitle() {
        const g = api.page.game;
        return !!g && HEAP16[g.mode >> 1] === 0;
    }

    // What a new finger does: "mouse" leaves it to the browser's emulated mouse.
    function role(t) {
        const target = t.target;
        const overPicture = api.page.arrangement === "overlaid";
        if (target === api.page.canvas) {
            const r = target.getBoundingClientRect();
            const y = (t.clientY - r.top) * H / r.height;
            const x = (t.clientX - r.left) * W / r.width;
            if (y < BAR || menuActive() || x < 0 || x >= W) return "mouse";
            return "fire";
        }
        if (!target.closest) return "none";
        const button = target.closest("[data-key]");
        if (button) return "key:" + button.dataset.key;
        // On the title a tap on the playfield starts the game, whatever control lies over it.
        if (overPicture && atTitle() && target.closest("#varo-stick, #varo-fire")) return "fire";
        if (target.closest("#varo-stick")) return "stick";
        if (target.closest("#varo-fire")) return "fire";
        return "none";
    }

    function start(e) {
        if (!api.page.touch) {
            api.page.touch = true;
            api.fit();
        }
        let cancel = false;
        for (const t of e.changedTouches) {
            const r = role(t);
            if (r === "mouse") continue;
            cancel = true;
            const finger = { role: r, keys: new Set(), since: performance.now(), timer: 0 };
            fingers.set(t.identifier, finger);
            if (r === "fire") setKeys(finger, new Set([Z]));
            else if (r === "stick") setKeys(finger, steer(t));
            else if (r.startsWith("key:")) setKeys(finger, new Set([Number(r.slice(4))]));
        }
        if (cancel && e.cancelable) e.preventDefault();
    }

    function move(e) {
        let ours = false;
        for (const t of e.changedTouches) {
            const finger = fingers.get(t.identifier);
            if (!finger) continue;
            ours = true;
            if (finger.role === "stick") setKeys(finger, steer(t));
        }
        if (ours && e.cancelable) e.preventDefault();
    }

    function end(e) {
        // The end of a touch, not its start, is what lets a page make sound.
        api.startAudio();
        let ours = false;
        for (const t of e.changedTouches) {
            const finger = fingers.get(t.identifier);
            if (!finger) continue;
            ours = true;
            fingers.delete(t.identifier);
            if (finger.role === "stick") knob(0, 0);
            const left = finger.since + SHORTEST_MS - performance.now();
            if (left > 0 && finger.role !== "stick") {
                finger.timer = setTimeout(() => {
                    lifting.delete(finger);
                    setKeys(finger, new Set());
                }, left);
                lifting.add(finger);
            } else {
                setKeys(finger, new Set());
            }
        }
        if (ours && e.cancelable) e.preventDefault();
    }

    return {
        releaseAll: releaseAll,
        // Touch is the input where the main pointer is coarse (a phone, a tablet), or from the
        // first touch on.
        listen: function (a) {
            api = a;
            const coarse = window.matchMedia ? window.matchMedia("(pointer: coarse)") : null;
            api.page.touch = !!(coarse && coarse.matches);
            if (coarse && coarse.addEventListener)
                coarse.addEventListener("change", () => {
                    if (coarse.matches && !api.page.touch) {
                        api.page.touch = true;
                        api.fit();
                    }
                });
            const box = document.getElementById("varo-box");
            if (!box) return;
            box.addEventListener("touchstart", start, { passive: false });
            box.addEventListener("touchmove", move, { passive: false });
            box.addEventListener("touchend", end, { passive: false });
            box.addEventListener("touchcancel", (e) => {
                releaseAll();
                if (e.cancelable) e.preventDefault();
            }, { passive: false });
            document.addEventListener("visibilitychange", () => {
                if (document.visibilityState === "hidden") releaseAll();
            });
            window.addEventListener("blur", releaseAll);
            window.addEventListener("pagehide", releaseAll);
        },
    };
})();
