// The page around the game: loading its files, the start click, the picture's scale, full
// screen, keys kept from the page, the save written as the page is left, and the lines that
// tell the player what went wrong.
'use strict';

(function () {
  var body = document.body;
  var screenBox = document.getElementById('screen');
  var canvas = document.getElementById('canvas');
  var fill = document.getElementById('fill');
  var start = document.getElementById('start');
  var again = document.getElementById('again');
  var fullButton = document.getElementById('fullscreen');
  var escapeNote = document.getElementById('escape-note');
  var problem = document.getElementById('problem');
  var pictureWidth = 640, pictureHeight = 480;
  // The game's picture is opaque and drawn whole every frame: made here, before the game asks
  // for the canvas's context, so the browser need not blend it and can show each frame without
  // waiting for the rest of the page (a third of the page's main-thread time otherwise).
  canvas.getContext('2d', { alpha: false, desynchronized: true });

  function setState(state) { body.dataset.state = state; }

  // One line above the picture, in words for the player; the details go to the console.
  function showProblem(text) {
    if (!problem.hidden) return;  // the first problem is the one to mend
    problem.textContent = text;
    problem.hidden = false;
    fitPicture();
  }

  // The largest whole multiple of the picture that fits the window; the text under the picture
  // scrolls rather than cost a multiple. A window smaller than the picture gets it shrunk
  // smoothly, so that its letters stay readable.
  function fitPicture() {
    var full = document.fullscreenElement === screenBox;
    var above = problem.hidden ? 0 : problem.offsetHeight + 8;
    var roomW = full ? window.innerWidth : document.documentElement.clientWidth - 16;
    var roomH = full ? window.innerHeight : window.innerHeight - 24 - above;
    var fit = Math.min(roomW / pictureWidth, roomH / pictureHeight);
    var scale = fit >= 1 ? Math.floor(fit) : Math.max(fit, 0.25);
    canvas.style.width = Math.round(pictureWidth * scale) + 'px';
    canvas.style.height = Math.round(pictureHeight * scale) + 'px';
    canvas.style.imageRendering = scale < 1 ? 'auto' : '';
  }

  // Full screen: where the browser can lock the keyboard, every key reaches the game (Ctrl+W
  // and the like included) and holding Esc leaves full screen; elsewhere Esc leaves it.
  var keysLocked = false;
  window.addEventListener('resize', fitPicture);
  document.addEventListener('fullscreenchange', function () {
    fitPicture();
    if (document.fullscreenElement !== screenBox) {
      keysLocked = false;
      escapeNote.textContent = '';
      if (navigator.keyboard && navigator.keyboard.unlock) navigator.keyboard.unlock();
    }
  });
  fitPicture();

  function toggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(function () {});
      return;
    }
    if (!screenBox.requestFullscreen) return;
    screenBox.requestFullscreen().then(function () {
      if (navigator.keyboard && navigator.keyboard.lock) {
        return navigator.keyboard.lock().then(function () {
          keysLocked = document.fullscreenElement === screenBox;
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

  // With the keys locked, holding Esc is the browser's way out of full screen, not the game's
  // Esc: the game gets Esc only when a short press is released, and nothing for a long one.
  var escapeHoldMs = 1000;
  var escapeDownAt = 0;
  var passingEscape = false;
  function passEscape(type) {
    var event = new KeyboardEvent(type, { key: 'Escape', code: 'Escape', bubbles: true,
      cancelable: true });
    // SDL reads the key's old numeric code, which a made event cannot be given otherwise.
    Object.defineProperty(event, 'keyCode', { get: function () { return 27; } });
    Object.defineProperty(event, 'which', { get: function () { return 27; } });
    passingEscape = true;
    try {
      (document.activeElement || canvas).dispatchEvent(event);
    } finally {
      passingEscape = false;
    }
  }
  // True when the event is an Esc held back from the game.
  function holdEscape(e) {
    if (e.key !== 'Escape' || passingEscape) return false;
    if (e.type === 'keydown') {
      if (!keysLocked && !escapeDownAt) return false;
      if (!escapeDownAt) escapeDownAt = performance.now();
    } else {
      if (!escapeDownAt) return false;
      var held = performance.now() - escapeDownAt;
      escapeDownAt = 0;
      if (held < escapeHoldMs && keysLocked && body.dataset.state === 'running') {
        passEscape('keydown');
        setTimeout(function () { passEscape('keyup'); }, 50);
      }
    }
    e.preventDefault();
    e.stopImmediatePropagation();
    return true;
  }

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
    if (holdEscape(e)) return;
    if (body.dataset.state !== 'running' || pageKeys[e.key]) return;
    // In full screen with the keys locked they are all the game's, Ctrl+W included.
    if (!keysLocked && (e.ctrlKey || e.altKey || e.metaKey) && !gameKeysWithModifiers[e.key] &&
        ['Control', 'Alt', 'Shift', 'Meta'].indexOf(e.key) < 0) return;
    e.preventDefault();
  }, true);
  window.addEventListener('keyup', function (e) {
    if (holdEscape(e)) return;
    if (body.dataset.state === 'running' && !pageKeys[e.key]) e.preventDefault();
  }, true);

  // A device with a touch screen and no fine pointer most likely has no keyboard either.
  function tellNoKeyboard() { document.getElementById('no-keyboard').hidden = false; }
  if (window.matchMedia && matchMedia('(pointer: coarse)').matches &&
      !matchMedia('(any-pointer: fine)').matches) tellNoKeyboard();
  window.addEventListener('touchstart', tellNoKeyboard, { once: true, passive: true });

  // On a web page nobody quits: the tab is hidden, reloaded or closed. Each of those counts as
  // leaving the game, which writes its save then as it does on quitting (and the save is
  // copied to the browser). Leaving during a round, or before the save is in the browser, asks
  // first: a throw with right Ctrl beside player two's W is Ctrl+W.
  function leaving() {
    if (body.dataset.state === 'running' && Module._quindle_page_left) Module._quindle_page_left();
  }
  document.addEventListener('visibilitychange', function () {
    if (document.hidden) leaving();
  });
  window.addEventListener('pagehide', leaving);
  window.addEventListener('beforeunload', function (e) {
    if (body.dataset.state !== 'running') return;
    leaving();
    if (Module.quindleInRound || (Module.quindleSaveUnwritten && Module.quindleSaveUnwritten())) {
      e.preventDefault();
      e.returnValue = '';
    }
  });

  // --- loading: the game's three files fetched here, each counted in the bar ---
  var files = ['quindle.js', 'quindle.wasm', 'quindle.data'];
  var counts = {};
  var failed = false;
  var reload = 'Reload the page to try again.';
  function fail(text, detail) {
    if (detail !== undefined) console.error(text, detail);
    if (failed) return;
    failed = true;
    setState('failed');
    document.getElementById('loading').hidden = true;
    showProblem(text);
  }
  function showCounts() {
    var done = 0, total = 0;
    files.forEach(function (name) {
      var c = counts[name];
      if (c) {
        done += c.done;
        total += Math.max(c.total, c.done);
      }
    });
    if (total > 0) fill.style.width = (100 * done / total).toFixed(1) + '%';
  }
  function damaged(name, detail) {
    return { text: 'The game could not be loaded: ' + name + ' arrived damaged or cut short. ' +
      reload, detail: detail };
  }
  // The file's bytes, counted as they arrive.
  function fetchCounted(name) {
    return fetch(name, { cache: 'no-cache' }).catch(function (error) {
      throw { text: 'The game could not be loaded: ' + name + ' could not be fetched. ' + reload,
        detail: error };
    }).then(function (response) {
      if (!response.ok) {
        throw { text: 'The game could not be loaded: ' + name + (response.status === 404
          ? ' is missing from the server. ' : ' was refused by the server (' + response.status +
          '). ') + reload, detail: response.status + ' ' + response.statusText };
      }
      var c = counts[name] = { done: 0, total: Number(response.headers.get('Content-Length')) || 0 };
      var parts = [];
      var reader = response.body.getReader();
      var read = function () {
        return reader.read().then(function (step) {
          if (step.done) return;
          parts.push(step.value);
          c.done += step.value.length;
          showCounts();
          return read();
        });
      };
      return read().catch(function (error) { throw damaged(name, error); }).then(function () {
        if (c.total && c.done !== c.total) throw damaged(name, c.done + ' of ' + c.total + ' bytes');
        var bytes = new Uint8Array(c.done);
        var at = 0;
        parts.forEach(function (part) {
          bytes.set(part, at);
          at += part.length;
        });
        return bytes;
      });
    });
  }

  function load() {
    if (location.protocol === 'file:') {
      fail('The game cannot run from a file opened in the browser: serve the folder with ' +
        'make serve and open the address it prints.');
      return;
    }
    files.forEach(function (name) { counts[name] = { done: 0, total: 0 }; });
    var wasm = fetchCounted('quindle.wasm').then(function (bytes) {
      return WebAssembly.compile(bytes).catch(function (error) { throw damaged('quindle.wasm', error); });
    });
    wasm.catch(function (error) { fail(error.text, error.detail); });
    Module.instantiateWasm = function (imports, receive) {
      wasm.then(function (module) {
        return WebAssembly.instantiate(module, imports).then(function (instance) {
          receive(instance, module);
        }, function (error) { fail(damaged('quindle.wasm').text, error); });
      }, function () {});
      return {};
    };
    Promise.all([fetchCounted('quindle.js'), fetchCounted('quindle.data')]).then(function (got) {
      var data = got[1];
      // The runtime asks for the packed pictures and sounds by name and size.
      Module.getPreloadedPackage = function (name, size) {
        if (data.length !== size) fail(damaged('quindle.data').text, data.length + ' of ' + size);
        return failed ? null : data.buffer;
      };
      var tag = document.createElement('script');
      tag.src = URL.createObjectURL(new Blob([got[0]], { type: 'text/javascript' }));
      tag.onload = function () {
        if (!Module.callMain) fail(damaged('quindle.js').text, 'it ran without starting the game');
      };
      document.body.appendChild(tag);
    }).catch(function (error) { fail(error.text, error.detail); });
  }

  window.Module = {
    canvas: canvas,
    locateFile: function (name) { return name; },
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    // The packed pictures and sounds are counted as they arrive here, not by the runtime.
    setStatus: function () {},
    onRuntimeInitialized: function () {
      if (failed) return;
      fill.style.width = '100%';
      document.getElementById('loading').hidden = true;
      start.hidden = false;
      setState('ready');
      if (window.performance && performance.mark) performance.mark('quindle-ready');
    },
    quindleSaveKept: function (ok) { body.dataset.saved = ok ? 'kept' : 'failed'; },
    quindleSaveFailed: function (reason) {
      body.dataset.saved = 'failed';
      showProblem('The high score and the options cannot be kept in this browser (' + reason +
        '): they last only until the page is closed.');
    },
    quindleEnded: function () {
      setState('ended');
      again.hidden = false;
      if (document.fullscreenElement) document.exitFullscreen().catch(function () {});
    },
    onAbort: function (what) {
      console.error('the game stopped:', what);
      setState('failed');
      showProblem('The game stopped because of an error. Reload the page to start it again.');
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

  // After quitting, the farewell stays on the picture and this button starts the game again.
  again.addEventListener('click', function () { location.reload(); });

  load();
})();
