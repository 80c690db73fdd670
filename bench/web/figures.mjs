// Chromium's own count of CPU time, over all of its processes, while one page runs: the game at
// the title, the game in play, and the floor page before and after them.
const { chromium } = await import(`${process.env.VARO_SOURCE_DIR}/tests/web/node_modules/playwright-core/index.mjs`);
const secs = Number(process.env.VARO_FIGURE_SECONDS || 10);
const base = process.env.VARO_PAGE;

const browser = await chromium.launch({ executablePath: process.env.VARO_CHROMIUM, args: ["--no-sandbox"] });
const cdp = await browser.newBrowserCDPSession();
const cpu = async () => {
    const { processInfo } = await cdp.send("SystemInfo.getProcessInfo");
    const by = {};
    for (const p of processInfo) by[p.type] = (by[p.type] || 0) + p.cpuTime;
    return by;
};
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// CPU seconds per second, all processes and the page's renderer apart.
async function measure(url, play) {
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
    const title = await page.title();
    await context.close();
    let all = 0;
    for (const k of Object.keys(b)) all += b[k] - (a[k] || 0);
    return { all: all / wall, renderer: ((b.renderer || 0) - (a.renderer || 0)) / wall, title };
}

const floorBefore = await measure("floor.html", false);
const title = await measure("index.html", false);
const play = await measure("index.html", true);
const floorAfter = await measure("floor.html", false);
await browser.close();

const floor = (floorBefore.all + floorAfter.all) / 2;
const floorR = (floorBefore.renderer + floorAfter.renderer) / 2;
const pct = (v) => (100 * v).toFixed(2) + "%";
console.log(`each window ${secs} s; CPU as a share of one core, all of Chromium's processes (the page's renderer alone)`);
console.log(`floor before: ${pct(floorBefore.all)} (${pct(floorBefore.renderer)}); after: ${pct(floorAfter.all)} (${pct(floorAfter.renderer)})`);
console.log(`title: ${pct(title.all)} (${pct(title.renderer)})  ${title.title}`);
console.log(`play:  ${pct(play.all)} (${pct(play.renderer)})  ${play.title}`);
console.log(`game / floor, title: ${(title.all / floor).toFixed(2)}x (renderer ${(title.renderer / floorR).toFixed(2)}x)`);
console.log(`game / floor, play:  ${(play.all / floor).toFixed(2)}x (renderer ${(play.renderer / floorR).toFixed(2)}x)`);
