// The README's pictures of the web build on the phone profile (390x844 at device scale 3):
// the main menu and the Results of a calculation, both reached by touches.
//
//   node tests/web/pictures.mjs [SITE_DIR] [OUT_DIR]   (default build/web/site, docs)
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

import { acceptTerms, choose, enter, exists, openCalculator, settle, start, tapWidget, until } from "./app.mjs";
import { launch, openPage, profiles } from "./browser.mjs";
import { serve } from "./serve.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const siteDir = resolve(process.argv[2] || join(here, "../../build/web/site"));
const outDir = resolve(process.argv[3] || join(here, "../../docs"));

// The whole screen at half its device pixels (585 x 1266).
const half = { x: 0, y: 0, width: profiles.phone.viewport.width, height: profiles.phone.viewport.height, scale: 0.5 };

const site = await serve(siteDir);
const chromium = await launch();
try {
  const page = await openPage(chromium.browser, profiles.phone);
  await start(page, site.url);
  await acceptTerms(page);
  await settle(page);
  await page.screenshot({ path: join(outDir, "web-phone-menu.png"), clip: half });
  await openCalculator(page);
  await choose(page, "Button_Selection_Conductor_Material", "Copper");
  await choose(page, "Button_Selection_Temperature", "167° F");
  await enter(page, "flaIn", "42");
  await enter(page, "Button_Input_Ambient_Correction", "95");
  await tapWidget(page, "Button_Submit");
  await until("the Results", () => exists(page, "Results_Window"));
  await settle(page);
  await page.screenshot({ path: join(outDir, "web-phone-results.png"), clip: half });
  console.log(`pictures written to ${outDir}`);
} finally {
  await chromium.close();
  await site.close();
}
