// The page of the web build in a headless Chromium, played as a player would: by keys and the
// mouse on the canvas. Each test has a browser context of its own, and so a storage of its own.
// Run by tests/web/run, which serves the build folder and sets VARO_PAGE.

import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { cpSync, existsSync, utimesSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { basename } from "node:path";
import { tmpdir } from "node:os";
import { chromium } from "playwright-core";

const pageUrl = process.env.VARO_PAGE;
const shots = process.env.VARO_SHOTS;
// The folder the server serves, where a test may put a copy of the page of its own.
const buildDir = process.env.VARO_BUILD_DIR;
const source = process.env.VARO_SOURCE_DIR;
// The Linux build's game, which checks the replays that the page records.
const linuxVaro = process.env.VARO_LINUX_VARO;
const key = "varo:/VARO.INI";
const W = 357, H = 340, BAR = 19, PANEL = 255;
const exitBytes = "[V ARO]\r\nWEI=30\r\nHISCORE=1000\r\nSE=True\r\n";

let browser;
before(async () => {
    browser = await chromium.launch({ executablePath: process.env.VARO_CHROMIUM,
                                      args: ["--no-sandbox", "--autoplay-policy=no-user-gesture-required"] });
});
after(async () => { await browser?.close(); });

// A fresh page of the game; `stored` is put into its storage before the game starts (as bytes,
// one to a character), once: a reload finds what the game saved.
async function open(stored, viewport = { width: 760, height: 760 }, script = undefined, dpr = 1) {
    const context = await browser.newContext({ viewport: viewport || { width: 760, height: 760 },
                                               deviceScaleFactor: dpr });
    if (script) await context.addInitScript(script);
    if (stored !== undefined)
        await context.addInitScript(([k, v]) => {
            if (!sessionStorage.getItem("seeded")) {
                localStorage.setItem(k, v);
                sessionStorage.setItem("seeded", "1");
            }
        }, [key, stored]);
    const page = await context.newPage();
    const errors = [];
    page.on("pageerror", (e) => errors.push(e.message));
    page.errors = errors;
    await page.goto(pageUrl + "index.html");
    await running(page);
    return page;
}

// The game shows its rate in the title once it has run a second.
async function running(page) {
    await page.waitForFunction(() => /^V ARO fps:\d+$/.test(document.title.replace(/ +/g, " ")),
                               null, { timeout: 20000 });
}

function fps(page) {
    return page.evaluate(() => Number(/fps:(\d+)/.exec(document.title)[1]));
}

// Figures of the picture the canvas shows, worked out in the page.
function picture(page) {
    return page.evaluate(([W, H, BAR, PANEL]) => {
        const px = document.getElementById("canvas").getContext("2d").getImageData(0, 0, W, H).data;
        const at = (x, y) => { const i = (y * W + x) * 4; return (px[i] << 16) | (px[i + 1] << 8) | px[i + 2]; };
        let titleRed = 0, gameOverBlue = 0, shipX = 0, shipN = 0, dropDown = 0;
        const colours = new Set();
        for (let y = BAR; y < BAR + 320; ++y)
            for (let x = 0; x < PANEL; ++x) {
                const c = at(x, y);
                colours.add(c);
                if (c === 0x800000) ++titleRed;
                if (c === 0x0000ff) ++gameOverBlue;
                if (c === 0xd4d0c8 && y < BAR + 80) ++dropDown; // a menu's face
                // The ship's white and cyan, low in the playfield where it flies.
                if (y >= BAR + 200 && (c === 0xf4f8ff || c === 0x58e8f8)) { shipX += x; ++shipN; }
            }
        let panelInk = 0, panelOther = 0;
        for (let y = BAR; y < H; ++y)
            for (let x = PANEL + 1; x < W; ++x) {
                const c = at(x, y);
                const r = c >> 16, g = (c >> 8) & 255, b = c & 255;
                // White text and its grey edges, the red VARO and its dark red edges.
                if (c === 0xffffff) ++panelInk;
                else if (!(r === g && g === b) && !(g === 0 && b === 0)) ++panelOther;
            }
        const crop = (x0, y0, w, h) => {
            const out = [];
            for (let y = y0; y < y0 + h; ++y) for (let x = x0; x < x0 + w; ++x) out.push(at(x, y));
            return out.join(",");
        };
        return {
            barFace: at(200, 4), barLine: crop(0, 0, W, BAR), titleRed, gameOverBlue, dropDown,
            colours: colours.size, panelInk, panelOther,
            shipX: shipN > 20 ? shipX / shipN : null,
            hiscore: crop(PANEL + 14, BAR + 84, W - PANEL - 14, 36),
            score: crop(PANEL + 14, BAR + 147, W - PANEL - 14, 36),
        };
    }, [W, H, BAR, PANEL]);
}

// A point of the window picture, in the page's pixels.
async function point(page, x, y) {
    const r = await page.evaluate(() => {
        const b = document.getElementById("canvas").getBoundingClientRect();
        return { left: b.left, top: b.top, width: b.width, height: b.height };
    });
    return [r.left + (x + 0.5) * r.width / W, r.top + (y + 0.5) * r.height / H];
}

async function click(page, x, y) {
    const [px, py] = await point(page, x, y);
    await page.mouse.click(px, py);
}

async function until(what, fn, timeout = 15000) {
    const end = Date.now() + timeout;
    for (;;) {
        const v = await fn();
        if (v) return v;
        if (Date.now() > end) assert.fail(`timed out waiting for ${what}`);
        await new Promise((r) => setTimeout(r, 50));
    }
}

const stored = (page) => page.evaluate((k) => localStorage.getItem(k), key);
const ended = (page) => page.evaluate(() => !document.getElementById("varo-ended").hidden);

test("the title shows the landscape, the panel and the menu bar, sharp at a whole scale", async () => {
    const page = await open();
    // Record what each put sends from now on.
    await page.evaluate(() => {
        const ctx = document.getElementById("canvas").getContext("2d");
        const put = ctx.putImageData.bind(ctx);
        window.puts = [];
        ctx.putImageData = (img, dx, dy, x, y, w, h) => { window.puts.push([y, h]); put(img, dx, dy, x, y, w, h); };
    });
    const p = await picture(page);
    assert.equal(p.barFace, 0xd4d0c8, "the menu bar's face");
    assert.ok(p.colours > 20, `the landscape shows (${p.colours} colours)`);
    assert.ok(p.titleRed > 500, `the title's VARO shows (${p.titleRed} pixels)`);
    assert.ok(p.panelInk > 500 && p.panelOther === 0, `the panel is black with white text (${p.panelInk}, ${p.panelOther})`);
    const css = await page.evaluate(() => {
        const c = document.getElementById("canvas");
        return [c.getBoundingClientRect().width, c.getBoundingClientRect().height,
                getComputedStyle(c).imageRendering];
    });
    assert.deepEqual(css, [W * 2, H * 2, "pixelated"], "2x fits 760 x 760");
    // The menu captions are drawn in a Japanese face: their row has ink.
    assert.ok(new Set(p.barLine.split(",")).size > 2, "the menu captions show");

    await until("a few pictures", () => page.evaluate(() => window.puts.length >= 10));
    const puts = await page.evaluate(() => window.puts);
    assert.ok(puts.every(([y, h]) => y >= BAR && y + h <= H), `only the rows that changed: ${JSON.stringify(puts.slice(0, 5))}`);

    await page.setViewportSize({ width: 1200, height: 1100 });
    await until("3x after the resize", async () =>
        (await page.evaluate(() => document.getElementById("canvas").getBoundingClientRect().width)) === W * 3);
    if (shots) {
        mkdirSync(shots, { recursive: true });
        await page.screenshot({ path: `${shots}/title.png` });
    }
    assert.deepEqual(page.errors, []);
});

test("Z starts a game, and the arrows move the ship", async () => {
    const page = await open();
    assert.equal((await picture(page)).shipX, null, "no ship at the title");
    await page.keyboard.down("z");
    await until("the game", async () => (await picture(page)).titleRed === 0);
    await page.keyboard.up("z");
    const start = await until("the ship", async () => (await picture(page)).shipX);
    await page.keyboard.down("ArrowLeft");
    const left = await until("the ship to go left", async () => {
        const x = (await picture(page)).shipX;
        return x !== null && x < start - 30 && x;
    });
    await page.keyboard.up("ArrowLeft");
    await page.keyboard.down("ArrowRight");
    await until("the ship to go right", async () => (await picture(page)).shipX > left + 30);
    await page.keyboard.up("ArrowRight");
    // The arrows never reached the browser: the page did not scroll.
    assert.equal(await page.evaluate(() => window.scrollY + document.scrollingElement.scrollTop), 0);
    assert.deepEqual(page.errors, []);
});

test("menu items chosen by mouse run: no wait, then 終了 saves and ends", async () => {
    const page = await open();
    const before = await fps(page);
    assert.ok(before <= 40, `about 33 frames a second with the wait (${before})`);
    await click(page, 90, 9);   // オプション
    await click(page, 100, 49); // ノーウェイト
    await until("the frame rate without the wait", async () => (await fps(page)) > 100, 10000);
    await click(page, 20, 9);   // ファイル
    await click(page, 30, 58);  // 終了
    await until("the page to say that the game has ended", () => ended(page));
    assert.equal(await stored(page), "[V ARO]\r\nWEI=0\r\nHISCORE=1000\r\nSE=True\r\n");
    assert.deepEqual(page.errors, []);
});

test("Esc saves, and the game can be started again", async () => {
    const page = await open();
    assert.equal(await stored(page), null);
    await page.keyboard.press("Escape");
    await until("the page to say that the game has ended", () => ended(page));
    assert.equal(await stored(page), exitBytes);
    await page.click("#varo-again");
    await running(page);
    assert.equal(await ended(page), false);
    assert.deepEqual(page.errors, []);
});

test("the high score of the last game is shown after a reload", async () => {
    // No wait, so that the game is over soon; no high score to beat.
    const page = await open("[V ARO]\r\nWEI=0\r\nHISCORE=0\r\nSE=True\r\n", undefined, () => {
        // Count the hit sounds that start.
        window.soundsStarted = 0;
        const start = AudioBufferSourceNode.prototype.start;
        AudioBufferSourceNode.prototype.start = function (...a) { ++window.soundsStarted; return start.apply(this, a); };
    });
    await page.keyboard.down("z");
    await until("the game", async () => (await picture(page)).titleRed === 0);
    // Fire held, the ship sits where the craft's shots find it.
    const over = await until("the game to be over", async () => {
        const p = await picture(page);
        return p.gameOverBlue > 300 && p;
    }, 90000);
    await page.keyboard.up("z");
    const saved = Number(/HISCORE=(\d+)/.exec(await stored(page))[1]);
    assert.ok(saved > 0, `the game's score is saved (${saved})`);
    assert.equal(over.hiscore, over.score, "the panel shows the score as the high score");
    assert.ok(await page.evaluate(() => window.soundsStarted) > 0, "the hits were heard");
    await page.reload();
    await running(page);
    const p = await picture(page);
    assert.equal(p.hiscore, over.score, "the reloaded page shows the last game's score as the high score");
    assert.deepEqual(page.errors, []);
});

test("a broken VARO.INI in storage gives the defaults, and the save keeps what it held", async () => {
    const fresh = await picture(await open());
    let junk = "\x01\x02[V ARO\nWEI=-99999999999\nHISCORE=abc\nSE=maybe\n\x00\xff\x82\xa0";
    junk += "\xfe".repeat(3000);
    const page = await open(junk);
    const p = await picture(page);
    assert.equal(p.hiscore, fresh.hiscore, "the default high score shows");
    assert.ok((await fps(page)) <= 40, "the default wait");
    await page.keyboard.press("Escape");
    await until("the page to say that the game has ended", () => ended(page));
    const now = await stored(page);
    assert.ok(now.startsWith(junk), "every byte the file held stays");
    // As on a disk: the section goes on a line of its own after the file's last line.
    assert.equal(now.slice(junk.length), "\r\n" + exitBytes);
    assert.deepEqual(page.errors, []);
});

test("the scripted game's pictures in the canvas are the ones recorded on Linux", async () => {
    const recorded = {};
    for (const line of readFileSync(`${source}/tests/fixtures/picture_identity.txt`, "utf8").split("\n")) {
        const m = /^block (\S+) (.*)$/.exec(line);
        if (m) recorded[m[1]] = m[2];
    }
    assert.ok(recorded.hash, "the fixture has the block text's hashes");
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.goto(pageUrl + "tests/web/identity.html");
    await page.waitForFunction(() => Module.varoIdentity, null, { timeout: 120000 });
    const got = Object.fromEntries((await page.evaluate(() => Module.varoIdentity)).trim().split("\n")
        .map((l) => [l.slice(0, l.indexOf(" ")), l.slice(l.indexOf(" ") + 1)]));
    assert.ok(Number(got.gameOvers) >= 1 && Number(got.flashes) > 6 && Number(got.menuPictures) >= 4,
              "the script played the whole course");
    assert.equal(got.presents, recorded.presents, "the script took another course");
    assert.equal(got.every250, recorded.every250);
    assert.equal(got.hash, recorded.hash);
});

test("hiding or closing the page saves what the player changed", async () => {
    const page = await open();
    await click(page, 90, 9);   // オプション
    await until("the drop-down", async () => (await picture(page)).dropDown > 500);
    await click(page, 100, 31); // 効果音, off
    await until("the drop-down to close", async () => (await picture(page)).dropDown === 0);
    assert.equal(await stored(page), null, "nothing saved yet");
    await page.reload();        // the page closes: pagehide
    await running(page);
    assert.equal(await stored(page), "[V ARO]\r\nWEI=30\r\nHISCORE=1000\r\nSE=False\r\n");
    assert.deepEqual(page.errors, []);
});

test("a gamepad starts the game and steers once the menu turns it on", async () => {
    const page = await open(undefined, undefined, () => {
        // A pad of the standard mapping that the test moves.
        const button = () => ({ pressed: false, touched: false, value: 0 });
        window.pad = { id: "test pad", index: 0, connected: true, mapping: "standard",
                       axes: [0, 0, 0, 0], buttons: Array.from({ length: 17 }, button), timestamp: 0 };
        navigator.getGamepads = () => [window.pad, null, null, null];
    });
    const press = (i, down) => page.evaluate(([i, down]) => { window.pad.buttons[i].pressed = down; }, [i, down]);
    await click(page, 90, 9);   // オプション
    await click(page, 100, 76); // ジョイスティック使用
    await press(0, true);
    await until("the game", async () => (await picture(page)).titleRed === 0);
    await press(0, false);
    const start = await until("the ship", async () => (await picture(page)).shipX);
    await press(14, true);      // D-pad left
    await until("the ship to go left", async () => (await picture(page)).shipX < start - 30);
    await press(14, false);
    assert.deepEqual(page.errors, []);
});

test("Alt+Enter is the page's full screen, and its Alt opens no menu", async () => {
    const page = await open();
    const bar = (await picture(page)).barLine;
    await page.keyboard.down("Alt");
    await page.keyboard.press("Enter");
    await page.keyboard.up("Alt");
    await until("full screen", () => page.evaluate(() => document.fullscreenElement !== null));
    await new Promise((r) => setTimeout(r, 300));
    assert.equal((await picture(page)).barLine, bar, "no menu is open");
    await page.keyboard.down("Alt");
    await page.keyboard.press("Enter");
    await page.keyboard.up("Alt");
    await until("the window again", () => page.evaluate(() => document.fullscreenElement === null));
    assert.deepEqual(page.errors, []);
});

test("on a Russian layout the key in Z's place starts the game", async () => {
    const page = await open(undefined, undefined, () => {
        // The layout as the browser reports it: Cyrillic letters on the letter keys.
        const ru = "фисвуапршолдьтщзйкыегмцчня";
        const map = new Map();
        for (let i = 0; i < 26; ++i) map.set("Key" + String.fromCharCode(65 + i), ru[i]);
        navigator.keyboard.getLayoutMap = () => Promise.resolve(map);
    });
    const cdp = await page.context().newCDPSession(page);
    const key = (type) => cdp.send("Input.dispatchKeyEvent",
        { type, key: "я", code: "KeyZ", windowsVirtualKeyCode: 90, text: type === "keyDown" ? "я" : undefined });
    await key("keyDown");
    await until("the game", async () => (await picture(page)).titleRed === 0);
    await key("keyUp");
    assert.deepEqual(page.errors, []);
});

test("on a HiDPI screen the scale counts device pixels", async () => {
    // 600 x 600 CSS pixels at 2 device pixels each: 3x fits (1x in CSS pixels), and the
    // picture is 3 x 357 device pixels wide.
    const page = await open(undefined, { width: 600, height: 600 }, undefined, 2);
    const box = await page.evaluate(() => {
        const r = document.getElementById("canvas").getBoundingClientRect();
        return [r.width, r.height];
    });
    assert.deepEqual(box, [W * 3 / 2, H * 3 / 2]);
    assert.deepEqual(page.errors, []);
});

test("a game played in the page is recorded, and the Linux build plays it back equal", async (t) => {
    // No wait, so that the game is over soon.
    const page = await open("[V ARO]\r\nWEI=0\r\nHISCORE=0\r\nSE=True\r\n");
    const replays = () => page.evaluate(() => {
        const out = {};
        for (let i = 0; i < localStorage.length; ++i) {
            const k = localStorage.key(i);
            if (k.startsWith("varo:/replays/")) out[k] = localStorage.getItem(k);
        }
        return out;
    });
    assert.deepEqual(await replays(), {}, "nothing is recorded at the title");
    // Fire held, left and right, then on until the game is over, which ends its recording.
    await page.keyboard.down("z");
    await until("the game", async () => (await picture(page)).titleRed === 0);
    const start = await until("the ship", async () => (await picture(page)).shipX);
    await page.keyboard.down("ArrowLeft");
    await until("the ship to go left", async () => (await picture(page)).shipX < start - 30);
    await page.keyboard.up("ArrowLeft");
    await page.keyboard.down("ArrowRight");
    await until("the ship to go right", async () => (await picture(page)).shipX > start);
    await page.keyboard.up("ArrowRight");
    await until("the game to be over", async () => (await picture(page)).gameOverBlue > 300, 90000);
    await page.keyboard.up("z");
    const kept = await until("the recording", async () => {
        const r = await replays();
        return Object.keys(r).length > 0 && r;
    });
    const names = Object.keys(kept);
    assert.equal(names.length, 1, `one file for the one game: ${names}`);
    const m = /^varo:\/replays\/\d{8}-\d{6}-\d{6,}-(\d+)\.varo-replay$/.exec(names[0]);
    assert.ok(m, `named as on a disk: ${names[0]}`);
    // The entry holds one byte a character.
    const bytes = Buffer.from(Array.from(kept[names[0]], (c) => c.charCodeAt(0)));
    assert.equal(bytes.subarray(0, 8).toString("latin1"), "VARO-RPL");
    assert.ok(bytes.includes(Buffer.from("\x03web")), "the page names itself as the platform");
    assert.deepEqual(page.errors, []);

    if (!linuxVaro || !existsSync(linuxVaro)) {
        const line = `SKIP: no Linux build's varo at ${linuxVaro || "(VARO_LINUX_VARO unset)"}; ` +
                     "the page's replay is not played back there";
        t.diagnostic(line);
        return;
    }
    const dir = mkdtempSync(`${tmpdir()}/varo-web-replay.`);
    try {
        const file = `${dir}/${names[0].slice("varo:/replays/".length)}`;
        writeFileSync(file, bytes);
        const run = spawnSync(linuxVaro, ["--replay", file, "--check"], { encoding: "utf8", timeout: 60000 });
        const out = `${run.stdout}${run.stderr}`;
        assert.equal(run.status, 0, `--check: ${out}`);
        assert.match(run.stdout, /^frames (\d+), score (\d+), game over, ok\n$/, out);
        const [, frames, score] = /^frames (\d+), score (\d+)/.exec(run.stdout);
        assert.ok(Number(frames) > 300, `many checkpoints (${frames} frames)`);
        assert.equal(score, m[1], "the final score is the one in the name");
        t.diagnostic(`varo --replay --check: ${run.stdout.trim()}`);
    } finally {
        rmSync(dir, { recursive: true, force: true });
    }
});

// ---- the page's layout and touch play

const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const turned = (o) => ({ ...o, viewport: { width: o.viewport.height, height: o.viewport.width } });
const tablet = { viewport: { width: 768, height: 1024 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true };

// A fresh page in a context made with `options` (Playwright's: viewport, touch, ...).
async function openAs(options, stored, script) {
    const context = await browser.newContext(options);
    if (script) await context.addInitScript(script);
    if (stored !== undefined)
        await context.addInitScript(([k, v]) => {
            if (!sessionStorage.getItem("seeded")) {
                localStorage.setItem(k, v);
                sessionStorage.setItem("seeded", "1");
            }
        }, [key, stored]);
    const page = await context.newPage();
    page.errors = [];
    page.on("pageerror", (e) => page.errors.push(e.message));
    await page.goto(pageUrl + "index.html");
    await running(page);
    return page;
}

// The boxes of the picture, the touch controls, the footer's line and whatever the replay
// controls' slot holds, in CSS pixels, with the scale in device pixels.
function boxes(page) {
    return page.evaluate(() => {
        const box = (el) => {
            if (!el) return null;
            const r = el.getBoundingClientRect();
            return r.width > 0 && r.height > 0 && getComputedStyle(el).visibility !== "hidden"
                ? { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height }
                : null;
        };
        const $ = (id) => document.getElementById(id);
        return {
            dpr: devicePixelRatio, vw: innerWidth, vh: innerHeight,
            canvas: box($("canvas")), stick: box($("varo-stick")), fire: box($("varo-fire")),
            keys: Array.from(document.querySelectorAll("#varo-keys [data-key]"), box),
            foot: box($("varo-foot")),
            help: Array.from(document.querySelectorAll("#varo-foot > span:not(#replay-controls)"), box).filter(Boolean),
            replay: Array.from($("replay-controls").children, box).filter(Boolean),
            helpText: Array.from(document.querySelectorAll("#varo-foot > span:not(#replay-controls)"))
                .filter((s) => s.getBoundingClientRect().width > 0).map((s) => s.textContent.replace(/\s+/g, " ").trim()),
        };
    });
}

const overlap = (a, b) => a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 && b.top < a.bottom - 0.5;
const inside = (a, v) => a.left >= -0.5 && a.top >= -0.5 && a.right <= v.vw + 0.5 && a.bottom <= v.vh + 0.5;

// The layout is checked with every control the replay slot can show shown at once (the page
// shows some only after a game or while a replay plays); were the slot empty, with three
// buttons of the size such controls have.
async function fillReplaySlot(page) {
    await page.evaluate(() => {
        const slot = document.getElementById("replay-controls");
        if (slot.children.length) {
            for (const c of slot.children) c.hidden = false;
            return;
        }
        for (const label of ["Save replay", "Watch a replay…", "Stop"]) {
            const b = document.createElement("button");
            b.type = "button";
            b.textContent = label;
            slot.appendChild(b);
        }
    });
    await new Promise((r) => setTimeout(r, 100)); // the footer's resize reaches the layout
}

test("the page's layout: a sharp picture as large as fits, the controls beside it and the footer's line", async () => {
    const cases = [
        // name, context, scale, touch layout (where the controls go)
        ["laptop 1280 x 720", { viewport: { width: 1280, height: 720 } }, 2, null],
        // The footer's line would cost the step here: it goes beside the picture instead.
        ["laptop 1280 x 690", { viewport: { width: 1280, height: 690 } }, 2, null],
        ["desktop 760 x 760", { viewport: { width: 760, height: 760 } }, 2, null],
        ["HiDPI 600 x 600 at 2", { viewport: { width: 600, height: 600 }, deviceScaleFactor: 2 }, 3, null],
        ["phone, portrait", phone, 3, "below"],
        ["phone, landscape", turned(phone), 3, "sides"],
        ["tablet, portrait", tablet, 4, "below"],
        ["tablet, landscape", turned(tablet), 4, "sides"],
    ];
    for (const [name, options, scale, controls] of cases) {
        const page = await openAs(options);
        await fillReplaySlot(page);
        const v = await boxes(page);
        const c = v.canvas;
        assert.deepEqual([c.width * v.dpr, c.height * v.dpr], [W * scale, H * scale], `${name}: ${scale}x`);
        assert.ok(Number.isInteger(c.left * v.dpr) && Number.isInteger(c.top * v.dpr), `${name}: on whole pixels`);
        assert.ok(inside(c, v), `${name}: the picture is on the screen`);
        assert.ok(v.replay.length > 0, `${name}: the replay controls show`);
        assert.ok(inside(v.foot, v), `${name}: the footer is on the screen`);
        for (const b of [...v.help, ...v.replay]) {
            assert.ok(inside(b, v) && !overlap(b, c), `${name}: the footer is on the screen, off the picture`);
        }
        assert.equal(v.helpText.length, 1, `${name}: the help for this device`);
        const beside = v.help[0].left >= c.right;
        assert.ok(beside || v.help[0].height <= 20, `${name}: the help is one line (${v.help[0].height} px)`);
        assert.equal(beside, name === "laptop 1280 x 690", `${name}: the footer beside the picture only where it must`);
        if (!controls) {
            assert.equal(v.stick, null, `${name}: no touch controls without touch`);
            assert.match(v.helpText[0], /^Arrows steer, Z fires/);
            // Nothing is left on the table: a larger scale would not fit the window at all.
            assert.ok(W * (scale + 1) > v.vw * v.dpr || H * (scale + 1) > v.vh * v.dpr, `${name}: the largest scale`);
        } else {
            assert.match(v.helpText[0], /^Tap the picture to start/);
            assert.ok(W * (scale + 1) > v.vw * v.dpr || controls === "sides", `${name}: as wide as fits`);
            for (const b of [v.stick, v.fire, ...v.keys]) {
                assert.ok(b && inside(b, v) && !overlap(b, c), `${name}: each control is on the screen, off the picture`);
                for (const f of [...v.help, ...v.replay]) assert.ok(!overlap(b, f), `${name}: a control is off the footer`);
            }
            assert.ok(v.stick.width >= 80 && v.fire.width >= 80, `${name}: controls a thumb can hold`);
            if (controls === "below") {
                assert.ok(v.stick.top >= c.bottom && v.fire.top >= c.bottom, `${name}: below the picture`);
                assert.ok(v.stick.right <= v.fire.left, `${name}: stick left, fire right`);
            } else {
                assert.ok(v.stick.right <= c.left && v.fire.left >= c.right, `${name}: at the sides`);
            }
        }
        assert.deepEqual(page.errors, []);
        if (shots && controls) {
            mkdirSync(shots, { recursive: true });
            await page.screenshot({ path: `${shots}/${name.replace(/\W+/g, "-")}.png` });
        }
        await page.context().close();
    }
});

test("the touch controls show where touch is the input: a coarse pointer, or from the first touch", async () => {
    const shown = (page) => page.evaluate(() => document.getElementById("varo-stick").getBoundingClientRect().width > 0);
    const mobile = await openAs(phone);
    assert.equal(await mobile.evaluate(() => matchMedia("(pointer: coarse)").matches), true);
    assert.equal(await shown(mobile), true, "a phone shows them");
    await mobile.context().close();
    const desk = await openAs({ viewport: { width: 1280, height: 720 } });
    assert.equal(await desk.evaluate(() => matchMedia("(pointer: coarse)").matches), false);
    assert.equal(await shown(desk), false, "a mouse and keys show none");
    // A touch screen on a laptop whose main pointer is its touchpad: the first touch.
    await desk.evaluate(() => {
        const canvas = document.getElementById("canvas");
        const r = canvas.getBoundingClientRect();
        const t = new Touch({ identifier: 1, target: canvas, clientX: r.left + 100, clientY: r.top + 200 });
        canvas.dispatchEvent(new TouchEvent("touchstart", { touches: [t], changedTouches: [t], bubbles: true, cancelable: true }));
        canvas.dispatchEvent(new TouchEvent("touchend", { touches: [], changedTouches: [t], bubbles: true, cancelable: true }));
    });
    await until("the controls after a touch", () => shown(desk));
    const v = await boxes(desk);
    assert.ok(v.stick.right <= v.canvas.left && v.fire.left >= v.canvas.right, "at the picture's sides");
    assert.match(v.helpText[0], /^Tap the picture/, "the footer speaks of touch");
    assert.deepEqual(desk.errors, []);
    await desk.context().close();
});

// The events a recording holds, by kind, with the key-downs of Z split into presses and
// auto-repeats (dist/replay-format.md).
function recordedEvents(bytes) {
    let at = 8 + 1;
    const varint = () => {
        let v = 0, shift = 0, b;
        do { b = bytes[at++]; v += (b & 0x7f) * 2 ** shift; shift += 7; } while (b & 0x80);
        return v;
    };
    at += 1 + bytes[at]; // game version
    at += 1 + bytes[at]; // platform
    for (let n = varint(); n > 0; --n) varint();
    const counts = { keyDown: 0, keyUp: 0, zDown: 0, zRepeat: 0, mouse: 0, other: 0, end: null };
    while (at < bytes.length) {
        const head = bytes[at++], low = head & 15, high = head >> 4;
        if (low === 0 || low === 2 || low === 4 || low === 5) { if (high === 0) varint(); }
        else if (low === 1 || low === 6) varint();
        else if (low === 3) {
            if (high === 0) {
                const vk = varint(), flags = bytes[at++];
                ++counts.keyDown;
                if (vk === 90) flags & 1 ? ++counts.zRepeat : ++counts.zDown;
            } else if (high === 1) { varint(); ++counts.keyUp; }
            else if (high >= 2 && high <= 4) { varint(); varint(); varint(); ++counts.mouse; }
            else if (high === 8) { varint(); varint(); ++counts.other; }
            else ++counts.other;
        } else if (low === 7) { varint(); for (let i = 0; i < 13; ++i) varint(); }
        else if (low === 8) { varint(); at += 16; }
        else if (low === 9) { counts.end = high; varint(); varint(); break; }
        else throw new Error(`record ${low} at ${at - 1}`);
    }
    return counts;
}

const replaysOf = (page) => page.evaluate(() => {
    const out = {};
    for (let i = 0; i < localStorage.length; ++i) {
        const k = localStorage.key(i);
        if (k.startsWith("varo:/replays/")) out[k] = localStorage.getItem(k);
    }
    return out;
});

// The Linux build's verdict on a recording read out of the page; null where there is no build.
function checkOnLinux(t, name, bytes) {
    if (!linuxVaro || !existsSync(linuxVaro)) {
        t.diagnostic(`SKIP: no Linux build's varo at ${linuxVaro || "(VARO_LINUX_VARO unset)"}; ` +
                     "the page's replay is not played back there");
        return null;
    }
    const dir = mkdtempSync(`${tmpdir()}/varo-web-replay.`);
    try {
        const file = `${dir}/${name}`;
        writeFileSync(file, bytes);
        const run = spawnSync(linuxVaro, ["--replay", file, "--check"], { encoding: "utf8", timeout: 60000 });
        assert.equal(run.status, 0, `--check: ${run.stdout}${run.stderr}`);
        t.diagnostic(`varo --replay --check: ${run.stdout.trim()}`);
        return run.stdout;
    } finally {
        rmSync(dir, { recursive: true, force: true });
    }
}

// Fingers through the DevTools protocol: `points` are the fingers down after the change, as
// [id, x, y] in CSS pixels.
function fingers(cdp, type, points) {
    return cdp.send("Input.dispatchTouchEvent", {
        type, touchPoints: points.map(([id, x, y]) => ({ id, x, y, radiusX: 8, radiusY: 8, force: 1 })),
    });
}
const middle = (b) => [b.left + b.width / 2, b.top + b.height / 2];

test("a game by touch: a tap starts it, a thumb steers while the other fires, to game over; it plays back on Linux", async (t) => {
    // The shortest wait the page keeps (its timers' 4 ms): with none, the page runs play so fast
    // that the game is over between two of the test's looks at the picture.
    const page = await openAs(phone, "[V ARO]\r\nWEI=1\r\nHISCORE=0\r\nSE=True\r\n", () => {
        // Count the hit sounds that start.
        window.soundsStarted = 0;
        const start = AudioBufferSourceNode.prototype.start;
        AudioBufferSourceNode.prototype.start = function (...a) { ++window.soundsStarted; return start.apply(this, a); };
    });
    const v = await boxes(page);
    const cdp = await page.context().newCDPSession(page);
    // The tap lands on the playfield's middle: the game starts.
    const [px, py] = await point(page, 128, 200);
    await page.touchscreen.tap(px, py);
    await until("the game", async () => (await picture(page)).titleRed === 0);
    await until("the tap's Z to be let go", () => page.evaluate(() => Module.varo.page.held.size === 0));
    // In play a tap on the playfield fires, and reaches the game as no mouse press.
    await page.touchscreen.tap(px, py);
    await until("the tap's Z to be let go", () => page.evaluate(() => Module.varo.page.held.size === 0));
    const start = await until("the ship", async () => (await picture(page)).shipX);
    const [sx, sy] = middle(v.stick), [fx, fy] = middle(v.fire);
    const r = v.stick.width / 2;
    await fingers(cdp, "touchStart", [[1, sx, sy]]);
    await fingers(cdp, "touchMove", [[1, sx - r * 0.8, sy]]);
    const left = await until("the ship to go left", async () => {
        const x = (await picture(page)).shipX;
        return x !== null && x < start - 30 && x;
    });
    assert.deepEqual(await page.evaluate(() => Array.from(Module.varo.page.held.values())), [37], "Left is held");
    // The second thumb fires while the first steers right.
    await fingers(cdp, "touchStart", [[1, sx - r * 0.8, sy], [2, fx, fy]]);
    await fingers(cdp, "touchMove", [[1, sx + r * 0.8, sy], [2, fx, fy]]);
    await until("the ship to go right", async () => (await picture(page)).shipX > left + 30);
    assert.deepEqual((await page.evaluate(() => Array.from(Module.varo.page.held.values()))).sort(), [39, 90],
                     "Right and Z are held together");
    await fingers(cdp, "touchMove", [[1, sx, sy], [2, fx, fy]]);
    await until("the game to be over", async () => (await picture(page)).gameOverBlue > 300, 90000);
    await fingers(cdp, "touchEnd", [[2, fx, fy]]);
    await fingers(cdp, "touchEnd", []);
    assert.equal(await page.evaluate(() => Module.varo.page.held.size), 0, "nothing is held after the fingers leave");
    assert.ok(await page.evaluate(() => window.soundsStarted) > 0, "the hits were heard: a tap lets the page make sound");
    const kept = await until("the recording", async () => {
        const all = await replaysOf(page);
        return Object.keys(all).length > 0 && all;
    });
    const [name] = Object.keys(kept);
    const bytes = Buffer.from(Array.from(kept[name], (c) => c.charCodeAt(0)));
    const events = recordedEvents(bytes);
    assert.equal(events.end, 0, "the recording ends at game over");
    // Without the wait the game may be over before a held key's first repeat; the repeats'
    // recording is checked where fire is held for a second at the game's pace, below.
    assert.equal(events.mouse, 0, `no mouse records from the fingers: ${JSON.stringify(events)}`);
    assert.ok(events.zDown >= 2, `the taps and the fire button press Z: ${JSON.stringify(events)}`);
    const out = checkOnLinux(t, name.slice("varo:/replays/".length), bytes);
    if (out !== null) assert.match(out, /^frames \d+, score \d+, game over, ok\n$/);
    assert.deepEqual(page.errors, []);
    await page.context().close();
});

test("by tap: a menu item chosen, TITLE back to the title, QUIT saves and ends", async () => {
    const page = await openAs(phone);
    const tapAt = async (x, y) => page.touchscreen.tap(...(await point(page, x, y)));
    await tapAt(90, 9);   // オプション
    await until("the drop-down", async () => (await picture(page)).dropDown > 500);
    await tapAt(100, 31); // 効果音, off
    await until("the drop-down to close", async () => (await picture(page)).dropDown === 0);
    await tapAt(128, 200);
    await until("the game", async () => (await picture(page)).titleRed === 0);
    await until("the tap's Z to be let go", () => page.evaluate(() => Module.varo.page.held.size === 0));
    const v = await boxes(page);
    const [title, quit] = v.keys;
    await page.touchscreen.tap(...middle(title));
    await until("the title again", async () => (await picture(page)).titleRed > 500);
    await page.touchscreen.tap(...middle(quit));
    await until("the page to say that the game has ended", () => ended(page));
    assert.equal(await stored(page), "[V ARO]\r\nWEI=30\r\nHISCORE=1000\r\nSE=False\r\n");
    assert.deepEqual(page.errors, []);
    await page.context().close();
});

test("a held fire control repeats as a held key, recorded as one; a lost touch lets go of every key", async (t) => {
    const page = await openAs(phone);
    const cdp = await page.context().newCDPSession(page);
    const v = await boxes(page);
    const [sx, sy] = middle(v.stick), [fx, fy] = middle(v.fire), r = v.stick.width / 2;
    const held = () => page.evaluate(() => Array.from(Module.varo.page.held.values()).sort());
    // Every event the page queues for the game, with its time.
    await page.evaluate(() => {
        window.queued = [];
        const q = Module.varo.page.queue;
        const push = q.push.bind(q);
        q.push = (ev) => { window.queued.push([performance.now(), ...ev]); return push(ev); };
    });
    await page.touchscreen.tap(...(await point(page, 128, 200)));
    await until("the game", async () => (await picture(page)).titleRed === 0);
    await until("the tap's Z to be let go", async () => (await held()).length === 0);
    const losses = [
        ["a cancelled touch", () => fingers(cdp, "touchCancel", []), true],
        ["the focus gone", () => page.evaluate(() => window.dispatchEvent(new Event("blur")))],
        ["the page hidden", () => page.evaluate(() => {
            Object.defineProperty(document, "visibilityState", { value: "hidden", configurable: true });
            document.dispatchEvent(new Event("visibilitychange"));
            delete document.visibilityState;
        })],
    ];
    for (const [name, lose, gone] of losses) {
        await page.evaluate(() => { window.queued.length = 0; });
        await fingers(cdp, "touchStart", [[1, sx, sy]]);
        await fingers(cdp, "touchMove", [[1, sx - r * 0.8, sy - r * 0.8]]);
        await fingers(cdp, "touchStart", [[1, sx - r * 0.8, sy - r * 0.8], [2, fx, fy]]);
        assert.deepEqual(await held(), [37, 38, 90], `${name}: up-left and fire held`);
        await new Promise((res) => setTimeout(res, 1000));
        await lose();
        assert.deepEqual(await held(), [], `${name}: nothing held`);
        const q = await page.evaluate(() => window.queued);
        const ups = q.filter((e) => e[1] === 1).map((e) => e[2]).sort();
        assert.deepEqual(ups, [37, 38, 90], `${name}: a key-up for each key`);
        const zDowns = q.filter((e) => e[1] === 0 && e[2] === 90);
        assert.equal(zDowns[0][3], 0, "the first key-down is no repeat");
        const first = zDowns[1][0] - zDowns[0][0];
        assert.ok(first >= 640 && first < 800, `${name}: the first repeat after 660 ms (${first.toFixed(0)})`);
        const gaps = zDowns.slice(2).map((e, i) => e[0] - zDowns[i + 1][0]).sort((a, b) => a - b);
        assert.ok(gaps.length >= 4 && zDowns.slice(1).every((e) => e[3] === 1), `${name}: repeats follow (${gaps.length})`);
        const median = gaps[gaps.length >> 1];
        assert.ok(median >= 38 && median < 50, `${name}: then every 40 ms (median ${median.toFixed(1)})`);
        // Nothing more comes from the fingers that were lost.
        await new Promise((res) => setTimeout(res, 200));
        const after = await page.evaluate(() => window.queued.length);
        assert.equal(after, q.length, `${name}: no repeats after`);
        if (!gone) await fingers(cdp, "touchEnd", []);
        assert.equal(await page.evaluate(() => window.queued.length), after, `${name}: the fingers' end adds nothing`);
    }
    // TITLE ends the game, whose recording holds the repeats and plays back on Linux.
    await page.touchscreen.tap(...middle(v.keys[0]));
    const kept = await until("the recording", async () => {
        const all = await replaysOf(page);
        return Object.keys(all).length > 0 && all;
    });
    const [name] = Object.keys(kept);
    const bytes = Buffer.from(Array.from(kept[name], (c) => c.charCodeAt(0)));
    const events = recordedEvents(bytes);
    assert.equal(events.end, 1, "the recording ends back at the title");
    assert.ok(events.zRepeat >= 3 * 5 && events.mouse === 0, `the repeats are recorded: ${JSON.stringify(events)}`);
    const out = checkOnLinux(t, name.slice("varo:/replays/".length), bytes);
    if (out !== null) assert.match(out, /^frames \d+, score \d+, back to the title, ok\n$/);
    assert.deepEqual(page.errors, []);
    await page.context().close();
});

// ---- the installable page and its offline copy

// A browser profile of its own on disk: Playwright's other contexts are incognito, where
// Chromium never offers to install a page.
async function persistent(t, options = {}) {
    const dir = mkdtempSync(`${tmpdir()}/varo-web-profile.`);
    const context = await chromium.launchPersistentContext(dir, {
        executablePath: process.env.VARO_CHROMIUM, args: ["--no-sandbox"], ...options });
    t.after(async () => {
        await context.close();
        rmSync(dir, { recursive: true, force: true });
    });
    return context;
}

// Waits until the page's worker controls it and its cache holds every file; returns the
// cache's name and the paths it holds.
async function offlineCopy(page) {
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 20000 });
    return until("the offline copy", () => page.evaluate(async () => {
        const names = (await caches.keys()).filter((k) => k.startsWith("varo "));
        if (names.length !== 1) return false;
        const paths = (await (await caches.open(names[0])).keys()).map((r) => new URL(r.url).pathname.replace(/.*\//, ""));
        return paths.length >= 6 && { name: names[0], paths: paths.sort() };
    }));
}

test("Chromium finds the page installable: a manifest with the ship's icons, and a worker", async (t) => {
    const context = await persistent(t);
    const page = context.pages()[0] || await context.newPage();
    await page.goto(pageUrl + "index.html");
    await running(page);
    await offlineCopy(page);
    const cdp = await context.newCDPSession(page);
    const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
    assert.deepEqual(installabilityErrors, [], "no installability errors");
    const manifest = await page.evaluate(async () => (await fetch("manifest.webmanifest")).json());
    assert.ok(["fullscreen", "standalone"].includes(manifest.display) && manifest.orientation, "display and orientation");
    assert.equal(manifest.background_color, await page.evaluate(() => getComputedStyle(document.body).backgroundColor
        .replace(/rgb\((\d+), (\d+), (\d+)\)/, (m, r, g, b) => "#" + [r, g, b].map((v) => Number(v).toString(16).padStart(2, "0")).join(""))),
        "the manifest's colour is the page's");
    // The icons are the ship at those sizes, not an empty picture.
    for (const size of [192, 512]) {
        const ink = await page.evaluate(async (size) => {
            const img = await createImageBitmap(await (await fetch(`icons/varo-${size}.png`)).blob());
            const c = new OffscreenCanvas(img.width, img.height).getContext("2d");
            c.drawImage(img, 0, 0);
            const px = c.getImageData(0, 0, img.width, img.height).data;
            let opaque = 0;
            for (let i = 3; i < px.length; i += 4) if (px[i] === 255) ++opaque;
            return [img.width, img.height, opaque / (img.width * img.height)];
        }, size);
        assert.ok(ink[0] === size && ink[1] === size && ink[2] > 0.2 && ink[2] < 0.9, `the ${size} px icon: ${ink}`);
    }
    assert.equal(await page.evaluate(() => document.querySelector("link[rel=icon]").href.startsWith("data:")), false);
    assert.deepEqual(page.errors ?? [], []);
});

test("after one visit the page plays offline: the title shows and Z starts", async (t) => {
    const context = await persistent(t, { viewport: { width: 760, height: 760 } });
    const page = context.pages()[0] || await context.newPage();
    const errors = [];
    page.on("pageerror", (e) => errors.push(e.message));
    await page.goto(pageUrl + "index.html");
    await running(page);
    const copy = await offlineCopy(page);
    assert.deepEqual(copy.paths, ["index.html", "manifest.webmanifest", "varo-192.png", "varo-512.png", "varo.js", "varo.wasm"]);
    await context.setOffline(true);
    assert.equal(await page.evaluate(() => fetch("no-such-file").then(() => "answered", () => "offline")), "offline",
                 "the network is gone");
    await page.reload();
    await running(page);
    assert.ok((await picture(page)).titleRed > 500, "the title shows");
    await page.keyboard.down("z");
    await until("the game", async () => (await picture(page)).titleRed === 0);
    await page.keyboard.up("z");
    // Opened again at the page's folder, as a link to the site does.
    await page.goto(pageUrl);
    await running(page);
    // Other pages of the site are the network's: offline, they fail as without the worker.
    await context.setOffline(false);
    await page.goto(pageUrl + "tests/web/identity.html");
    assert.match(await page.title(), /identity/, "another page of the site is not the game's");
    assert.deepEqual(errors, []);
});

test("a new build served over the old offline copy replaces it, and the high score stays", async (t) => {
    // A copy of the page in a folder of its own, whose files the test changes as a new build would.
    const dir = mkdtempSync(`${buildDir}/web-update.`);
    t.after(() => rmSync(dir, { recursive: true, force: true }));
    for (const f of ["index.html", "varo.js", "varo.wasm", "sw.js", "manifest.webmanifest", "icons"])
        cpSync(`${buildDir}/${f}`, `${dir}/${f}`, { recursive: true });
    const url = `${pageUrl}${basename(dir)}/index.html`;
    const context = await persistent(t, { viewport: { width: 760, height: 760 } });
    await context.addInitScript(([k, v]) => {
        if (!localStorage.getItem(k)) localStorage.setItem(k, v);
    }, [key, "[V ARO]\r\nWEI=30\r\nHISCORE=4321\r\nSE=True\r\n"]);
    const page = context.pages()[0] || await context.newPage();
    await page.goto(url);
    await running(page);
    const old = await offlineCopy(page);

    writeFileSync(`${dir}/index.html`, readFileSync(`${dir}/index.html`, "utf8")
        .replace("</head>", '<meta name="varo-test-build" content="next">\n</head>'));
    const sw = readFileSync(`${dir}/sw.js`, "utf8");
    const build = /const BUILD = "([0-9a-f]{16})";/.exec(sw);
    assert.ok(build, "the worker names its build");
    writeFileSync(`${dir}/sw.js`, sw.replace(build[0], 'const BUILD = "0123456789abcdef";'));
    // Later than the first visit by more than the server's one-second If-Modified-Since.
    const later = new Date(Date.now() + 60000);
    for (const f of ["index.html", "sw.js"]) utimesSync(`${dir}/${f}`, later, later);
    // The visit after the upload finds the new worker, which fills a new cache and drops the old.
    await page.reload();
    await running(page);
    const now = await until("the new offline copy", async () => {
        const c = await offlineCopy(page);
        return c.name !== old.name && c;
    });
    assert.ok(now.name.endsWith(" 0123456789abcdef"), now.name);
    // The visit after that runs it, from the new cache, offline too.
    await context.setOffline(true);
    await page.reload();
    await running(page);
    assert.equal(await page.evaluate(() => document.querySelector("meta[name=varo-test-build]")?.content), "next",
                 "the new page is served");
    assert.match(await stored(page), /HISCORE=4321\r\n/, "the high score is kept");
    const p = await picture(page);
    const fresh = await picture(await open("[V ARO]\r\nWEI=30\r\nHISCORE=4321\r\nSE=True\r\n"));
    assert.equal(p.hiscore, fresh.hiscore, "and shown on the panel");
});

test("where the controls must lie over the playfield, a tap on them at the title starts the game", async () => {
    // Too small for a column beside the picture: the controls lie over its lower half.
    const page = await openAs({ viewport: { width: 420, height: 380 }, isMobile: true, hasTouch: true });
    const v = await boxes(page);
    assert.ok(overlap(v.stick, v.canvas) && overlap(v.fire, v.canvas), "the controls lie over the picture");
    assert.deepEqual([v.canvas.width, v.canvas.height], [W, H], "still sharp, at 1x");
    const [sx, sy] = middle(v.stick);
    await page.touchscreen.tap(sx + v.stick.width * 0.4, sy);  // where the stick would steer right
    await until("the game", async () => (await picture(page)).titleRed === 0);
    await until("the tap's Z to be let go", () => page.evaluate(() => Module.varo.page.held.size === 0));
    // In play the same place steers.
    const start = await until("the ship", async () => (await picture(page)).shipX);
    const cdp = await page.context().newCDPSession(page);
    await fingers(cdp, "touchStart", [[1, sx + v.stick.width * 0.4, sy]]);
    assert.deepEqual(await page.evaluate(() => Array.from(Module.varo.page.held.values())), [39], "Right is held");
    await until("the ship to go right", async () => (await picture(page)).shipX > start + 30);
    await fingers(cdp, "touchEnd", []);
    assert.deepEqual(page.errors, []);
    await page.context().close();
});
