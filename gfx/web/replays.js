// The page's replays, put before the compiled program after backend.js: the download of each
// game's recording, and the replays a player opens (the file picker, or a file dropped on the
// page) handed to the program, which plays them in the canvas. Its controls live in the footer's
// slot (#replay-controls), its state in the page's title and one line beside them.

Module.varoReplays = (function () {
    "use strict";
    const r = {
        state: "game",   // "game", "switching" (the game takes its exit path), "playing", "over"
        pending: null,   // {name, bytes} chosen and not yet handed over
        waiting: null,   // resolves the program's wait: true for a replay, false to go back
        caption: "V ARO",
        outcome: "",     // what ended the last replay ("Replay ended")
        url: null,       // of the last game's recording
        maxBytes: 0,     // larger files are refused unread
        ui: null,
    };

    function el(tag, props, text) {
        const e = document.createElement(tag);
        Object.assign(e, props);
        if (text) e.textContent = text;
        return e;
    }

    function build() {
        if (r.ui) return r.ui;
        const slot = document.getElementById("replay-controls") || document.body;
        const input = el("input", {type: "file", accept: ".varo-replay", hidden: true, id: "replay-file"});
        const open = el("label", {id: "replay-open", title: "Watch a replay file (or drop one on the page)"}, "Watch a replay\u2026");
        open.appendChild(input);
        const save = el("button", {type: "button", id: "replay-save", hidden: true}, "Save replay");
        const link = el("a", {hidden: true});
        const stop = el("button", {type: "button", id: "replay-stop", hidden: true}, "Stop");
        const line = el("span", {id: "replay-line", hidden: true});
        slot.append(line, open, save, stop);
        input.addEventListener("change", () => {
            if (input.files.length) choose(input.files[0]);
            input.value = "";
            Module.varo.page.canvas.focus();
        });
        save.addEventListener("click", () => { link.click(); Module.varo.page.canvas.focus(); });
        stop.addEventListener("click", () => { back(); Module.varo.page.canvas.focus(); });
        window.addEventListener("dragover", (e) => { e.preventDefault(); e.dataTransfer.dropEffect = "copy"; });
        window.addEventListener("drop", (e) => {
            e.preventDefault();
            if (e.dataTransfer.files.length) choose(e.dataTransfer.files[0]);
        });
        // Esc on a replay's outcome goes back to the game; while one plays, the program takes it.
        window.addEventListener("keydown", (e) => { if (e.key === "Escape" && r.waiting && r.state === "over") back(); });
        r.ui = {open: open, save: save, link: link, stop: stop, line: line};
        return r.ui;
    }

    // A short line in the footer, the whole of it where the pointer rests on it.
    function show(line, whole) {
        const ui = build();
        ui.line.textContent = line || "";
        ui.line.title = whole || line || "";
        ui.line.hidden = !line;
        ui.stop.hidden = r.state !== "playing" && r.state !== "over";
    }

    // The game's caption, named as a replay's while one plays; at its end, what ended it.
    function title() {
        document.title = r.state === "game" || r.state === "switching" ? r.caption
            : r.state === "over" ? "V ARO  " + r.outcome.toLowerCase()
            : r.caption.replace(/^V ARO(?!\s+replay)/, "V ARO  replay");
    }

    function choose(file) {
        const name = file.name.replace(/[^A-Za-z0-9._-]/g, "_").slice(-100) || "replay";
        if (r.maxBytes && file.size > r.maxBytes) {
            show("Not a replay", file.name + " is too large to be a replay");
            return;
        }
        file.arrayBuffer().then((buffer) => {
            r.pending = {name: name, bytes: new Uint8Array(buffer)};
            const page = Module.varo.page;
            if (r.waiting) {
                // The program stands still (the game has ended, or a replay's outcome is shown).
                const go = r.waiting;
                r.waiting = null;
                go(true);
            } else {
                // The game (or the replay under way) ends as a closed window ends it: the game
                // saves what the player has and keeps its recording.
                if (r.state === "game") r.state = "switching";
                page.queue.push([Module.varo.Kind.Close, 0, 0, 0, 0, 0, 0]);
                if (page.wake) page.wake();
            }
        }, () => show("Cannot read it", file.name + " cannot be read"));
    }

    // Back to the game: the replay under way, or the last picture it holds, is closed as a
    // window is; where the program only waits for the player, it is told so.
    function back() {
        if (r.waiting) {
            const go = r.waiting;
            r.waiting = null;
            go(false);
        } else if (r.state === "playing" || r.state === "over") {
            const page = Module.varo.page;
            page.queue.push([Module.varo.Kind.Close, 0, 0, 0, 0, 0, 0]);
            if (page.wake) page.wake();
        }
    }

    return {
        start: function (maxBytes) {
            r.maxBytes = maxBytes;
            build();
        },
        caption: function (text) {
            r.caption = text;
            title();
        },
        // A game's recording, offered as a file under the name the page's store gives it.
        offer: function (name, bytes) {
            const ui = build();
            if (r.url) URL.revokeObjectURL(r.url);
            r.url = URL.createObjectURL(new Blob([bytes], {type: "application/x-varo-replay"}));
            ui.link.href = r.url;
            ui.link.download = name;
            ui.save.title = "Save " + name + " (varo --replay FILE plays it)";
            ui.save.hidden = false;
        },
        pending: function () { return r.pending !== null; },
        // The chosen replay's bytes and name, which the program takes once.
        take: function () {
            const p = r.pending;
            r.pending = null;
            return p;
        },
        // The program has nothing to play: true when a replay is chosen, false to go back.
        wait: function () {
            return new Promise((resolve) => { r.waiting = resolve; });
        },
        playing: function (name) {
            const page = Module.varo.page;
            page.ended = false;
            page.queue.length = 0;
            const box = document.getElementById("varo-ended");
            if (box) box.hidden = true;
            r.state = "playing";
            show("Watching a replay", "Playing the replay " + name + "; Esc or Stop goes back to the game");
            title();
        },
        // The replay has stopped: at its end (its last picture stays), at a difference or at
        // a fault in the file.
        over: function (line, whole) {
            r.state = "over";
            r.outcome = line;
            show(line, (whole || line) + ". Esc or Stop goes back to the game.");
            title();
        },
        back: function () { location.reload(); },
    };
})();
