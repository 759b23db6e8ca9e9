// Driving the app in a page as a person does: real touches of the browser (CDP touch
// events on the canvas) at the place where a widget or a text is drawn, found through the
// page's driver (window.ampacity.drive), and waits for what the app shows.
export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export function drive(page, command) {
  return page.evaluate((c) => window.ampacity.drive(c), command);
}

export async function driveOk(page, command) {
  const answer = await drive(page, command);
  if (!answer.ok) throw new Error(`${JSON.stringify(command)} answered ${JSON.stringify(answer)}`);
  return answer;
}

// Loads the page and waits for the app's first frame.
export async function start(page, url, { timeout = 20000 } = {}) {
  await page.goto(url, { waitUntil: "load" });
  await page.waitForFunction(() => window.ampacity && window.ampacity.stats().firstFrameMs !== null, { timeout });
}

// Polls `check` (async, returns a truthy value when done) until it holds.
export async function until(what, check, { timeout = 10000, every = 50 } = {}) {
  const end = Date.now() + timeout;
  let last;
  for (;;) {
    try {
      last = await check();
      if (last) return last;
    } catch (error) {
      last = error;
    }
    if (Date.now() > end) throw new Error(`timed out waiting for ${what} (last: ${last instanceof Error ? last.message : JSON.stringify(last)})`);
    await sleep(every);
  }
}

// The app is still: no frame asked for, twice in a row.
export async function settle(page, { timeout = 10000 } = {}) {
  let still = 0;
  await until("the app to settle", async () => {
    const s = await page.evaluate(() => window.ampacity.stats());
    still = s.frameRequested ? 0 : still + 1;
    return still >= 3;
  }, { timeout, every: 40 });
}

export async function widget(page, name) {
  const answer = await drive(page, { cmd: "widget", name });
  return answer.ok ? answer.widget : null;
}

export async function exists(page, name) {
  return (await widget(page, name)) !== null;
}

export async function state(page) {
  return driveOk(page, { cmd: "state" });
}

// The topmost visible text node of that text (or whose text passes a test), or null.
export async function findText(page, text) {
  const { tree } = await driveOk(page, { cmd: "tree" });
  const matches = typeof text === "function" ? text : (t) => t === text;
  let found = null;
  const walk = (node) => {
    if (node.type === "text" && matches(node.text) && node.visible && node.alpha > 0) found = node;
    for (const child of node.children || []) walk(child);
  };
  walk(tree);
  return found;
}

// A point in content units to the page's CSS pixels.
export async function toPage(page, x, y) {
  const geometry = await page.evaluate(() => window.ampacity.geometry());
  const rect = await page.evaluate(() => {
    const r = document.getElementById("screen").getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, canvasWidth: document.getElementById("screen").width };
  });
  const css = rect.width / rect.canvasWidth;
  return {
    x: rect.left + (geometry.offset_x + x * geometry.scale) * css,
    y: rect.top + (geometry.offset_y + y * geometry.scale) * css,
  };
}

async function touchAt(page, bounds, what) {
  const p = await toPage(page, bounds.x + bounds.w / 2, bounds.y + bounds.h / 2);
  await page.touchscreen.tap(p.x, p.y);
  return p;
}

// Taps the middle of a widget, once the app is still.
export async function tapWidget(page, name) {
  await settle(page);
  const w = await widget(page, name);
  if (!w) throw new Error(`no widget ${name}`);
  if (!w.visible) throw new Error(`widget ${name} is not visible`);
  return touchAt(page, w.bounds, name);
}

// Taps the middle of a text drawn on the screen, once the app is still.
export async function tapText(page, text) {
  await settle(page);
  const node = await findText(page, text);
  if (!node) throw new Error(`no visible text "${text}"`);
  return touchAt(page, node.bounds, text);
}

export function expect(condition, message) {
  if (!condition) throw new Error(message);
}

export function expectEqual(actual, expected, what) {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) throw new Error(`${what}: expected ${e}, got ${a}`);
}

// The app's own steps, by touches.
export async function acceptTerms(page) {
  await until("the terms", () => exists(page, "Terms_And_Conditions_Window"));
  await tapWidget(page, "Button_Accept");
  await until("the terms to close", async () => !(await exists(page, "Terms_And_Conditions_Window")));
}

export async function openCalculator(page) {
  await until("the main menu's list", () => exists(page, "Main_Menu_List_Widget"));
  const list = await widget(page, "Main_Menu_List_Widget");
  const rows = rowsOf(list);
  const first = rows.length ? rows[0].caption : await findFirstRowText(page);
  await tapText(page, first);
  await until("the calculator", async () => (await state(page)).current_scene === "Scripts.Conductor_Ampacity" &&
                                             (await state(page)).scenes.length === 1);
}

export async function findFirstRowText(page) {
  const answer = await driveOk(page, { cmd: "widget", name: "Main_Menu_List_Widget" });
  let text = null;
  const walk = (node) => {
    if (!text && node.type === "text" && node.visible) text = node.text;
    for (const child of node.children || []) walk(child);
  };
  walk(answer.widget);
  if (!text) throw new Error("the main menu's list shows no row");
  return text;
}

// A list widget's rows ({caption, iconL, iconR}) as the driver describes them.
export function rowsOf(w) {
  if (!w) return [];
  if (Array.isArray(w.rows)) return w.rows;
  if (w.list && Array.isArray(w.list.rows)) return w.list.rows;
  return [];
}

export function caption(w) {
  if (!w) return null;
  if (w.props && typeof w.props.caption === "string") return w.props.caption;
  return typeof w.caption === "string" ? w.caption : null;
}

export async function choose(page, selector, row) {
  await tapWidget(page, selector);
  await until(`the list of ${selector}`, () => exists(page, "List_Window"));
  await tapText(page, row);
  await tapWidget(page, "Button_OK");
  await until("the list to close", async () => !(await exists(page, "List_Window")));
}

export async function enter(page, selector, digits) {
  await tapWidget(page, selector);
  await until(`the input of ${selector}`, () => exists(page, "Input_Window"));
  await tapWidget(page, "Input_Widget");
  await until("the keypad", async () => (await state(page)).flags.Keyboard_Window_Active);
  const field = await widget(page, "Input_Widget");
  const held = caption(field) || "";
  for (let i = 0; i < held.length; ++i) await tapWidget(page, "Keypad_Key_Delete");
  for (const digit of digits) await tapWidget(page, digit === "." ? "Keypad_Key_Point" : "Keypad_Key_" + digit);
  await tapWidget(page, "Keypad_Key_Done");
  await until("the keypad to go", async () => !(await state(page)).flags.Keyboard_Window_Active);
  await tapWidget(page, "Button_OK");
  await until("the input to close", async () => !(await exists(page, "Input_Window")));
}

// Runs `body(data, width, height)` in the page on the RGBA pixels the page shows: its canvas
// with the levels the app lays over it (each a shading element's colour at its opacity, then
// that level's canvas), composed as the browser composes them.
export async function shownPixels(page, body, arg) {
  return page.evaluate((source, a) => {
    const screen = document.getElementById("screen");
    const scratch = document.createElement("canvas");
    scratch.width = screen.width;
    scratch.height = screen.height;
    const g = scratch.getContext("2d");
    g.drawImage(screen, 0, 0);
    for (const over of document.querySelectorAll("#app > canvas.over")) {
      if (over.style.visibility !== "visible") continue;
      const shade = over.previousElementSibling;
      g.globalAlpha = Number(shade.style.opacity);
      g.fillStyle = shade.style.backgroundColor;
      g.fillRect(0, 0, scratch.width, scratch.height);
      g.globalAlpha = 1;
      g.drawImage(over, 0, 0);
    }
    const data = g.getImageData(0, 0, scratch.width, scratch.height).data;
    return (0, eval)(`(${source})`)(data, scratch.width, scratch.height, a);
  }, body.toString(), arg);
}
