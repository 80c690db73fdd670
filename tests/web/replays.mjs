// The page's replays and its full store in a headless Chromium: each game's recording offered as
// a download that the Linux build checks, replays opened by the file picker and by a drop and
// played to their end, and a store filled to the browser's quota that still keeps the settings.
// Run by tests/web/run beside browser.mjs.

import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { chromium } from "playwright-core";

const pageUrl = process.env.VARO_PAGE;
const shots = process.env.VARO_SHOTS;
const source = process.env.VARO_SOURCE_DIR;
const linuxVaro = process.env.VARO_LINUX_VARO;
const W = 357, H = 340, BAR = 19, PANEL = 255;
const iniKey = "varo:/VARO.INI";
const ini = (wei, hiscore) => `[V ARO]\r\nWEI=${wei}\r\nHISCORE=${hiscore}\r\nSE=True\r\n`;

let browser, work;
before(async () => {
    browser = await chromium.launch({ executablePath: process.env.VARO_CHROMIUM, args: ["--no-sandbox"] });
    work = mkdtempSync(`${tmpdir()}/varo-web-replays.`);
});
after(async () => {
    await browser?.close();
    if (work) rmSync(work, { recursive: true, force: true });
});

// A fresh page of the game. Before its first start the page's storage gets `settings` as
// VARO.INI and, with `fill`, `fill.recordings` old games' entries and other data up to the
// browser's quota, less `fill.free` characters.
async function open(settings, fill) {
    const context = await browser.newContext({ viewport: { width: 760, height: 760 }, acceptDownloads: true });
    await context.addInitScript(([key, settings, fill]) => {
        if (sessionStorage.getItem("seeded")) return;
        sessionStorage.setItem("seeded", "1");
        if (settings !== null) localStorage.setItem(key, settings);
        if (!fill) return;
        // Old games, one a second; the first is the best.
        const game = "R".repeat(200000);
        for (let i = 0; i < fill.recordings; ++i)
            localStorage.setItem(`varo:/replays/20261201-1200${String(i).padStart(2, "0")}-00-${i ? 100 + i : 9000}.varo-replay`, game);
        // The largest other entry that fits, then that less what is to stay free.
        let lo = 0, hi = 6 << 20;
        while (lo < hi) {
            const mid = (lo + hi + 1) >> 1;
            try {
                localStorage.setItem("other", "o".repeat(mid));
                lo = mid;
            } catch (e) {
                hi = mid - 1;
            }
        }
        localStorage.setItem("other", "o".repeat(lo - fill.free));
    }, [iniKey, settings ?? null, fill ?? null]);
    const page = await context.newPage();
    page.errors = [];
    page.on("pageerror", (e) => page.errors.push(e.message));
    await page.goto(pageUrl + "index.html");
    await gameRuns(page);
    return page;
}

// The game shows its rate in the title once it has run a second.
const gameRuns = (page) =>
    page.waitForFunction(() => /^V ARO fps:\d+$/.test(document.title.replace(/ +/g, " ")), null, { timeout: 20000 });

async function until(what, fn, timeout = 15000) {
    const end = Date.now() + timeout;
    for (;;) {
        const v = await fn();
        if (v) return v;
        if (Date.now() > end) assert.fail(`timed out waiting for ${what}`);
        await new Promise((r) => setTimeout(r, 50));
    }
}

// What the player sees: the title, the replay line, the picture's size, and figures of the
// picture (the panel's high score and score as pixels, to compare between pages).
function looks(page) {
    return page.evaluate(([W, H, BAR, PANEL]) => {
        const c = document.getElementById("canvas");
        const px = c.getContext("2d").getImageData(0, 0, W, H).data;
        const at = (x, y) => { const i = (y * W + x) * 4; return (px[i] << 16) | (px[i + 1] << 8) | px[i + 2]; };
        const crop = (x0, y0, w, h) => {
            const out = [];
            for (let y = y0; y < y0 + h; ++y) for (let x = x0; x < x0 + w; ++x) out.push(at(x, y));
            return out.join(",");
        };
        let titleRed = 0, gameOverBlue = 0;
        for (let y = BAR; y < BAR + 320; ++y)
            for (let x = 0; x < PANEL; ++x) {
                if (at(x, y) === 0x800000) ++titleRed;
                if (at(x, y) === 0x0000ff) ++gameOverBlue;
            }
        const line = document.getElementById("replay-line");
        const shown = (id) => { const e = document.getElementById(id); return !!e && !e.hidden && e.getBoundingClientRect().width > 0; };
        return {
            title: document.title.replace(/ +/g, " "),
            line: line && !line.hidden ? line.textContent : "",
            whole: line && !line.hidden ? line.title : "",
            stop: shown("replay-stop"), save: shown("replay-save"), watch: shown("replay-open"),
            storageLost: !document.getElementById("varo-storage").hidden,
            size: [c.getBoundingClientRect().width, c.getBoundingClientRect().height],
            titleRed, gameOverBlue,
            hiscore: crop(PANEL + 14, BAR + 84, W - PANEL - 14, 36),
            score: crop(PANEL + 14, BAR + 147, W - PANEL - 14, 36),
        };
    }, [W, H, BAR, PANEL]);
}

const fps = async (page) => Number(/fps:(\d+)/.exec(await page.title())?.[1] ?? 0);
const stored = (page, key) => page.evaluate((k) => localStorage.getItem(k), key);
const recordings = (page) => page.evaluate(() => {
    const out = {};
    for (let i = 0; i < localStorage.length; ++i) {
        const k = localStorage.key(i);
        if (k.startsWith("varo:/replays/")) out[k.slice("varo:/replays/".length)] = localStorage.getItem(k).length;
    }
    return out;
});

// Plays until the game is over, fire held (the ship sits where the craft's shots find it).
async function playToGameOver(page) {
    await page.keyboard.down("z");
    await until("the game", async () => (await looks(page)).titleRed === 0);
    const over = await until("the game to be over", async () => {
        const p = await looks(page);
        return p.gameOverBlue > 300 && p;
    }, 120000);
    await page.keyboard.up("z");
    return over;
}

// The page's offer of the last game's recording, saved where the test can read it.
async function download(page) {
    const [d] = await Promise.all([page.waitForEvent("download"), page.click("#replay-save")]);
    const file = `${work}/${d.suggestedFilename()}`;
    await d.saveAs(file);
    return file;
}

// The Linux build's verdict on a file: its --check line, or null where there is no such build.
function linuxCheck(t, file) {
    if (!linuxVaro || !existsSync(linuxVaro)) {
        t.diagnostic(`SKIP: no Linux build's varo at ${linuxVaro || "(VARO_LINUX_VARO unset)"}; ` +
                     "the downloaded replay is not checked there");
        return null;
    }
    const run = spawnSync(linuxVaro, ["--replay", file, "--check"], { encoding: "utf8", timeout: 60000 });
    assert.equal(run.status, 0, `--check ${file}: ${run.stdout}${run.stderr}`);
    t.diagnostic(`varo --replay --check: ${run.stdout.trim()}`);
    return run.stdout;
}

// A file dropped on the page, as a file manager drops one.
async function drop(page, name, bytes) {
    await page.evaluate(([name, bytes]) => {
        const dt = new DataTransfer();
        dt.items.add(new File([new Uint8Array(bytes)], name));
        const target = document.getElementById("canvas");
        for (const type of ["dragenter", "dragover", "drop"])
            target.dispatchEvent(new DragEvent(type, { dataTransfer: dt, bubbles: true, cancelable: true }));
    }, [name, Array.from(bytes)]);
}

const replayEnded = (page, timeout) =>
    until("the replay's end", async () => {
        const v = await looks(page);
        return v.title === "V ARO replay ended" && v;
    }, timeout);

test("a full store: the settings it holds are shown and used", async () => {
    const settings = ini(0, 4321);
    const reference = await looks(await open(settings));
    const page = await open(settings, { recordings: 20, free: 0 });
    const v = await looks(page);
    assert.equal(v.hiscore, reference.hiscore, "the stored high score shows");
    await until("the rate without the wait", async () => (await fps(page)) > 100, 10000);
    assert.equal(v.storageLost, false, "a full store is no missing store");
    assert.deepEqual(page.errors, []);
});

test("with 40 characters free, a new high score is kept at game over: old recordings give way", async (t) => {
    const page = await open(ini(0, 0), { recordings: 20, free: 40 });
    const before = Object.keys(await recordings(page));
    assert.equal(before.length, 20);
    const over = await playToGameOver(page);
    const saved = await until("the high score in the store", async () => {
        const m = /HISCORE=(\d+)/.exec(await stored(page, iniKey));
        return m && Number(m[1]) > 0 && Number(m[1]);
    });
    assert.equal(await stored(page, iniKey), ini(0, saved));
    const after = await until("the game's recording", async () => {
        const r = await recordings(page);
        return Object.keys(r).some((n) => !before.includes(n)) && r;
    });
    const mine = Object.keys(after).filter((n) => !before.includes(n));
    assert.equal(mine.length, 1, `one recording of the game: ${mine}`);
    assert.ok(mine[0].endsWith(`-${saved}.varo-replay`), `named with its score: ${mine[0]}`);
    assert.ok(Object.keys(after).length <= 21, `the last games and the best: ${Object.keys(after).length}`);
    assert.ok((await looks(page)).save, "the recording is offered");
    linuxCheck(t, await download(page));

    await page.reload();
    await gameRuns(page);
    assert.equal((await looks(page)).hiscore, over.score, "the next visit shows the score as the high score");
    assert.deepEqual(page.errors, []);
});

test("a game's recording is offered even when the store keeps none; picked, it plays at its recorded pace", async (t) => {
    // Nothing in the store can give way: the recording is refused there.
    const page = await open(ini(30, 1000), { recordings: 0, free: 0 });
    assert.equal((await looks(page)).save, false, "nothing to offer before a game");
    await page.keyboard.down("z");
    await until("the game", async () => (await looks(page)).titleRed === 0);
    // Long enough that its replay still plays when its rate is read, 2.5 s or so into it.
    await new Promise((r) => setTimeout(r, 4500));
    await page.keyboard.up("z");
    await page.keyboard.press("F2");
    await until("the title", async () => (await looks(page)).titleRed > 500);
    await until("the offer", async () => (await looks(page)).save);
    assert.deepEqual(await recordings(page), {}, "the store kept no recording");
    const file = await download(page);
    const bytes = readFileSync(file);
    assert.equal(bytes.subarray(0, 8).toString("latin1"), "VARO-RPL");
    assert.match(file, /\d{8}-\d{6}-\d{6,}-\d+\.varo-replay$/);
    const checked = linuxCheck(t, file);
    if (checked) assert.match(checked, /^frames \d+, score \d+, back to the title, ok\n$/);

    const size = (await looks(page)).size;
    await page.setInputFiles("#replay-file", file);
    const started = Date.now();
    await until("the replay", async () => /^V ARO replay fps:\d+$/.test((await looks(page)).title));
    await new Promise((r) => setTimeout(r, 1500));
    const rate = await fps(page);
    assert.ok(rate >= 25 && rate <= 40, `paced as it was played, about 33 frames a second: ${rate}`);
    const end = await replayEnded(page, 20000);
    const took = Date.now() - started;
    const frames = Number(/frames (\d+)/.exec(end.whole)?.[1]);
    assert.ok(frames > 60, `the line names the frames: ${end.whole}`);
    assert.ok(took >= frames * 30 * 0.8, `as long as the game took: ${took} ms for ${frames} frames`);
    assert.match(end.whole, /back to the title/);
    assert.deepEqual(end.size, size, "the picture keeps its scale");

    await page.keyboard.press("Escape");
    await gameRuns(page);
    assert.equal((await looks(page)).line, "", "back to the game");
    assert.deepEqual(page.errors, []);
});

test("a recording the full store refuses is kept in place of the oldest game, never of the best", async () => {
    const page = await open(ini(30, 99999), { recordings: 10, free: 40 });
    const before = Object.keys(await recordings(page)).sort();
    await page.keyboard.down("z");
    await until("the game", async () => (await looks(page)).titleRed === 0);
    await new Promise((r) => setTimeout(r, 1500));
    await page.keyboard.up("z");
    await page.keyboard.press("F2");
    const after = await until("the game's recording", async () => {
        const r = Object.keys(await recordings(page)).sort();
        return r.some((n) => !before.includes(n)) && r;
    });
    assert.deepEqual(after.filter((n) => before.includes(n)), [before[0], ...before.slice(2)],
                     "the oldest game but the best gave way");
    assert.equal(await stored(page, iniKey), ini(30, 99999));
    assert.deepEqual(page.errors, []);
});

test("a recording made on Linux, dropped on the page, plays to its end there; Esc and Stop go back", async () => {
    const fixture = readFileSync(`${source}/tests/fixtures/game_over.varo-replay`);
    const page = await open(ini(30, 1000));
    const size = (await looks(page)).size;

    // Esc stops a replay under way, and the game comes back.
    await drop(page, "game_over.varo-replay", fixture);
    await until("the replay", async () => /^V ARO replay fps:\d+$/.test((await looks(page)).title));
    const playing = await looks(page);
    assert.equal(playing.stop, true, "Stop is offered");
    assert.equal(playing.line, "Watching a replay");
    assert.match(playing.whole, /game_over\.varo-replay; Esc or Stop goes back to the game/);
    await page.keyboard.press("Escape");
    await gameRuns(page);
    assert.equal(await stored(page, iniKey), ini(30, 1000), "the game took its exit path's save");

    await drop(page, "game_over.varo-replay", fixture);
    await until("the replay", async () => /^V ARO replay/.test((await looks(page)).title));
    await new Promise((r) => setTimeout(r, 2000));
    const during = await looks(page);
    assert.deepEqual(during.size, size, "the picture keeps its scale while the replay plays");
    if (shots) {
        mkdirSync(shots, { recursive: true });
        await page.screenshot({ path: `${shots}/replay-playing.png` });
    }
    // The fixture was played without the wait: its recorded clock runs fast.
    const end = await replayEnded(page, 60000);
    // What the Linux build's --check says of it (tests/fixtures/replays.txt, which
    // tools/remake-fixtures rewrites with the fixture).
    const checked = readFileSync(`${source}/tests/fixtures/replays.txt`, "utf8")
        .split("\n")
        .find((line) => line.startsWith("game_over.varo-replay "));
    assert.ok(checked, "replays.txt names the fixture");
    const outcome = checked.replace(/^\S+ /, "").replace(/, ok$/, "");
    assert.ok(end.whole.includes(outcome), `the page says "${outcome}": ${end.whole}`);
    assert.match(end.line, /ended/);
    assert.deepEqual(end.size, size, "the picture keeps its scale at the end");
    if (shots) await page.screenshot({ path: `${shots}/replay-ended.png` });
    await new Promise((r) => setTimeout(r, 500));
    assert.equal((await looks(page)).title, "V ARO replay ended", "the end stays until the player goes back");

    await page.click("#replay-stop");
    await gameRuns(page);
    assert.equal((await looks(page)).stop, false);
    assert.deepEqual(page.errors, []);
});

test("a file cut short, or one that differs, stops with the desktop's line; Esc or Stop goes back", async () => {
    const fixture = readFileSync(`${source}/tests/fixtures/game_over.varo-replay`);
    // One byte of the first checkpoint changed: the game's state there is not the recorded one.
    const differs = Buffer.from(fixture);
    differs[200] ^= 0x5a;
    const cases = [
        ["cut.varo-replay", fixture.subarray(0, 2000), "Replay not played", /^cannot play the replay cut\.varo-replay: /, "Escape"],
        ["differs.varo-replay", differs, "Replay stopped",
         /^replay differs\.varo-replay: frame 30 differs from the recording: the game's state\./, "Stop"],
    ];
    for (const [name, bytes, line, whole, leave] of cases) {
        const page = await open(ini(30, 1000));
        await drop(page, name, bytes);
        const v = await until(`the verdict on ${name}`, async () => {
            const v = await looks(page);
            return v.title === `V ARO ${line.toLowerCase()}` && v;
        });
        assert.equal(v.line, line, name);
        assert.match(v.whole, whole, name);
        await new Promise((r) => setTimeout(r, 300));
        assert.equal((await looks(page)).line, line, `${name}: the line stays until the player has read it`);
        if (leave === "Stop") await page.click("#replay-stop");
        else await page.keyboard.press(leave);
        await gameRuns(page);
        assert.deepEqual(page.errors, []);
        await page.context().close();
    }
});
