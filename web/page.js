// The page around the app's WebAssembly module: sizes the canvas in device pixels, mounts the
// documents folder from IndexedDB before the app starts, carries the browser's input to the
// app (one finger of pointer or touch events, Escape and the browser's back as the back
// key), draws what the app hands over, asks for animation frames only when the app asks,
// carries out the native services, and offers the automation driver as
// window.ampacity.drive(line).
(function () {
  "use strict";

  const params = new URLSearchParams(location.search);
  const virtualClock = params.has("drive");
  // ?decode=libpng: every image decoded in the module, none by the browser (for comparing).
  const browserDecodes = params.get("decode") !== "libpng";
  const container = document.getElementById("app");
  const canvas = document.getElementById("screen");
  const status = document.getElementById("status");
  const context = canvas.getContext("2d", { alpha: false });

  // The canvas holds one pixel for each of the device's: the app lays its content out for a
  // screen of that shape, exactly as on a phone of that size.
  const box = container.getBoundingClientRect();
  const ratio = window.devicePixelRatio || 1;
  canvas.width = Math.max(16, Math.round(box.width * ratio));
  canvas.height = Math.max(16, Math.round(box.height * ratio));

  // Over the canvas, when the app lays plain shadings over a still screen (a modal window's,
  // the keypad's): for each, an element whose opacity the browser composes, and above it a
  // canvas of what lies over that shading. Made when first used; none takes input.
  const levels = [];  // [{shade, canvas, context}]
  function level(n) {
    while (levels.length < n) {
      const shade = document.createElement("div");
      const over = document.createElement("canvas");
      for (const layer of [shade, over]) {
        layer.style.cssText = "position:absolute;left:0;top:0;width:100%;height:100%;pointer-events:none;visibility:hidden";
      }
      shade.style.willChange = "opacity";
      over.className = "over";
      over.width = canvas.width;
      over.height = canvas.height;
      (levels.length ? levels[levels.length - 1].canvas : canvas).after(shade, over);
      levels.push({ shade, canvas: over, context: over.getContext("2d"), colour: "", alpha: -1, shown: false });
    }
    return levels[n - 1];
  }

  const documentsDir = "/documents";

  // The documents folder's database is opened and read now, while the module loads (each of
  // the browser's answers waits for a turn of the main thread, which the module's start takes
  // from its instantiation on), and the connection is handed to the module's IndexedDB file
  // system (which keeps one connection a folder). The name, version and schema are the file
  // system's own (emscripten's IDBFS: a store FILE_DATA of {timestamp, mode, contents} under
  // each path, with an index "timestamp"); when the module's are other, or the opening or the
  // read fails, the file system opens and reads the database itself.
  const documentsDbVersion = 21;
  const documentsDb = new Promise((resolve) => {
    let request;
    try {
      request = indexedDB.open(documentsDir, documentsDbVersion);
    } catch (error) {
      resolve(null);
      return;
    }
    request.onupgradeneeded = () => {
      const db = request.result;
      const store = db.objectStoreNames.contains("FILE_DATA") ? request.transaction.objectStore("FILE_DATA")
        : db.createObjectStore("FILE_DATA");
      if (!store.indexNames.contains("timestamp")) store.createIndex("timestamp", "timestamp", { unique: false });
    };
    request.onsuccess = () => resolve(request.result);
    request.onerror = (event) => {
      event.preventDefault();
      resolve(null);
    };
    request.onblocked = () => resolve(null);
  });
  // The folder's entries as the file system stores them ({path: entry}), or null.
  const documentsRecord = documentsDb.then((db) => db && new Promise((resolve) => {
    try {
      const transaction = db.transaction(["FILE_DATA"], "readonly");
      const store = transaction.objectStore("FILE_DATA");
      const keys = store.getAllKeys();
      const values = store.getAll();
      transaction.oncomplete = () => {
        if (keys.result.length !== values.result.length) return resolve(null);
        const entries = {};
        keys.result.forEach((path, i) => {
          const entry = values.result[i];
          if (entry && entry.timestamp instanceof Date) entries[path] = entry;  // what the index holds
        });
        resolve(entries);
      };
      transaction.onerror = (event) => {
        event.preventDefault();
        resolve(null);
      };
      transaction.onabort = () => resolve(null);
    } catch (error) {
      resolve(null);
    }
  }));

  // The entries read into the mounted folder as the file system's own read stores them
  // (parents before what they hold); false when one cannot be.
  function storeDocuments(entries) {
    let ok = true;
    for (const path of Object.keys(entries).sort()) {
      if (!path.startsWith(documentsDir + "/")) continue;
      Module.IDBFS.storeLocalEntry(path, entries[path], (error) => {
        if (error) {
          console.warn("The saved settings could not be taken from the browser's storage:", error);
          ok = false;
        }
      });
    }
    return ok;
  }
  let started = false;
  let exited = false;
  let frameHandle = 0;
  let timerHandle = 0;
  let holdingFirstFrame = false;  // the first frame waits for the browser's image decoding
  let frameWanted = false;        // and a frame was asked for meanwhile
  let startResolve;
  const ready = new Promise((resolve) => { startResolve = resolve; });

  // What the page's own frame work costs, for the benchmark and the tests.
  const stats = {
    frameCallbacks: 0,   // animation frames run
    frameWork: [],       // their durations in ms (the last 4000)
    drawWork: [],        // of which drawing the frame
    presentWork: [],     // and putting its damaged rectangles on the canvas
    firstFrameMs: null,  // from navigation to the first frame drawn
    runtimeMs: null,     // to the module compiled and its files loaded
    startedMs: null,     // to the app built (its start-up run)
    timers: 0,
    persisted: 0,        // copies of the documents folder to IndexedDB completed
    imagesDecodedMs: null,  // the browser's decoding of the screen's images answered
    shownDecodedMs: null,   // of those the app's first screen holds
  };

  // The images of the screen's density, decoded by the browser in a worker as soon as the
  // module's files are in its file system, beside the module's compilation and the app's
  // start-up; the module takes their pixels (straight RGBA) in place of decoding the files
  // itself (platform/web/web_images.hpp). The first frame waits for them, for at most
  // `decodeWait` ms; what is not there by then the module decodes itself. It waits only for
  // the images the app's screen holds when it has started (another language's logo, the
  // calculator's, come in after it).
  const decodeWait = 3000;
  const decoded = new Map();  // file system path -> {width, height, pixels, atStart} or {error}
  const decoding = new Map(); // path -> the resolve of its promise
  const answered = new Map(); // path -> the promise of its answer (decoded or not)
  let decoder = null;  // the worker
  let decodingStarted = false;

  // The worker: PNG bytes in, straight pixels out, in R, G, B, A order ("rgba") or B, G, R, A
  // ("bgra"; "x" in place of "a": opaque, the fourth byte meaningless). Where the browser has
  // an image decoder it gives the file's own values; else they pass through a canvas, which
  // keeps them premultiplied (the module's notes say what that costs in precision).
  function imageWorker() {
    let received = false;
    const orders = { RGBA: "rgba", RGBX: "rgbx", BGRA: "bgra", BGRX: "bgrx" };
    async function withDecoder(bytes) {
      const decoder = new ImageDecoder({ data: bytes, type: "image/png", premultiplyAlpha: "none",
                                         colorSpaceConversion: "none" });
      try {
        const { image } = await decoder.decode();
        try {
          const order = orders[image.format];
          const width = image.codedWidth, height = image.codedHeight;
          if (!order || image.allocationSize() !== width * height * 4) return null;
          const pixels = new Uint8Array(width * height * 4);
          await image.copyTo(pixels, { layout: [{ offset: 0, stride: width * 4 }] });
          return { width, height, order, pixels };
        } finally {
          image.close();
        }
      } finally {
        decoder.close();
      }
    }
    async function withCanvas(bytes) {
      const bitmap = await createImageBitmap(new Blob([bytes], { type: "image/png" }),
                                             { premultiplyAlpha: "none", colorSpaceConversion: "none" });
      const { width, height } = bitmap;
      const context = new OffscreenCanvas(width, height).getContext("2d", { willReadFrequently: true });
      context.drawImage(bitmap, 0, 0);
      bitmap.close();
      return { width, height, order: "rgba", pixels: context.getImageData(0, 0, width, height).data };
    }
    self.onmessage = async (event) => {
      const { path, bytes, canvasOnly } = event.data;
      if (!received) self.postMessage({ received: true });  // the page's module waits for this
      received = true;
      try {
        let image = null;
        if (typeof ImageDecoder === "function" && !canvasOnly) image = await withDecoder(bytes).catch(() => null);
        if (!image) image = await withCanvas(bytes);
        const { width, height, order, pixels } = image;
        self.postMessage({ path, width, height, order, pixels: pixels.buffer }, [pixels.buffer]);
      } catch (error) {
        self.postMessage({ path, error: String(error) });
      }
    };
  }

  // The module's main does not run until the worker has the first of the files to decode: its
  // start (a script engine of its own, made when the module's files are in) and the delivery
  // of the messages posted to it before it ran take turns of the main thread, which would
  // otherwise come only after main's start of the backend and the app, and the images, the
  // first frame's critical path, came in after them. At most `decoderStartWait` ms.
  const canDecode = browserDecodes && typeof Worker === "function" && typeof OffscreenCanvas === "function";
  const decoderStartWait = 1000;
  let decoderHeld = false;
  function holdForDecoder() {
    if (!canDecode) return;
    decoderHeld = true;
    Module.addRunDependency("decoder");
    setTimeout(releaseDecoder, decoderStartWait);
  }
  function releaseDecoder() {
    if (!decoderHeld) return;
    decoderHeld = false;
    Module.removeRunDependency("decoder");
  }

  // One worker: a second one beside it (the widget sheet in one, the rest in the other)
  // slowed the main thread's start-up more than it saved, measured at CPU x4.
  function startDecoder() {
    if (decoder) return decoder;
    if (!canDecode) return null;
    try {
      const source = "(" + imageWorker.toString() + ")();";
      decoder = new Worker(URL.createObjectURL(new Blob([source], { type: "text/javascript" })));
    } catch (error) {
      console.warn("The browser's image decoder cannot start:", error);
      releaseDecoder();
      return null;
    }
    decoder.onerror = releaseDecoder;
    decoder.onmessage = (event) => {
      const answer = event.data;
      if (answer.received) {
        releaseDecoder();
        return;
      }
      const entry = answer.error ? { error: answer.error }
        : { width: answer.width, height: answer.height, order: answer.order, pixels: new Uint8Array(answer.pixels),
            atStart: !started };
      if (answer.error) console.warn("The browser cannot decode " + answer.path + ": " + answer.error);
      decoded.set(answer.path, entry);
      const resolve = decoding.get(answer.path);
      decoding.delete(answer.path);
      if (resolve) resolve();
    };
    return decoder;
  }

  // Decodes these files of the module's file system, largest first; resolves once each is
  // answered. `canvasOnly`: through the canvas even where the browser has an image decoder.
  function decodeFiles(paths, canvasOnly = false) {
    const worker = startDecoder();
    if (!worker) return Promise.resolve();
    const files = [];
    for (const path of paths) {
      try {
        files.push({ path, bytes: Module.FS.readFile(path) });
      } catch (error) {}  // not there: the module says so when it looks for it
    }
    files.sort((a, b) => b.bytes.length - a.bytes.length);
    return Promise.all(files.map(({ path, bytes }) => {
      const answer = new Promise((resolve) => {
        decoding.set(path, resolve);
        worker.postMessage({ path, bytes, canvasOnly }, [bytes.buffer]);
      });
      answered.set(path, answer);
      return answer;
    }));
  }

  // A PNG's path without its density suffix ("@2x", "@4x") and extension: one stem for the
  // variants of an image.
  const stemOf = (path) => String(path).replace(/(@[24]x)?\.png$/, "");

  // The PNGs of the resource folder the app draws at the canvas's density: of each image the
  // densest variant the density calls for ("@4x" from 3 device pixels a content unit, "@2x"
  // from 1.5, as the module chooses them).
  function screenImages() {
    const scale = Math.min(canvas.width / 320, canvas.height / 480);
    const suffixes = scale >= 3 ? ["@4x", "@2x", ""] : scale >= 1.5 ? ["@2x", ""] : [""];
    const files = new Set();
    const walk = (dir) => {
      for (const name of Module.FS.readdir(dir)) {
        if (name === "." || name === "..") continue;
        const path = dir + "/" + name;
        if (Module.FS.isDir(Module.FS.stat(path).mode)) walk(path);
        else if (/\.png$/.test(name)) files.add(path);
      }
    };
    walk("/resources");
    const stems = new Set([...files].map(stemOf));
    return [...stems].map((stem) => suffixes.map((s) => stem + s + ".png").find((p) => files.has(p)))
      .filter((path) => path);
  }

  let decodeDeadline = Promise.resolve();
  function decodeScreenImages() {
    if (decodingStarted || !browserDecodes) return;
    let paths;
    try {
      if (!Module.FS.analyzePath("/resources").exists) return;  // the module's files are not in yet
      paths = screenImages();
    } catch (error) {
      return;
    }
    if (paths.length === 0) return;  // the folders are made before the data file's files are in
    decodingStarted = true;
    decodeFiles(paths).then(() => { stats.imagesDecodedMs = performance.now(); });
    decodeDeadline = new Promise((resolve) => setTimeout(resolve, decodeWait));
  }

  // The browser's decoding of the image files (names in the resource folder) answered, of
  // the variant the page decodes for each, or the deadline passed.
  function imagesAnswered(files) {
    const waits = [];
    for (const file of files) {
      const stem = "/resources/" + stemOf(file);
      for (const [path, answer] of answered) {
        if (stemOf(path) === stem) waits.push(answer);
      }
    }
    const all = Promise.all(waits).then(() => {
      if (stats.shownDecodedMs === null) stats.shownDecodedMs = performance.now();
    });
    return Promise.race([all, decodeDeadline]);
  }

  // Device pixels of the canvas from a point of the page.
  function toDevice(clientX, clientY) {
    const rect = canvas.getBoundingClientRect();
    return [(clientX - rect.left) * (canvas.width / rect.width), (clientY - rect.top) * (canvas.height / rect.height)];
  }

  function withString(text, use) {
    const size = Module.lengthBytesUTF8(text) + 1;
    const pointer = Module._malloc(size);
    try {
      Module.stringToUTF8(text, pointer, size);
      return use(pointer);
    } finally {
      Module._free(pointer);
    }
  }

  // The documents folder lives in IndexedDB: read into memory before the app starts, and
  // copied back after anything that may have written it. Each copy is one IndexedDB
  // transaction, so a reload or a closed tab at any moment leaves either the last copy or
  // the one before it, whole; the app writes each file under a temporary name and renames
  // it, so a copy never holds a half-written file.
  let persisting = false;
  let persistAgain = false;
  function persist() {
    if (!started) return;
    if (persisting) {
      persistAgain = true;
      return;
    }
    persisting = true;
    Module.FS.syncfs(false, (error) => {
      persisting = false;
      if (error) console.warn("The settings could not be saved in the browser's storage:", error);
      else stats.persisted++;
      if (persistAgain) {
        persistAgain = false;
        persist();
      }
    });
  }

  function systemName() {
    const agent = navigator.userAgent || "";
    if (/Android/i.test(agent)) return "Android";
    // iPads ask for the desktop site and say they are Macs, but have touch.
    if (/iPhone|iPad|iPod/.test(agent) || (/Macintosh/.test(agent) && navigator.maxTouchPoints > 1)) return "iPhone OS";
    return "Web";
  }

  let webView = null;
  function removeWebView() {
    if (webView) webView.remove();
    webView = null;
  }

  function showWebView(file, x, y, w, h) {
    removeWebView();
    const scale = canvas.getBoundingClientRect().width / canvas.width;
    webView = document.createElement("iframe");
    webView.className = "web-view";
    // The page may send its form and run its own script, but reaches nothing of the app's.
    webView.setAttribute("sandbox", "allow-forms allow-scripts allow-popups");
    webView.style.left = x * scale + "px";
    webView.style.top = y * scale + "px";
    webView.style.width = w * scale + "px";
    webView.style.height = h * scale + "px";
    webView.src = "resources/" + file.split("/").map(encodeURIComponent).join("/");
    container.appendChild(webView);
  }

  function openUrl(url) {
    window.open(url, "_blank", "noopener");
  }

  // Neither Android nor iOS: both stores, to choose from.
  function storeChoice(iosUrl, androidUrl) {
    const overlay = document.createElement("div");
    overlay.className = "store-choice";
    const panel = document.createElement("div");
    const add = (label, action, className) => {
      const button = document.createElement("button");
      button.textContent = label;
      if (className) button.className = className;
      button.addEventListener("click", () => {
        overlay.remove();
        if (action) action();
      });
      panel.appendChild(button);
    };
    if (iosUrl) add("App Store", () => openUrl(iosUrl));
    if (androidUrl) add("Google Play", () => openUrl(androidUrl));
    add("×", null, "close");
    overlay.appendChild(panel);
    container.appendChild(overlay);
  }

  // The exit request: a page cannot end the browser's tab it was not opened by, so the
  // app stops (nothing drawn, no input taken), its documents are saved, the screen says it
  // has ended, and the window is closed where the browser allows it (an installed app's
  // window, a tab opened by a script).
  function exitApp() {
    if (exited) return;
    exited = true;
    Module._ampacity_stop();
    cancelAnimationFrame(frameHandle);
    clearTimeout(timerHandle);
    frameHandle = 0;
    timerHandle = 0;
    removeWebView();
    persist();
    canvas.style.visibility = "hidden";
    for (const l of levels) {
      l.shade.style.visibility = l.canvas.style.visibility = "hidden";
      l.shown = false;
    }
    status.textContent = "Conductor Ampacity has ended. Reload the page to start it again.";
    status.style.display = "flex";
    window.close();
  }

  function runFrame() {
    frameHandle = 0;
    if (exited) return;
    const start = performance.now();
    Module._ampacity_frame(start);
    const work = performance.now() - start;
    stats.frameCallbacks++;
    stats.frameWork.push(work);
    stats.drawWork.push(Module._ampacity_last_draw_ms());
    stats.presentWork.push(Module._ampacity_last_present_ms());
    if (stats.frameWork.length > 4000) {
      stats.frameWork.shift();
      stats.drawWork.shift();
      stats.presentWork.shift();
    }
    if (stats.firstFrameMs === null && Module._ampacity_presented() > 0) {
      stats.firstFrameMs = performance.now();
      status.style.display = "none";
      if (idleAfterFirstFrame) {
        idleAfterFirstFrame = false;
        page.requestIdle();
      }
      // What the app did not take from the start's decoding (another language's logo) goes
      // after a while; the module decodes it itself if it is ever drawn.
      setTimeout(() => {
        for (const [path, entry] of decoded) if (entry.atStart) decoded.delete(path);
      }, 30000);
    }
  }

  // The module's work put off until the page is idle (one piece a call, after the frames).
  // None of it runs before the first frame: the page is idle while that frame waits for the
  // browser's decoding, and a piece begun then (the still layers' image: 12 MB of fresh
  // pages) would hold the frame back when the images come in.
  let idleHandle = 0;
  let idleAfterFirstFrame = false;
  function runIdle() {
    idleHandle = 0;
    if (exited || !started) return;
    if (stats.firstFrameMs === null) idleAfterFirstFrame = true;
    else Module._ampacity_idle();
  }

  // The app is built when the documents folder is read and the module's backend has started.
  let documentsRead = false;
  let backendReady = false;
  function buildApp() {
    if (documentsRead && backendReady && !started) Module._ampacity_build();
  }

  const page = {
    deviceWidth: () => canvas.width,
    deviceHeight: () => canvas.height,
    virtualClock: () => virtualClock,
    systemName: systemName,
    // The browser's first language ("es-MX"): what the app takes as the device's.
    language: () => {
      const languages = navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language];
      return String(languages[0] || "en");
    },
    // A copy of a text in the module's memory, which the module frees.
    newString: (text) => {
      const size = Module.lengthBytesUTF8(text) + 1;
      const pointer = Module._malloc(size);
      Module.stringToUTF8(text, pointer, size);
      return pointer;
    },
    requestFrame: () => {
      if (holdingFirstFrame) frameWanted = true;
      else if (!frameHandle && !exited) frameHandle = requestAnimationFrame(runFrame);
    },
    requestIdle: () => {
      if (idleHandle || exited) return;
      idleHandle = typeof requestIdleCallback === "function" ? requestIdleCallback(runIdle, { timeout: 1000 })
        : setTimeout(runIdle, 50);
    },
    // The browser's pixels of an image file, {width, height}, or null when there are none.
    decodedImage: (path) => {
      const entry = decoded.get(path);
      return entry && entry.pixels ? { width: entry.width, height: entry.height, order: entry.order } : null;
    },
    takeDecodedImage: (path, pointer, bytes) => {
      const entry = decoded.get(path);
      decoded.delete(path);
      if (!entry || !entry.pixels || entry.pixels.length !== bytes) return false;
      Module.HEAPU8.set(entry.pixels, pointer);
      return true;
    },
    // A rectangle of them, row after row, to the module's memory (the image is kept until
    // dropDecodedImage): a sprite sheet's pieces without the whole sheet.
    copyDecodedRect: (path, x, y, w, h, pointer) => {
      const entry = decoded.get(path);
      if (!entry || !entry.pixels || x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > entry.width ||
          y + h > entry.height) return false;
      const heap = Module.HEAPU8, pixels = entry.pixels, rowBytes = w * 4, stride = entry.width * 4;
      for (let row = 0; row < h; ++row) {
        const from = (y + row) * stride + x * 4;
        heap.set(pixels.subarray(from, from + rowBytes), pointer + row * rowBytes);
      }
      return true;
    },
    dropDecodedImage: (path) => {
      decoded.delete(path);
    },
    setTimer: (ms) => {
      clearTimeout(timerHandle);
      timerHandle = setTimeout(() => {
        timerHandle = 0;
        stats.timers++;
        if (!exited) Module._ampacity_timer(performance.now());
      }, ms);
    },
    clearTimer: () => {
      clearTimeout(timerHandle);
      timerHandle = 0;
    },
    // Layer 0 is the canvas, 1 and up the levels' canvases.
    putPixels: (pointer, x, y, w, h, layer) => {
      const pixels = new Uint8ClampedArray(Module.HEAPU8.buffer, pointer, w * h * 4);
      (layer ? level(layer).context : context).putImageData(new ImageData(pixels, w, h), x, y);
    },
    // Only what differs from the level's last shading is set (a fade changes the opacity).
    setShade: (n, r, g, b, alpha) => {
      const l = level(n);
      const colour = `rgb(${r}, ${g}, ${b})`;
      if (l.colour !== colour) l.shade.style.backgroundColor = l.colour = colour;
      if (l.alpha !== alpha) l.shade.style.opacity = String(l.alpha = alpha);
      if (!l.shown) l.shade.style.visibility = l.canvas.style.visibility = "visible";
      l.shown = true;
    },
    clearLevel: (n) => {
      const l = level(n);
      l.context.clearRect(0, 0, l.canvas.width, l.canvas.height);
      l.shade.style.visibility = l.canvas.style.visibility = "hidden";
      l.shown = false;
    },
    showWebView: showWebView,
    removeWebView: removeWebView,
    openUrl: openUrl,
    storeChoice: storeChoice,
    exitApp: exitApp,
    documentsWritten: persist,
    backendReady: () => {
      backendReady = true;
      // Out of the module's main, which has not returned yet.
      queueMicrotask(buildApp);
    },
    started: () => {
      stats.startedMs = performance.now();
      started = true;
      armBackKey();
      persist();  // what the start-up wrote (a first start's settings file)
      startResolve();
      // The first frame as soon as the browser's decoding of the images is answered: the
      // browser shows it with its next paint, with no wait for an animation frame of a page
      // still loading.
      if (frameHandle) {
        cancelAnimationFrame(frameHandle);
        frameHandle = 0;
        frameWanted = true;
      }
      holdingFirstFrame = true;
      const shown = JSON.parse(Module.UTF8ToString(Module._ampacity_images_shown()));
      imagesAnswered(shown).then(() => {
        holdingFirstFrame = false;
        if (frameWanted && !exited) runFrame();
        frameWanted = false;
      });
    },
    failed: (reason) => {
      status.textContent = "Conductor Ampacity cannot start: " + reason;
      console.error("Conductor Ampacity cannot start:", reason);
    },
  };

  // Input: one finger. Pointer events cover touch, pen and mouse; browsers without them
  // get touch events.
  let finger = null;
  function touch(phase, clientX, clientY) {
    if (!started || exited) return;
    const [x, y] = toDevice(clientX, clientY);
    Module._ampacity_touch(phase, x, y);
  }
  if (window.PointerEvent) {
    canvas.addEventListener("pointerdown", (event) => {
      if (finger !== null || (event.pointerType === "mouse" && event.button !== 0)) return;
      finger = event.pointerId;
      canvas.setPointerCapture(event.pointerId);
      event.preventDefault();
      touch(0, event.clientX, event.clientY);
    });
    canvas.addEventListener("pointermove", (event) => {
      if (event.pointerId === finger) touch(1, event.clientX, event.clientY);
    });
    const end = (phase) => (event) => {
      if (event.pointerId !== finger) return;
      finger = null;
      touch(phase, event.clientX, event.clientY);
    };
    canvas.addEventListener("pointerup", end(2));
    canvas.addEventListener("pointercancel", end(3));
  } else {
    const find = (event) => Array.from(event.changedTouches).find((t) => t.identifier === finger);
    canvas.addEventListener("touchstart", (event) => {
      event.preventDefault();
      if (finger !== null) return;
      const t = event.changedTouches[0];
      finger = t.identifier;
      touch(0, t.clientX, t.clientY);
    }, { passive: false });
    canvas.addEventListener("touchmove", (event) => {
      const t = find(event);
      if (t) touch(1, t.clientX, t.clientY);
    });
    const end = (phase) => (event) => {
      const t = find(event);
      if (!t) return;
      finger = null;
      touch(phase, t.clientX, t.clientY);
    };
    canvas.addEventListener("touchend", end(2));
    canvas.addEventListener("touchcancel", end(3));
  }

  // Keys by the app's names: "back" for Escape, letters and digits by themselves, others in
  // lower case ("enter" is "return", as on the desktop).
  function keyName(event) {
    if (event.key === "Escape") return "back";
    if (event.key === "Enter") return "return";
    if (event.key.length === 1) return event.key.toLowerCase();
    return event.key.toLowerCase();
  }
  function sendKey(name, down) {
    if (!started || exited) return;
    withString(name, (pointer) => Module._ampacity_key(pointer, down ? 1 : 0));
  }
  window.addEventListener("keydown", (event) => {
    if (event.repeat) return;
    sendKey(keyName(event), true);
    if (event.key === "Escape") event.preventDefault();
  });
  window.addEventListener("keyup", (event) => sendKey(keyName(event), false));

  // The browser's back (Android's back gesture among them) is the app's back key: an entry
  // of the page's own history stands in front of the page, is used up by each back, and is
  // put there again.
  function armBackKey() {
    if (virtualClock) return;
    if (history.state && history.state.ampacity === "app") return;  // a reload: in place already
    history.replaceState({ ampacity: "start" }, "");
    history.pushState({ ampacity: "app" }, "");
  }
  window.addEventListener("popstate", () => {
    if (!started || exited || virtualClock) return;
    sendKey("back", true);
    sendKey("back", false);
    if (!exited) history.pushState({ ampacity: "app" }, "");
  });

  // A tab being closed or hidden: the last copy of the documents folder goes out.
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "hidden") persist();
  });

  // Automation: one driver command (a JSON text or object) in, a promise of its answer out.
  window.ampacity = {
    ready: ready,
    virtualClock: virtualClock,
    drive: (line) => ready.then(() => {
      const text = typeof line === "string" ? line : JSON.stringify(line);
      const answer = withString(text, (pointer) => Module.UTF8ToString(Module._ampacity_drive(pointer)));
      return JSON.parse(answer);
    }),
    stats: () => ({
      frames: started ? Module._ampacity_frames() : 0,
      presented: started ? Module._ampacity_presented() : 0,
      frameCallbacks: stats.frameCallbacks,
      frameWork: stats.frameWork.slice(),
      drawWork: stats.drawWork.slice(),
      presentWork: stats.presentWork.slice(),
      firstFrameMs: stats.firstFrameMs,
      runtimeMs: stats.runtimeMs,
      startedMs: stats.startedMs,
      timers: stats.timers,
      persisted: stats.persisted,
      imagesDecodedMs: stats.imagesDecodedMs,
      shownDecodedMs: stats.shownDecodedMs,
      // How the images drawn so far were decoded: {browser, libpng}.
      decoded: started ? JSON.parse(Module.UTF8ToString(Module._ampacity_decoded())) : null,
      frameRequested: frameHandle !== 0,
      timerSet: timerHandle !== 0,
      exited: exited,
    }),
    persisting: () => persisting || persistAgain,
    // The browser's decoding of an image file of the module's file system (through the
    // canvas when `canvasOnly`) against libpng's, as the raster draws them: {width, height,
    // order, differing, worst, worst_opaque} or {error}.
    compareDecoders: (path, canvasOnly = false) => ready.then(() => decodeFiles([path], canvasOnly)).then(() =>
      JSON.parse(withString(path, (pointer) => Module.UTF8ToString(Module._ampacity_compare_decoded(pointer))))),
    // The resource images of the screen's density, as the page decodes them at the start.
    screenImages: () => ready.then(() => screenImages()),
    // Content units to the canvas's device pixels: {scale, offset_x, offset_y, ...}.
    geometry: () => ready.then(() => JSON.parse(Module.UTF8ToString(Module._ampacity_geometry()))),
  };

  window.Module = {
    ampacityPage: page,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    // The documents folder is read from IndexedDB while the module's main starts the
    // backend (the frame, the fonts: nothing of the folder); the app is built once both are
    // done, so its first screen is that of the saved settings.
    preRun: [() => {
      holdForDecoder();
      const FS = Module.FS;
      FS.mkdir(documentsDir);
      FS.mount(Module.IDBFS, {}, documentsDir);
      Promise.all([documentsDb, documentsRecord]).then(([db, entries]) => {
        const ours = db && Module.IDBFS.DB_VERSION === documentsDbVersion && !Module.IDBFS.dbs[documentsDir];
        if (ours) {
          Module.IDBFS.dbs[documentsDir] = db;
          if (entries && storeDocuments(entries)) {
            documentsRead = true;
            buildApp();
            return;
          }
        } else if (db) {
          db.close();
        }
        // The file system's own read: what was stored above is there already, with the same
        // times, and is not read again.
        FS.syncfs(true, (error) => {
          if (error) console.warn("The saved settings could not be read from the browser's storage:", error);
          documentsRead = true;
          buildApp();
        });
      });
    }],
    // Called as the module's start-up waits on fewer or more things: the decoding starts
    // as soon as the data file is in the file system (after the call that took its last
    // file in), and at the latest just before the app starts.
    monitorRunDependencies: () => queueMicrotask(decodeScreenImages),
    onAbort: (what) => page.failed(String(what)),
    onRuntimeInitialized: () => {
      stats.runtimeMs = performance.now();
      decodeScreenImages();
    },
  };

  if ("serviceWorker" in navigator && location.protocol !== "file:") {
    window.addEventListener("load", () => {
      navigator.serviceWorker.register("sw.js").catch((error) => console.warn("No offline copy:", error));
    });
  }

  const script = document.createElement("script");
  script.src = "ampacity.js";
  script.async = true;
  document.body.appendChild(script);
})();
