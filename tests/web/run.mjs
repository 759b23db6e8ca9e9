// The web build's tests: the built site (build/web/site, or the folder given) served on the
// loopback and run in Debian's headless Chromium on phone profiles with touch, driven by real
// touches, keys and the browser's own back. Prints one line per test and a closing
// "N passed, N failed"; exits non-zero on any failure.
//
//   node tests/web/run.mjs [SITE_DIR] [--only TEXT]
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

import { acceptTerms, caption, choose, drive, driveOk, enter, exists, expect, expectEqual, findText, openCalculator,
         rowsOf, settle, shownPixels, sleep, start, state, tapText, tapWidget, until, widget } from "./app.mjs";
import { launch, openPage, profiles } from "./browser.mjs";
import { serve } from "./serve.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
const onlyAt = args.indexOf("--only");
const only = onlyAt >= 0 ? args[onlyAt + 1] : null;
const siteDir = resolve(args.find((a, i) => !a.startsWith("--") && (onlyAt < 0 || i !== onlyAt + 1)) ||
                        join(here, "../../build/web/site"));

const analyticsKeys = { android: "TVA7K2M9Q4X8R1B5N3WD", other: "TVI3H6P0L9C2F7J4S8ZE" };

const tests = [];
const test = (name, body) => tests.push({ name, body });

// A fresh browser (own profile: no storage, no service worker) with a site server for one test.
async function withBrowser(options, body) {
  const site = await serve(options.site || siteDir);
  const chromium = await launch({ lang: options.lang });
  try {
    await body({ browser: chromium.browser, site });
  } finally {
    await chromium.close();
    await site.close();
  }
}

// Persisted: the documents folder's last copy to IndexedDB has completed.
async function persisted(page) {
  await until("the settings to reach IndexedDB", () =>
    page.evaluate(() => !window.ampacity.persisting() && window.ampacity.stats().persisted > 0));
}

// Strongly red and strongly blue pixels that the page shows within a box of content units.
async function redAndBlue(page, box) {
  const geometry = await page.evaluate(() => window.ampacity.geometry());
  const area = {
    x: Math.round(geometry.offset_x + box.x * geometry.scale), y: Math.round(geometry.offset_y + box.y * geometry.scale),
    w: Math.round(box.w * geometry.scale), h: Math.round(box.h * geometry.scale),
  };
  return shownPixels(page, (data, width, height, a) => {
    let red = 0, blue = 0;
    for (let y = a.y; y < a.y + a.h; y++) {
      for (let x = a.x; x < a.x + a.w; x++) {
        const i = (y * width + x) * 4;
        if (data[i] > 180 && data[i + 1] < 90 && data[i + 2] < 90) red++;
        if (data[i + 2] > 180 && data[i + 1] < 90 && data[i] < 90) blue++;
      }
    }
    return { red, blue };
  }, area);
}

// How much of what the page shows is drawn: distinct colours in a grid of samples.
async function canvasColours(page) {
  return shownPixels(page, (data, width, height) => {
    const seen = new Set();
    for (let y = 0; y < height; y += 37) {
      for (let x = 0; x < width; x += 37) {
        const i = (y * width + x) * 4;
        seen.add((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]);
      }
    }
    return seen.size;
  });
}

for (const key of ["phone", "android"]) {
  const profile = profiles[key];

  test(`${profile.name}: a first start shows the terms, drawn on a canvas of device pixels; the system comes from the browser`, async () => {
    await withBrowser({}, async ({ browser, site }) => {
      const page = await openPage(browser, profile);
      await start(page, site.url);
      await settle(page);
      const size = await page.evaluate(() => [document.getElementById("screen").width, document.getElementById("screen").height]);
      expectEqual(size, [Math.round(profile.viewport.width * profile.viewport.deviceScaleFactor),
                         Math.round(profile.viewport.height * profile.viewport.deviceScaleFactor)], "canvas size");
      const terms = await widget(page, "Terms_And_Conditions_Window");
      expect(terms && terms.visible, "the terms window is not shown");
      expect(await findText(page, "Terms and Conditions"), "the terms' caption is not drawn");
      expect((await canvasColours(page)) > 8, "the canvas looks blank");
      // The colours come out as drawn: Decline's icon is red on the canvas (not blue, as with
      // the frame's byte order taken for the canvas's).
      const decline = await widget(page, "Button_Decline");
      const icon = await redAndBlue(page, { ...decline.bounds, w: decline.bounds.w / 3 });
      expect(icon.red > 50 && icon.blue < 5, `Decline's icon: ${JSON.stringify(icon)} red and blue pixels`);
      const s = await state(page);
      expectEqual(s.settings.TC_Accepted, false, "TC_Accepted");
      const analytics = await driveOk(page, { cmd: "analytics" });
      expectEqual(analytics.key, profile.system === "Android" ? analyticsKeys.android : analyticsKeys.other, "analytics key");
    });
  });

  test(`${profile.name}: a real touch accepts the terms, and a reload keeps the settings`, async () => {
    await withBrowser({}, async ({ browser, site }) => {
      const page = await openPage(browser, profile);
      await start(page, site.url);
      await acceptTerms(page);
      expectEqual((await state(page)).settings.TC_Accepted, true, "TC_Accepted after the touch");
      await persisted(page);
      await start(page, site.url);
      await settle(page);
      const s = await state(page);
      expectEqual(s.settings.TC_Accepted, true, "TC_Accepted after a reload");
      expect(!(await exists(page, "Terms_And_Conditions_Window")), "the terms show again after a reload");
      expect(await exists(page, "Main_Menu_List_Widget"), "the main menu's list is not shown after a reload");
    });
  });
}

// The module starts its backend while the page reads the documents folder from IndexedDB and
// waits for the decoding worker to have its files; the app is built only once the folder is
// read. Whatever comes late or never, the first screen after a reload is the saved settings'
// (the terms accepted: the main menu), and the page starts.
const lateStartCases = [
  {
    what: "IndexedDB's opening answers 1.5 s late",
    slow: 1500,
    init: () => {
      const open = IDBFactory.prototype.open;
      IDBFactory.prototype.open = function (...args) {
        const request = open.apply(this, args);
        const set = Object.getOwnPropertyDescriptor(IDBRequest.prototype, "onsuccess").set;
        Object.defineProperty(request, "onsuccess", {
          set(handler) { set.call(this, (event) => setTimeout(() => handler.call(this, event), 1500)); },
        });
        return request;
      };
    },
  },
  {
    what: "the decoding worker cannot be made",
    init: () => { window.Worker = function () { throw new Error("no workers here"); }; },
  },
  {
    what: "the decoding worker never answers",
    slow: 1000,
    init: () => { window.Worker = function () { this.postMessage = () => {}; }; },
  },
];
for (const c of lateStartCases) {
  test(`${profiles.phone.name}: ${c.what}: a reload still starts on the saved settings`, async () => {
    await withBrowser({}, async ({ browser, site }) => {
      const page = await openPage(browser, profiles.phone);
      await start(page, site.url);
      await acceptTerms(page);
      await persisted(page);
      await page.evaluateOnNewDocument(c.init);
      await start(page, site.url, { timeout: 30000 });
      const stats = await page.evaluate(() => window.ampacity.stats());
      if (c.slow) expect(stats.startedMs >= c.slow, `the app was built ${stats.startedMs} ms after navigation, before the ${c.slow} ms wait`);
      expect(!(await exists(page, "Terms_And_Conditions_Window")), "the terms show again after a reload");
      expect(await exists(page, "Main_Menu_List_Widget"), "the main menu's list is not shown after a reload");
      expectEqual((await state(page)).settings.TC_Accepted, true, "TC_Accepted after a reload");
      expect(await canvasColours(page) > 8, "the first screen is not drawn");
    });
  });
}

// The images the page decodes with the browser's decoder: those of the screen's density,
// taken by the module in place of decoding them with libpng, with libpng's pixels exactly
// where the browser has an image decoder, and within the documented tolerance (one step of a
// partly transparent pixel's premultiplied channel) through the canvas.
const densityCases = [
  { profile: profiles.phone, variant: "@4x" },
  { profile: { ...profiles.phone, name: "phone 390x844@2", viewport: { ...profiles.phone.viewport, deviceScaleFactor: 2 } },
    variant: "@2x" },
];
for (const c of densityCases) {
  test(`${c.profile.name}: the browser decodes the screen's ${c.variant} images beside the start-up, with libpng's pixels`, async () => {
    await withBrowser({}, async ({ browser, site }) => {
      const page = await openPage(browser, c.profile);
      // A first start, and a second one with the settings (and so the documents' reading
      // from IndexedDB, which the start-up waits for) in place.
      for (const start_ of ["first", "second"]) {
        await start(page, site.url);
        await settle(page);
        const s = await page.evaluate(() => window.ampacity.stats());
        expect(s.decoded.browser >= 3 && s.decoded.libpng === 0,
               `the ${start_} start's images were decoded ${JSON.stringify(s.decoded)} (browser, libpng)`);
        // The first frame waits for the images the first screen holds, not for the others
        // (another language's logo) the page decodes at the start.
        expect(s.shownDecodedMs !== null && s.shownDecodedMs <= s.firstFrameMs,
               `the ${start_} start's first frame came before the decoding of its images`);
        await until(`the ${start_} start's decoding to be all answered`,
                    () => page.evaluate(() => window.ampacity.stats().imagesDecodedMs !== null));
        if (start_ === "first") {
          await acceptTerms(page);
          await persisted(page);
        }
      }
      const images = await page.evaluate(() => window.ampacity.screenImages());
      expect(images.includes(`/resources/Torvane_Theme/Torvane_Widgets${c.variant}.png`) &&
             images.every((path) => path.endsWith(`${c.variant}.png`)), `the images decoded: ${images.join(", ")}`);
      const hasDecoder = await page.evaluate(() => typeof ImageDecoder === "function");
      for (const path of images) {
        for (const canvasOnly of hasDecoder ? [false, true] : [true]) {
          const how = `${path} through ${canvasOnly ? "the canvas" : "the image decoder"}`;
          const r = await page.evaluate((p, o) => window.ampacity.compareDecoders(p, o), path, canvasOnly);
          expect(!r.error, `${how}: ${r.error}`);
          expectEqual(r.worst_opaque, 0, `${how}: the worst difference of an opaque pixel`);
          expect(r.worst <= 1, `${how}: ${r.differing} pixels differ, by up to ${r.worst}`);
          if (!canvasOnly) expectEqual(r.differing, 0, `${how}: pixels that differ from libpng's`);
        }
      }
    });
  });
}

// The whole canvas as one number (FNV-1a over its pixels).
async function canvasDigest(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById("screen");
    const data = new Uint32Array(canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data.buffer);
    let h = 0x811c9dc5;
    for (let i = 0; i < data.length; ++i) h = Math.imul(h ^ data[i], 0x01000193) >>> 0;
    return h;
  });
}

test(`${profiles.phone.name}: the first screen, and the screens after it, are the same pictures whether the browser or libpng decoded their images`, async () => {
  // The sheets' pieces the page hands over at the start are drawn again on the later screens.
  const screens = [
    ["the terms", async () => {}],
    ["the main menu", (page) => acceptTerms(page)],
    ["the calculator", (page) => openCalculator(page)],
  ];
  await withBrowser({}, async ({ browser, site }) => {
    const pictures = { "": [], "?decode=libpng": [] };
    for (const query of Object.keys(pictures)) {
      const context = await browser.createBrowserContext();  // a first start each time
      const page = await context.newPage();
      await page.setUserAgent(profiles.phone.userAgent);
      await page.setViewport(profiles.phone.viewport);
      await start(page, site.url + query);
      await settle(page);
      expect(await exists(page, "Terms_And_Conditions_Window"), `the terms${query}`);
      const decoded = (await page.evaluate(() => window.ampacity.stats())).decoded;
      expect(query ? decoded.browser === 0 && decoded.libpng >= 3 : decoded.browser >= 3 && decoded.libpng === 0,
             `decoded${query}: ${JSON.stringify(decoded)}`);
      for (const [, reach] of screens) {
        await reach(page);
        await settle(page);
        pictures[query].push(await canvasDigest(page));
      }
      await context.close();
    }
    screens.forEach(([name], i) =>
      expectEqual(pictures[""][i], pictures["?decode=libpng"][i], `${name}: the canvas decoded by the browser against libpng`));
  });
});

// The settings file as IndexedDB holds it (the documents folder's record), parsed; null when
// there is none.
async function storedSettings(page) {
  const text = await page.evaluate(() => new Promise((resolve, reject) => {
    const open = indexedDB.open("/documents");
    open.onerror = () => reject(new Error("IndexedDB cannot be opened"));
    open.onupgradeneeded = () => {};
    open.onsuccess = () => {
      const db = open.result;
      if (!db.objectStoreNames.contains("FILE_DATA")) return resolve(null);
      const get = db.transaction("FILE_DATA").objectStore("FILE_DATA").get("/documents/User_Settings.json");
      get.onsuccess = () => resolve(get.result && get.result.contents ? new TextDecoder().decode(get.result.contents) : null);
      get.onerror = () => reject(new Error("the record cannot be read"));
    };
  }));
  return text === null ? null : JSON.parse(text);
}

test(`${profiles.phone.name}: a tab closed, or the browser killed, at any moment after a change leaves a whole settings record`, async () => {
  const site = await serve(siteDir);
  const seen = {};
  try {
    for (const end of ["close", "kill"]) for (const delay of [0, 3, 10, 100, 400]) {
      const profileDir = mkdtempSync(join(tmpdir(), "ampacity-chromium-kept-"));
      try {
        const first = await launch({ profileDir });
        try {
          const page = await openPage(first.browser, profiles.phone);
          await start(page, site.url);
          await until("the terms", () => exists(page, "Terms_And_Conditions_Window"));
          // The touch, and nothing of the driver after it: what keeps the change is the page's
          // own work after input.
          await tapWidget(page, "Button_Accept");
          await sleep(delay);
          // The tab goes, whatever is under way: closed (the page hears of it), or the whole
          // browser killed (it hears nothing), as a phone may do to it.
          if (end === "close") await page.close();
          else first.browser.process().kill("SIGKILL");
        } finally {
          await first.close();
        }
        const again = await launch({ profileDir });
        try {
          const next = await openPage(again.browser, profiles.phone);
          await start(next, site.url);
          await settle(next);
          const record = await storedSettings(next);
          expect(record !== null, `${end} after ${delay} ms: no settings record`);
          for (const key of ["Language", "Measurement", "TC_Accepted", "Temperature"]) {
            expect(key in record, `${end} after ${delay} ms: the record lacks ${key}: ${JSON.stringify(record)}`);
          }
          const s = await state(next);
          expectEqual(s.settings.TC_Accepted, record.TC_Accepted, `${end} after ${delay} ms: the app's and the record's TC_Accepted`);
          expectEqual(await exists(next, "Terms_And_Conditions_Window"), !record.TC_Accepted, `${end} after ${delay} ms: the terms shown`);
          seen[`${end} after ${delay} ms`] = record.TC_Accepted;
        } finally {
          await again.close();
        }
      } finally {
        rmSync(profileDir, { recursive: true, force: true });
      }
    }
  } finally {
    await site.close();
  }
  // What was saved 400 ms before the end is kept, however the tab ended.
  expect(seen["close after 400 ms"] && seen["kill after 400 ms"], `the acceptance was lost: ${JSON.stringify(seen)}`);
});

test(`${profiles.android.name}: a calculation by real touches shows the right Results`, async () => {
  await withBrowser({}, async ({ browser, site }) => {
    const page = await openPage(browser, profiles.android);
    await start(page, site.url);
    await acceptTerms(page);
    await openCalculator(page);
    await choose(page, "Button_Selection_Conductor_Material", "Aluminum");
    await choose(page, "Button_Selection_Temperature", "167° F");
    await enter(page, "flaIn", "100");
    await enter(page, "Button_Input_Ambient_Correction", "134");
    await tapWidget(page, "Button_Submit");
    await until("the Results", () => exists(page, "Results_Window"));
    await settle(page);
    const text = caption(await widget(page, "Results_Text_Box")) || "";
    for (const line of ["Conductor Size: 4/0", "Table Ampacity (A): 180", "Corrected Ampacity (A): 104.4",
                        "Conductor Material: Aluminum", "Required Current (A): 100", "Correction Factor: 0.58"]) {
      expect(text.includes(line), `the Results lack "${line}": ${JSON.stringify(text)}`);
    }
    // And what is drawn says it too.
    expect(await findText(page, (t) => t.includes("4/0")), "the Results' size is not drawn");
  });
});

test(`${profiles.phone.name}: Spanish comes from the browser's language`, async () => {
  await withBrowser({ lang: "es-ES" }, async ({ browser, site }) => {
    const page = await openPage(browser, profiles.phone);
    await start(page, site.url);
    await settle(page);
    expectEqual(await page.evaluate(() => navigator.languages[0]), "es-ES", "the browser's language");
    const s = await state(page);
    expectEqual(s.settings.Language, 2, "the settings' language");
    expect(await findText(page, "Términos y condiciones"), "the terms are not drawn in Spanish");
  });
});

test(`${profiles.phone.name}: an idle app draws no frames and asks for none`, async () => {
  await withBrowser({}, async ({ browser, site }) => {
    const page = await openPage(browser, profiles.phone);
    await start(page, site.url);
    await acceptTerms(page);
    await settle(page);
    // Counted by the browser itself: every animation frame asked for from now on.
    await page.evaluate(() => {
      window.__frames_asked = 0;
      const ask = window.requestAnimationFrame.bind(window);
      window.requestAnimationFrame = (callback) => {
        window.__frames_asked++;
        return ask(callback);
      };
    });
    const before = await page.evaluate(() => window.ampacity.stats());
    await sleep(1500);
    const after = await page.evaluate(() => window.ampacity.stats());
    expectEqual(after.frameCallbacks - before.frameCallbacks, 0, "frames run while idle");
    expectEqual(after.frames - before.frames, 0, "frames drawn while idle");
    expectEqual(await page.evaluate(() => window.__frames_asked), 0, "frames asked for while idle");
    expect(!after.frameRequested && !after.timerSet, "a frame or a timer is pending while idle");
    // A touch then draws again, and the app goes still once more.
    await tapWidget(page, "Main_Menu_List_Widget");
    await until("a frame after the touch", async () => (await page.evaluate(() => window.ampacity.stats())).frames > after.frames);
  });
});

test(`${profiles.phone.name}: the page starts offline once it has been loaded`, async () => {
  await withBrowser({}, async ({ browser, site }) => {
    const page = await openPage(browser, profiles.phone);
    await start(page, site.url);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await until("the service worker to control the page", () => page.evaluate(() => !!navigator.serviceWorker.controller));
    await acceptTerms(page);
    await persisted(page);
    await site.close();  // the server is gone
    await start(page, site.url);
    await settle(page);
    expect(await exists(page, "Main_Menu_List_Widget"), "offline, the main menu is not shown");
    expectEqual((await state(page)).settings.TC_Accepted, true, "offline, the settings");
    expect((await canvasColours(page)) > 8, "offline, the canvas looks blank");
  });
});

test(`${profiles.phone.name}: a new version is taken on the next start, whole`, async () => {
  const copy = mkdtempSync(join(tmpdir(), "ampacity-site-"));
  try {
    cpSync(siteDir, copy, { recursive: true });
    await withBrowser({ site: copy }, async ({ browser, site }) => {
      const first = await openPage(browser, profiles.phone);
      await start(first, site.url);
      await until("the service worker to control the page", () => first.evaluate(() => !!navigator.serviceWorker.controller));
      // A new version on the server: another page script and service worker.
      const marker = "/* the next version */";
      writeFileSync(join(copy, "page.js"), readFileSync(join(copy, "page.js"), "utf8") + "\n" + marker + "\n");
      writeFileSync(join(copy, "sw.js"), readFileSync(join(copy, "sw.js"), "utf8").replace(/const VERSION = "[^"]*"/, 'const VERSION = "next"'));
      // While the old version's page stays open, a reload still gets the old version whole.
      await first.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()));
      await start(first, site.url);
      const served = await first.evaluate(() => fetch("page.js").then((r) => r.text()));
      expect(!served.includes(marker), "the old version's page got the new page script");
      await first.close();
      // The next start: the new version, every file of it.
      await until("the new version", async () => {
        const page = await openPage(browser, profiles.phone);
        try {
          await start(page, site.url);
          const text = await page.evaluate(() => fetch("page.js").then((r) => r.text()));
          const names = await page.evaluate(() => caches.keys());
          return text.includes(marker) && names.includes("ampacity-next") && names.length === 1;
        } finally {
          await page.close();
        }
      }, { timeout: 20000, every: 300 });
    });
  } finally {
    rmSync(copy, { recursive: true, force: true });
  }
});

test(`${profiles.phone.name}: Escape and the browser's back are the app's back key`, async () => {
  await withBrowser({}, async ({ browser, site }) => {
    const page = await openPage(browser, profiles.phone);
    await start(page, site.url);
    await acceptTerms(page);
    await openCalculator(page);
    await page.keyboard.press("Escape");
    await until("the menu after Escape", async () => (await state(page)).current_scene === "Scripts.Main_Menu");
    await settle(page);
    await openCalculator(page);
    const url = page.url();
    await page.goBack({ waitUntil: "load", timeout: 1000 }).catch(() => {});  // stays on the page
    await until("the menu after the browser's back", async () => (await state(page)).current_scene === "Scripts.Main_Menu");
    expectEqual(page.url(), url, "the page's address after back");
    // Once more: the history entry is put back each time.
    await settle(page);
    await openCalculator(page);
    await page.goBack({ timeout: 1000 }).catch(() => {});
    await until("the menu after a second back", async () => (await state(page)).current_scene === "Scripts.Main_Menu");
    // A reload does not pile up history entries.
    const entries = await page.evaluate(() => history.length);
    await page.reload({ waitUntil: "load" });
    await page.waitForFunction(() => window.ampacity && window.ampacity.stats().firstFrameMs !== null);
    expectEqual(await page.evaluate(() => history.length), entries, "history entries after a reload");
  });
});

test(`${profiles.phone.name}: the contact form shows in an iframe over the web view's area and goes on close`, async () => {
  await withBrowser({}, async ({ browser, site }) => {
    const page = await openPage(browser, profiles.phone);
    await start(page, site.url);
    await acceptTerms(page);
    const native = async () => (await driveOk(page, { cmd: "native" })).requests;
    // The contact window is the menu's row that shows a web view.
    const rows = rowsOf(await widget(page, "Main_Menu_List_Widget")).map((r) => r.caption);
    const contact = rows.find((r) => /contact/i.test(r)) || "Contact Us";
    await tapText(page, contact);
    await until("the contact window", async () => (await state(page)).flags.Common_Window_Active);
    await tapWidget(page, "Button_Contact_Form");
    await until("the web view", async () => (await native()).some((r) => r.kind === "web_view_load"));
    const frame = await until("the iframe", () => page.$("iframe.web-view"));
    const src = await frame.evaluate((f) => f.getAttribute("src"));
    expectEqual(src, "resources/Contact_Forms/Contact_Form_English.html", "the iframe's page");
    const request = (await native()).find((r) => r.kind === "web_view_load");
    const box = await frame.boundingBox();
    const geometry = await page.evaluate(() => window.ampacity.geometry());
    const css = 1 / profiles_ratio(profiles.phone);
    const expectedLeft = (geometry.offset_x + request.area.x * geometry.scale) * css;
    expect(Math.abs(box.x - expectedLeft) < 1.5 && Math.abs(box.width - request.area.w * geometry.scale * css) < 1.5,
           `the iframe lies at ${JSON.stringify(box)}, not over the area ${JSON.stringify(request.area)}`);
    const inner = await until("the form's page", async () => {
      const f = await frame.contentFrame();
      return f && (await f.$("form#contact")) ? f : null;
    });
    expect(inner, "the contact form is not in the iframe");
    await tapWidget(page, "Button_Contact_Form_Done");
    await until("the iframe to go", async () => (await page.$("iframe.web-view")) === null);
    expectEqual((await native()).map((r) => r.kind), ["web_view_load", "web_view_remove"], "the native requests");
  });
});

test(`${profiles.phone.name}: declining the terms ends the app's session: nothing more is drawn or taken`, async () => {
  await withBrowser({}, async ({ browser, site }) => {
    const page = await openPage(browser, profiles.phone);
    await start(page, site.url);
    await until("the terms", () => exists(page, "Terms_And_Conditions_Window"));
    await tapWidget(page, "Button_Decline");
    await until("the end", () => page.evaluate(() => window.ampacity.stats().exited));
    const ended = await page.evaluate(() => ({
      text: document.getElementById("status").textContent,
      canvas: getComputedStyle(document.getElementById("screen")).visibility,
    }));
    expect(/has ended/.test(ended.text), `the page says ${JSON.stringify(ended.text)}`);
    expectEqual(ended.canvas, "hidden", "the canvas after the end");
    const before = await page.evaluate(() => window.ampacity.stats());
    await page.touchscreen.tap(200, 400);
    await page.keyboard.press("Escape");
    await sleep(300);
    const after = await page.evaluate(() => window.ampacity.stats());
    expectEqual([after.frames, after.frameCallbacks], [before.frames, before.frameCallbacks], "frames after the end");
    expect(!after.frameRequested && !after.timerSet, "a frame or timer is pending after the end");
  });
});

// The store pop-up by system: Android's opens Google Play, iOS's the App Store, and any other
// offers both.
const storeCases = [
  { profile: profiles.android, opens: "https://play.google.com/store/apps/details?id=com.torvane.voltagedrop" },
  { profile: profiles.phone, opens: "https://apps.apple.com/app/id1480213385" },
  { profile: { ...profiles.phone, name: "other system", userAgent: "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/126.0 Safari/537.36" },
    choice: ["App Store", "Google Play"] },
];
for (const c of storeCases) {
  test(`${c.profile.name}: an app of the maker's list opens its store ${c.opens ? "page" : "choice"}`, async () => {
    await withBrowser({}, async ({ browser, site }) => {
      const page = await openPage(browser, c.profile);
      await start(page, site.url);
      await acceptTerms(page);
      await tapText(page, "More Electrical Apps");
      await tapText(page, "Voltage Drop Calculator");
      const requests = await until("the store request", async () => {
        const r = (await driveOk(page, { cmd: "native" })).requests.filter((q) => q.kind === "store_popup");
        return r.length ? r : null;
      });
      expectEqual([requests[0].ios, requests[0].android], ["1480213385", "com.torvane.voltagedrop"], "the store ids");
      if (c.opens) {
        await browser.waitForTarget((t) => t.url() === c.opens, { timeout: 10000 });
      } else {
        const labels = await until("the store choice", () => page.$$eval(".store-choice button", (b) => b.map((x) => x.textContent)));
        expectEqual(labels.slice(0, 2), c.choice, "the choice's buttons");
        const tab = browser.waitForTarget((t) => t.url() === "https://apps.apple.com/app/id1480213385", { timeout: 10000 });
        await page.tap(".store-choice button");  // the App Store
        await tab;
        expect((await page.$(".store-choice")) === null, "the choice stays after a store was chosen");
      }
    });
  });
}

function profiles_ratio(profile) {
  return profile.viewport.deviceScaleFactor;
}

test(`${profiles.phone.name}: the driver answers page scripts; advance only on the virtual clock (?drive)`, async () => {
  await withBrowser({}, async ({ browser, site }) => {
    const page = await openPage(browser, profiles.phone);
    await start(page, site.url);
    const refused = await drive(page, { cmd: "advance", ms: 100 });
    expectEqual(refused.ok, false, "advance without ?drive");
    expect(/virtual clock/.test(refused.error), `the refusal's reason: ${refused.error}`);
    expectEqual((await drive(page, "not json")).ok, false, "a malformed line");
    expectEqual((await drive(page, '{"cmd":"state"}')).ok, true, "a command as text");

    await start(page, site.url + "?drive");
    const t0 = (await driveOk(page, { cmd: "advance", ms: 0 })).now_ms;
    await sleep(400);
    const t1 = (await driveOk(page, { cmd: "advance", ms: 0 })).now_ms;
    expectEqual(t1, t0, "the virtual clock moved by itself");
    expectEqual((await driveOk(page, { cmd: "advance", ms: 250 })).now_ms, t0 + 250, "advance 250");
    await driveOk(page, { cmd: "advance", ms: 1000 });
    expect(await exists(page, "Terms_And_Conditions_Window"), "the terms under the driver");
    await driveOk(page, { cmd: "tap", name: "Button_Accept" });
    await driveOk(page, { cmd: "advance", ms: 500 });
    expectEqual((await state(page)).settings.TC_Accepted, true, "accepted through the driver");
  });
});

// What the browser composes from the page's layers against the painter's own frame, the frame
// drawn whole in the module: a shading's opacity and the levels' canvases are blended by the
// browser in its own arithmetic, within `tolerance` of the painter's on every channel.
const tolerance = 3;

// Two PNGs (base64) decoded by the browser and compared channel by channel (alpha aside):
// their sizes, the largest difference and how many channels differ by more than `within`.
async function comparePngs(page, a, b, within) {
  return page.evaluate(async (pngs, limit) => {
    const pixels = await Promise.all(pngs.map(async (b64) => {
      const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
      const image = await createImageBitmap(new Blob([bytes], { type: "image/png" }));
      const c = document.createElement("canvas");
      c.width = image.width;
      c.height = image.height;
      const g = c.getContext("2d");
      g.drawImage(image, 0, 0);
      return { size: [c.width, c.height], data: g.getImageData(0, 0, c.width, c.height).data };
    }));
    const [x, y] = pixels;
    let worst = 0, over = 0;
    if (x.data.length === y.data.length) {
      for (let i = 0; i < x.data.length; i++) {
        if ((i & 3) === 3) continue;
        const d = Math.abs(x.data[i] - y.data[i]);
        if (d > worst) worst = d;
        if (d > limit) over++;
      }
    }
    return { sizes: [x.size, y.size], worst, over };
  }, [a, b], within);
}

// The painter's frame as the driver writes it (a PNG in the page's memory), as base64.
async function painterFrame(page) {
  await driveOk(page, { cmd: "screenshot", path: "/tmp/painter.png" });
  return page.evaluate(() => {
    // The memory file system's node itself: the file is in place (listed, its bytes whole),
    // but FS.readFile does not find a file renamed into place.
    const node = window.Module.FS.lookupPath("/tmp").node.contents["painter.png"];
    const bytes = node.contents.subarray(0, node.usedBytes);
    let text = "";
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(text);
  });
}

test(`${profiles.phone.name}: the layers the page composes show the painter's frame within ${tolerance} per channel while the keypad rises`, async () => {
  await withBrowser({}, async ({ browser, site }) => {
    const page = await openPage(browser, profiles.phone);
    await start(page, site.url + "?drive");
    const step = async (ms) => {
      await driveOk(page, { cmd: "advance", ms });
      await settle(page);  // the frame it asked for drawn
    };
    await step(1000);
    await driveOk(page, { cmd: "tap", name: "Button_Accept" });
    await step(1000);
    await driveOk(page, { cmd: "tap", text: "Conductor Ampacity" });
    await step(1500);
    await driveOk(page, { cmd: "tap", name: "flaIn" });
    // The input window's shading fades in frame by frame, so that it is a level of its own
    // when the keypad's comes over it.
    for (let t = 0; t < 1500; t += 100) await step(100);
    await driveOk(page, { cmd: "tap", name: "Input_Widget" });
    let layered = 0;
    let worst = 0;
    // Through the panel's rise (400 ms) and the dim layer's fade (700 ms), and at rest.
    let now = 0;
    for (const ms of [16, 50, 100, 150, 200, 250, 300, 400, 600, 800]) {
      await step(ms - now);
      now = ms;
      await sleep(50);  // the browser composes the frame
      const levels = await page.evaluate(() =>
        [...document.querySelectorAll("#app > canvas.over")].filter((c) => c.style.visibility === "visible").length);
      if (levels >= 2) layered++;
      const shown = await page.screenshot({ encoding: "base64" });
      const c = await comparePngs(page, shown, await painterFrame(page), tolerance);
      expectEqual(c.sizes[0], c.sizes[1], "the screenshot's size against the frame's");
      worst = Math.max(worst, c.worst);
      const differ = c.over;
      expect(differ === 0, `at ${ms} ms ${differ} channels differ by more than ${tolerance} (worst ${worst})`);
    }
    // The shadings were the browser's: the modal window's and the keypad's, each a level.
    expect(layered >= 8, `only ${layered} of 10 frames were left to the page's levels`);
    console.log(`      worst difference ${worst} per channel`);
  });
});

// Run them, one after the other.
let passed = 0;
let failed = 0;
for (const { name, body } of tests) {
  if (only && !name.includes(only)) continue;
  const began = Date.now();
  try {
    await body();
    passed++;
    console.log(`ok    ${name} (${((Date.now() - began) / 1000).toFixed(1)} s)`);
  } catch (error) {
    failed++;
    console.log(`FAIL  ${name}\n      ${error && error.stack ? error.stack.split("\n").slice(0, 3).join("\n      ") : error}`);
  }
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 && passed > 0 ? 0 : 1);
