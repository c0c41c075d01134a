// Put before the game's own JavaScript (emcc --pre-js): the save folder kept in the browser's
// IndexedDB, and the calls the platform makes into the page (platform/web_page.cpp).
var quindleSave = { loaded: false, running: false, again: false };

// Copies the save folder as the game last wrote it into IndexedDB; one copy at a time, and one
// more after it when asked again meanwhile.
function quindleKeepSave() {
  if (!quindleSave.loaded) return;  // before the stored save is read back, a copy would erase it
  if (quindleSave.running) {
    quindleSave.again = true;
    return;
  }
  quindleSave.running = true;
  FS.syncfs(false, function (error) {
    quindleSave.running = false;
    if (error) Module.printErr('the save could not be kept in this browser: ' + error);
    if (quindleSave.again) {
      quindleSave.again = false;
      quindleKeepSave();
    } else if (Module.quindleSaveKept) {
      Module.quindleSaveKept(!error);
    }
  });
}

Module.quindleKeepSave = quindleKeepSave;
Module.quindleSaveWritten = quindleKeepSave;
Module.preRun = [].concat(Module.preRun || [], function () {
  // The game keeps its save in $XDG_DATA_HOME/quindle/ when its pictures come from --data.
  FS.mkdir('/save');
  FS.mount(IDBFS, {}, '/save');
  ENV.XDG_DATA_HOME = '/save';
  addRunDependency('quindle-save');
  FS.syncfs(true, function (error) {
    if (error) Module.printErr('the saved game could not be read back: ' + error);
    quindleSave.loaded = true;
    removeRunDependency('quindle-save');
  });
});
