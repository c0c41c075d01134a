// The web page played in a real browser: Debian's Chromium, headless. Loads the page from a
// server on this machine, starts the game, and reads the picture from screenshots. One line is
// printed a case:
// - a player's visit: the title, the main menu, a round with bags thrown by the keys, Esc back
//   to the title, the page never scrolled by the game's keys; the full-screen button and F11 to
//   full screen and back, with the right word on Esc; hiding the tab pauses a round; a joypad
//   (a stand-in for the browser's gamepad interface) opens the menu; an option changed, the
//   game quit from its title, the farewell's button starting it again with the option as set;
//   a touch device told that the game needs a keyboard or a joypad; no console errors;
// - the page left without quitting (reloaded; hidden and closed): the option changed is kept;
// - a save the browser cannot keep (its storage full on quitting and on a new high score, no
//   IndexedDB at all): the game goes on and the page says so;
// - Esc in full screen with the keys locked: held, it leaves full screen and the game sees
//   nothing; a short press reaches the game;
// - leaving the page during a round asks first;
// - a file that fails to load (missing, cut short, the page opened from disk) is named on the
//   page, and the loading bar counts quindle.wasm too;
// - small and large windows: the picture's scale, shrunk smoothly below one.
//   node web/test/play_test.js [build-web] [folder for the screenshots] [case name part]
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const { execFileSync, spawn } = require('child_process');
const { openBrowser, serve, sleep, waitFor } = require('./browser.js');
const { readPng } = require('./png.js');

const folder = path.resolve(process.argv[2] || 'build-web');
const shots = process.argv[3] ? path.resolve(process.argv[3]) : path.join(folder, '.test-shots');
const only = process.argv[4] || '';
const wholeTestMs = 15 * 60 * 1000;

// Where things are on the game's 640 x 480 picture.
const bigLogo = [80, 130, 555, 240];     // the title's logo
const smallLogo = [220, 30, 420, 80];    // the round's title above the hold
const hold = [150, 235, 540, 345];       // the hold's floor, where thrown bags land
const pauseBanner = [200, 175, 440, 255];  // the pause screen's title and banner
const backdrop = [0, 395, 640, 455];     // bare background below the menu rows
const farewell = [100, 228, 540, 252];   // the farewell line
const mainRows = [334, 346, 358, 382];   // SINGLE PLAYER, TWO PLAYER BATTLE, OPTIONS, BACK
const optionRows = [310, 322, 334, 346, 358, 370, 394];  // MUSIC, BACKGROUND, ... BACK
const rowOptions = 2, rowBackground = 1;

const saturated = ([r, g, b]) => Math.max(r, g, b) - Math.min(r, g, b) > 90;
const light = ([r, g, b]) => Math.min(r, g, b) > 200;
const notBlack = ([r, g, b]) => r + g + b > 30;
const text = ([r, g, b]) => Math.min(r, g, b) > 100 && Math.max(r, g, b) - Math.min(r, g, b) < 30;

// The picture as the player sees it: a screenshot of the page (the canvas scaled by the page),
// read back at the game's own coordinates.
async function picture(page) {
  const box = await page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return { x: r.left, y: r.top, scale: r.width / 640 };
  });
  const png = readPng(await page.screenshot({ type: 'png', captureBeyondViewport: false }));
  const at = (x, y) => png.rgb(Math.floor(box.x + (x + 0.5) * box.scale),
    Math.floor(box.y + (y + 0.5) * box.scale));
  const count = ([x0, y0, x1, y1], test) => {
    let n = 0;
    for (let y = y0; y < y1; ++y) for (let x = x0; x < x1; ++x) if (test(at(x, y))) ++n;
    return n;
  };
  return { at, count };
}

const looks = {
  title: (p) => p.count(bigLogo, saturated) >= 12000,
  // The first and last rows are there, bright or dim (the title's blinking prompt is between).
  menu: (p) => looks.title(p) && p.count([180, mainRows[0], 460, mainRows[0] + 11], text) >= 30 &&
    p.count([180, mainRows[3], 460, mainRows[3] + 11], text) >= 20,
  round: (p) => p.count(smallLogo, saturated) >= 2000 && p.count(bigLogo, saturated) < 2000,
  options: (p) => p.count([180, optionRows[0], 460, optionRows[0] + 11], text) >= 20 &&
    p.count([180, optionRows[6], 460, optionRows[6] + 11], text) >= 10 &&
    highlighted(p, optionRows) >= 0,
  paused: (p) => p.count(pauseBanner, saturated) >= 2000 && p.count(smallLogo, saturated) < 200,
  backgroundOn: (p) => p.count(backdrop, notBlack) > 0.9 * 640 * 60,
  backgroundOff: (p) => p.count(backdrop, notBlack) < 0.02 * 640 * 60,
};

// The row drawn bright among dim ones, or -1.
function highlighted(p, rows) {
  const lit = rows.map((y) => p.count([180, y, 460, y + 11], light));
  const best = lit.indexOf(Math.max(...lit));
  const others = lit.filter((_, i) => i !== best);
  return lit[best] >= 20 && others.every((n) => n < lit[best] / 3) ? best : -1;
}

// A joypad of the standard layout as the browser's gamepad interface gives it, attached and
// pressed by the test.
function installTestPad() {
  const pad = {
    id: 'Test pad', index: 0, connected: true, mapping: 'standard', timestamp: 1,
    axes: [0, 0, 0, 0],
    buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })),
  };
  let attached = false;
  navigator.getGamepads = () => [attached ? pad : null, null, null, null];
  window.testPad = {
    attach() {
      attached = true;
      const event = new Event('gamepadconnected');
      event.gamepad = pad;
      window.dispatchEvent(event);
    },
    button(index, down) {
      pad.buttons[index] = { pressed: down, touched: down, value: down ? 1 : 0 };
      pad.timestamp += 1;
    },
  };
}


// A page of its own browser context (its own storage), watched for errors, with the moves a
// player makes on it.
async function openPlayer(browser, url, { viewport = { width: 1000, height: 700 }, before } = {}) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(viewport);
  const problems = [];
  const player = { page, context, problems, step: 'opening the page', url };
  page.on('console', (m) => {
    if (m.type() === 'error') problems.push(`console error while ${player.step}: ${m.text()}`);
  });
  page.on('pageerror', (e) => problems.push(`page error while ${player.step}: ${e.message}`));
  page.on('requestfailed', (r) => problems.push(`request failed: ${r.url()}`));
  page.on('response', (r) => {
    if (r.status() >= 400) problems.push(`${r.status()} for ${r.url()}`);
  });
  // The question before leaving is answered "leave" unless a case waits for it itself.
  player.dialogs = [];
  page.on('dialog', (d) => {
    player.dialogs.push(d.type());
    if (!player.keepDialogs) d.accept().catch(() => {});
  });
  if (before) await before(page);
  // The moves below are made on player.page, which a case may replace by another tab.

  player.picture = () => picture(player.page);
  player.see = async (name) => {
    const p = await picture(player.page);
    await player.page.screenshot({ path: path.join(shots, `${name}.png`), captureBeyondViewport: false });
    return p;
  };
  player.waitToSee = (what, test, ms) =>
    waitFor(what, async () => test(await picture(player.page)), ms, 200);
  // Menus read directions as held keys once a frame: held for a few frames, released before
  // the menu's repeat (150 ms).
  player.tap = async (key) => {
    if (key === 'pad button 0') {
      await player.page.evaluate(() => window.testPad.button(0, true));
      await sleep(100);
      await player.page.evaluate(() => window.testPad.button(0, false));
      return;
    }
    await player.page.keyboard.down(key);
    await sleep(100);
    await player.page.keyboard.up(key);
  };
  // A press the game may miss when the machine is busy (the screen still shows what it
  // showed) is made again; the wait for its effect is bounded each time.
  player.pressUntil = async (key, what, test, ms = 8000, tries = 3) => {
    for (let i = 1; ; ++i) {
      await player.tap(key);
      try {
        return await player.waitToSee(what, test, ms);
      } catch (error) {
        if (i >= tries) throw error;
      }
    }
  };
  // Moves a menu's cursor to the wanted row, looking after every press (a press may be
  // taken twice or not at all when the machine is busy).
  player.cursorTo = async (rows, wanted) => {
    for (let tries = 0; tries < 12; ++tries) {
      const at = highlighted(await picture(player.page), rows);
      if (at === wanted) return;
      await player.tap(at < wanted || at < 0 ? 'ArrowDown' : 'ArrowUp');
      await sleep(250);
    }
    throw new Error(`the menu's cursor did not reach row ${wanted}`);
  };
  player.startGame = async () => {
    await player.page.waitForSelector('#start:not([hidden])', { timeout: 60000 });
    await player.page.click('#start');
    await waitFor('the game to run', () =>
      player.page.evaluate(() => document.body.dataset.state === 'running'), 10000);
  };
  player.toTitle = async () => {
    await player.startGame();
    await player.waitToSee('the title after the splash', looks.title, 60000);
    await sleep(1500);  // the title's fade-in
  };
  player.problemLine = () => player.page.evaluate(() => {
    const line = document.getElementById('problem');
    return line.hidden ? '' : line.textContent;
  });
  player.switchBackgroundOff = async () => {
    await player.pressUntil('Space', 'the main menu', looks.menu);
    await player.cursorTo(mainRows, rowOptions);
    await player.pressUntil('Space', 'the options', looks.options);
    await player.cursorTo(optionRows, rowBackground);
    await player.pressUntil('Space', 'the background switched off', looks.backgroundOff);
  };
  player.close = () => context.close().catch(() => {});
  return player;
}

const notScrolled = async (page, after) => {
  const y = await page.evaluate(() => window.scrollY + document.scrollingElement.scrollTop);
  if (y !== 0) throw new Error(`the page scrolled (${y} px) after ${after}`);
};

// ---- a player's visit ----
async function playersVisit(browser, url) {
  const player = await openPlayer(browser, url, {
    before: (page) => page.evaluateOnNewDocument(installTestPad),
  });
  const { page, see, tap, pressUntil, waitToSee, cursorTo } = player;
  const step = (what) => { player.step = what; };

  step('opening the page on a touch screen');
  const touch = await player.context.newPage();
  await touch.setViewport({ width: 800, height: 600, hasTouch: true, isMobile: true });
  await touch.goto(url, { waitUntil: 'load', timeout: 60000 });
  if (!(await touch.evaluate(() => !document.getElementById('no-keyboard').hidden))) {
    throw new Error('a touch screen is not told that the game needs a keyboard');
  }
  await touch.close();

  step('loading the page');
  await page.goto(url, { waitUntil: 'load', timeout: 60000 });
  if (await page.evaluate(() => !document.getElementById('no-keyboard').hidden)) {
    throw new Error('a desktop is told it has no keyboard');
  }
  // Taller than the window, so that a key the page let through would scroll it.
  await page.evaluate(() => {
    const spacer = document.createElement('div');
    spacer.style.height = '3000px';
    document.body.appendChild(spacer);
  });
  step('waiting for the title');
  await player.toTitle();
  let p = await see('1-title');
  // The sound was opened inside the start click, so the browser lets it play.
  const sound = await page.evaluate(() =>
    Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'missing');
  if (sound !== 'running') throw new Error(`the sound is ${sound}, not running`);
  if (!looks.backgroundOn(p)) throw new Error('the title has no background');
  await notScrolled(page, 'the start');

  step('going full screen and back');
  const fullScreen = () => page.evaluate(() => {
    const full = document.fullscreenElement;
    return { id: full ? full.id : '', note: document.getElementById('escape-note').textContent,
      width: document.getElementById('canvas').getBoundingClientRect().width,
      lock: !!(navigator.keyboard && navigator.keyboard.lock) };
  });
  await page.click('#fullscreen');
  let full = await waitFor('full screen after the button', async () => {
    const f = await fullScreen();
    return f.id === 'screen' && f.note ? f : null;
  }, 10000);
  // Where the browser locks the keyboard, Esc reaches the game; the note says which holds.
  const wantedNote = full.lock ? 'Hold Esc to leave full screen.' :
    'Esc leaves full screen; the game does not see it there.';
  if (full.note !== wantedNote) throw new Error(`full screen says "${full.note}"`);
  const lockWord = full.lock ? 'keyboard locked' : 'no keyboard lock';
  if (full.width % 640 !== 0) throw new Error(`the full-screen picture is ${full.width} px wide`);
  if (!looks.title(await see('1-title-full-screen'))) throw new Error('full screen hides the title');
  await tap('F11');
  full = await waitFor('the window again after F11', async () => {
    const f = await fullScreen();
    return f.id === '' ? f : null;
  }, 10000);
  if (full.note !== '') throw new Error(`out of full screen the page still says "${full.note}"`);
  await tap('F11');
  await waitFor('full screen after F11', async () => (await fullScreen()).id === 'screen', 10000);
  await tap('F11');
  await waitFor('the window after F11 again', async () => (await fullScreen()).id === '', 10000);
  if (!looks.title(await player.picture())) throw new Error('the title is gone after full screen');
  await notScrolled(page, 'full screen');

  step('opening the main menu');
  await pressUntil('Space', 'the main menu after Space', looks.menu);
  p = await see('2-menu');
  if (highlighted(p, mainRows) !== 0) throw new Error('the menu does not start on its first row');
  await notScrolled(page, 'Space');

  step('playing a round');
  await pressUntil('Space', 'a round after SINGLE PLAYER', looks.round, 15000);
  await sleep(1000);  // the round's fade-in
  const before = (await see('3-round')).count(hold, saturated);
  let thrown = false;
  for (const aim of ['ArrowLeft', 'ArrowRight', 'ArrowRight', 'ArrowLeft', 'ArrowUp']) {
    await tap(aim);
    await tap('ControlRight');
    await sleep(1500);
    if ((await player.picture()).count(hold, saturated) > before + 2000) {
      thrown = true;
      break;
    }
  }
  await see('4-bags-thrown');
  if (!thrown) throw new Error('no thrown bag showed in the hold');
  await notScrolled(page, 'the round\'s keys');

  step('hiding the tab in a round');
  const otherTab = await player.context.newPage();
  await otherTab.bringToFront();
  await waitFor('the tab to be hidden', () =>
    page.evaluate(() => document.visibilityState === 'hidden'), 10000);
  await sleep(2500);  // a hidden page's timers run about once a second
  await page.bringToFront();
  await otherTab.close();
  await waitToSee('the pause screen after the tab was hidden', looks.paused, 20000);
  await see('5-paused-by-hidden-tab');
  await pressUntil('KeyH', 'the round again after H', looks.round);

  step('ending the round with Esc');
  await tap('Escape');
  await waitToSee('the title after Esc in the round', looks.title, 40000);
  await sleep(1500);
  await see('6-title-again');
  await notScrolled(page, 'Esc');

  step('opening the menu with a joypad');
  await page.evaluate(() => window.testPad.attach());
  await sleep(500);
  await pressUntil('pad button 0', 'the main menu after the joypad\'s first button', looks.menu);

  step('changing an option');
  await cursorTo(mainRows, rowOptions);
  await pressUntil('Space', 'the options', looks.options);
  await cursorTo(optionRows, rowBackground);
  await pressUntil('Space', 'the background switched off', looks.backgroundOff);
  await see('7-background-off');

  step('quitting from the title');
  // Esc to the main menu, Esc to the title, Esc on the title quits (and writes the save).
  await pressUntil('Escape', 'the main menu again', (q) => looks.menu(q) && !looks.options(q));
  await pressUntil('Escape', 'the title again', (q) => looks.title(q) && !looks.menu(q));
  await sleep(500);
  await tap('Escape');
  await waitFor('the game to end and its save to be kept', () => page.evaluate(() =>
    document.body.dataset.state === 'ended' && document.body.dataset.saved === 'kept'), 30000);
  p = await see('8-farewell');
  if (p.count(farewell, light) < 150) throw new Error('no farewell line after quitting');
  if (p.count([0, 0, 640, 200], notBlack) > 0) throw new Error('the farewell screen is not clear');

  step('starting again from the farewell');
  await page.waitForSelector('#again:not([hidden])', { timeout: 5000 });
  await Promise.all([page.waitForNavigation({ waitUntil: 'load', timeout: 60000 }),
    page.click('#again')]);
  await player.toTitle();
  p = await see('9-title-after-reload');
  if (!looks.backgroundOff(p)) throw new Error('the option set before quitting was lost');
  if (player.dialogs.length) throw new Error(`leaving asked: ${player.dialogs.join(', ')}`);
  return { player, note: lockWord };
}

// ---- the page left without quitting ----
const leavings = [
  { name: 'reloaded without quitting', leave: async (player) => {
    await player.page.reload({ waitUntil: 'load', timeout: 60000 });
    return player.page;
  } },
  { name: 'hidden, then closed', leave: async (player) => {
    const other = await player.context.newPage();
    await other.bringToFront();
    await waitFor('the tab to be hidden', () =>
      player.page.evaluate(() => document.visibilityState === 'hidden'), 10000);
    await sleep(1000);
    // Closed as the browser ends a hidden tab: no question, no unload of its own.
    await player.page.close({ runBeforeUnload: false });
    return other;
  } },
];

async function leftWithoutQuitting(browser, url, { leave }) {
  const player = await openPlayer(browser, url);
  await player.page.goto(url, { waitUntil: 'load', timeout: 60000 });
  await player.toTitle();
  await player.switchBackgroundOff();
  await sleep(500);
  const page = await leave(player);
  if (page !== player.page) {
    player.page = page;
    await page.goto(url, { waitUntil: 'load', timeout: 60000 });
  }
  await player.toTitle();
  if (!looks.backgroundOff(await player.see('after-leaving'))) {
    throw new Error('the option changed before leaving was lost');
  }
  return { player };
}

// ---- a save the browser cannot keep ----
// A save whose high score is below any score, so that any round ends in a new high score.
async function seedLowHighScore(page) {
  await page.evaluate(() => new Promise((resolve, reject) => {
    const bytes = new Uint8Array(127);
    new DataView(bytes.buffer).setInt32(0, -1, true);      // the high score
    new DataView(bytes.buffer).setInt32(4, 1, true);       // background on
    new DataView(bytes.buffer).setInt32(8, 1, true);       // music on
    new DataView(bytes.buffer).setInt32(12, 1, true);      // player one on the keyboard
    bytes.set([81, 68, 76], 20);
    const open = indexedDB.open('/save', 21);
    open.onupgradeneeded = () => {
      open.result.createObjectStore('FILE_DATA').createIndex('timestamp', 'timestamp');
    };
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const t = open.result.transaction(['FILE_DATA'], 'readwrite');
      const store = t.objectStore('FILE_DATA');
      store.put({ timestamp: new Date(), mode: 0o40755 }, '/save/quindle');
      store.put({ timestamp: new Date(), mode: 0o100644, contents: bytes },
        '/save/quindle/save.qdl');
      t.oncomplete = () => { open.result.close(); resolve(); };
      t.onabort = () => reject(t.error);
    };
  }));
}

async function fullStorage(player) {
  const client = await player.page.createCDPSession();
  await client.send('Storage.overrideQuotaForOrigin',
    { origin: new URL(player.url).origin, quotaSize: 1 });
}

const failedSaves = [
  { name: 'storage full, quitting from the title', run: async (player) => {
    await player.page.goto(player.url, { waitUntil: 'load', timeout: 60000 });
    await fullStorage(player);
    await player.toTitle();
    await player.tap('Escape');
    await waitFor('the game to end after Esc', () => player.page.evaluate(() =>
      document.body.dataset.state === 'ended'), 15000);
  } },
  { name: 'storage full, a new high score', run: async (player) => {
    await player.page.goto(player.url, { waitUntil: 'load', timeout: 60000 });
    await seedLowHighScore(player.page);
    await player.page.reload({ waitUntil: 'load', timeout: 60000 });
    await fullStorage(player);
    await player.toTitle();
    await player.pressUntil('Space', 'the main menu', looks.menu);
    await player.pressUntil('Space', 'a round', looks.round, 15000);
    await sleep(1500);
    await player.tap('Escape');
    await sleep(4000);  // the result, then the name's entry
    await player.pressUntil('Enter', 'the title after the high score', looks.title, 10000, 4);
  } },
  { name: 'no IndexedDB in the browser', before: (page) => page.evaluateOnNewDocument(() => {
    Object.defineProperty(window, 'indexedDB', { value: undefined, configurable: true });
  }), run: async (player) => {
    await player.page.goto(player.url, { waitUntil: 'load', timeout: 60000 });
    await player.toTitle();
    await player.pressUntil('Space', 'the main menu', looks.menu);
  } },
];

async function failedSave(browser, url, { run, before }) {
  const player = await openPlayer(browser, url, { before });
  await run(player);
  if (await player.page.evaluate(() => document.body.dataset.state === 'failed')) {
    throw new Error('the game stopped');
  }
  const line = await waitFor('a line about the save', () => player.problemLine(), 5000);
  if (!/cannot be kept in this browser/.test(line)) throw new Error(`the page says "${line}"`);
  // The quota's refusals are the browser's own console lines; they are what the case is about.
  player.problems = player.problems.filter((text) => !/quota|QuotaExceeded/i.test(text));
  return { player, note: `"${line}"` };
}

// ---- Esc in full screen ----
async function escapeInFullScreen(browser, url) {
  const player = await openPlayer(browser, url);
  const { page } = player;
  await page.goto(url, { waitUntil: 'load', timeout: 60000 });
  await player.toTitle();
  const state = () => page.evaluate(() => ({
    full: document.fullscreenElement ? document.fullscreenElement.id : '',
    note: document.getElementById('escape-note').textContent,
    state: document.body.dataset.state }));
  const goFull = async () => {
    await page.click('#fullscreen');
    await waitFor('full screen with the keys locked', async () =>
      (await state()).note === 'Hold Esc to leave full screen.', 10000);
  };
  await goFull();
  // Held as a player holds it: the key repeats until it is let go.
  await page.keyboard.down('Escape');
  for (let i = 0; i < 25; ++i) {
    await sleep(100);
    await page.keyboard.down('Escape');
  }
  await page.keyboard.up('Escape');
  await sleep(1500);
  let now = await state();
  if (now.state !== 'running' || !looks.title(await player.see('escape-held'))) {
    throw new Error(`Esc held reached the game (the game is ${now.state})`);
  }
  // Where the browser itself does not end full screen on the held key, nothing is to be seen.
  const left = now.full === '';
  if (!left) {
    await page.keyboard.press('F11');
    await waitFor('the window again', async () => (await state()).full === '', 10000);
  }
  await goFull();
  await player.pressUntil('Space', 'the main menu in full screen', looks.menu);
  await player.pressUntil('Escape', 'the title after a short Esc',
    (q) => looks.title(q) && !looks.menu(q));
  now = await state();
  if (now.full !== 'screen') throw new Error('a short Esc left full screen');
  return { player, note: left ? 'held Esc left full screen' : 'this browser kept full screen' };
}

// ---- leaving during a round ----
async function leavingDuringARound(browser, url) {
  const player = await openPlayer(browser, url);
  const { page } = player;
  await page.goto(url, { waitUntil: 'load', timeout: 60000 });
  await player.toTitle();
  await player.pressUntil('Space', 'the main menu', looks.menu);
  await player.pressUntil('Space', 'a round', looks.round, 15000);
  player.keepDialogs = true;
  const asked = new Promise((resolve) => page.once('dialog', (d) => resolve(d)));
  await page.close({ runBeforeUnload: true });
  const dialog = await Promise.race([asked, sleep(5000).then(() => null)]);
  if (!dialog || dialog.type() !== 'beforeunload') throw new Error('leaving a round asked nothing');
  await dialog.dismiss();
  await sleep(500);
  if (page.isClosed()) throw new Error('the page closed');
  await player.waitToSee('the round still there', looks.round, 5000);
  player.keepDialogs = false;
  return { player };
}

// ---- real keys: Chromium in a window on Xvfb, the keys from xdotool ----
// Ctrl+W and the held Esc are the browser's own keys: only keys from the X server reach the
// browser's handling of them, which the headless browser's made keys never do.
async function startXvfb() {
  const server = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten',
    'tcp'], { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
  const display = await new Promise((resolve, reject) => {
    let text = '';
    server.stdio[3].on('data', (d) => {
      text += d;
      if (text.includes('\n')) resolve(`:${text.trim()}`);
    });
    server.once('exit', () => reject(new Error('Xvfb did not start')));
    setTimeout(() => reject(new Error('Xvfb did not start in 10 s')), 10000);
  });
  return { display, stop: () => server.kill() };
}

// A case on a page of a window on a fresh Xvfb, at the title, with the window focused.
async function withRealKeys(url, moves) {
  const x = await startXvfb();
  const { browser, close } = await openBrowser({ width: 1000, height: 700, display: x.display });
  const xdotool = (...args) => execFileSync('xdotool', args,
    { env: { ...process.env, DISPLAY: x.display }, timeout: 10000 }).toString();
  try {
    const player = await openPlayer(browser, url);
    const { page } = player;
    // A context's first tab is its window: a second tab keeps the window when the first closes.
    await player.context.newPage();
    await page.bringToFront();
    await page.goto(url, { waitUntil: 'load', timeout: 60000 });
    await player.toTitle();
    const window = xdotool('search', '--sync', '--onlyvisible', '--name', await page.title())
      .trim().split('\n').pop();
    xdotool('windowfocus', '--sync', window);
    return await moves(player, xdotool);
  } finally {
    await close();
    x.stop();
  }
}

const realKeys = [
  { name: 'Esc held in full screen leaves it, the game sees nothing', moves: async (player, xdotool) => {
    const { page } = player;
    await page.click('#fullscreen');
    await waitFor('full screen with the keys locked', () => page.evaluate(() =>
      document.getElementById('escape-note').textContent === 'Hold Esc to leave full screen.'),
    10000);
    await sleep(500);
    xdotool('keydown', 'Escape');
    await sleep(2500);
    xdotool('keyup', 'Escape');
    await sleep(1500);
    const after = await page.evaluate(() => ({ full: !!document.fullscreenElement,
      state: document.body.dataset.state }));
    if (after.state !== 'running' || !looks.title(await player.see('real-escape-held'))) {
      throw new Error(`Esc held in full screen reached the game (it is ${after.state})`);
    }
    if (after.full) throw new Error('Esc held did not leave full screen');
    return { player };
  } },
  { name: 'Ctrl+W with right Ctrl held in a round leaves the tab open', moves: async (player, xdotool) => {
    const { page } = player;
    await player.pressUntil('Space', 'the main menu', looks.menu);
    await player.pressUntil('Space', 'a round', looks.round, 15000);
    player.keepDialogs = true;
    const asked = new Promise((resolve) => page.once('dialog', resolve));
    xdotool('keydown', 'Control_R');
    await sleep(200);
    xdotool('key', 'w');
    await sleep(200);
    xdotool('keyup', 'Control_R');
    const dialog = await Promise.race([asked, sleep(5000).then(() => null)]);
    if (dialog) await dialog.dismiss();
    await sleep(1000);
    if (page.isClosed()) throw new Error('Ctrl+W with right Ctrl held closed the tab');
    if (!dialog) throw new Error('Ctrl+W asked nothing');
    await player.waitToSee('the round after staying', looks.round, 5000);
    return { player };
  } },
];

// ---- files that fail to load ----
const loadFailures = [
  { name: 'quindle.data missing', file: 'quindle.data', answer: () => ({ status: 404, body: '' }),
    says: /quindle\.data.*Reload/ },
  { name: 'quindle.js cut short', file: 'quindle.js', answer: (bytes) => ({ status: 200,
    contentType: 'text/javascript', body: bytes.subarray(0, bytes.length >> 1) }),
    says: /quindle\.js.*Reload/ },
  { name: 'quindle.wasm cut short', file: 'quindle.wasm', answer: (bytes) => ({ status: 200,
    contentType: 'application/wasm', body: bytes.subarray(0, bytes.length >> 1) }),
    says: /quindle\.wasm.*Reload/ },
  { name: 'index.html opened from disk', fromDisk: true, says: /make serve/ },
];

async function failedLoad(browser, url, { file, answer, fromDisk, says }) {
  const player = await openPlayer(browser, url);
  const { page } = player;
  if (file) {
    const bytes = fs.readFileSync(path.join(folder, file));
    await page.setRequestInterception(true);
    page.on('request', (r) => {
      if (new URL(r.url()).pathname === `/${file}`) r.respond(answer(bytes));
      else r.continue();
    });
  }
  const started = Date.now();
  await page.goto(fromDisk ? `file://${path.join(folder, 'index.html')}` : url,
    { waitUntil: 'load', timeout: 60000 });
  const line = await waitFor('the page to say what failed', () => player.problemLine(), 5000);
  if (!says.test(line)) throw new Error(`the page says "${line}"`);
  if (await page.evaluate(() => !document.getElementById('start').hidden)) {
    throw new Error('the start button shows all the same');
  }
  // Those failures are the case itself.
  player.problems = [];
  return { player, note: `after ${Date.now() - started} ms: "${line}"` };
}

// The bar while quindle.wasm is slow to come: its first bytes arrive, the rest waits until
// everything else is in.
async function barCountsEveryFile(browser) {
  let release;
  const held = new Promise((resolve) => { release = resolve; });
  const slow = http.createServer((req, res) => {
    const name = new URL(req.url, 'http://localhost').pathname.slice(1) || 'index.html';
    if (!/^[\w.]+$/.test(name) || !fs.existsSync(path.join(folder, name))) {
      res.writeHead(404).end();
      return;
    }
    const bytes = fs.readFileSync(path.join(folder, name));
    const types = { html: 'text/html', js: 'text/javascript', css: 'text/css',
      wasm: 'application/wasm', data: 'application/octet-stream' };
    res.writeHead(200, { 'Content-Type': types[name.split('.').pop()] || 'text/plain',
      'Content-Length': bytes.length, 'Cache-Control': 'no-cache' });
    if (name !== 'quindle.wasm') {
      res.end(bytes);
      return;
    }
    res.write(bytes.subarray(0, 65536));
    held.then(() => res.end(bytes.subarray(65536)));
  });
  await new Promise((resolve) => slow.listen(0, '127.0.0.1', resolve));
  try {
    const player = await openPlayer(browser, `http://127.0.0.1:${slow.address().port}/`);
    const { page } = player;
    await page.goto(player.url, { waitUntil: 'domcontentloaded', timeout: 60000 });
    await sleep(3000);
    const width = await page.evaluate(() => {
      const fill = document.getElementById('fill');
      return fill.getBoundingClientRect().width / fill.parentElement.getBoundingClientRect().width;
    });
    release();
    await page.waitForSelector('#start:not([hidden])', { timeout: 60000 });
    if (width > 0.6) {
      throw new Error(`the bar is ${(100 * width).toFixed(0)} % full before quindle.wasm came`);
    }
    return { player, note: `${(100 * width).toFixed(0)} % before quindle.wasm came` };
  } finally {
    release();
    slow.close();
  }
}

// ---- the picture's scale in windows of every size ----
const windows = [
  { width: 500, height: 400, scale: 484 / 640, smooth: true },
  { width: 800, height: 600, scale: 1, smooth: false },
  { width: 1320, height: 1000, scale: 2, smooth: false },
];

async function pictureScales(browser, url) {
  const player = await openPlayer(browser, url);
  const { page } = player;
  await page.goto(url, { waitUntil: 'load', timeout: 60000 });
  const seen = [];
  for (const w of windows) {
    await page.setViewport({ width: w.width, height: w.height });
    await sleep(300);
    const got = await page.evaluate(() => {
      const canvas = document.getElementById('canvas');
      return { width: canvas.getBoundingClientRect().width,
        rendering: getComputedStyle(canvas).imageRendering };
    });
    const smooth = got.rendering === 'auto';
    if (Math.abs(got.width - 640 * w.scale) > 1.5 || smooth !== w.smooth) {
      throw new Error(`in a ${w.width} x ${w.height} window the picture is ${got.width} px ` +
        `wide, drawn ${got.rendering}`);
    }
    seen.push(`${w.width}x${w.height}: ${Math.round(got.width)} px${smooth ? ' smooth' : ''}`);
  }
  return { player, note: seen.join(', ') };
}

const cases = [
  { name: 'a player\'s visit', run: playersVisit },
  ...leavings.map((row) => ({ name: `the page ${row.name}: the option is kept`,
    run: (b, u) => leftWithoutQuitting(b, u, row) })),
  ...failedSaves.map((row) => ({ name: `a save not kept (${row.name}): the game goes on`,
    run: (b, u) => failedSave(b, u, row) })),
  { name: 'Esc in full screen: held, nothing; short, a press', run: escapeInFullScreen },
  { name: 'leaving during a round asks first', run: leavingDuringARound },
  ...realKeys.map((row) => ({ name: `real keys: ${row.name}`,
    run: (b, u) => withRealKeys(u, row.moves) })),
  ...loadFailures.map((row) => ({ name: `a failed load (${row.name}) is named`,
    run: (b, u) => failedLoad(b, u, row) })),
  { name: 'the loading bar counts every file', run: barCountsEveryFile },
  { name: 'the picture fits windows small and large', run: pictureScales },
];

async function main() {
  for (const file of ['index.html', 'quindle.js', 'quindle.wasm', 'quindle.data']) {
    if (!fs.existsSync(path.join(folder, file))) throw new Error(`${file} is not in ${folder}`);
  }
  fs.mkdirSync(shots, { recursive: true });
  const { server, url } = await serve(folder);
  const { browser, close } = await openBrowser({ width: 1000, height: 700 });
  const failures = [];
  try {
    for (const c of cases.filter((k) => k.name.includes(only))) {
      const started = Date.now();
      let player;
      try {
        const result = await c.run(browser, url);
        player = result.player;
        if (player.problems.length) throw new Error(player.problems.join('\n'));
        const seconds = ((Date.now() - started) / 1000).toFixed(1);
        console.log(`ok    ${c.name} (${seconds} s)${result.note ? `: ${result.note}` : ''}`);
      } catch (error) {
        console.log(`FAIL  ${c.name}: ${error.message}`);
        failures.push(c.name);
      } finally {
        await browser.browserContexts().filter((x) => x !== browser.defaultBrowserContext())
          .reduce((p, x) => p.then(() => x.close().catch(() => {})), Promise.resolve());
      }
    }
  } finally {
    await close();
    server.close();
  }
  if (failures.length) throw new Error(`${failures.length} case(s) failed: ${failures.join('; ')}`);
}

const timer = setTimeout(() => {
  console.error(`web test: not done after ${wholeTestMs / 1000} s`);
  process.exit(1);
}, wholeTestMs);
main().then(() => {
  clearTimeout(timer);
  console.log(`web test passed (screenshots in ${shots})`);
}, (error) => {
  console.error(`web test failed: ${error.message}\n(screenshots in ${shots})`);
  process.exit(1);
});
