// The page around the game: loading, the start click, the picture's scale, full screen, keys
// kept from the page, and the save copied to the browser when the tab is hidden.
'use strict';

(function () {
  var body = document.body;
  var screenBox = document.getElementById('screen');
  var canvas = document.getElementById('canvas');
  var fill = document.getElementById('fill');
  var status = document.getElementById('status');
  var start = document.getElementById('start');
  var fullButton = document.getElementById('fullscreen');
  var escapeNote = document.getElementById('escape-note');
  var problem = document.getElementById('problem');
  var pictureWidth = 640, pictureHeight = 480;
  // The game's picture is opaque and drawn whole every frame: made here, before the game asks
  // for the canvas's context, so the browser need not blend it and can show each frame without
  // waiting for the rest of the page (a third of the page's main-thread time otherwise).
  canvas.getContext('2d', { alpha: false, desynchronized: true });

  function setState(state) { body.dataset.state = state; }

  function showProblem(text) {
    problem.textContent = text;
    problem.hidden = false;
  }

  // The largest whole multiple of the picture that fits; a screen smaller than the picture
  // gets it shrunk to fit.
  function fitPicture() {
    var full = document.fullscreenElement === screenBox;
    var roomW = full ? window.innerWidth : document.documentElement.clientWidth - 16;
    var roomH = full ? window.innerHeight : window.innerHeight - 100;
    var fit = Math.min(roomW / pictureWidth, roomH / pictureHeight);
    var scale = fit >= 1 ? Math.floor(fit) : Math.max(fit, 0.25);
    canvas.style.width = pictureWidth * scale + 'px';
    canvas.style.height = pictureHeight * scale + 'px';
  }
  window.addEventListener('resize', fitPicture);
  document.addEventListener('fullscreenchange', function () {
    fitPicture();
    if (document.fullscreenElement !== screenBox) {
      escapeNote.textContent = '';
      if (navigator.keyboard && navigator.keyboard.unlock) navigator.keyboard.unlock();
    }
  });
  fitPicture();

  // Full screen: where the browser can lock the keyboard, Esc reaches the game and holding it
  // leaves full screen; elsewhere Esc leaves full screen.
  function toggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(function () {});
      return;
    }
    if (!screenBox.requestFullscreen) return;
    screenBox.requestFullscreen().then(function () {
      if (navigator.keyboard && navigator.keyboard.lock) {
        return navigator.keyboard.lock(['Escape']).then(function () {
          escapeNote.textContent = 'Hold Esc to leave full screen.';
        });
      }
      escapeNote.textContent = 'Esc leaves full screen; the game does not see it there.';
    }).catch(function () {
      escapeNote.textContent = 'Esc leaves full screen; the game does not see it there.';
    });
  }
  fullButton.addEventListener('click', function () {
    toggleFullScreen();
    fullButton.blur();  // Space and Enter belong to the game, not to this button
  });

  // The game's keys must not scroll the page or reach its buttons. Keys with Ctrl, Alt or
  // the system key (other than the game's own) keep what the browser does with them.
  var pageKeys = { F5: true, F12: true };
  var gameKeysWithModifiers = { ArrowUp: true, ArrowDown: true, ArrowLeft: true,
    ArrowRight: true, ' ': true, Enter: true };
  window.addEventListener('keydown', function (e) {
    if (e.key === 'F11') {
      e.preventDefault();
      if (!e.repeat) toggleFullScreen();
      return;
    }
    if (body.dataset.state !== 'running' || pageKeys[e.key]) return;
    if ((e.ctrlKey || e.altKey || e.metaKey) && !gameKeysWithModifiers[e.key] &&
        ['Control', 'Alt', 'Shift', 'Meta'].indexOf(e.key) < 0) return;
    e.preventDefault();
  }, true);
  window.addEventListener('keyup', function (e) {
    if (body.dataset.state === 'running' && !pageKeys[e.key]) e.preventDefault();
  }, true);

  // A device with a touch screen and no fine pointer most likely has no keyboard either.
  function tellNoKeyboard() { document.getElementById('no-keyboard').hidden = false; }
  if (window.matchMedia && matchMedia('(pointer: coarse)').matches &&
      !matchMedia('(any-pointer: fine)').matches) tellNoKeyboard();
  window.addEventListener('touchstart', tellNoKeyboard, { once: true, passive: true });

  // Hiding the tab copies the save the game last wrote; the game pauses its round itself.
  document.addEventListener('visibilitychange', function () {
    if (document.hidden && window.Module && Module.quindleKeepSave) Module.quindleKeepSave();
  });

  window.Module = {
    canvas: canvas,
    print: function (text) { console.log(text); },
    printErr: function (text) {
      console.warn(text);
      showProblem(text);
    },
    // "Downloading data... (done/total)" while the packed pictures and sounds arrive.
    setStatus: function (text) {
      var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
      if (m) fill.style.width = (100 * Number(m[1]) / Number(m[2])).toFixed(1) + '%';
    },
    onRuntimeInitialized: function () {
      fill.style.width = '100%';
      document.getElementById('loading').hidden = true;
      start.hidden = false;
      setState('ready');
      if (window.performance && performance.mark) performance.mark('quindle-ready');
    },
    quindleSaveKept: function (ok) { body.dataset.saved = ok ? 'kept' : 'failed'; },
    quindleEnded: function () {
      setState('ended');
      if (document.fullscreenElement) document.exitFullscreen().catch(function () {});
    },
    onAbort: function (what) {
      setState('failed');
      showProblem('The game stopped: ' + what);
    }
  };

  // The click that starts the game is the one browsers want before a page may play sound:
  // the game's sound opens inside it.
  start.addEventListener('click', function () {
    if (body.dataset.state !== 'ready') return;
    setState('running');
    canvas.focus();
    fitPicture();
    Module.callMain(['--data', '/game']);
  });

  window.addEventListener('error', function (e) {
    if (e.target && e.target.tagName === 'SCRIPT') {
      status.textContent = 'The game could not be loaded.';
    }
  }, true);
})();
