// Where the page puts the picture, the touch controls and the footer (emcc --pre-js, before
// backend.js). The picture takes the largest whole-number scale, counted in device pixels, that
// leaves room for what goes with it; the footer goes below it only where that costs no scale
// step, and beside it or over the picture's margin otherwise.
//   keys:      the picture centred, the footer's line below
//   portrait:  (touch) the picture at the top as wide as fits, the controls below it
//   landscape: (touch) the picture centred, the stick on the left, fire on the right
// Where even the smallest scale leaves no room, the controls lie over the picture's corners.

Module.varoLayout = (function () {
    "use strict";
    const W = 357, H = 340;
    const SIDE = 130;     // the narrowest column that holds a thumb's control, in CSS pixels
    const BELOW = 170;    // the lowest strip below the picture that does
    const GAP = 8;

    // The largest whole scale at which W x H device pixels times it fits w x h CSS pixels.
    function best(w, h, dpr) {
        return Math.floor(Math.min(w * dpr / W, h * dpr / H));
    }

    function place(el, x, y, w, h) {
        if (!el) return;
        el.style.left = Math.round(x) + "px";
        el.style.top = Math.round(y) + "px";
        if (w !== undefined) el.style.width = Math.round(w) + "px";
        if (h !== undefined) el.style.height = Math.round(h) + "px";
    }

    // The stick, the fire button and the two small keys in the area x, y, w, h: `columns` puts
    // stick and fire in two columns of that width at its sides; otherwise they sit side by side.
    function controls(x, y, w, h, columns) {
        const stick = document.getElementById("varo-stick");
        const fire = document.getElementById("varo-fire");
        const keys = document.getElementById("varo-keys");
        if (!stick || !fire || !keys) return;
        const keysH = keys.offsetHeight || 36;
        if (columns) {
            const size = Math.max(80, Math.min(columns - 2 * GAP, (h - keysH) * 0.6, 200));
            const cy = y + keysH + (h - keysH) / 2 - size / 2;
            place(stick, x + (columns - size) / 2, cy, size, size);
            place(fire, x + w - columns + (columns - size) / 2, cy, size, size);
            place(keys, x + (columns - keys.offsetWidth) / 2, y + GAP);
        } else {
            const size = Math.max(80, Math.min((w - 3 * GAP) / 2.4, h - keysH - 2 * GAP, 200));
            const cy = y + keysH + GAP + (h - keysH - GAP - size) / 2;
            place(stick, x + GAP * 2, cy, size, size);
            place(fire, x + w - GAP * 2 - size, cy, size, size);
            place(keys, x + (w - keys.offsetWidth) / 2, y + GAP);
        }
    }

    // Lays the page out; returns the scale in device pixels a picture pixel.
    function fit(page) {
        const canvas = page.canvas;
        const dpr = window.devicePixelRatio || 1;
        const vw = window.innerWidth, vh = window.innerHeight;
        const foot = document.getElementById("varo-foot");
        const full = !!document.fullscreenElement;
        document.documentElement.classList.toggle("varo-touch", !!page.touch);
        document.documentElement.classList.toggle("varo-full", full);
        const footH = foot && !full ? foot.offsetHeight : 0;
        const boxed = !!document.getElementById("varo-box");
        let scale, left, top, mode;
        const fixed = page.fixedScale > 0 ? page.fixedScale : 0;
        if (!page.touch || !boxed) {
            // The footer below costs nothing where the scale without it is the same.
            const all = best(vw, vh, dpr);
            const withFoot = best(vw, vh - footH, dpr);
            scale = Math.max(1, fixed || withFoot);
            mode = withFoot >= all || fixed ? "below" : "beside";
            if (mode === "beside") scale = Math.max(1, all);
            const cw = W * scale / dpr, ch = H * scale / dpr;
            const room = mode === "below" ? vh - footH : vh;
            left = (vw - cw) / 2;
            top = Math.max(0, (room - ch) / 2);
            if (mode === "beside" && (vw - cw) / 2 < 180) mode = "over";
        } else if (vh >= vw) {
            mode = "portrait";
            const s = Math.min(best(vw, vh, dpr), best(vw, vh - footH - BELOW, dpr));
            scale = Math.max(1, fixed || s);
            if (s < 1) mode = "overlaid";
            left = (vw - W * scale / dpr) / 2;
            top = 0;
        } else {
            mode = "landscape";
            const s = best(vw - 2 * SIDE, vh - footH, dpr);
            scale = Math.max(1, fixed || s);
            if (s < 1) mode = "overlaid";
            left = (vw - W * scale / dpr) / 2;
            top = Math.max(0, (vh - footH - H * scale / dpr) / 2);
        }
        const cw = W * scale / dpr, ch = H * scale / dpr;
        canvas.style.width = cw + "px";
        canvas.style.height = ch + "px";
        if (!boxed) return scale;
        // On whole pixels, so that the picture stays sharp.
        left = Math.floor(left);
        top = Math.floor(top);
        canvas.style.position = "absolute";
        canvas.style.left = left + "px";
        canvas.style.top = top + "px";
        if (foot) {
            foot.className = "";
            foot.style.left = foot.style.top = foot.style.width = "";
            if (mode === "beside") {
                foot.className = "beside";
                place(foot, left + cw + GAP, undefined, vw - left - cw - 2 * GAP);
                foot.style.top = "";
            } else if (mode === "over") {
                foot.className = "over";
            }
        }
        if (page.touch) {
            const bottom = vh - footH;
            if (mode === "portrait") controls(0, top + ch, vw, bottom - top - ch, 0);
            else if (mode === "landscape") controls(0, 0, vw, bottom, left);
            else controls(left, top + ch * 0.45, cw, ch * 0.55, 0);
        }
        page.arrangement = mode;
        return scale;
    }

    return { fit: fit };
})();
