// The files the title screen shows, which the page started fetching
// (host.js: the preload links the export wrote), are taken over by the back
// end (LK.init).
Module['earlyFiles'] = Module['earlyFiles'] || [];

// The game's start-up package, latchkey.data beside the page: what start-up
// reads (each scene.json, the list of the scene files, the start scene's
// name), written into the page's file system before main runs. Its layout:
// "LKDATA1\n", the length of the index (4 bytes, little-endian), the index
// as JSON ({"files": [[path, size], ...]}), then the files' bytes in the
// index's order. The page's head fetches its gzip copy and inflates it
// (index.html: latchkeyEarly); where that did not run, the plain package is
// fetched here.
Module['startupPackage'] = Module['startupPackage'] ||
  (typeof window !== 'undefined' && window['latchkeyEarly'] && window['latchkeyEarly']['package']) ||
  fetch('latchkey.data').then(function(resp) {
    if (!resp.ok) throw new Error('HTTP ' + resp.status);
    return resp.arrayBuffer();
  });
Module['startupPackage'].catch(function() {});

// Runs before the module starts (--pre-js): mounts the persistent folder on
// IndexedDB and loads it, so the game's start-up finds the save file. A
// database that cannot be read is reported and the game starts without it:
// the player reaches the title either way.
//
// Where IndexedDB refuses the page (a portal's frame of another origin) or
// does not answer, the page's SyncFiles keeps a copy of the save in
// localStorage: key "latchkey:" + the file's path, value {time, data} with
// the file's modification time and its bytes in base64. A copy newer than
// what IndexedDB gave is put back here, before main reads the save.
(function() {
  var PREFIX = 'latchkey:';
  var MAX_BYTES = 1024 * 1024; // as large as a save file may be
  // Reading the property itself throws where the browser refuses the store.
  var localStore = function() {
    var store = typeof localStorage !== 'undefined' ? localStorage : null;
    if (!store) throw new Error('localStorage is not available');
    return store;
  };
  var inDataFolder = function(path) {
    return typeof path === 'string' && /^\/data(\/[^\/\0]+)+$/.test(path) &&
      path.split('/').every(function(part) { return part !== '.' && part !== '..'; });
  };
  var toBase64 = function(bytes) {
    var text = '';
    for (var i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  };
  var describe = function(err) { return String(err && err.message ? (err.name ? err.name + ': ' : '') + err.message : err); };

  var restoreCopies = function() {
    var store, keys = [];
    try {
      store = localStore();
      for (var i = 0; i < store.length; i++) {
        var key = store.key(i);
        if (key && key.indexOf(PREFIX) === 0) keys.push(key);
      }
    } catch (err) {
      return; // no store, nothing kept there
    }
    keys.forEach(function(key) {
      var path = key.slice(PREFIX.length);
      try {
        if (!inDataFolder(path)) throw new Error('not a file of the data folder');
        var copy = JSON.parse(store.getItem(key));
        if (!copy || typeof copy.time !== 'number' || !isFinite(copy.time) || typeof copy.data !== 'string' ||
            copy.data.length > Math.ceil(MAX_BYTES / 3) * 4)
          throw new Error('not a copy of a file');
        var kept = -Infinity;
        try { kept = FS.stat(path).mtime.getTime(); } catch (err) { /* no such file yet */ }
        if (kept >= copy.time) return;
        var text = atob(copy.data), bytes = new Uint8Array(text.length);
        for (var j = 0; j < text.length; j++) bytes[j] = text.charCodeAt(j);
        // Written beside and renamed over, so a failed write leaves the file IndexedDB gave.
        var temp = path + '.restoring';
        FS.mkdirTree(path.slice(0, path.lastIndexOf('/')));
        try {
          FS.writeFile(temp, bytes);
          FS.rename(temp, path);
        } catch (err) {
          try { FS.unlink(temp); } catch (e) { /* not written */ }
          throw err;
        }
        FS.utime(path, copy.time, copy.time);
        console.log('latchkey: ' + path + ' read from localStorage');
      } catch (err) {
        console.warn('latchkey: the copy of ' + path + ' in localStorage could not be read: ' + describe(err));
      }
    });
  };

  // "" once localStorage holds the file's bytes, else why not.
  Module['keepLocalCopy'] = function(path) {
    try {
      if (!inDataFolder(path)) return 'no save file';
      var bytes = FS.readFile(path), time = FS.stat(path).mtime.getTime();
      if (bytes.length > MAX_BYTES) return 'the save file is too large';
      localStore().setItem(PREFIX + path, JSON.stringify({ time: time, data: toBase64(bytes) }));
      return '';
    } catch (err) {
      return describe(err);
    }
  };
  // Once IndexedDB holds the file, its copy is stale.
  Module['dropLocalCopy'] = function(path) {
    try { localStore().removeItem(PREFIX + path); } catch (err) { /* nothing to drop */ }
  };

  var mark = function(name) {
    if (typeof performance !== 'undefined' && performance.mark) performance.mark(name);
  };
  // What the page started from its head (index.html): the module compiling
  // and the database opening. Without it the module is compiled here as it
  // streams in (Emscripten's own way) and IDBFS opens the database.
  var early = typeof window !== 'undefined' ? window['latchkeyEarly'] : null;
  if (early && early['module'] && !Module['instantiateWasm']) {
    Module['instantiateWasm'] = function(imports, receive) {
      early['module'].then(function(module) {
        return WebAssembly.instantiate(module, imports);
      }, function() {
        // The early compile failed (a server's wrong type, say): the plain way.
        return fetch('latchkey.wasm', { credentials: 'same-origin' }).then(function(resp) {
          if (!resp.ok) throw new Error('latchkey.wasm: HTTP ' + resp.status);
          return resp.arrayBuffer();
        }).then(function(bytes) {
          return WebAssembly.instantiate(bytes, imports);
        }).then(function(result) { return result.instance; });
      }).then(receive, function(err) {
        var text = 'latchkey: the game\'s module could not be started: ' + describe(err);
        console.error(text);
        if (Module['onFatal']) Module['onFatal'](text);
      });
      return {};
    };
  }
  // Marks for the start-up's timing: the saved files loaded, the module ready.
  var ready = Module['onRuntimeInitialized'];
  Module['onRuntimeInitialized'] = function() {
    mark('latchkey-runtime-ready');
    if (ready) ready();
  };
  // Opening IndexedDB takes tens of milliseconds of waiting: it starts as
  // soon as this script has run (preInit), while the module still compiles,
  // and main waits for it through the run dependency, as it would in preRun.
  var pre = Module['preInit'];
  Module['preInit'] = typeof pre === 'function' ? [pre] : pre || [];
  Module['preInit'].unshift(function() {
    // MEMFS compares a written array's buffer with the heap's, and there is
    // no heap before the module is instantiated: files that IndexedDB gave
    // sooner than that could not be written, and the save was lost.
    if (!HEAP8) HEAP8 = new Int8Array(0);
    addRunDependency('latchkey-package');
    Module['startupPackage'].then(function(buf) {
      var head = new Uint8Array(buf, 0, Math.min(12, buf.byteLength));
      if (String.fromCharCode.apply(null, head.subarray(0, 8)) !== 'LKDATA1\n') throw new Error('not a latchkey package');
      var length = new DataView(buf, 8, 4).getUint32(0, true);
      var index = JSON.parse(new TextDecoder().decode(new Uint8Array(buf, 12, length)));
      var at = 12 + length;
      index.files.forEach(function(f) {
        var path = f[0], size = f[1];
        if (at + size > buf.byteLength) throw new Error('the package is cut short');
        FS.mkdirTree(path.slice(0, path.lastIndexOf('/')) || '/');
        FS.writeFile(path, new Uint8Array(buf, at, size));
        at += size;
      });
      mark('latchkey-package-loaded');
      removeRunDependency('latchkey-package');
    }).catch(function(err) {
      var text = 'latchkey: the game\'s package latchkey.data could not be loaded: ' + describe(err);
      console.error(text);
      if (Module['onFatal']) Module['onFatal'](text);
    });
    // The page picks WebP pictures only once it knows the browser decodes them (host.js).
    if (Module['webpTest']) {
      addRunDependency('latchkey-webp');
      Module['webpTest'].then(function() { removeRunDependency('latchkey-webp'); });
    }
    FS.mkdir('/data');
    FS.mount(IDBFS, {}, '/data');
    addRunDependency('latchkey-data');
    var done = false;
    var finish = function(err) {
      if (done) return;
      done = true;
      if (err) console.error('latchkey: the saved files could not be loaded: ' + err);
      restoreCopies();
      mark('latchkey-files-loaded');
      removeRunDependency('latchkey-data');
    };
    var load = function() {
      try {
        FS.syncfs(true, finish);
      } catch (err) {
        finish(err);
      }
    };
    // The database the page opened from its head (index.html), in IDBFS's cache.
    if (early && early['db']) {
      early['db'].then(function(db) {
        if (db) IDBFS.dbs['/data'] = db;
        load();
      });
    } else {
      load();
    }
  });
})();

// What the page may call. Strings go in as arguments, never as code.
(function() {
  var withString = function(text, fn) {
    var n = lengthBytesUTF8(text) + 1, p = _malloc(n);
    stringToUTF8(text, p, n);
    try { return fn(p); } finally { _free(p); }
  };
  var ready = function(what) {
    if (Module['gameReady']) return true;
    console.warn('latchkey: ' + what + ' before the game has started');
    return false;
  };

  // The page's domain, handed to the game's vexa_call.
  Module['vexa_call'] = function(domain) {
    if (typeof domain !== 'string') { console.warn('latchkey: vexa_call takes the domain as a string'); return; }
    if (!ready('vexa_call')) return;
    withString(domain, function(p) { Module['_lk_web_vexa_call'](p); });
  };

  // "" when the bytes replaced the save (the game then stops until the page reloads), else why not.
  Module['importSave'] = function(bytes) {
    if (!ready('importSave')) return 'the game has not started';
    if (!(bytes instanceof Uint8Array)) return 'no file';
    var p = _malloc(Math.max(1, bytes.length));
    HEAPU8.set(bytes, p);
    try { return UTF8ToString(Module['_lk_web_import_save'](p, bytes.length)); } finally { _free(p); }
  };

  Module['savePath'] = function() { return UTF8ToString(Module['_lk_web_save_path']()); };

  // Test builds: a node's bounds in page (CSS) pixels, and class-wide fields.
  Module['nodeRect'] = function(path) {
    if (!Module['_lk_node_rect']) return null;
    var r = JSON.parse(withString(String(path), function(p) { return UTF8ToString(Module['_lk_node_rect'](p)); }));
    if (!r.found) return r;
    var canvas = Module['canvas'], box = canvas.getBoundingClientRect();
    var kx = box.width / canvas.width, ky = box.height / canvas.height;
    var out = { found: true, active: r.active, x: box.left + r.x * kx, y: box.top + r.y * ky,
                width: r.width * kx, height: r.height * ky };
    if (typeof r.text === 'string') out.text = r.text;
    return out;
  };
  // Test builds: from the first call on, animation frames only draw and the
  // game advances only by the frames asked for: up to `frames`, stopping
  // early after a frame that left a fetch in flight. Returns the frames so far.
  Module['step'] = function(frames) {
    if (!Module['_lk_test_step'] || !ready('step')) return -1;
    return Module['_lk_test_step'](frames | 0);
  };
  Module['httpInFlight'] = function() {
    return Module['_lk_test_http_in_flight'] ? Module['_lk_test_http_in_flight']() : 0;
  };
  // Test builds: the game opens `address` in its next frame, as its links do
  // (through the host page's new tab when `newTab`); and the fixed frames it
  // has stepped so far.
  Module['openAddress'] = function(address, newTab) {
    if (!Module['_lk_test_open_url'] || !ready('openAddress')) return;
    withString(String(address), function(p) { Module['_lk_test_open_url'](p, newTab ? 1 : 0); });
  };
  Module['frames'] = function() {
    return Module['_lk_test_frames'] ? Module['_lk_test_frames']() : -1;
  };
  // Test builds: what the game did that the page cannot see (test_hooks.cpp's lk_test_probe).
  Module['probe'] = function(what, path, arg) {
    if (!Module['_lk_test_probe']) return null;
    return JSON.parse(withString(String(what), function(w) {
      return withString(String(path || ''), function(p) {
        return withString(String(arg || ''), function(a) { return UTF8ToString(Module['_lk_test_probe'](w, p, a)); });
      });
    }));
  };
  Module['classField'] = function(cls, field) {
    if (!Module['_lk_class_field']) return null;
    return JSON.parse(withString(String(cls), function(c) {
      return withString(String(field), function(f) { return UTF8ToString(Module['_lk_class_field'](c, f)); });
    }));
  };
})();
