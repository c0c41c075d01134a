// Put before the game's own JavaScript (emcc --pre-js): the save folder kept in the browser's
// IndexedDB, and the calls the platform makes into the page (platform/web_page.cpp).
//
// The folder lives in memory while the game runs; a copy goes to IndexedDB after every save
// the game writes. The copy never holds the game up: the game writes and goes on, the copy
// ends (stored, refused or given up after a few seconds) on its own, and a copy that fails is
// told to the page once. The database is laid out as earlier builds of the page laid it out
// (one entry per file and folder, keyed by path), so a save kept by them is read back.
var quindleSave = {
  folder: '/save',
  dbName: '/save', dbVersion: 21, storeName: 'FILE_DATA',
  db: null,          // the open database; null while opening and when the browser keeps none
  loaded: false,     // the stored save was read back (or there is none to read)
  kept: {},          // path -> Uint8Array (a file) or null (a folder): what IndexedDB holds
  copying: false,
  refused: false,    // the last copy failed
  again: false,
  answerMs: 5000,    // how long a copy or the opening may take before it counts as failed
};

// The folder as the game left it: path -> bytes for a file, null for a folder.
function quindleSaveFolder() {
  var entries = {};
  var walk = function (dir) {
    FS.readdir(dir).forEach(function (name) {
      if (name === '.' || name === '..') return;
      var path = dir + '/' + name;
      var mode = FS.stat(path).mode;
      if (FS.isDir(mode)) {
        entries[path] = null;
        walk(path);
      } else if (FS.isFile(mode)) {
        entries[path] = FS.readFile(path);
      }
    });
  };
  walk(quindleSave.folder);
  return entries;
}

function quindleSameBytes(a, b) {
  if (a === null || b === null || a === undefined || b === undefined) return a === b;
  if (a.length !== b.length) return false;
  for (var i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
  return true;
}

// The folder's changes since the last copy: [paths to put, paths to delete], both sorted.
function quindleSaveChanges(now) {
  var put = Object.keys(now).filter(function (path) {
    return !(path in quindleSave.kept) || !quindleSameBytes(now[path], quindleSave.kept[path]);
  }).sort();
  var gone = Object.keys(quindleSave.kept).filter(function (path) { return !(path in now); });
  return [put, gone.sort().reverse()];
}

// True when the game has written something that is not in IndexedDB yet (or on its way). A
// browser that refused the last copy is not asked to wait for the next: the page has said why.
function quindleSaveUnwritten() {
  if (!quindleSave.loaded || !quindleSave.db) return false;
  if (quindleSave.copying) return true;
  if (quindleSave.refused) return false;
  var changes = quindleSaveChanges(quindleSaveFolder());
  return changes[0].length + changes[1].length > 0;
}

// Words for the player from what IndexedDB gave as the reason.
function quindleSaveReason(error) {
  var name = error && error.name ? error.name : String(error || '');
  if (/Quota/i.test(name)) return 'the browser\'s storage for this page is full';
  if (name === 'timeout') return 'the browser did not answer';
  if (name === 'missing') return 'this browser keeps no data for this page';
  return 'the browser refused it';
}

function quindleSaveFailed(error) {
  if (error && error.name !== 'missing') console.warn('the save was not stored:', error);
  if (Module.quindleSaveFailed) Module.quindleSaveFailed(quindleSaveReason(error));
}

// Copies the folder as the game last wrote it into IndexedDB; one copy at a time, and one more
// after it when asked again meanwhile.
function quindleKeepSave() {
  if (!quindleSave.loaded) return;  // before the stored save is read back, a copy would erase it
  if (!quindleSave.db) {
    if (Module.quindleSaveKept) Module.quindleSaveKept(false);
    return;
  }
  if (quindleSave.copying) {
    quindleSave.again = true;
    return;
  }
  var now = quindleSaveFolder();
  var changes = quindleSaveChanges(now);
  if (changes[0].length + changes[1].length === 0) {
    if (Module.quindleSaveKept) Module.quindleSaveKept(true);
    return;
  }
  quindleSave.copying = true;
  var ended = false;
  var timer = 0;
  var end = function (error) {
    if (ended) return;
    ended = true;
    clearTimeout(timer);
    quindleSave.copying = false;
    quindleSave.refused = !!error;
    if (error) {
      quindleSaveFailed(error);
    } else {
      changes[0].forEach(function (path) { quindleSave.kept[path] = now[path]; });
      changes[1].forEach(function (path) { delete quindleSave.kept[path]; });
    }
    if (quindleSave.again) {
      quindleSave.again = false;
      quindleKeepSave();
    } else if (Module.quindleSaveKept) {
      Module.quindleSaveKept(!error);
    }
  };
  // A transaction the browser neither finishes nor aborts must not keep the copy for ever.
  timer = setTimeout(function () { end({ name: 'timeout' }); }, quindleSave.answerMs);
  try {
    var transaction = quindleSave.db.transaction([quindleSave.storeName], 'readwrite');
    transaction.oncomplete = function () { end(null); };
    // A refused write aborts the transaction; the abort's error says why (a full quota).
    transaction.onabort = function () { end(transaction.error || { name: 'abort' }); };
    transaction.onerror = function (e) { e.preventDefault(); };
    var store = transaction.objectStore(quindleSave.storeName);
    changes[0].forEach(function (path) {
      var stat = FS.stat(path);
      var entry = { timestamp: stat.mtime, mode: stat.mode };
      if (now[path] !== null) entry.contents = now[path];
      store.put(entry, path);
    });
    changes[1].forEach(function (path) { store.delete(path); });
    // Sent now, not at the end of this task: the copy made as the page is left must reach
    // the browser before the page goes.
    if (transaction.commit) transaction.commit();
  } catch (error) {
    end(error);
  }
}

// Reads the stored folder back into memory, then lets the game start: at once when the browser
// keeps nothing, and after a few seconds at most when it does not answer.
function quindleReadSave(done) {
  var finished = false;
  var finish = function (error) {
    if (finished) return;
    finished = true;
    clearTimeout(timer);
    if (error) quindleSaveFailed(error);
    quindleSave.kept = quindleSaveFolder();
    quindleSave.loaded = true;
    done();
  };
  var timer = setTimeout(function () {
    quindleSave.db = null;
    finish({ name: 'timeout' });
  }, quindleSave.answerMs);
  var request;
  try {
    if (typeof indexedDB === 'undefined' || !indexedDB) return finish({ name: 'missing' });
    request = indexedDB.open(quindleSave.dbName, quindleSave.dbVersion);
  } catch (error) {
    return finish(error);
  }
  request.onupgradeneeded = function () {
    var db = request.result;
    var store = db.objectStoreNames.contains(quindleSave.storeName)
      ? request.transaction.objectStore(quindleSave.storeName)
      : db.createObjectStore(quindleSave.storeName);
    if (!store.indexNames.contains('timestamp')) {
      store.createIndex('timestamp', 'timestamp', { unique: false });
    }
  };
  request.onerror = function (e) {
    e.preventDefault();
    finish(request.error);
  };
  request.onsuccess = function () {
    if (finished) return;
    var db = request.result;
    var entries = [];
    try {
      var transaction = db.transaction([quindleSave.storeName], 'readonly');
      transaction.onabort = function () { finish(transaction.error || { name: 'abort' }); };
      transaction.oncomplete = function () {
        // Folders before the files in them.
        entries.sort(function (a, b) { return a.path < b.path ? -1 : a.path > b.path ? 1 : 0; });
        try {
          entries.forEach(function (entry) {
            var value = entry.value || {};
            if (entry.path.indexOf(quindleSave.folder + '/') !== 0) return;
            if (FS.isDir(value.mode)) {
              FS.mkdirTree(entry.path);
            } else if (FS.isFile(value.mode) && value.contents) {
              FS.writeFile(entry.path, new Uint8Array(value.contents));
            }
          });
        } catch (error) {
          console.warn('the stored save could not be read back:', error);
        }
        quindleSave.db = db;
        finish(null);
      };
      transaction.objectStore(quindleSave.storeName).openCursor().onsuccess = function (e) {
        var cursor = e.target.result;
        if (!cursor) return;
        entries.push({ path: String(cursor.key), value: cursor.value });
        cursor.continue();
      };
    } catch (error) {
      finish(error);
    }
  };
}

Module.quindleKeepSave = quindleKeepSave;
Module.quindleSaveWritten = quindleKeepSave;
Module.quindleSaveUnwritten = quindleSaveUnwritten;
Module.preRun = [].concat(Module.preRun || [], function () {
  // The game keeps its save in $XDG_DATA_HOME/quindle/ when its pictures come from --data.
  FS.mkdir(quindleSave.folder);
  ENV.XDG_DATA_HOME = quindleSave.folder;
  addRunDependency('quindle-save');
  quindleReadSave(function () { removeRunDependency('quindle-save'); });
});
