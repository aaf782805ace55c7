// The page side of the web back end (linked with --js-library): drawing on a
// 2D canvas, pointer and key input, Web Audio, fetch, page calls. The C++
// side calls the lkjs_* functions declared in web_js.h; answers go back
// through the exported lk_web_* functions. Data from the game is always
// passed as values, never pasted into code.

var LibraryLatchkey = {
  $LK: {
    canvas: null,
    ctx: null,
    images: [null],      // handle -> {source, width, height, ready, failed, tints}
    freeHandles: [],
    pending: 0,          // images or fonts a frame could not draw yet
    firstFrameMarked: false,
    // Maps are made in init(): this object is written out as source text.
    colors: null,
    fonts: null,
    wraps: null,
    pointerId: null,
    audio: null,
    // The scenes' pictures, sounds and fonts are files of the site, listed
    // by the build in /scene-files.json ({scene: {file: [width, height]}}).
    list: null,
    scene: null,         // the started scene, whose files are prefetched after the first frame
    fetched: null,       // path -> Promise of the file's Blob
    early: null,         // path -> a title picture the page preloaded (pre.js: its bitmap, once decoded)
    maxBody: 16 * 1024 * 1024,
    timeoutMs: 30000,
    // The game's picture limit (engine/image_size.h): a small answer can claim a
    // picture whose pixels take gigabytes, so its header is read first.
    maxImageSide: 16384,
    maxImagePixels: 4096 * 4096,

    // A store of the saved files held until the first complete frame (the
    // last one asked for: each stores the whole folder). It runs right after
    // that frame, when the page is hidden (with a copy in localStorage first,
    // since a sync begun then may not end), or after holdSyncMs at the latest.
    heldSync: null,
    heldSyncTimer: 0,
    holdSyncMs: 3000,
    holdSync: function(call) {
      if (!LK.heldSync) {
        window.addEventListener('pagehide', LK.pageHidden);
        LK.heldSyncTimer = setTimeout(LK.releaseSync, LK.holdSyncMs);
      }
      LK.heldSync = call;
    },
    releaseSync: function() {
      var call = LK.heldSync;
      if (!call) return;
      LK.heldSync = null;
      clearTimeout(LK.heldSyncTimer);
      window.removeEventListener('pagehide', LK.pageHidden);
      call();
    },
    pageHidden: function() {
      if (LK.heldSync && Module['gameReady'] && Module['keepLocalCopy']) Module['keepLocalCopy'](Module['savePath']());
      LK.releaseSync();
    },

    // [width, height] from a PNG's signature and IHDR chunk, or null.
    pngSize: function(body) {
      var head = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 0x49, 0x48, 0x44, 0x52];
      if (body.byteLength < 24) return null;
      var b = new Uint8Array(body, 0, 24);
      for (var i = 0; i < head.length; i++) if (b[i] !== head[i]) return null;
      var v = new DataView(body, 16, 8), w = v.getUint32(0), h = v.getUint32(4);
      return w > 0 && h > 0 ? [w, h] : null;
    },

    // [width, height] from a JPEG's frame header, or null; segments are
    // skipped by their lengths up to the scan data.
    jpegSize: function(body) {
      var b = new Uint8Array(body), at = 2;
      if (b.length < 4 || b[0] !== 0xff || b[1] !== 0xd8) return null;
      while (at + 4 <= b.length) {
        if (b[at] !== 0xff) return null;
        var m = b[at + 1];
        if (m === 0xff) { at++; continue; }
        at += 2;
        if (m === 0x01 || (m >= 0xd0 && m <= 0xd7)) continue;
        if (m === 0xd9 || m === 0xda) return null;
        var len = (b[at] << 8) | b[at + 1];
        if (len < 2 || at + len > b.length) return null;
        if (m >= 0xc0 && m <= 0xcf && m !== 0xc4 && m !== 0xc8 && m !== 0xcc) {
          if (len < 7) return null;
          var h = (b[at + 3] << 8) | b[at + 4], w = (b[at + 5] << 8) | b[at + 6];
          return w > 0 && h > 0 ? [w, h] : null;
        }
        at += len;
      }
      return null;
    },

    init: function() {
      if (LK.ctx) return;
      LK.colors = new Map();
      LK.fonts = new Map();
      LK.wraps = new Map();
      LK.fetched = new Map();
      // The title screen's files, fetched and decoded since the page started
      // (pre.js); a picture whose early fetch failed is fetched again.
      LK.early = new Map();
      (Module['earlyFiles'] || []).forEach(function(e) {
        if (!LK.siteFile(e.path)) return;
        LK.fetched.set(e.path, e.blob);
        e.blob.catch(function() { if (LK.fetched.get(e.path) === e.blob) LK.fetched.delete(e.path); });
        if (!e.bitmap) return;
        e.bitmap = e.bitmap.catch(function(why) {
          if (why === 'read') return LK.bitmap(e.path);
          throw why;
        });
        LK.early.set(e.path, e);
      });
      LK.audio = { ctx: null, master: null, buffers: new Map(), voices: new Map(), paused: false, volume: 1 };
      var canvas = Module['canvas'] || document.getElementById('canvas');
      LK.canvas = canvas;
      LK.ctx = canvas.getContext('2d', { alpha: false });
      canvas.style.touchAction = 'none';
      var toCanvas = function(e) {
        var r = canvas.getBoundingClientRect();
        return [(e.clientX - r.left) * canvas.width / Math.max(1, r.width),
                (e.clientY - r.top) * canvas.height / Math.max(1, r.height)];
      };
      // One pointer at a time, as on a phone: a second finger is ignored.
      canvas.addEventListener('pointerdown', function(e) {
        if (e.pointerType === 'mouse' && e.button !== 0) return;
        if (LK.pointerId !== null) return;
        LK.pointerId = e.pointerId;
        try { canvas.setPointerCapture(e.pointerId); } catch (err) {}
        LK.resumeAudio();
        var p = toCanvas(e);
        Module['_lk_web_pointer'](1, p[0], p[1]);
        e.preventDefault();
      });
      canvas.addEventListener('pointermove', function(e) {
        if (LK.pointerId !== null && e.pointerId !== LK.pointerId) return;
        var p = toCanvas(e);
        Module['_lk_web_pointer'](0, p[0], p[1]);
      });
      var up = function(e) {
        if (e.pointerId !== LK.pointerId) return;
        LK.pointerId = null;
        var p = toCanvas(e);
        Module['_lk_web_pointer'](2, p[0], p[1]);
      };
      canvas.addEventListener('pointerup', up);
      canvas.addEventListener('pointercancel', up);
      canvas.addEventListener('contextmenu', function(e) { e.preventDefault(); });
      var isBack = function(e) { return e.key === 'Escape' || e.key === 'GoBack' || e.key === 'BrowserBack'; };
      window.addEventListener('keydown', function(e) {
        LK.resumeAudio();
        if (!isBack(e)) return;
        e.preventDefault();
        if (!e.repeat) Module['_lk_web_key'](1);
      });
      window.addEventListener('keyup', function(e) {
        if (isBack(e)) Module['_lk_web_key'](0);
      });
      LK.fit();
    },

    // The backing store follows the canvas's laid-out size at the device's pixel ratio.
    fit: function() {
      var c = LK.canvas, dpr = window.devicePixelRatio || 1;
      var w = Math.max(1, Math.round(c.clientWidth * dpr)), h = Math.max(1, Math.round(c.clientHeight * dpr));
      if (c.clientWidth === 0 || c.clientHeight === 0) { w = c.width || 800; h = c.height || 480; }
      if (c.width !== w) c.width = w;
      if (c.height !== h) c.height = h;
    },

    color: function(r, g, b) {
      var key = ((r * 255) | 0) + ',' + ((g * 255) | 0) + ',' + ((b * 255) | 0);
      var s = LK.colors.get(key);
      if (!s) {
        if (LK.colors.size > 256) LK.colors.clear();
        s = 'rgb(' + key + ')';
        LK.colors.set(key, s);
      }
      return s;
    },

    addImage: function(entry) {
      var h = LK.freeHandles.length ? LK.freeHandles.pop() : LK.images.length;
      LK.images[h] = entry;
      return h;
    },

    newCanvas: function(w, h) {
      var c = document.createElement('canvas');
      c.width = w;
      c.height = h;
      return c;
    },

    // An image multiplied by a colour, cached per colour.
    tinted: function(img, r, g, b) {
      var key = LK.color(r, g, b);
      if (!img.tints) img.tints = new Map();
      var t = img.tints.get(key);
      if (t) return t;
      if (img.tints.size > 8) img.tints.clear();
      t = LK.newCanvas(img.width, img.height);
      var x = t.getContext('2d');
      x.drawImage(img.source, 0, 0);
      x.globalCompositeOperation = 'multiply';
      x.fillStyle = key;
      x.fillRect(0, 0, img.width, img.height);
      x.globalCompositeOperation = 'destination-in';
      x.drawImage(img.source, 0, 0);
      img.tints.set(key, t);
      return t;
    },

    // The address of a listed scene file ("/scenes/NAME/FILE"), else null.
    siteFile: function(path) {
      if (!LK.list) {
        try {
          LK.list = JSON.parse(FS.readFile('/scene-files.json', { encoding: 'utf8' }));
        } catch (err) {
          LK.list = {};
          console.error('latchkey: the list of the scene files cannot be read: ' + err);
        }
      }
      var parts = path.split('/').filter(function(p) { return p && p !== '.'; });
      if (parts.length < 3 || parts[0] !== 'scenes') return null;
      var files = LK.list[parts[1]], rel = parts.slice(2).join('/');
      if (!files || !Object.prototype.hasOwnProperty.call(files, rel)) return null;
      // A picture may have a smaller WebP copy (its third entry), used where the browser decodes WebP.
      var entry = files[rel], webp = typeof entry[2] === 'string' && Module['webp'] === true;
      if (webp) parts = parts.slice(0, 2).concat(entry[2].split('/'));
      return { url: parts.map(encodeURIComponent).join('/'), size: entry };
    },

    // A file's bytes as a Blob: listed scene files from the site (fetched
    // once; a network failure is tried twice more), others from the file system.
    file: function(path) {
      var site = LK.siteFile(path);
      if (!site) {
        try { return Promise.resolve(new Blob([FS.readFile(path)])); } catch (err) { return Promise.reject(err); }
      }
      var p = LK.fetched.get(path);
      if (!p) {
        var attempt = function(left) {
          return fetch(site.url).then(function(resp) {
            if (!resp.ok) throw new Error('HTTP ' + resp.status);
            return resp.blob();
          }, function(err) {
            if (!left) throw err;
            return new Promise(function(r) { setTimeout(r, 800 / left); }).then(function() { return attempt(left - 1); });
          });
        };
        p = attempt(2);
        p.catch(function() { LK.fetched.delete(path); });
        LK.fetched.set(path, p);
      }
      return p;
    },

    // After the first complete frame: the started scene's other files, a few
    // at a time, so later rooms show without waiting for the network.
    prefetch: function() {
      var files = LK.scene && LK.list && LK.list[LK.scene];
      if (!files) return;
      var queue = Object.keys(files).map(function(rel) { return '/scenes/' + LK.scene + '/' + rel; });
      var next = function() {
        while (queue.length) {
          var path = queue.shift();
          if (!LK.fetched.has(path)) return LK.file(path).then(next, next);
        }
      };
      for (var i = 0; i < 4; i++) next();
    },

    // A picture file decoded; rejects with what failed ('read' or 'show').
    bitmap: function(path) {
      return LK.file(path).then(function(blob) {
        return createImageBitmap(blob).catch(function() { throw 'show'; });
      }, function() { throw 'read'; });
    },

    fontFamily: function(path) {
      if (!path) return 'sans-serif';
      var f = LK.fonts.get(path);
      if (!f) {
        f = { family: 'latchkey-font-' + LK.fonts.size, ready: false, failed: false };
        LK.fonts.set(path, f);
        LK.file(path).then(function(blob) { return blob.arrayBuffer(); }).then(function(bytes) {
          var face = new FontFace(f.family, bytes);
          return face.load().then(function() {
            document.fonts.add(face);
            f.ready = true;
            LK.wraps.clear();
          });
        }).catch(function() {
          f.failed = true;
          console.error('latchkey: cannot load the font ' + path);
        });
      }
      if (!f.ready && !f.failed) LK.pending++;
      return f.ready ? '"' + f.family + '", sans-serif' : 'sans-serif';
    },

    // Lines of a text broken to fit `width` pixels at the current font.
    wrap: function(text, width) {
      var ctx = LK.ctx, key = ctx.font + '|' + width + '|' + text;
      var lines = LK.wraps.get(key);
      if (lines) return lines;
      lines = [];
      text.split('\n').forEach(function(para) {
        var words = para.split(' '), line = '';
        words.forEach(function(word) {
          var next = line ? line + ' ' + word : word;
          if (line && width > 0 && ctx.measureText(next).width > width) {
            lines.push(line);
            line = word;
          } else {
            line = next;
          }
        });
        lines.push(line);
      });
      if (LK.wraps.size > 512) LK.wraps.clear();
      LK.wraps.set(key, lines);
      return lines;
    },

    audioContext: function() {
      var a = LK.audio;
      if (!a.ctx) {
        var AC = window.AudioContext || window.webkitAudioContext;
        if (!AC) return null;
        a.ctx = new AC();
        a.master = a.ctx.createGain();
        a.master.gain.value = a.volume;
        a.master.connect(a.ctx.destination);
        if (a.paused) a.ctx.suspend();
      }
      return a.ctx;
    },

    // Browsers start audio only after a gesture; the first press or key does it.
    resumeAudio: function() {
      var a = LK.audio;
      if (a.ctx && a.ctx.state === 'suspended' && !a.paused) a.ctx.resume();
    },

    buffer: function(ctx, path) {
      var a = LK.audio, p = a.buffers.get(path);
      if (!p) {
        p = LK.file(path).then(function(blob) { return blob.arrayBuffer(); }).then(function(bytes) {
          return new Promise(function(resolve, reject) { ctx.decodeAudioData(bytes, resolve, reject); });
        });
        p.catch(function() { a.buffers.delete(path); });
        a.buffers.set(path, p);
      }
      return p;
    },

    // Copies a fetch's answer into the module's memory and hands it to the game.
    httpDone: function(id, status, networkError, error, body, image, width, height) {
      var errPtr = 0, bodyPtr = 0, len = 0;
      if (error) {
        var n = lengthBytesUTF8(error) + 1;
        errPtr = _malloc(n);
        stringToUTF8(error, errPtr, n);
      }
      if (body && body.byteLength) {
        len = body.byteLength;
        bodyPtr = _malloc(len);
        HEAPU8.set(new Uint8Array(body), bodyPtr);
      }
      try {
        Module['_lk_web_http_done'](id, status, networkError ? 1 : 0, errPtr, bodyPtr, len, image, width, height);
      } finally {
        if (errPtr) _free(errPtr);
        if (bodyPtr) _free(bodyPtr);
      }
    },
  },

  lkjs_canvas_width: function() { LK.init(); return LK.canvas.width; },
  lkjs_canvas_height: function() { LK.init(); return LK.canvas.height; },

  lkjs_frame_begin: function() {
    LK.init();
    LK.fit();
    var ctx = LK.ctx;
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.globalAlpha = 1;
    ctx.fillStyle = '#000';
    ctx.fillRect(0, 0, LK.canvas.width, LK.canvas.height);
    LK.pending = 0;
  },

  lkjs_frame_end: function() {
    var ctx = LK.ctx;
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.globalAlpha = 1;
    // The first frame with every picture in place: what the player first sees.
    if (!LK.firstFrameMarked && LK.pending === 0) {
      LK.firstFrameMarked = true;
      if (window.performance && performance.mark) performance.mark('latchkey-first-frame');
      if (Module['onFirstFrame']) Module['onFirstFrame']();
      // Preloaded pictures the title did not show are decoded again if ever needed.
      LK.early.forEach(function(e) { e.bitmap.then(function(b) { b.close(); }, function() {}); });
      LK.early.clear();
      LK.prefetch();
      if (LK.heldSync) setTimeout(LK.releaseSync, 0);
    }
  },

  lkjs_draw_image: function(image, a, b, c, d, e, f, r, g, bl, alpha) {
    var img = LK.images[image];
    if (!img || img.failed) return;
    if (!img.ready) { LK.pending++; return; }
    var ctx = LK.ctx;
    ctx.setTransform(a, b, c, d, e, f);
    ctx.globalAlpha = alpha;
    var plain = r >= 0.999 && g >= 0.999 && bl >= 0.999;
    ctx.drawImage(plain ? img.source : LK.tinted(img, r, g, bl), -0.5, -0.5, 1, 1);
  },

  lkjs_fill_rect: function(a, b, c, d, e, f, r, g, bl, alpha) {
    var ctx = LK.ctx;
    ctx.setTransform(a, b, c, d, e, f);
    ctx.globalAlpha = alpha;
    ctx.fillStyle = LK.color(r, g, bl);
    ctx.fillRect(-0.5, -0.5, 1, 1);
  },

  lkjs_draw_text: function(text, font, px, wrap, align, a, b, c, d, e, f, r, g, bl, alpha) {
    var ctx = LK.ctx, t = UTF8ToString(text);
    ctx.setTransform(a, b, c, d, e, f);
    ctx.globalAlpha = alpha;
    ctx.fillStyle = LK.color(r, g, bl);
    ctx.font = px + 'px ' + LK.fontFamily(UTF8ToString(font));
    ctx.textBaseline = 'middle';
    ctx.textAlign = align < 0 ? 'left' : align > 0 ? 'right' : 'center';
    var x = align < 0 ? (wrap > 0 ? -wrap / 2 : 0) : align > 0 ? (wrap > 0 ? wrap / 2 : 0) : 0;
    var lines = LK.wrap(t, wrap), lh = px * 1.2, y = -(lines.length - 1) * lh / 2;
    for (var i = 0; i < lines.length; i++) ctx.fillText(lines[i], x, y + i * lh);
  },

  lkjs_blur_backdrop: function(radius) {
    if (radius < 0.5) return;
    var ctx = LK.ctx;
    ctx.save();
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.globalAlpha = 1;
    ctx.filter = 'blur(' + radius.toFixed(1) + 'px)';
    ctx.drawImage(LK.canvas, 0, 0);
    ctx.restore();
  },

  lkjs_image_from_file: function(path) {
    LK.init();
    var p = UTF8ToString(path), entry = { source: null, width: 0, height: 0, ready: false, failed: false };
    var h = LK.addImage(entry), early = LK.early.get(p);
    LK.early.delete(p);
    var show = function(b) {
      if (entry.freed) return b.close();
      entry.source = b;
      entry.width = b.width;
      entry.height = b.height;
      entry.ready = true;
    };
    if (early && early.decoded) show(early.decoded);
    else (early ? early.bitmap : LK.bitmap(p)).then(show, function(what) {
      entry.failed = true;
      console.error('latchkey: cannot ' + what + ' the image ' + p);
    });
    return h;
  },

  lkjs_scene_file: function(path, size) {
    LK.init();
    var site = LK.siteFile(UTF8ToString(path));
    if (!site) return 0;
    if (size) {
      HEAP32[size >> 2] = site.size[0] | 0;
      HEAP32[(size >> 2) + 1] = site.size[1] | 0;
    }
    return 1;
  },

  lkjs_use_scene: function(folder) {
    LK.init();
    LK.scene = UTF8ToString(folder).split('/').filter(Boolean)[1] || null;
  },

  lkjs_image_from_rgba: function(pixels, width, height) {
    LK.init();
    var c = LK.newCanvas(width, height);
    var data = new Uint8ClampedArray(HEAPU8.subarray(pixels, pixels + width * height * 4));
    c.getContext('2d').putImageData(new ImageData(data, width, height), 0, 0);
    return LK.addImage({ source: c, width: width, height: height, ready: true, failed: false });
  },

  lkjs_image_free: function(image) {
    var img = LK.images[image];
    if (!img) return;
    if (img.source && img.source.close) img.source.close();
    img.freed = true;
    LK.images[image] = null;
    LK.freeHandles.push(image);
  },

  lkjs_capture_canvas: function() {
    LK.init();
    var c = LK.newCanvas(LK.canvas.width, LK.canvas.height);
    c.getContext('2d').drawImage(LK.canvas, 0, 0);
    return LK.addImage({ source: c, width: c.width, height: c.height, ready: true, failed: false });
  },

  lkjs_export_png: function(image, path) {
    var img = LK.images[image];
    if (!img || !img.ready) return 0;
    try {
      var c = img.source;
      if (!(c instanceof HTMLCanvasElement)) {
        c = LK.newCanvas(img.width, img.height);
        c.getContext('2d').drawImage(img.source, 0, 0);
      }
      var bin = atob(c.toDataURL('image/png').split(',')[1]), bytes = new Uint8Array(bin.length);
      for (var i = 0; i < bin.length; i++) bytes[i] = bin.charCodeAt(i);
      FS.writeFile(UTF8ToString(path), bytes);
      return 1;
    } catch (err) {
      console.error('latchkey: cannot write the picture: ' + err);
      return 0;
    }
  },

  lkjs_audio_play: function(voice, path, volume, pitch, loop) {
    LK.init();
    var ctx = LK.audioContext();
    if (!ctx) return;
    var p = UTF8ToString(path), v = { ended: false, source: null };
    var voices = LK.audio.voices;
    voices.set(voice, v);
    LK.buffer(ctx, p).then(function(buf) {
      if (v.ended) return;
      var src = ctx.createBufferSource(), gain = ctx.createGain();
      src.buffer = buf;
      src.loop = !!loop;
      src.playbackRate.value = pitch;
      gain.gain.value = volume;
      src.connect(gain);
      gain.connect(LK.audio.master);
      src.onended = function() { v.ended = true; voices.delete(voice); };
      v.source = src;
      src.start();
    }, function() {
      v.ended = true;
      voices.delete(voice);
      console.warn('latchkey: cannot play the sound ' + p);
    });
  },

  lkjs_audio_stop: function(voice) {
    LK.init();
    var v = LK.audio.voices.get(voice);
    if (!v) return;
    v.ended = true;
    LK.audio.voices.delete(voice);
    if (v.source) { try { v.source.stop(); } catch (err) {} }
  },

  lkjs_audio_playing: function(voice) {
    LK.init();
    var v = LK.audio.voices.get(voice);
    return v && !v.ended ? 1 : 0;
  },

  lkjs_audio_pause: function(paused) {
    LK.init();
    var a = LK.audio;
    a.paused = !!paused;
    if (!a.ctx) return;
    if (a.paused) a.ctx.suspend();
    else a.ctx.resume();
  },

  lkjs_audio_volume: function(volume) {
    LK.init();
    LK.audio.volume = volume;
    if (LK.audio.master) LK.audio.master.gain.value = volume;
  },

  lkjs_http_get: function(id, url, image) {
    var u = UTF8ToString(url);
    // Sent once the frame that asked is drawn: the answer comes in a later frame anyway.
    setTimeout(function() {
      var ctrl = typeof AbortController !== 'undefined' ? new AbortController() : null;
      var timer = setTimeout(function() { if (ctrl) ctrl.abort(); }, LK.timeoutMs);
      var status = 0;
      fetch(u, { credentials: 'omit', redirect: 'follow', signal: ctrl ? ctrl.signal : undefined })
        .then(function(resp) {
          status = resp.status;
          var declared = Number(resp.headers.get('content-length') || 0);
          if (declared > LK.maxBody) throw new Error('the answer is larger than 16 MB');
          return resp.arrayBuffer();
        })
        .then(function(body) {
          clearTimeout(timer);
          if (body.byteLength > LK.maxBody) throw new Error('the answer is larger than 16 MB');
          if (!image) { LK.httpDone(id, status, false, '', body, 0, 0, 0); return; }
          if (status < 200 || status > 299) { LK.httpDone(id, status, false, 'HTTP ' + status, null, 0, 0, 0); return; }
          var size = LK.pngSize(body), type = 'image/png';
          if (!size) { size = LK.jpegSize(body); type = 'image/jpeg'; }
          if (!size) { LK.httpDone(id, status, false, 'the answer is not a PNG or JPEG image', null, 0, 0, 0); return; }
          if (size[0] > LK.maxImageSide || size[1] > LK.maxImageSide || size[0] * size[1] > LK.maxImagePixels) {
            LK.httpDone(id, status, false, 'the picture is too large', null, 0, 0, 0);
            return;
          }
          return createImageBitmap(new Blob([body], { type: type })).then(function(bitmap) {
            if (bitmap.width !== size[0] || bitmap.height !== size[1]) {
              bitmap.close();
              LK.httpDone(id, status, false, 'the answer is not an image', null, 0, 0, 0);
              return;
            }
            var h = LK.addImage({ source: bitmap, width: bitmap.width, height: bitmap.height, ready: true, failed: false });
            LK.httpDone(id, status, false, '', null, h, bitmap.width, bitmap.height);
          }, function() {
            LK.httpDone(id, status, false, 'the answer is not an image', null, 0, 0, 0);
          });
        })
        .catch(function(err) {
          clearTimeout(timer);
          LK.httpDone(id, 0, true, String((err && err.message) || err || 'network error'), null, 0, 0, 0);
        });
    }, 0);
  },

  // Bridge functions are the page's own global functions, called with string arguments.
  lkjs_call_bridge: function(name, args) {
    var n = UTF8ToString(name), list = [];
    if (!/^[A-Za-z_$][A-Za-z0-9_$]*$/.test(n) || !Object.prototype.hasOwnProperty.call(window, n) ||
        typeof window[n] !== 'function') {
      console.warn('latchkey: the page has no bridge function ' + n);
      return;
    }
    try {
      var parsed = JSON.parse(UTF8ToString(args));
      if (Array.isArray(parsed)) list = parsed.map(String);
    } catch (err) {}
    var call = function() {
      try {
        window[n].apply(window, list);
      } catch (err) {
        console.error('latchkey: the bridge function ' + n + ' failed: ' + err);
      }
    };
    // The save the game writes as it starts would be stored while the title
    // still draws: it waits for the first complete frame (as on the desktop).
    if (n === 'SyncFiles' && !LK.firstFrameMarked) LK.holdSync(call);
    else call();
  },

  // The host the page's URL parser reads in an http(s) address, written to
  // `out`: 0, or -1 when it refuses the address or reads another scheme.
  lkjs_url_host: function(url, out, size) {
    try {
      var u = new URL(UTF8ToString(url));
      if (u.protocol !== 'http:' && u.protocol !== 'https:') return -1;
      if (lengthBytesUTF8(u.hostname) + 1 > size) return -1;
      stringToUTF8(u.hostname, out, size);
      return 0;
    } catch (err) {
      return -1;
    }
  },

  // window.open throws on an address the page's parser refuses, and a page
  // may replace it; either must not unwind through the game's frame.
  lkjs_open_url: function(url) {
    var u = UTF8ToString(url);
    try {
      window.open(u, '_blank', 'noopener,noreferrer');
    } catch (err) {
      console.error('latchkey: the page could not open ' + JSON.stringify(u) + ': ' + err);
    }
  },

  lkjs_log: function(level, text) {
    var t = UTF8ToString(text);
    if (level === 2) console.error(t);
    else if (level === 1) console.warn(t);
    else console.log(t);
  },

  lkjs_vibrate: function() {
    if (navigator.vibrate) navigator.vibrate(100);
  },

  lkjs_set_cursor: function(image, hotX, hotY) {
    LK.init();
    var canvas = LK.canvas, img = LK.images[image], tries = 0;
    if (!img) { canvas.style.cursor = ''; return; }
    var apply = function() {
      if (img.failed) { canvas.style.cursor = ''; return; }
      if (!img.ready) { if (++tries < 100) setTimeout(apply, 20); return; }
      var c = LK.newCanvas(img.width, img.height);
      c.getContext('2d').drawImage(img.source, 0, 0);
      canvas.style.cursor = 'url("' + c.toDataURL('image/png') + '") ' + (hotX | 0) + ' ' + (hotY | 0) + ', auto';
    };
    apply();
  },

  lkjs_ready: function() {
    Module['gameReady'] = true;
    if (Module['onGameReady']) Module['onGameReady']();
  },

  lkjs_fatal: function(text) {
    var t = UTF8ToString(text);
    console.error(t);
    if (Module['onFatal']) Module['onFatal'](t);
  },
};

autoAddDeps(LibraryLatchkey, '$LK');
mergeInto(LibraryManager['library'], LibraryLatchkey);
