// The host page's side of the game, as a game portal's page would provide
// it: the module's set-up, the five bridge functions the game calls by name,
// the call into the game with the page's domain, and save export/import.
'use strict';

var Module = {
  canvas: document.getElementById('canvas'),
  // ?scene=NAME picks another scene packaged with the build.
  arguments: (function() {
    var name = new URLSearchParams(location.search).get('scene');
    return name && /^[A-Za-z0-9_-]{1,64}$/.test(name) ? [name] : [];
  })(),
  onGameReady: function() {
    // The page tells the game on which portal it runs: its own host name.
    Module.vexa_call(location.hostname);
  },
  onFirstFrame: function() {
    var loading = document.getElementById('loading');
    if (loading) loading.hidden = true;
  },
  onFatal: function(text) {
    var el = document.getElementById('fatal');
    el.textContent = text;
    el.style.display = 'block';
  },
};

// ---- start-up files

// The WebP test and the title screen's files, which the page's head started
// (index.html: latchkeyEarly), are handed to the game: pre.js waits for the
// test, the back end takes the files over. The page's icon and loading
// picture are shown from the same fetch.
(function() {
  var early = window.latchkeyEarly;
  if (!early) return; // the head's script did not run: the game fetches what it shows
  Module.webpTest = early.webpTest.then(function(ok) { Module.webp = ok; });
  Module.earlyFiles = early.files;
  early.files.forEach(function(e) {
    e.blob.then(function(b) {
      var url = URL.createObjectURL(b);
      if (e.uses.indexOf('icon') >= 0) document.querySelector('link[rel=icon]').href = url;
      var loading = document.getElementById('loading');
      if (e.uses.indexOf('loading') >= 0 && loading) loading.style.backgroundImage = 'url("' + url + '")';
    }, function() {});
  });
})();

// ---- bridge functions

// Writes the persistent folder to IndexedDB. Saves come quickly one after
// another; one sync runs at a time and a request during it runs once more
// afterwards, so the last save always reaches the database. A full disk can
// leave a sync without an answer: it is given up after SYNC_TIMEOUT_MS, so
// later saves are tried again. Whenever IndexedDB does not take the save,
// a copy goes to localStorage (read back at start-up, pre.js). The player is
// told when no store confirmed the save: both refused it, or IndexedDB gave
// no answer (localStorage is on the same disk and cannot confirm a write).
// Until a sync succeeds again it is retried, at growing intervals.
var SYNC_TIMEOUT_MS = 4000;
var SYNC_RETRY_MS = [5000, 15000, 60000];
var syncState = { running: false, again: false, waiters: [], retry: null, failures: 0 };
function SyncFiles(done) {
  if (typeof done === 'function') syncState.waiters.push(done);
  if (syncState.running) { syncState.again = true; return; }
  clearTimeout(syncState.retry);
  syncState.retry = null;
  syncState.running = true;
  var settled = false, timer = null;
  var finish = function(err, timedOut) {
    if (settled) return; // the late answer of a sync given up
    settled = true;
    clearTimeout(timer);
    syncState.running = false;
    var failure = syncOutcome(err, timedOut);
    if (syncState.again) { syncState.again = false; SyncFiles(); return; }
    var waiters = syncState.waiters;
    syncState.waiters = [];
    waiters.forEach(function(w) { w(failure); });
    if (failure) {
      var delay = SYNC_RETRY_MS[Math.min(syncState.failures, SYNC_RETRY_MS.length) - 1];
      syncState.retry = setTimeout(function() { syncState.retry = null; SyncFiles(); }, delay);
    }
  };
  timer = setTimeout(function() {
    finish('no answer within ' + SYNC_TIMEOUT_MS / 1000 + ' s', true);
  }, SYNC_TIMEOUT_MS);
  try {
    Module.FS.syncfs(false, function(err) { finish(err || null, false); });
  } catch (err) {
    finish(err, false);
  }
}

// Logs how a sync went and shows or hides the notice; null when the save is
// kept, else why not.
function syncOutcome(err, timedOut) {
  var path = Module.gameReady ? Module.savePath() : '';
  if (!err) {
    syncState.failures = 0;
    if (path) Module.dropLocalCopy(path);
    saveNotice(false);
    console.log('SyncFiles: stored');
    return null;
  }
  console.warn('SyncFiles: IndexedDB did not store the saved files: ' + err);
  var why = path ? Module.keepLocalCopy(path) : 'the game has not started';
  if (!why) console.log('SyncFiles: stored in localStorage');
  if (!why && !timedOut) {
    syncState.failures = 0;
    saveNotice(false);
    return null;
  }
  var failure = 'IndexedDB: ' + err + (why ? '; localStorage: ' + why : ' (a copy is in localStorage)');
  console.error('SyncFiles: the saved files could not be stored: ' + failure);
  syncState.failures++;
  saveNotice(true);
  return failure;
}

function saveNotice(shown) {
  document.getElementById('save-notice').hidden = !shown;
  document.getElementById('bar').classList.toggle('notice', shown);
}

var adTimer = null;
function showAd(fn, network) {
  console.log(fn + ': showing an advertisement of the ' + network + ' network');
  document.getElementById('ad-network').textContent = network;
  document.getElementById('ad-overlay').classList.add('shown');
  clearTimeout(adTimer);
  adTimer = setTimeout(closeAd, 5000);
  return network;
}
function closeAd() {
  clearTimeout(adTimer);
  document.getElementById('ad-overlay').classList.remove('shown');
}
document.getElementById('ad-close').addEventListener('click', closeAd);

function gd_ad_fun() { return showAd('gd_ad_fun', 'gd'); }
function a4g_ad_fun() { return showAd('a4g_ad_fun', 'a4g'); }
function adinplay_ad_fun() { return showAd('adinplay_ad_fun', 'adinplay'); }
function cpm_ad_fun() { return showAd('cpm_ad_fun', 'cpm'); }

// ---- save export and import

function saveMessage(text, isError) {
  var el = document.getElementById('save-message');
  el.textContent = text;
  el.className = isError ? 'error' : '';
}

document.getElementById('save-export').addEventListener('click', function() {
  if (!Module.gameReady) return saveMessage('The game has not started yet.', true);
  var path = Module.savePath(), bytes;
  try {
    bytes = Module.FS.readFile(path);
  } catch (err) {
    return saveMessage('There is no save yet.', true);
  }
  var a = document.createElement('a');
  a.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
  a.download = path.split('/').pop();
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(function() { URL.revokeObjectURL(a.href); }, 1000);
  saveMessage('Save exported.', false);
});

document.getElementById('save-import').addEventListener('change', function(e) {
  var input = e.target, file = input.files && input.files[0];
  input.value = '';
  if (!file) return;
  if (!Module.gameReady) return saveMessage('The game has not started yet.', true);
  if (file.size > 1024 * 1024) return saveMessage('Not imported: the file is too large to be a save file.', true);
  file.arrayBuffer().then(function(buf) {
    // The game's own save reader decides; anything it refuses leaves the save as it was.
    var error = Module.importSave(new Uint8Array(buf));
    if (error) return saveMessage('Not imported: ' + error, true);
    saveMessage('Save imported; restarting.', false);
    SyncFiles(function(err) {
      if (err) return saveMessage('The imported save could not be stored: ' + err, true);
      location.reload();
    });
  }, function() {
    saveMessage('Not imported: the file could not be read.', true);
  });
});
