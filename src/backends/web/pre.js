// The files the title screen shows, which the page preloads (links the
// build wrote): fetched, and the pictures decoded, from now on, so that
// they are ready when the first frame is drawn, although the game's start
// keeps the page busy in between. The back end takes them over (LK.init).
Module['earlyFiles'] = [];
if (typeof document !== 'undefined') {
  document.querySelectorAll('link[data-latchkey-file]').forEach(function(link) {
    var href = link.getAttribute('href');
    var blob = fetch(href).then(function(resp) {
      if (!resp.ok) throw new Error('HTTP ' + resp.status);
      return resp.blob();
    });
    var e = { path: '/' + decodeURIComponent(href), blob: blob, bitmap: null, decoded: null };
    if (link.getAttribute('data-latchkey-file') === 'picture') {
      e.bitmap = blob.then(function(b) {
        return createImageBitmap(b).catch(function() { throw 'show'; });
      }, function() { throw 'read'; });
      // Kept at hand, so that the first draw can show it at once.
      e.bitmap.then(function(b) { e.decoded = b; }, function() {});
    }
    // Failures are handled once the back end takes these over.
    blob.catch(function() {});
    Module['earlyFiles'].push(e);
  });
}

// Runs before the module starts (--pre-js): mounts the persistent folder on
// IndexedDB and loads it, so the game's start-up finds the save file. A
// database that cannot be read is reported and the game starts without it:
// the player reaches the title either way.
(function() {
  var mark = function(name) {
    if (typeof performance !== 'undefined' && performance.mark) performance.mark(name);
  };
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
    FS.mkdir('/data');
    FS.mount(IDBFS, {}, '/data');
    addRunDependency('latchkey-data');
    var done = false;
    var finish = function(err) {
      if (done) return;
      done = true;
      if (err) console.error('latchkey: the saved files could not be loaded: ' + err);
      mark('latchkey-files-loaded');
      removeRunDependency('latchkey-data');
    };
    try {
      FS.syncfs(true, finish);
    } catch (err) {
      finish(err);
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
  Module['classField'] = function(cls, field) {
    if (!Module['_lk_class_field']) return null;
    return JSON.parse(withString(String(cls), function(c) {
      return withString(String(field), function(f) { return UTF8ToString(Module['_lk_class_field'](c, f)); });
    }));
  };
})();
