// The web build's benchmark (figures, not a test): the site's sizes, the first frame from
// navigation, and the page's own frame work (the animation frame callbacks' durations, as
// the page measures them) through the list slide and the keypad rising, on the phone
// profile at the normal CPU and slowed 4x by Chromium's emulation. Beside them, the same
// figures of a floor page that runs no app (tests/web/floor): its first frame puts one opaque
// frame, its animation frames put new pixels over the keypad panel's area on a canvas with
// alpha and over the whole screen; on a shared machine whose speed moves by the hour the
// app's figures are read against the floor's of the same run.
//
//   node tests/web/bench.mjs [SITE_DIR] [--runs N] [--first-frame] [--second-start]
//   (--first-frame: no animations; --second-start: also a second start of the installed app)
import { readFileSync, readdirSync, statSync } from "node:fs";
import { dirname, join, relative, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { brotliCompressSync, constants, gzipSync } from "node:zlib";

import { acceptTerms, exists, openCalculator, settle, sleep, start, tapText, tapWidget, until } from "./app.mjs";
import { launch, openPage, profiles } from "./browser.mjs";
import { serve } from "./serve.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
const runsAt = args.indexOf("--runs");
const runs = runsAt >= 0 ? Math.max(1, Number(args[runsAt + 1]) || 5) : 5;
const siteDir = resolve(args.find((a, i) => !a.startsWith("--") && (runsAt < 0 || i !== runsAt + 1)) ||
                        join(here, "../../build/web/site"));

const kib = (n) => (n / 1024).toFixed(0) + " KiB";
const mb = (n) => (n / 1e6).toFixed(2) + " MB";
const ms = (n) => n.toFixed(1) + " ms";
// The targets, judged as scripts/bench.sh judges the desktop's: the whole first load
// compressed, and at CPU x4 the first frame (the median load) and the animations' frames.
const verdict = (holds) => (holds ? "MET" : "MISSED");
const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length ? (s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2) : NaN;
};

// Sizes: every file of the site, raw, gzip -9 and brotli.
function sizes() {
  const files = [];
  const walk = (dir) => {
    for (const name of readdirSync(dir)) {
      const path = join(dir, name);
      if (statSync(path).isDirectory()) walk(path);
      else files.push(path);
    }
  };
  walk(siteDir);
  let raw = 0, gz = 0, br = 0;
  const rows = [];
  for (const file of files) {
    const body = readFileSync(file);
    const g = gzipSync(body, { level: 9 }).length;
    const b = brotliCompressSync(body, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
    raw += body.length;
    gz += g;
    br += b;
    rows.push({ file: relative(siteDir, file), raw: body.length, gz: g, br: b });
  }
  rows.sort((a, b) => b.raw - a.raw);
  for (const r of rows.slice(0, 4)) {
    console.log(`size ${r.file}: ${kib(r.raw)} (gzip ${kib(r.gz)}, brotli ${kib(r.br)})`);
  }
  console.log(`size whole site (${files.length} files, all of which the first load fetches): ${mb(raw)} ` +
              `(gzip ${mb(gz)}, brotli ${mb(br)}; target brotli <= 1.50 MB) ${verdict(br <= 1.5e6)}`);
}

async function throttled(page, rate) {
  const session = await page.createCDPSession();
  await session.send("Emulation.setCPUThrottlingRate", { rate });
  return session;
}

// When the browser's decoding of the start's images was answered (median), or why not.
function decodedAt(figures) {
  const times = figures.map((f) => f.imagesDecodedMs).filter((t) => typeof t === "number");
  return times.length === figures.length ? ms(median(times)) : `${times.length} of ${figures.length} loads`;
}

// A page of the phone profile in a browser context of its own: no cache, no service worker.
async function phonePage(browser) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setUserAgent(profiles.phone.userAgent);
  await page.setViewport(profiles.phone.viewport);
  return { context, page };
}

async function firstFrame(browser, site, rate) {
  const figures = [];
  for (let i = 0; i < runs; ++i) {
    const { context, page } = await phonePage(browser);
    await throttled(page, rate);
    await start(page, site.url, { timeout: 60000 });
    figures.push(await page.evaluate(() => window.ampacity.stats()));
    await context.close();
  }
  const of = (key) => figures.map((f) => f[key]);
  console.log(`first frame from navigation, CPU x${rate}: median ${ms(median(of("firstFrameMs")))}, ` +
              `worst ${ms(Math.max(...of("firstFrameMs")))} (${runs} fresh loads; median module compiled and ` +
              `files loaded at ${ms(median(of("runtimeMs")))}, app built at ${ms(median(of("startedMs")))}, ` +
              `images decoded by the browser at ${decodedAt(figures)}, ` +
              `the first frame's own drawing ${ms(median(figures.map((f) => f.drawWork[0])))})` +
              (rate === 4 ? ` (target median <= 300 ms) ${verdict(median(of("firstFrameMs")) <= 300)}` : ""));
}

// A second start of the installed app: the first load of each run installs the service
// worker and leaves the browser its caches (the files and what the browser keeps of the
// compiled module), then the page is loaded again from the service worker.
async function repeatStart(browser, site, rate) {
  const figures = [];
  for (let i = 0; i < runs; ++i) {
    const { context, page } = await phonePage(browser);
    await start(page, site.url, { timeout: 60000 });
    await until("the service worker to control the page", () =>
      page.evaluate(() => navigator.serviceWorker && navigator.serviceWorker.controller !== null), { timeout: 30000 });
    await sleep(3000);  // the browser's caching of the compiled module after the first run
    await throttled(page, rate);
    await start(page, site.url, { timeout: 60000 });
    figures.push(await page.evaluate(() => window.ampacity.stats()));
    await context.close();
  }
  const of = (key) => figures.map((f) => f[key]);
  console.log(`second start of the installed app (service worker), CPU x${rate}: median ` +
              `${ms(median(of("firstFrameMs")))}, worst ${ms(Math.max(...of("firstFrameMs")))} (${runs} runs; median ` +
              `module compiled and files loaded at ${ms(median(of("runtimeMs")))}, app built at ` +
              `${ms(median(of("startedMs")))}, the first frame's own drawing ` +
              `${ms(median(figures.map((f) => f.drawWork[0])))})`);
}

// The frame callbacks' durations from `act` until the app is still again.
async function frames(page, act) {
  await settle(page);
  const from = (await page.evaluate(() => window.ampacity.stats())).frameWork.length;
  await act();
  await sleep(100);
  await settle(page, { timeout: 30000 });
  const s = await page.evaluate(() => window.ampacity.stats());
  return { work: s.frameWork.slice(from), draw: s.drawWork.slice(from), present: s.presentWork.slice(from) };
}

function report(what, rate, all) {
  const flat = all.flatMap((r) => r.work);
  const draw = all.flatMap((r) => r.draw);
  const present = all.flatMap((r) => r.present);
  console.log(`${what}, CPU x${rate}: ${flat.length} frames over ${all.length} runs, median ${ms(median(flat))}, ` +
              `worst ${ms(Math.max(...flat))} (drawing: median ${ms(median(draw))}, worst ${ms(Math.max(...draw))}; ` +
              `to the canvas: median ${ms(median(present))}, worst ${ms(Math.max(...present))})` +
              (rate === 4 ? ` (target median <= 8 ms, worst <= 16.7 ms) ${verdict(median(flat) <= 8 && Math.max(...flat) <= 16.7)}`
                          : ""));
}

// The floor page's figures: `runs` fresh loads, each timed to its first frame and then through
// thirty frames putting 1000 rows on a canvas with alpha (about the keypad panel's area at
// rest, which each frame of its rise draws and puts again on a level's canvas) and thirty
// putting the whole screen's canvas (the most a list slide frame puts). The first frame of each
// is left out, a cost of the canvas's first use (its own pixels made).
async function floor(browser, site, rate) {
  const first = [], panel = [], screen = [];
  for (let i = 0; i < runs; ++i) {
    const { context, page } = await phonePage(browser);
    await throttled(page, rate);
    await page.goto(site.url, { waitUntil: "load" });
    await page.waitForFunction(() => window.floor && window.floor.firstFrameMs() !== null, { timeout: 60000 });
    first.push(await page.evaluate(() => window.floor.firstFrameMs()));
    panel.push(...(await page.evaluate(() => window.floor.run(31, 1000, true))).slice(1));
    screen.push(...(await page.evaluate(() => window.floor.run(31, 1 << 16, false))).slice(1));
    await context.close();
  }
  const spread = (times) => `median ${ms(median(times))}, worst ${ms(Math.max(...times))}`;
  console.log(`floor (no app), CPU x${rate}: first frame from navigation ${spread(first)} (${runs} fresh loads); ` +
              `new pixels put each frame, 1000 rows on a canvas with alpha: ${spread(panel)}, the whole screen: ` +
              `${spread(screen)} (${panel.length} frames each)`);
}

async function animations(browser, site, rate) {
  const slide = [];
  const keypad = [];
  for (let i = 0; i < runs; ++i) {
    const { context, page } = await phonePage(browser);
    await start(page, site.url, { timeout: 60000 });
    await acceptTerms(page);
    await throttled(page, rate);
    // The list slide: the main list to the maker's other apps.
    slide.push(await frames(page, () => tapText(page, "More Electrical Apps")));
    await throttled(page, 1);
    await page.keyboard.press("Escape");
    await settle(page);
    // The keypad rising: the calculator's current field.
    await openCalculator(page);
    await tapWidget(page, "flaIn");
    await until("the input window", () => exists(page, "Input_Window"));
    await throttled(page, rate);
    keypad.push(await frames(page, () => tapWidget(page, "Input_Widget")));
    await context.close();
  }
  report("list slide frame work", rate, slide);
  report("keypad rising frame work", rate, keypad);
}

sizes();
const site = await serve(siteDir);
const floorSite = await serve(join(here, "floor"));
const chromium = await launch();
try {
  for (const rate of [1, 4]) {
    await floor(chromium.browser, floorSite, rate);
    await firstFrame(chromium.browser, site, rate);
    if (args.includes("--second-start")) await repeatStart(chromium.browser, site, rate);
    if (!args.includes("--first-frame")) await animations(chromium.browser, site, rate);
  }
} finally {
  await chromium.close();
  await site.close();
  await floorSite.close();
}
