// The page's loader and its platform around the program (pocket-clinic.js/.wasm): the game's files
// loaded together under a bar of the bytes, each failure said in words, the address's parameters
// as the program's arguments, the settings file served beside the page, the data folder kept in
// the browser's IndexedDB (and the store's item in its local storage) for one tab at a time, a
// throw-away folder for a test visit, the canvas, one pointer from mouse, touch or pen, the back
// key and the phone's back gesture, the window's focus and the page hidden, sound unlocked by the
// first gesture, full screen, the service worker for playing offline, and the end of the game.
(function () {
  "use strict";

  const statusBox = document.getElementById("status");
  const endedBox = document.getElementById("ended");
  const noticeBox = document.getElementById("notice");
  const canvas = document.getElementById("canvas");
  const safeArea = document.getElementById("safe-area");
  let safeInsets = null;
  window.addEventListener("resize", () => { safeInsets = null; });
  // What tests and benchmarks read: when the first frame came, how the game ended.
  const page = (window.pocketClinic = {
    firstFrameMs: null,
    frames: 0,
    exitCode: null,
    endText: null,
    frozenAt: null,
    error: null,
    audioUnlocked: false,
    offlineReady: false,
    fontsLoaded: [], // another script's fonts as they came: [name, ms after navigation]
  });

  // What the player should know but the game goes on without: said once each, on the page (for a
  // while, over the game's top edge, never in the way of a tap) and on the console.
  const told = new Map();
  let noticeTimer = null;
  function tell(kind, text) {
    if (told.has(kind)) return;
    told.set(kind, text);
    console.warn("page: " + text);
    noticeBox.textContent = Array.from(told.values()).join(" ");
    noticeBox.hidden = false;
    clearTimeout(noticeTimer);
    noticeTimer = setTimeout(() => (noticeBox.hidden = true), 12000);
  }
  const errorName = (e) => String((e && e.name) || e);
  // The browser refuses its storage to the page (turned off, or a private window that refuses it).
  function storageBlocked(e) {
    tell("blocked",
      "This browser keeps nothing for this page (its storage is blocked: " + errorName(e) + "). " +
        "The game goes on, but nothing is kept once the page closes.");
  }
  function storageFailed(e) {
    if (errorName(e) === "QuotaExceededError") {
      tell("full",
        "The browser's storage for this page is full. The game goes on, but what it saves now " +
          "is not kept.");
    } else {
      tell("unwritable",
        "The game cannot save in this browser (" + errorName(e) + "). The game goes on, but " +
          "what it saves now is not kept.");
    }
  }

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
  // A canvas of a fixed size (window=WxH), otherwise the window's size in device pixels, at most
  // two device pixels to a CSS pixel: a phone's three would draw more than twice the pixels, a
  // start and every frame taking as much longer, for a picture hardly sharper at arm's length.
  const MAX_PIXEL_RATIO = 2;
  let fixedSize = null;
  for (const arg of args) {
    const m = /^window=(\d+)x(\d+)$/.exec(arg);
    if (m) fixedSize = [Number(m[1]), Number(m[2])];
  }

  // A visit with a test parameter (the program holds the same list: src/browser/PageOptions.h)
  // plays on a throw-away data folder: the tab's own storage, gone with the tab, never the
  // player's kept data, so no link can change what a later plain visit finds.
  const TEST_PARAMETERS = ["autoplay", "rounds", "patient", "consent", "remote-config", "trace",
    "trace-hashes", "calendar", "at", "window", "realtime", "gate-seed", "taps", "lang"];
  const testVisit = args.some((arg) => TEST_PARAMETERS.includes(arg.split("=")[0]));
  // 0: the player's kept data; 1: the test visit's throw-away folder; 2: the kept data read but
  // never written, because another tab of the game holds it.
  const KEPT = 0, THROWAWAY = 1, READ_ONLY = 2;
  let dataMode = testVisit ? THROWAWAY : KEPT;

  const DATA = "/data";
  const KEPT_DB = "/data"; // the database's name, as the page has always called it
  const KEPT_VERSION = 21;
  const FILES = "FILE_DATA";
  const TEST_DATA = "pocket-clinic.test-data"; // the throw-away folder's item in the tab's storage
  const LOCK = "pocket-clinic.kept-data";
  let writeFolder = null; // writes the data folder where this visit keeps it; null: nowhere

  const context = canvas.getContext("2d", { alpha: false });

  const Module = (window.Module = {
    arguments: args,
    canvas: canvas,
    print: (text) => console.info(text),
    printErr: (text) => console.error(text),
    locateFile: (path) => path,
    onAbort: (what) =>
      showError(outOfMemory(what) ? noMemory(what) : "The game stopped with an error: " + what),
    // The program's files, loaded by the loader itself (below) so that they come in parallel and
    // the bar can count them.
    instantiateWasm: function (imports, receive) {
      wasmCompiled
        .then((module) =>
          WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module)))
        .catch((e) =>
          showError(outOfMemory(e) ? noMemory(e) : "The game cannot start in this browser: " +
            errorText(e) + ". Reload the page; if it stays, try a current browser."));
      return {};
    },
    getPreloadedPackage: () => dataBytes,
    preRun: [
      function () {
        performance.mark("pc-runtime");
        const FS = Module.FS;
        FS.mkdir(DATA);
        FS.mkdir("/page");
        Module.addRunDependency("pc-data");
        openDataFolder(FS)
          .catch((e) =>
            console.warn("page: the saved game cannot be read (" + e + "); starting afresh"))
          .finally(() => Module.removeRunDependency("pc-data"));
        FS.writeFile("/page/settings.json", settingsBytes);
      },
    ],
    pcDataMode: () => dataMode,
    // A language's font, fetched the first time the language is chosen (the page carries only
    // the Latin one) and kept by the service worker from then on.
    pcFetchFont: function (name) {
      fetch("fonts/" + name)
        .then((response) => {
          if (!response.ok) throw new Error("HTTP " + response.status);
          return response.arrayBuffer();
        })
        .then((bytes) => Module.FS.writeFile("/assets/fonts/" + name, new Uint8Array(bytes)))
        .catch((e) =>
          console.warn("page: the font " + name + " cannot be loaded (" + errorText(e) +
            "); the words stay in the font in use"))
        .finally(() => {
          page.fontsLoaded.push([name, performance.now()]);
          Module._pc_font_arrived();
        });
    },
    // The store's one item: in the local storage, or the tab's own for a test visit; a tab that
    // does not hold the kept data writes nothing over the other tab's.
    pcStoreRead: function (item) {
      try {
        return (dataMode === THROWAWAY ? window.sessionStorage : window.localStorage).getItem(item);
      } catch (e) {
        storageBlocked(e);
        throw e;
      }
    },
    pcStoreWrite: function (item, text) {
      if (dataMode === READ_ONLY) return "";
      try {
        (dataMode === THROWAWAY ? window.sessionStorage : window.localStorage).setItem(item, text);
        return "";
      } catch (e) {
        storageFailed(e);
        return errorName(e);
      }
    },
    pcStoreRemove: function (item) {
      if (dataMode === READ_ONLY) return;
      try {
        (dataMode === THROWAWAY ? window.sessionStorage : window.localStorage).removeItem(item);
      } catch (e) {
        storageFailed(e);
      }
    },
    pcCanvasSize: function () {
      if (fixedSize) return fixedSize;
      const ratio = Math.min(window.devicePixelRatio || 1, MAX_PIXEL_RATIO);
      const box = canvas.getBoundingClientRect();
      return [Math.max(1, Math.round(box.width * ratio)), Math.max(1, Math.round(box.height * ratio))];
    },
    // The safe area's insets (left, top, right, bottom) as shares of the canvas's box, read
    // again only when the window changes (a turn, full screen), not at every frame.
    pcSafeInsets: function () {
      if (!safeInsets) {
        const box = canvas.getBoundingClientRect();
        const style = window.getComputedStyle(safeArea);
        const share = (name, size) => (size > 0 ? (parseFloat(style[name]) || 0) / size : 0);
        safeInsets = [share("paddingLeft", box.width), share("paddingTop", box.height),
          share("paddingRight", box.width), share("paddingBottom", box.height)];
      }
      return safeInsets;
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
        keepForOffline();
        showFullScreenButton();
        if (portrait.matches) followAway();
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
      document.title = "Pocket Clinic: exit " + code;
      endedBox.textContent = code === 0 ? "Thanks for playing!" : "The game stopped: " + text;
      endedBox.hidden = false;
      canvas.hidden = true;
      fullScreenButton.hidden = true;
      // The player quit: the back gesture that asked for it leaves the page, as it leaves an app,
      // once what the game last kept (or deleted) is written.
      syncData(() => {
        if (code === 0) leavePage();
      });
    },
  });

  // The data folder: the files under /data, each a record of the kept database (its path the key;
  // its time, mode and bytes the value), read into memory before the program starts and written
  // back now and then, and whenever the page is hidden or left. A record that cannot be read back
  // is set aside alone (under "damaged:" and its path) and the others are read.
  function folderEntries(FS) {
    const out = new Map();
    const folders = [DATA];
    while (folders.length) {
      const folder = folders.pop();
      for (const name of FS.readdir(folder)) {
        if (name === "." || name === "..") continue;
        const path = folder + "/" + name;
        const stat = FS.stat(path);
        const dir = FS.isDir(stat.mode);
        if (!dir && !FS.isFile(stat.mode)) continue;
        out.set(path, { mode: stat.mode, time: stat.mtime.getTime(), dir: dir });
        if (dir) folders.push(path);
      }
    }
    return out;
  }

  // Puts one saved record into the folder; throws, saying why, when it is no file or folder.
  function restoreEntry(FS, path, entry, contents) {
    if (!entry || typeof entry !== "object") throw new Error("not a saved file");
    const time = entry.timestamp instanceof Date ? entry.timestamp.getTime() : entry.timestamp;
    if (typeof entry.mode !== "number" || typeof time !== "number" || !isFinite(time)) {
      throw new Error("no mode or time");
    }
    const names = path.slice(DATA.length + 1).split("/");
    if (names.some((n) => n === "" || n === "." || n === "..")) throw new Error("not a file name");
    if (FS.isDir(entry.mode)) {
      FS.mkdirTree(path);
    } else if (FS.isFile(entry.mode)) {
      if (!(contents instanceof Uint8Array)) throw new Error("no bytes");
      if (names.length > 1) FS.mkdirTree(path.slice(0, path.lastIndexOf("/")));
      FS.writeFile(path, contents);
    } else {
      throw new Error("neither a file nor a folder");
    }
    FS.chmod(path, entry.mode);
    FS.utime(path, time, time);
  }

  function idb(request) {
    return new Promise((resolve, reject) => {
      request.onsuccess = () => resolve(request.result);
      request.onerror = (e) => {
        e.preventDefault();
        reject(request.error);
      };
    });
  }

  function openKept() {
    let request;
    try {
      request = window.indexedDB.open(KEPT_DB, KEPT_VERSION);
    } catch (e) {
      return Promise.reject(e);
    }
    request.onupgradeneeded = () => {
      const db = request.result;
      const files = db.objectStoreNames.contains(FILES)
        ? request.transaction.objectStore(FILES)
        : db.createObjectStore(FILES);
      if (!files.indexNames.contains("timestamp")) {
        files.createIndex("timestamp", "timestamp", { unique: false });
      }
    };
    return idb(request);
  }

  // Takes the kept data for this tab alone, if no other tab holds it: the browser lets go of the
  // lock when the tab closes or dies. A reload's earlier page may still be letting go: it is waited
  // for a moment.
  function holdKeptData() {
    if (!navigator.locks) {
      console.info("page: this browser cannot tell whether the game is open in another tab " +
        "(no Web Locks here); this tab keeps its progress as if it were the only one");
      return Promise.resolve(true);
    }
    return new Promise((resolve) => {
      const stop = new AbortController();
      const timer = setTimeout(() => stop.abort(), 1500);
      navigator.locks
        .request(LOCK, { signal: stop.signal }, () => {
          clearTimeout(timer);
          resolve(true);
          return new Promise(() => {}); // held for as long as the page lives
        })
        .catch(() => resolve(false));
    });
  }

  const toBase64 = (bytes) => {
    let text = "";
    for (let i = 0; i < bytes.length; i += 8192) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
    }
    return btoa(text);
  };
  const fromBase64 = (text) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0));

  async function openDataFolder(FS) {
    if (dataMode === THROWAWAY) {
      console.info("page: a test visit: it plays on a throw-away data folder of this tab's own; " +
        "the player's kept data is neither read nor written");
      let saved = {};
      try {
        saved = JSON.parse(window.sessionStorage.getItem(TEST_DATA) || "{}") || {};
      } catch (e) {
        console.warn("page: the test visit's folder cannot be read (" + errorName(e) +
          "); it starts empty");
      }
      for (const path of Object.keys(saved).sort()) {
        const entry = saved[path];
        try {
          const bytes = entry && typeof entry.contents === "string" ? fromBase64(entry.contents) : null;
          restoreEntry(FS, path, entry, bytes);
        } catch (e) {
          console.warn("page: the test visit's file '" + path + "' is left out: " + e.message);
        }
      }
      let last = null;
      writeFolder = (done) => {
        const snapshot = {};
        for (const [path, e] of folderEntries(FS)) {
          snapshot[path] = { mode: e.mode, timestamp: e.time };
          if (!e.dir) snapshot[path].contents = toBase64(FS.readFile(path));
        }
        const text = JSON.stringify(snapshot);
        if (text === last) return done(null);
        try {
          window.sessionStorage.setItem(TEST_DATA, text);
          last = text;
          done(null);
        } catch (e) {
          done(e);
        }
      };
      return;
    }
    if (!(await holdKeptData())) {
      dataMode = READ_ONLY;
      tell("second-tab",
        "Pocket Clinic is already open in another tab. This tab plays too, but keeps nothing, " +
          "so the other tab's progress stays as it is.");
    }
    let db;
    try {
      db = await openKept();
    } catch (e) {
      storageBlocked(e);
      return;
    }
    // Each record read on its own, so that one that cannot be read costs only itself.
    const files = db.transaction(FILES, "readonly").objectStore(FILES);
    const keys = (await idb(files.getAllKeys())).filter(
      (k) => typeof k === "string" && k.startsWith(DATA + "/"));
    const records = await Promise.all(
      keys.map((k) => idb(files.get(k)).catch((e) => ({ unreadable: e }))));
    const known = new Map(); // what the database holds, as this tab last read or wrote it
    const damaged = [];
    const order = keys
      .map((path, i) => [path, records[i]])
      .sort((a, b) => (a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : 0));
    for (const [path, record] of order) {
      try {
        if (record && record.unreadable) throw new Error(errorName(record.unreadable));
        restoreEntry(FS, path, record, record && record.contents);
        known.set(path, FS.stat(path).mtime.getTime());
      } catch (e) {
        damaged.push([path, record, e.message]);
      }
    }
    if (dataMode === READ_ONLY) {
      for (const [path, , why] of damaged) {
        console.warn("page: the saved file '" + path + "' is damaged (" + why + ") and left out");
      }
      return;
    }
    if (damaged.length) {
      const aside = db.transaction(FILES, "readwrite").objectStore(FILES);
      for (const [path, record, why] of damaged) {
        const name = "damaged:" + path + "@" + Date.now();
        try {
          if (record && !record.unreadable) {
            aside.put(record, name);
            aside.delete(path);
          }
        } catch (_) {}
        console.warn("page: the saved file '" + path + "' is damaged (" + why + "); set aside as '" +
          name + "', and the other saved files are read");
      }
    }
    writeFolder = (done) => {
      const local = folderEntries(FS);
      const puts = [];
      const drops = [];
      for (const [path, e] of local) if (known.get(path) !== e.time) puts.push(path);
      for (const path of known.keys()) if (!local.has(path)) drops.push(path);
      if (!puts.length && !drops.length) return done(null);
      let finished = false;
      const finish = (err) => {
        if (finished) return;
        finished = true;
        done(err);
      };
      let write;
      try {
        write = db.transaction(FILES, "readwrite");
        const store = write.objectStore(FILES);
        for (const path of puts.sort()) {
          const e = local.get(path);
          const record = { timestamp: new Date(e.time), mode: e.mode };
          if (!e.dir) record.contents = FS.readFile(path);
          store.put(record, path);
        }
        for (const path of drops.sort().reverse()) store.delete(path);
      } catch (e) {
        try {
          if (write) write.abort();
        } catch (_) {}
        return finish(e);
      }
      write.oncomplete = () => {
        for (const path of puts) known.set(path, local.get(path).time);
        for (const path of drops) known.delete(path);
        finish(null);
      };
      write.onabort = () => finish(write.error || new Error("the write was given up"));
    };
  }

  let syncing = false;
  let syncAgain = false;
  let writeFailed = false;
  // `then`, if given, runs once the folder is written (or could not be).
  let syncWaiters = [];
  function syncData(then) {
    if (then) syncWaiters.push(then);
    if (!Module.FS || !Module.calledRun || !writeFolder) {
      const waiting = syncWaiters;
      syncWaiters = [];
      waiting.forEach((f) => f());
      return;
    }
    if (syncing) {
      syncAgain = true;
      return;
    }
    syncing = true;
    let answered = false;
    const written = (err) => {
      if (answered) return;
      answered = true;
      syncing = false;
      if (err) storageFailed(err);
      else if (writeFailed) console.info("page: the saved game is written again");
      writeFailed = !!err;
      if (syncAgain) {
        syncAgain = false;
        syncData();
        return;
      }
      const waiting = syncWaiters;
      syncWaiters = [];
      waiting.forEach((f) => f());
    };
    try {
      writeFolder(written);
    } catch (e) {
      written(e);
    }
  }

  const running = () => Module.calledRun && page.exitCode === null;

  // The service worker that keeps the page's files for playing with no network (sw.js), asked for
  // once the first frame is drawn, so it takes nothing from the start. A browser without one, or a
  // page not served over https or from this machine, plays online only.
  function keepForOffline() {
    if (!("serviceWorker" in navigator)) {
      console.info("page: this browser keeps no copy of the game for playing offline here " +
        "(no service worker: the page is not served over https or from this machine)");
      return;
    }
    navigator.serviceWorker
      .register("sw.js", { updateViaCache: "none" })
      .then(() => navigator.serviceWorker.ready)
      .then(() => (page.offlineReady = true))
      .catch((e) =>
        console.warn("page: the game cannot be kept for playing offline (" + errorName(e) + ")"));
  }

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
    gestured = true;
    holdBack();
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
      if (type === "pointerup" && e.pointerType !== "mouse") firstTapFullScreen();
      if (e.pointerId === activePointer) releasePointer(e);
    });
  }
  canvas.addEventListener("lostpointercapture", (e) => {
    if (e.pointerId === activePointer) releasePointer();
  });
  // A long press opens no menu anywhere on the page.
  document.addEventListener("contextmenu", (e) => e.preventDefault());
  window.addEventListener("touchend", unlockAudio, { passive: true });

  window.addEventListener("keydown", (e) => {
    unlockAudio();
    gestured = true;
    holdBack();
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
  window.addEventListener("focus", () => setFocus(!portrait.matches));
  // Hidden (another app, a call, a locked screen), or turned to portrait (the game is landscape:
  // the page shows a picture asking to turn the device), the page is silent at once and the game
  // goes to the background; shown again in landscape, the game comes to the foreground and the
  // sound resumes.
  const portrait = window.matchMedia("(orientation: portrait)");
  function followAway() {
    const shown = document.visibilityState === "visible";
    const here = shown && !portrait.matches;
    setFocus(here);
    const audio = Module.SDL2 && Module.SDL2.audioContext;
    if (audio && !here && audio.state === "running") audio.suspend().catch(() => {});
    if (audio && here && audio.state !== "running") audio.resume().catch(() => {});
    if (!shown) syncData();
  }
  document.addEventListener("visibilitychange", followAway);
  portrait.addEventListener("change", followAway);

  // A phone's back gesture or button is the game's back key. Over the entry it was opened at, the
  // page keeps a few history entries of its own, made at a gesture (browsers skip an entry made
  // without one), and answers each going back to one of them with the back key; every gesture
  // tops them up again. So the page stays until the game quits (a few backs in a row without a
  // tap between them are all answered), and the quit leaves the page as an app is left.
  const BACK_ENTRIES = 3;
  let backEntries = 0; // the page's own entries above the one it stands on
  function holdBack() {
    if (!running()) return;
    for (; backEntries < BACK_ENTRIES; backEntries++) history.pushState({ pocketClinic: "back" }, "");
  }
  window.addEventListener("popstate", () => {
    if (backEntries === 0) return;
    backEntries -= 1;
    if (running()) Module._pc_back();
  });
  let gestured = false;
  function leavePage() {
    if (!gestured) return; // no gesture quit the game (an autoplay): stay on its last word
    const back = backEntries + 1;
    backEntries = 0;
    history.go(-back);
  }

  // Full screen: the button in the corner, or the first tap of a finger where the browser allows
  // it; then the screen turned to landscape where it can be held so.
  const fullScreenButton = document.getElementById("fullscreen");
  const canFullScreen = () =>
    document.fullscreenEnabled && !document.fullscreenElement &&
    !window.matchMedia("(display-mode: fullscreen)").matches;
  function fullScreen() {
    if (!canFullScreen()) return;
    document.documentElement
      .requestFullscreen({ navigationUI: "hide" })
      .then(() => screen.orientation && screen.orientation.lock &&
        screen.orientation.lock("landscape"))
      .catch((e) => console.info("page: no full screen here (" + errorName(e) + ")"));
  }
  let tapped = false;
  function firstTapFullScreen() {
    if (tapped) return;
    tapped = true;
    fullScreen();
  }
  const showFullScreenButton = () => (fullScreenButton.hidden = !canFullScreen() || !running());
  fullScreenButton.addEventListener("click", (e) => {
    e.preventDefault();
    tapped = true;
    fullScreen();
    canvas.focus();
  });
  document.addEventListener("fullscreenchange", showFullScreenButton);
  window.addEventListener("pagehide", syncData);

  // The files, all asked for at once: the program's code (compiled as it comes), its fonts, the
  // settings, and its JavaScript (preloaded by index.html, run once the fonts and settings are in,
  // which it takes as it starts). The bar under the title counts their bytes.
  const progressBar = document.getElementById("progress");
  const progressText = document.getElementById("progress-text");
  const loading = new Map(); // file -> { loaded, total (0: not known) }
  const megabytes = (n) => (n / 1e6).toFixed(1) + " MB";
  function showProgress() {
    if (page.error || page.firstFrameMs !== null) return;
    let loaded = 0;
    let total = 0;
    let known = true;
    for (const file of loading.values()) {
      loaded += file.loaded;
      if (file.total) total += Math.max(file.total, file.loaded);
      else known = false;
    }
    page.bytesLoaded = loaded;
    if (known && total > 0) {
      progressBar.value = loaded / total;
      progressText.textContent = megabytes(loaded) + " of " + megabytes(total) + " loaded";
    } else {
      progressBar.removeAttribute("value");
      progressText.textContent = megabytes(loaded) + " loaded";
    }
  }

  class LoadFailed extends Error {}
  const errorText = (e) => String((e && e.message) || e);
  function outOfMemory(e) {
    return e instanceof RangeError || /out of memory|\bOOM\b|bad_alloc|Cannot enlarge memory/i.test(
      errorText(e));
  }
  const noMemory = (e) =>
    "This device has not enough free memory for the game (" + errorText(e) + "). Close other " +
    "apps or tabs and reload the page.";

  // One file of the game, counted as it comes; refused when it is missing, cannot be had or is
  // not what it should be (a host answering a missing file with a page of its own).
  function load(name, type, options, whole) {
    const file = { loaded: 0, total: 0 };
    loading.set(name, file);
    const failed = (why, what) =>
      new LoadFailed("The game's file " + name + " " + why + ". " + what);
    return fetch(name, options)
      .catch((e) => {
        throw failed("cannot be loaded: the connection failed or something in the browser " +
          "blocked it (" + errorText(e) + ")", "Check the connection, allow this site in any " +
          "blocker, and reload the page.");
      })
      .then((response) => {
        if (response.status === 404) {
          throw failed("is missing on the server (HTTP 404)", "Reload the page; if it stays, " +
            "the site is being updated or is broken: try again later.");
        }
        if (!response.ok) {
          throw failed("cannot be loaded: the server answered HTTP " + response.status,
            "Reload the page, or try again later.");
        }
        const got = (response.headers.get("Content-Type") || "").split(";")[0].trim();
        if (!type.test(got)) {
          throw failed("came as '" + (got || "no type") + "', which it is not: the site sends " +
            "the wrong file or the wrong type", "Reload the page; if it stays, tell the site's " +
            "host (a .wasm file must be sent as application/wasm).");
        }
        const length = Number(response.headers.get("Content-Length"));
        // A compressed answer's length is not the length of what the body gives.
        if (!response.headers.get("Content-Encoding") && length > 0) file.total = length;
        showProgress();
        const count = (value) => {
          file.loaded += value.byteLength;
          showProgress();
        };
        if (whole) {
          // The answer itself goes on (the program's code is compiled from it, and the browser
          // keeps the compiled code for the next start); a copy of it is counted.
          const reader = response.clone().body.getReader();
          const next = () =>
            reader.read().then(({ done, value }) => done || (count(value), next()), () => {});
          next();
          return response;
        }
        const reader = response.body.getReader();
        const counted = new ReadableStream({
          pull(controller) {
            return reader.read().then(({ done, value }) => {
              if (done) {
                controller.close();
                return;
              }
              count(value);
              controller.enqueue(value);
            });
          },
          cancel: (why) => reader.cancel(why),
        });
        return new Response(counted, { headers: { "Content-Type": got } });
      });
  }
  const failedBody = (name) => (e) => {
    if (e instanceof LoadFailed || outOfMemory(e)) throw e;
    throw new LoadFailed("The game's file " + name + " cannot be loaded: the connection was " +
      "lost while it came (" + errorText(e) + "). Check the connection and reload the page.");
  };
  const wasmCompiled = load("pocket-clinic.wasm", /^application\/wasm$/, undefined, true)
    .then((response) =>
      WebAssembly.compileStreaming(response).then((module) => {
        performance.mark("pc-compiled");
        return module;
      }, (e) => {
        if (e instanceof TypeError) throw e; // the stream broke off
        throw new LoadFailed("The game's file pocket-clinic.wasm is damaged (" + errorText(e) +
          "). Reload the page; if it stays, try again later.");
      }))
    .catch(failedBody("pocket-clinic.wasm"));
  let dataBytes = null;
  let settingsBytes = null;
  const notPage = /^(?!text\/html$)/;
  Promise.all([
    load("pocket-clinic.data", notPage).then((r) => r.arrayBuffer()).catch(failedBody(
      "pocket-clinic.data")),
    load("settings.json", notPage, { cache: "no-cache" })
      .then((r) => r.arrayBuffer())
      .catch(failedBody("settings.json")),
  ])
    .then(([data, settings]) => {
      performance.mark("pc-files");
      dataBytes = data;
      settingsBytes = new Uint8Array(settings);
      const script = document.createElement("script");
      script.src = "pocket-clinic.js";
      script.async = true;
      script.onerror = () =>
        showError("The game's file pocket-clinic.js cannot be loaded. Check the connection and " +
          "reload the page.");
      document.body.appendChild(script);
    })
    .catch((e) => showError(outOfMemory(e) ? noMemory(e) : errorText(e)));
  // The program's code is compiled while its JavaScript runs; a failure is said as it comes.
  wasmCompiled.catch((e) => showError(outOfMemory(e) ? noMemory(e) : errorText(e)));
  showProgress();
  // Memory the program asks for and the device refuses, wherever that happens.
  window.addEventListener("error", (e) => {
    if (outOfMemory(e.error || e.message)) showError(noMemory(e.error || e.message));
  });
})();
