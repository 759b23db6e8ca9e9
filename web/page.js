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
  let started = false;
  let exited = false;
  let frameHandle = 0;
  let timerHandle = 0;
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
  };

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
    }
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
      if (!frameHandle && !exited) frameHandle = requestAnimationFrame(runFrame);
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
    started: () => {
      stats.startedMs = performance.now();
      started = true;
      armBackKey();
      persist();  // what the start-up wrote (a first start's settings file)
      startResolve();
      // The first frame at once: the browser shows it with its next paint, with no wait for
      // an animation frame of a page still loading.
      if (frameHandle) {
        cancelAnimationFrame(frameHandle);
        runFrame();
      }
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
      frameRequested: frameHandle !== 0,
      timerSet: timerHandle !== 0,
      exited: exited,
    }),
    persisting: () => persisting || persistAgain,
    // Content units to the canvas's device pixels: {scale, offset_x, offset_y, ...}.
    geometry: () => ready.then(() => JSON.parse(Module.UTF8ToString(Module._ampacity_geometry()))),
  };

  window.Module = {
    ampacityPage: page,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    preRun: [() => {
      const FS = Module.FS;
      FS.mkdir(documentsDir);
      FS.mount(Module.IDBFS, {}, documentsDir);
      Module.addRunDependency("documents");
      FS.syncfs(true, (error) => {
        if (error) console.warn("The saved settings could not be read from the browser's storage:", error);
        Module.removeRunDependency("documents");
      });
    }],
    onAbort: (what) => page.failed(String(what)),
    onRuntimeInitialized: () => { stats.runtimeMs = performance.now(); },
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
