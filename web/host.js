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
  onFatal: function(text) {
    var el = document.getElementById('fatal');
    el.textContent = text;
    el.style.display = 'block';
  },
};

// ---- bridge functions

// Writes the persistent folder to IndexedDB. Saves come quickly one after
// another; one sync runs at a time and a request during it runs once more
// afterwards, so the last save always reaches the database.
var syncState = { running: false, again: false, waiters: [] };
function SyncFiles(done) {
  if (typeof done === 'function') syncState.waiters.push(done);
  if (syncState.running) { syncState.again = true; return; }
  syncState.running = true;
  Module.FS.syncfs(false, function(err) {
    syncState.running = false;
    if (err) console.error('SyncFiles: the saved files could not be stored: ' + err);
    else console.log('SyncFiles: stored');
    if (syncState.again) { syncState.again = false; SyncFiles(); return; }
    var waiters = syncState.waiters;
    syncState.waiters = [];
    waiters.forEach(function(w) { w(err || null); });
  });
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
