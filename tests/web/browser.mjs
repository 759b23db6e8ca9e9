// Headless Chromium for the tests and the benchmark: Debian's chromium found on PATH (or
// AMPACITY_CHROMIUM), a fresh profile each time, no network of its own (no component
// updates, sync, QUIC or first-run pages), and the sandbox off only when running as root.
import { mkdtempSync, readlinkSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { basename, delimiter, dirname, join } from "node:path";
import { accessSync, constants } from "node:fs";
import puppeteer from "puppeteer-core";

export function findChromium() {
  if (process.env.AMPACITY_CHROMIUM) return process.env.AMPACITY_CHROMIUM;
  for (const dir of (process.env.PATH || "").split(delimiter)) {
    for (const name of ["chromium", "chromium-browser"]) {
      const candidate = join(dir, name);
      try {
        accessSync(candidate, constants.X_OK);
        return candidate;
      } catch {}
    }
  }
  throw new Error("no chromium on PATH (Debian's package: apt-get install chromium)");
}

// The phone profiles: CSS size, device scale, touch, and the user agent the system is
// told from.
export const profiles = {
  phone: {
    name: "phone 390x844@3",
    viewport: { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
    userAgent: "Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.0 Mobile/15E148 Safari/604.1",
    system: "iPhone OS",
  },
  android: {
    name: "android 412x915@2.625",
    viewport: { width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true },
    userAgent: "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/126.0 Mobile Safari/537.36",
    system: "Android",
  },
};

// Starts a browser; `lang` sets the browser's languages; `profileDir` a profile folder of the
// caller's (kept), else a fresh one (removed on close). Resolves to {browser, close()}.
export async function launch({ lang = "en-US", profileDir = null } = {}) {
  const profile = profileDir || mkdtempSync(join(tmpdir(), "ampacity-chromium-"));
  const args = [
    "--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", "--disable-extensions", "--disable-default-apps",
    "--password-store=basic", "--use-mock-keychain", `--user-data-dir=${profile}`, `--lang=${lang}`,
    `--accept-lang=${lang}`,
  ];
  if (typeof process.getuid === "function" && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({
    executablePath: findChromium(),
    headless: true,
    args,
    ignoreDefaultArgs: ["--enable-automation"],
    env: { ...process.env, LANGUAGE: lang.replace("-", "_"), LANG: lang.replace("-", "_") + ".UTF-8" },
  });
  // The browser keeps its single-instance socket in a folder of its own under the temporary
  // folder, linked from the profile, and leaves it behind when it is ended: that folder goes
  // with the browser.
  let socketDir = null;
  try {
    const dir = dirname(readlinkSync(join(profile, "SingletonSocket")));
    if (dirname(dir) === tmpdir() && basename(dir).startsWith("org.chromium.Chromium.")) socketDir = dir;
  } catch {}
  return {
    browser,
    close: async () => {
      await browser.close().catch(() => {});
      if (socketDir) rmSync(socketDir, { recursive: true, force: true });
      if (!profileDir) rmSync(profile, { recursive: true, force: true });
    },
  };
}

// A page on `profile`, its console lines kept in page.consoleLines.
export async function openPage(browser, profile) {
  const page = await browser.newPage();
  await page.setUserAgent(profile.userAgent);
  await page.setViewport(profile.viewport);
  page.consoleLines = [];
  page.on("console", (message) => page.consoleLines.push(message.text()));
  page.on("pageerror", (error) => page.consoleLines.push("page error: " + error.message));
  return page;
}
