// Chromium's own count of CPU time, over all of its processes, while one page runs: the floor page,
// and each build's game at the title and in play, in one interleaved batch. Every game window
// lies between two floor windows, and is divided by the mean of those two: the machine's load
// drifts, and a ratio taken across minutes would count the drift. The floor is measured at rest
// and with Z held, which starts its Web Audio as it starts the game's (the game in play plays
// its hits through it; the floor plays nothing).
const { chromium } = await import(`${process.env.VARO_SOURCE_DIR}/tests/web/node_modules/playwright-core/index.mjs`);
const secs = Number(process.env.VARO_FIGURE_SECONDS || 10);
const rounds = Number(process.env.VARO_FIGURE_ROUNDS || 3);
const base = process.env.VARO_PAGE;
const builds = process.env.VARO_BUILDS.split(" "); // each one served under its own folder

// A browser of its own for each window: one that crashed (on a busy machine it happens) takes
// only that window with it, which is measured again.
const launch = () => chromium.launch({ executablePath: process.env.VARO_CHROMIUM, args: ["--no-sandbox"] });
async function inBrowser(fn) {
    for (let attempt = 1; ; ++attempt) {
        const browser = await launch();
        try {
            const cdp = await browser.newBrowserCDPSession();
            return await fn(browser, cdp);
        } catch (e) {
            if (attempt === 3) throw e;
            console.log(`(a window measured again: ${String(e.message).split("\n")[0]})`);
        } finally {
            await browser.close().catch(() => {});
        }
    }
}
const cpuOf = async (cdp) => {
    const { processInfo } = await cdp.send("SystemInfo.getProcessInfo");
    const by = {};
    for (const p of processInfo) by[p.type] = (by[p.type] || 0) + p.cpuTime;
    return by;
};
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// CPU seconds per second, all processes and the page's renderer apart.
const measure = (url, play) => inBrowser(async (browser, cdp) => {
    const cpu = () => cpuOf(cdp);
    const context = await browser.newContext({ viewport: { width: 760, height: 760 } });
    const page = await context.newPage();
    await page.goto(base + url);
    await sleep(2000);
    if (play) await page.keyboard.down("z");
    await sleep(500);
    const a = await cpu(), t0 = Date.now();
    await sleep(secs * 1000);
    const b = await cpu(), wall = (Date.now() - t0) / 1000;
    if (play) await page.keyboard.up("z");
    const caption = await page.title();
    const size = await page.evaluate(() => {
        const c = document.querySelector("canvas");
        return c ? `${c.clientWidth}x${c.clientHeight}` : "";
    });
    await context.close();
    let all = 0;
    for (const k of Object.keys(b)) all += b[k] - (a[k] || 0);
    return { all: all / wall, renderer: ((b.renderer || 0) - (a.renderer || 0)) / wall, caption, size };
});

// The page's own cost of a frame: the title's frames a second with no wait between them, as its
// caption counts them (the browser still gets a turn every 12 ms).
const noWaitRate = (url) => inBrowser(async (browser) => {
    const context = await browser.newContext({ viewport: { width: 760, height: 760 } });
    await context.addInitScript(() => localStorage.setItem("varo:/VARO.INI", "[V ARO]\r\nWEI=0\r\n"));
    const page = await context.newPage();
    await page.goto(base + url);
    await sleep(2500);
    const rates = [];
    for (let i = 0; i < 3; ++i) {
        await sleep(1000);
        rates.push(Number((/fps:(\d+)/.exec(await page.title()) || [0, 0])[1]));
    }
    await context.close();
    return rates.sort((a, b) => a - b)[1];
});

// The batch: floor, then each build at the title and in play, then floor again, and so on.
const floorPair = async () => ({ rest: await measure("floor.html", false), z: await measure("floor.html", true) });
const floors = [await floorPair()];
const games = []; // {build, what, m, round}
for (let r = 0; r < rounds; ++r) {
    for (const b of builds) {
        games.push({ build: b, what: "title", round: r, m: await measure(`${b}/index.html`, false) });
        games.push({ build: b, what: "play", round: r, m: await measure(`${b}/index.html`, true) });
        games.push({ build: b, what: "rate", round: r, rate: await noWaitRate(`${b}/index.html`) });
    }
    floors.push(await floorPair());
}
const pct = (v) => (100 * v).toFixed(2) + "%";
const range = (v) => {
    const lo = Math.min(...v), hi = Math.max(...v);
    return lo.toFixed(2) === hi.toFixed(2) ? `${lo.toFixed(2)}x` : `${lo.toFixed(2)}-${hi.toFixed(2)}x`;
};
const mean = (v) => v.reduce((s, x) => s + x, 0) / v.length;
console.log(`${rounds} rounds, each window ${secs} s; CPU as a share of one core, all of Chromium's ` +
            `processes (the page's renderer alone)`);
const show = (m) => `${pct(m.all)} (${pct(m.renderer)})`;
console.log(`floor at rest:    ${floors.map((f) => show(f.rest)).join(", ")}`);
console.log(`floor with Z held: ${floors.map((f) => show(f.z)).join(", ")}`);
for (const b of builds) {
    // The title against the floor at rest; play against both floors.
    for (const [what, kind, name] of [["title", "rest", ""], ["play", "rest", ""], ["play", "z", " with Z held"]]) {
        const runs = games.filter((g) => g.build === b && g.what === what);
        const all = [], ren = [];
        for (const g of runs) {
            const f0 = floors[g.round][kind], f1 = floors[g.round + 1][kind];
            all.push(g.m.all / ((f0.all + f1.all) / 2));
            ren.push(g.m.renderer / ((f0.renderer + f1.renderer) / 2));
        }
        if (kind === "rest")
            console.log(`${b} ${what.padEnd(5)}: ${runs.map((g) => show(g.m)).join(", ")}` +
                        `  [${runs[runs.length - 1].m.size} ${runs[runs.length - 1].m.caption}]`);
        console.log(`${b} ${what.padEnd(5)} / floor${name}: ${range(all)}, mean ${mean(all).toFixed(2)}x ` +
                    `(renderer ${range(ren)}, mean ${mean(ren).toFixed(2)}x)`);
    }
    const rates = games.filter((g) => g.build === b && g.what === "rate").map((g) => g.rate);
    console.log(`${b} title with no wait: ${rates.join(", ")} frames/s ` +
                `(${rates.map((r) => (1e6 / r).toFixed(1)).join(", ")} us a frame, the browser's turns in it)`);
}
