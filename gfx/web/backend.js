// The page's half of the web backend, put before the compiled program (emcc --pre-js). It holds
// what the browser hands over between the program's turns: the queue of input events, the keys
// held, the gamepads, the picture's canvas and its scale, the text canvas and the sound. The C++
// half (web_toolkit.cpp) reads and drives it through small EM_JS functions.

Module.varo = (function () {
    "use strict";
    const W = 357, H = 340; // the window picture: menu bar and client area
    const Kind = {KeyDown: 0, KeyUp: 1, MouseDown: 2, MouseUp: 3, MouseMove: 4, Close: 5,
                  JoyAdded: 6, JoyRemoved: 7, FocusLost: 9, FocusGained: 10};
    const page = {
        queue: [],          // [kind, key, repeat, alt, x, y, buttons]
        held: new Map(),    // KeyboardEvent.code -> the virtual key it went down as
        layout: null,       // code -> label, where the browser tells the keyboard's layout
        swallowUp: new Set(), // codes whose release belongs to a chord the page took
        swallowAltUp: false,
        wake: null,         // ends the program's wait early when input comes
        ended: false,
        fixedScale: 0,
        canvas: null,
        ctx: null,
        image: null,
        audio: null,
        sounds: new Map(),  // address of a sound's bytes -> its decoded buffer (a promise)
        playing: null,
        textCtx: null,
        onHidden: null,     // saves the settings: set by the program
        touch: false,       // touch is the input: the touch controls show (touch.js)
        lastTouch: -1e9,    // performance.now() of the last touch's start or end
        arrangement: "",    // how layout.js placed the picture and the controls
        game: null,         // addresses of the game's mode and menu state, for touch.js
    };

    function push(ev) {
        if (page.ended) return;
        page.queue.push(ev);
        if (page.wake) page.wake();
    }

    // ---- keys: by the label (KeyboardEvent.key), then by the position (KeyboardEvent.code)
    const named = {Backspace: 8, Tab: 9, Enter: 13, Shift: 16, Control: 17, Alt: 18, AltGraph: 18,
                   Pause: 19, Escape: 27, " ": 32, PageUp: 33, PageDown: 34, End: 35, Home: 36,
                   ArrowLeft: 37, ArrowUp: 38, ArrowRight: 39, ArrowDown: 40, Insert: 45,
                   Delete: 46};
    function labelCode(key) {
        if (key.length === 1) {
            const c = key.toLowerCase();
            if (c >= "a" && c <= "z") return c.toUpperCase().charCodeAt(0);
            if (c >= "0" && c <= "9") return c.charCodeAt(0);
        }
        const f = /^F([1-9]|1[0-2])$/.exec(key);
        if (f) return 111 + Number(f[1]);
        return named[key] || 0;
    }
    function layoutHasLabel(letter) {
        if (!page.layout) return false;
        for (const label of page.layout.values()) if (label.toLowerCase() === letter) return true;
        return false;
    }
    function virtualKey(e) {
        const byLabel = labelCode(e.key);
        if (byLabel) return byLabel;
        const m = /^Key([A-Z])$/.exec(e.code);
        if (!m || layoutHasLabel(m[1].toLowerCase())) return 0;
        return m[1].charCodeAt(0);
    }
    // Keys the game uses, and the ones a browser would take for itself (F10 and Alt open its
    // menu, the arrows and space scroll): none of them reaches the browser. Shortcuts with Ctrl
    // or the system key are the browser's.
    function keepFromBrowser(e, vk) {
        if (e.ctrlKey || e.metaKey) return false;
        return vk !== 0 && !(vk >= 112 && vk <= 123 && vk !== 113 && vk !== 121);
    }
    function toggleFullscreen() {
        const box = page.canvas.parentElement || page.canvas;
        if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
        else if (box.requestFullscreen) box.requestFullscreen().catch(() => {});
    }
    function keyDown(e) {
        startAudio();
        const vk = virtualKey(e);
        if (keepFromBrowser(e, vk) || vk === 18) e.preventDefault();
        if (vk === 13 && e.altKey) {
            // Alt+Enter belongs to the page, and its Alt was no Alt pressed alone.
            if (!e.repeat) toggleFullscreen();
            page.swallowUp.add(e.code);
            page.swallowAltUp = true;
            return;
        }
        if (vk === 0) return;
        page.held.set(e.code, vk);
        push([Kind.KeyDown, vk, e.repeat ? 1 : 0, e.altKey ? 1 : 0, 0, 0, 0]);
    }
    function keyUp(e) {
        const vk = page.held.has(e.code) ? page.held.get(e.code) : virtualKey(e);
        if (keepFromBrowser(e, vk) || vk === 18) e.preventDefault();
        page.held.delete(e.code);
        if (page.swallowUp.delete(e.code)) return;
        if (vk === 18 && page.swallowAltUp) {
            page.swallowAltUp = false;
            return;
        }
        if (vk !== 0) push([Kind.KeyUp, vk, 0, 0, 0, 0, 0]);
    }

    // ---- the mouse, in window-picture pixels
    function at(e) {
        const r = page.canvas.getBoundingClientRect();
        return [Math.floor((e.clientX - r.left) * W / r.width),
                Math.floor((e.clientY - r.top) * H / r.height)];
    }
    const buttonBit = [1, 4, 2];
    function mouse(kind, e) {
        // A touch's emulated mouse counts only on the picture (touch.js lets it through there
        // for the menu bar); elsewhere it is a tap on the page's own controls. Browsers that do
        // not say which mouse events a touch made send them right after its end.
        const fromTouch = e.sourceCapabilities ? e.sourceCapabilities.firesTouchEvents
                                               : performance.now() - page.lastTouch < 1000;
        if (fromTouch && e.target !== page.canvas) return;
        const [x, y] = at(e);
        const bits = kind === Kind.MouseMove ? (e.buttons & 7) : (buttonBit[e.button] || 0);
        if (kind !== Kind.MouseMove && bits === 0) return;
        push([kind, 0, 0, 0, x, y, bits]);
    }

    // ---- the picture's scale and the page around it (layout.js)
    function fit() {
        if (!page.canvas) return;
        page.scale = Module.varoLayout.fit(page);
    }

    // ---- sound: Web Audio starts only after a gesture of the user
    function startAudio() {
        if (page.audio) {
            if (page.audio.state === "suspended") page.audio.resume().catch(() => {});
            return;
        }
        const Ctx = window.AudioContext || window.webkitAudioContext;
        if (Ctx) page.audio = new Ctx();
    }

    function listen() {
        const c = page.canvas;
        window.addEventListener("keydown", keyDown, true);
        window.addEventListener("keyup", keyUp, true);
        c.addEventListener("mousedown", (e) => { startAudio(); mouse(Kind.MouseDown, e); e.preventDefault(); });
        window.addEventListener("mouseup", (e) => mouse(Kind.MouseUp, e));
        window.addEventListener("mousemove", (e) => mouse(Kind.MouseMove, e));
        c.addEventListener("contextmenu", (e) => e.preventDefault());
        Module.varoTouch.listen({page: page, push: push, Kind: Kind, fit: fit, startAudio: startAudio});
        const touched = () => { page.lastTouch = performance.now(); };
        window.addEventListener("touchstart", touched, {capture: true, passive: true});
        window.addEventListener("touchend", touched, {capture: true, passive: true});
        window.addEventListener("blur", () => {
            Module.varoTouch.releaseAll();
            page.held.clear();
            push([Kind.FocusLost, 0, 0, 0, 0, 0, 0]);
        });
        window.addEventListener("focus", () => push([Kind.FocusGained, 0, 0, 0, 0, 0, 0]));
        window.addEventListener("resize", fit);
        document.addEventListener("fullscreenchange", fit);
        // The footer's height changes with its text and with the controls put in it.
        const foot = document.getElementById("varo-foot");
        if (foot && window.ResizeObserver) new ResizeObserver(fit).observe(foot);
        window.addEventListener("gamepadconnected", () => push([Kind.JoyAdded, 0, 0, 0, 0, 0, 0]));
        window.addEventListener("gamepaddisconnected", () => push([Kind.JoyRemoved, 0, 0, 0, 0, 0, 0]));
        // The browser's way of ending a page: what the player has is saved then.
        const hidden = () => { if (!page.ended && page.onHidden) page.onHidden(); };
        window.addEventListener("pagehide", hidden);
        document.addEventListener("visibilitychange", () => {
            if (document.visibilityState === "hidden") hidden();
        });
        if (navigator.keyboard && navigator.keyboard.getLayoutMap)
            navigator.keyboard.getLayoutMap().then((m) => { page.layout = m; }).catch(() => {});
    }

    return {
        page: page,
        Kind: Kind,
        start: function (fixedScale) {
            page.canvas = Module.canvas || document.getElementById("canvas");
            page.canvas.width = W;
            page.canvas.height = H;
            page.ctx = page.canvas.getContext("2d", {alpha: false});
            page.fixedScale = fixedScale;
            listen();
            fit();
            page.canvas.focus();
        },
        put: function (address, x, y, w, h) {
            if (!page.image || page.image.data.buffer !== HEAPU8.buffer || page.imageAt !== address) {
                page.image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, address, W * H * 4), W, H);
                page.imageAt = address;
            }
            page.ctx.putImageData(page.image, 0, 0, x, y, w, h);
        },
        wait: function (ms) {
            if (page.queue.length) return Promise.resolve();
            if (ms === 0) {
                // One turn of the browser, without the clamp that timers have.
                return new Promise((resolve) => {
                    const ch = new MessageChannel();
                    ch.port1.onmessage = () => resolve();
                    ch.port2.postMessage(0);
                });
            }
            return new Promise((resolve) => {
                const done = () => { page.wake = null; clearTimeout(timer); resolve(); };
                const timer = setTimeout(done, ms);
                page.wake = done;
            });
        },
        text: function (face, points, bold, italic, utf8) {
            if (!page.textCtx) {
                const c = document.createElement("canvas");
                c.width = c.height = 16;
                page.textCtx = c.getContext("2d", {willReadFrequently: true});
            }
            const ctx = page.textCtx;
            const px = Math.max(1, Math.round(points * 4 / 3));
            const lower = face.toLowerCase();
            // The faces the game asks for, then what a browser without them has closest.
            const families =
                lower === "comic sans ms" ? '"Comic Sans MS", "Comic Neue", "Comic Sans", cursive, sans-serif'
                : lower === "modern" ? '"Nimbus Sans Narrow", "Arial Narrow", "Liberation Sans Narrow", "Roboto Condensed", sans-serif'
                : lower === "ms ui gothic" ? '"MS UI Gothic", "VL Gothic", "Noto Sans CJK JP", "Hiragino Sans", "Yu Gothic UI", "Meiryo", sans-serif'
                : '"' + face.replace(/"/g, "") + '", sans-serif';
            const font = (italic ? "italic " : "") + (bold ? "bold " : "") + px + "px " + families;
            ctx.font = font;
            // The panel's values sit right after "POWER:" and "LIFE:", which only fits with the
            // original's narrow face: a wider one is narrowed until "POWER:" takes 59/24 px per px.
            let squeeze = 1;
            if (lower === "modern") squeeze = Math.min(1, (59 / 24) * px / ctx.measureText("POWER:").width);
            const m = ctx.measureText(utf8);
            const ascent = Math.ceil(m.fontBoundingBoxAscent !== undefined ? m.fontBoundingBoxAscent : px * 0.8);
            const descent = Math.ceil(m.fontBoundingBoxDescent !== undefined ? m.fontBoundingBoxDescent : px * 0.2);
            const w = utf8.length ? Math.max(1, Math.ceil(Math.max(m.width, m.actualBoundingBoxRight || 0) * squeeze)) : 0;
            const h = ascent + descent;
            if (w === 0) return {w: 0, h: h, alpha: new Uint8Array(0)};
            const c = ctx.canvas;
            if (c.width < w || c.height < h) {
                c.width = Math.max(c.width, w);
                c.height = Math.max(c.height, h);
            }
            ctx.setTransform(1, 0, 0, 1, 0, 0);
            ctx.clearRect(0, 0, c.width, c.height);
            ctx.font = font;
            ctx.fillStyle = "#fff";
            ctx.textBaseline = "alphabetic";
            ctx.setTransform(squeeze, 0, 0, 1, 0, 0);
            ctx.fillText(utf8, 0, ascent);
            const rgba = ctx.getImageData(0, 0, w, h).data;
            const alpha = new Uint8Array(w * h);
            for (let i = 0; i < alpha.length; ++i) alpha[i] = rgba[i * 4 + 3];
            return {w: w, h: h, alpha: alpha};
        },
        play: function (address, size) {
            if (!page.audio || page.audio.state !== "running") return; // no gesture yet
            let decoded = page.sounds.get(address);
            if (!decoded) {
                const bytes = HEAPU8.slice(address, address + size).buffer;
                decoded = page.audio.decodeAudioData(bytes).catch(() => null);
                page.sounds.set(address, decoded);
            }
            const asked = {};
            page.asked = asked;
            decoded.then((buffer) => {
                // Only the latest sound plays, and it cuts off the one before.
                if (!buffer || page.asked !== asked) return;
                if (page.playing) try { page.playing.stop(); } catch (e) {}
                const src = page.audio.createBufferSource();
                src.buffer = buffer;
                src.connect(page.audio.destination);
                src.start();
                page.playing = src;
            });
        },
        // The first two pads the browser reports, read as a stick: the standard mapping's left
        // stick and D-pad steer, its button 0 is button 1.
        pad: function (id) {
            const pads = navigator.getGamepads ? Array.from(navigator.getGamepads()).filter((p) => p && p.connected) : [];
            const p = pads[id];
            if (!p) return null;
            const held = (i) => p.buttons[i] !== undefined && p.buttons[i].pressed;
            const steer = (v, lo, hi) => (lo === hi ? v : lo ? -1 : 1);
            let x = p.axes.length > 0 ? p.axes[0] : 0;
            let y = p.axes.length > 1 ? p.axes[1] : 0;
            let buttons = 0, bit = 0;
            if (p.mapping === "standard") {
                x = steer(x, held(14), held(15));
                y = steer(y, held(12), held(13));
                for (let i = 0; i < p.buttons.length && bit < 32; ++i) {
                    if (i >= 12 && i <= 15) continue;
                    if (held(i)) buttons |= 1 << bit;
                    ++bit;
                }
            } else {
                for (let i = 0; i < p.buttons.length && i < 32; ++i) if (held(i)) buttons |= 1 << i;
            }
            const axis = (v) => Math.max(-32768, Math.min(32767, Math.round(v * 32767)));
            return [axis(x), axis(y), buttons >>> 0];
        },
        end: function () {
            page.ended = true;
            page.queue.length = 0;
            const box = document.getElementById("varo-ended");
            if (box) box.hidden = false;
            if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
        },
    };
})();
