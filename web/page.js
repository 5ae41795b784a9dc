// The page's loader and its platform around the program (pocket-clinic.js/.wasm): the address's
// parameters as the program's arguments, the settings file served beside the page, the data
// folder kept in the browser's IndexedDB, the canvas, one pointer from mouse, touch or pen, the
// back key, the window's focus, sound unlocked by the first gesture, and the end of the game.
(function () {
  "use strict";

  const statusBox = document.getElementById("status");
  const endedBox = document.getElementById("ended");
  const canvas = document.getElementById("canvas");
  // What tests and benchmarks read: when the first frame came, how the game ended.
  const page = (window.pocketClinic = {
    firstFrameMs: null,
    frames: 0,
    exitCode: null,
    endText: null,
    frozenAt: null,
    error: null,
    audioUnlocked: false,
  });

  function showError(text) {
    if (page.error) return;
    page.error = text;
    console.error("page: " + text);
    statusBox.textContent = text;
    statusBox.hidden = false;
    canvas.hidden = true;
  }

  if (typeof WebAssembly !== "object" || typeof WebAssembly.instantiate !== "function") {
    showError(
      "Pocket Clinic cannot run in this browser: it has no WebAssembly. " +
        "Please open the page in a current browser.");
    return;
  }

  // "?autoplay&rounds=1" becomes the arguments "autoplay", "rounds=1".
  let args;
  try {
    const decode = (s) => decodeURIComponent(s.replace(/\+/g, " "));
    args = location.search
      .slice(1)
      .split("&")
      .filter((part) => part.length > 0)
      .map((part) => {
        const at = part.indexOf("=");
        return at < 0 ? decode(part) : decode(part.slice(0, at)) + "=" + decode(part.slice(at + 1));
      });
  } catch (e) {
    showError("The page's address cannot be read: " + e.message);
    return;
  }
  // A canvas of a fixed size (window=WxH), otherwise the window's size in device pixels.
  let fixedSize = null;
  for (const arg of args) {
    const m = /^window=(\d+)x(\d+)$/.exec(arg);
    if (m) fixedSize = [Number(m[1]), Number(m[2])];
  }

  const context = canvas.getContext("2d", { alpha: false });

  const Module = (window.Module = {
    arguments: args,
    canvas: canvas,
    print: (text) => console.info(text),
    printErr: (text) => console.error(text),
    locateFile: (path) => path,
    onAbort: (what) => showError("The game stopped with an error: " + what),
    preRun: [
      function () {
        const FS = Module.FS;
        FS.mkdir("/data");
        FS.mkdir("/page");
        Module.addRunDependency("pc-data");
        try {
          FS.mount(FS.filesystems.IDBFS, {}, "/data");
          FS.syncfs(true, (err) => {
            if (err) console.warn("page: the saved game cannot be read (" + err + "); starting afresh");
            Module.removeRunDependency("pc-data");
          });
        } catch (e) {
          console.warn("page: this browser keeps no saved game for the page (" + e + ")");
          Module.removeRunDependency("pc-data");
        }
        Module.addRunDependency("pc-settings");
        fetch("settings.json", { cache: "no-cache" })
          .then((r) => {
            if (!r.ok) throw new Error("HTTP status " + r.status);
            return r.arrayBuffer();
          })
          .then((bytes) => {
            FS.writeFile("/page/settings.json", new Uint8Array(bytes));
            Module.removeRunDependency("pc-settings");
          })
          .catch((e) => showError("The game's settings (settings.json) cannot be loaded: " + e.message));
      },
    ],
    pcCanvasSize: function () {
      if (fixedSize) return fixedSize;
      const ratio = window.devicePixelRatio || 1;
      const box = canvas.getBoundingClientRect();
      return [Math.max(1, Math.round(box.width * ratio)), Math.max(1, Math.round(box.height * ratio))];
    },
    pcPutFrame: function (pixels, width, height, rects) {
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
      }
      // The frame straight from the program's memory, with no copy of its own; only the
      // rectangles that changed are put, the rest of the canvas already shows them.
      if (rects.length > 0) {
        const view = new Uint8ClampedArray(pixels.buffer, pixels.byteOffset, pixels.length);
        const image = new ImageData(view, width, height);
        for (let i = 0; i + 3 < rects.length; i += 4) {
          context.putImageData(image, 0, 0, rects[i], rects[i + 1], rects[i + 2], rects[i + 3]);
        }
      }
      page.frames += 1;
      if (page.firstFrameMs === null) {
        page.firstFrameMs = performance.now();
        statusBox.textContent = "";
        console.info("page: first frame drawn " + Math.round(page.firstFrameMs) + " ms after navigation");
      }
    },
    pcSyncData: syncData,
    // The parent's corner's copy of what the game keeps, offered as a download.
    pcDownload: function (name, text) {
      const url = URL.createObjectURL(new Blob([text], { type: "application/json" }));
      const link = Object.assign(document.createElement("a"), { href: url, download: name });
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(() => URL.revokeObjectURL(url), 60000);
      (page.downloads = page.downloads || []).push(name);
      return true;
    },
    pcFrozen: function (gameTime) {
      page.frozenAt = gameTime;
    },
    pcEnded: function (code, text) {
      page.exitCode = code;
      page.endText = text;
      releasePointer();
      syncData();
      document.title = "Pocket Clinic: exit " + code;
      endedBox.textContent = code === 0 ? "Thanks for playing!" : "The game stopped: " + text;
      endedBox.hidden = false;
      canvas.hidden = true;
    },
  });

  // The data folder goes to IndexedDB now and then, and whenever the page is hidden or left.
  let syncing = false;
  let syncAgain = false;
  function syncData() {
    if (!Module.FS || !Module.calledRun) return;
    if (syncing) {
      syncAgain = true;
      return;
    }
    syncing = true;
    Module.FS.syncfs(false, (err) => {
      syncing = false;
      if (err) console.warn("page: the saved game cannot be written (" + err + ")");
      if (syncAgain) {
        syncAgain = false;
        syncData();
      }
    });
  }

  const running = () => Module.calledRun && page.exitCode === null;

  // Sound may start only after a gesture: the first one opens the sound output, and each later one
  // resumes it if the browser suspended it.
  function unlockAudio() {
    if (!running()) return;
    Module._pc_unlock_audio();
    const audio = Module.SDL2 && Module.SDL2.audioContext;
    if (audio && audio.state !== "running") audio.resume().catch(() => {});
    page.audioUnlocked = !!audio;
  }

  // One pointer, as in the window: the first to go down is followed until it lifts.
  let activePointer = null;
  function toCanvas(e) {
    const box = canvas.getBoundingClientRect();
    const scale = Math.min(box.width / canvas.width, box.height / canvas.height);
    const left = box.left + (box.width - canvas.width * scale) / 2;
    const top = box.top + (box.height - canvas.height * scale) / 2;
    return [(e.clientX - left) / scale, (e.clientY - top) / scale];
  }
  function send(action, e) {
    const [x, y] = toCanvas(e);
    Module._pc_pointer(action, x, y);
  }
  function releasePointer(e) {
    if (activePointer === null) return;
    if (e && running()) send(2, e);
    else if (running()) Module._pc_pointer(2, lastPoint[0], lastPoint[1]);
    activePointer = null;
  }
  let lastPoint = [0, 0];
  canvas.addEventListener("pointerdown", (e) => {
    e.preventDefault();
    canvas.focus();
    unlockAudio();
    if (!running() || activePointer !== null || (e.pointerType === "mouse" && e.button !== 0)) return;
    activePointer = e.pointerId;
    try {
      canvas.setPointerCapture(e.pointerId);
    } catch (_) {}
    lastPoint = toCanvas(e);
    send(0, e);
  });
  canvas.addEventListener("pointermove", (e) => {
    if (e.pointerId !== activePointer || !running()) return;
    lastPoint = toCanvas(e);
    send(1, e);
  });
  for (const type of ["pointerup", "pointercancel"]) {
    canvas.addEventListener(type, (e) => {
      if (type === "pointerup") unlockAudio();
      if (e.pointerId === activePointer) releasePointer(e);
    });
  }
  canvas.addEventListener("lostpointercapture", (e) => {
    if (e.pointerId === activePointer) releasePointer();
  });
  canvas.addEventListener("contextmenu", (e) => e.preventDefault());
  window.addEventListener("touchend", unlockAudio, { passive: true });

  window.addEventListener("keydown", (e) => {
    unlockAudio();
    if (e.repeat || !running()) return;
    if (e.key === "Escape" || e.key === "Backspace" || e.key === "BrowserBack") {
      e.preventDefault();
      Module._pc_back();
    }
  });

  // Leaving the window or hiding the tab sends the game to the background; coming back brings it
  // to the foreground. A press must not stay held when the page loses the pointer mid-drag.
  let focused = true;
  function setFocus(on) {
    if (on === focused || !running()) return;
    focused = on;
    if (!on) releasePointer();
    Module._pc_focus(on ? 1 : 0);
  }
  window.addEventListener("blur", () => setFocus(false));
  window.addEventListener("focus", () => setFocus(true));
  document.addEventListener("visibilitychange", () => {
    setFocus(document.visibilityState === "visible");
    if (document.visibilityState === "hidden") syncData();
  });
  window.addEventListener("pagehide", syncData);

  const script = document.createElement("script");
  script.src = "pocket-clinic.js";
  script.async = true;
  script.onerror = () =>
    showError("The game's files cannot be loaded (pocket-clinic.js). Check the connection and reload the page.");
  document.body.appendChild(script);
})();
