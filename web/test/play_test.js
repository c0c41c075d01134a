// The web page played in a real browser: Debian's Chromium, headless. Loads the page from a
// server on this machine, starts the game, and reads the picture from screenshots: the title,
// the main menu, a round with bags thrown by the keys, Esc back to the title, the page never
// scrolled by the game's keys; then an option changed, the game quit from its title, the page
// reloaded and the option found as set. The full-screen button and F11 go to full screen and
// back, with the right word on Esc. Hiding the tab pauses a round; a joypad attached while
// the game runs (a stand-in for the browser's gamepad interface) opens the menu; a touch device
// is told that the game needs a keyboard or a joypad. No console errors all along.
//   node web/test/play_test.js [build-web] [folder for the screenshots]
'use strict';
const fs = require('fs');
const path = require('path');
const { openBrowser, serve, sleep, waitFor } = require('./browser.js');
const { readPng } = require('./png.js');

const folder = path.resolve(process.argv[2] || 'build-web');
const shots = process.argv[3] ? path.resolve(process.argv[3]) : path.join(folder, '.test-shots');
const wholeTestMs = 8 * 60 * 1000;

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

async function main() {
  for (const file of ['index.html', 'quindle.js', 'quindle.wasm', 'quindle.data']) {
    if (!fs.existsSync(path.join(folder, file))) throw new Error(`${file} is not in ${folder}`);
  }
  fs.mkdirSync(shots, { recursive: true });
  const { server, url } = await serve(folder);
  const { browser, close } = await openBrowser({ width: 1000, height: 700 });
  const problems = [];
  let step = 'loading the page';
  let page;
  try {
    page = await browser.newPage();
    await page.evaluateOnNewDocument(installTestPad);
    page.on('console', (m) => {
      if (m.type() === 'error') problems.push(`console error while ${step}: ${m.text()}`);
    });
    page.on('pageerror', (e) => problems.push(`page error while ${step}: ${e.message}`));
    page.on('requestfailed', (r) => problems.push(`request failed: ${r.url()}`));
    page.on('response', (r) => {
      if (r.status() >= 400) problems.push(`${r.status()} for ${r.url()}`);
    });

    const see = async (name) => {
      const p = await picture(page);
      await page.screenshot({ path: path.join(shots, `${name}.png`), captureBeyondViewport: false });
      return p;
    };
    const waitToSee = (what, test, ms) =>
      waitFor(what, async () => test(await picture(page)), ms, 200);
    // Menus read directions as held keys once a frame: held for a few frames, released before
    // the menu's repeat (150 ms).
    const tap = async (key) => {
      if (key === 'pad button 0') {
        await page.evaluate(() => window.testPad.button(0, true));
        await sleep(100);
        await page.evaluate(() => window.testPad.button(0, false));
        return;
      }
      await page.keyboard.down(key);
      await sleep(100);
      await page.keyboard.up(key);
    };
    // A press the game may miss when the machine is busy (the screen still shows what it
    // showed) is made again; the wait for its effect is bounded each time.
    const pressUntil = async (key, what, test, ms = 8000, tries = 3) => {
      for (let i = 1; ; ++i) {
        await tap(key);
        try {
          return await waitToSee(what, test, ms);
        } catch (error) {
          if (i >= tries) throw error;
        }
      }
    };
    const notScrolled = async (after) => {
      const y = await page.evaluate(() => window.scrollY + document.scrollingElement.scrollTop);
      if (y !== 0) throw new Error(`the page scrolled (${y} px) after ${after}`);
    };
    // Moves a menu's cursor to the wanted row, looking after every press (a press may be
    // taken twice or not at all when the machine is busy).
    const cursorTo = async (rows, wanted) => {
      for (let tries = 0; tries < 12; ++tries) {
        const at = highlighted(await picture(page), rows);
        if (at === wanted) return;
        await tap(at < wanted || at < 0 ? 'ArrowDown' : 'ArrowUp');
        await sleep(250);
      }
      throw new Error(`the menu's cursor did not reach row ${wanted}`);
    };
    const startGame = async () => {
      await page.waitForSelector('#start:not([hidden])', { timeout: 60000 });
      await page.click('#start');
      await waitFor('the game to run', () =>
        page.evaluate(() => document.body.dataset.state === 'running'), 10000);
    };

    step = 'opening the page on a touch screen';
    const touch = await browser.newPage();
    await touch.setViewport({ width: 800, height: 600, hasTouch: true, isMobile: true });
    await touch.goto(url, { waitUntil: 'load', timeout: 60000 });
    const noKeyboardNote = () => page.evaluate(() => !document.getElementById('no-keyboard').hidden);
    if (!(await touch.evaluate(() => !document.getElementById('no-keyboard').hidden))) {
      throw new Error('a touch screen is not told that the game needs a keyboard');
    }
    await touch.close();

    step = 'loading the page';
    await page.goto(url, { waitUntil: 'load', timeout: 60000 });
    if (await noKeyboardNote()) throw new Error('a desktop is told it has no keyboard');
    // Taller than the window, so that a key the page let through would scroll it.
    await page.evaluate(() => {
      const spacer = document.createElement('div');
      spacer.style.height = '3000px';
      document.body.appendChild(spacer);
    });
    await startGame();

    step = 'waiting for the title';
    await waitToSee('the title after the splash', looks.title, 60000);
    await sleep(1500);  // the title's fade-in
    let p = await see('1-title');
    // The sound was opened inside the start click, so the browser lets it play.
    const sound = await page.evaluate(() =>
      Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'missing');
    if (sound !== 'running') throw new Error(`the sound is ${sound}, not running`);
    if (!looks.backgroundOn(p)) throw new Error('the title has no background');
    await notScrolled('the start');

    step = 'going full screen and back';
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
    console.log(`full screen: ${full.lock ? 'keyboard locked, Esc reaches the game' : 'no keyboard lock'}`);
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
    if (!looks.title(await picture(page))) throw new Error('the title is gone after full screen');
    await notScrolled('full screen');

    step = 'opening the main menu';
    await pressUntil('Space', 'the main menu after Space', looks.menu);
    p = await see('2-menu');
    if (highlighted(p, mainRows) !== 0) throw new Error('the menu does not start on its first row');
    await notScrolled('Space');

    step = 'playing a round';
    await pressUntil('Space', 'a round after SINGLE PLAYER', looks.round, 15000);
    await sleep(1000);  // the round's fade-in
    const before = (await see('3-round')).count(hold, saturated);
    let thrown = false;
    for (const aim of ['ArrowLeft', 'ArrowRight', 'ArrowRight', 'ArrowLeft', 'ArrowUp']) {
      await tap(aim);
      await tap('ControlRight');
      await sleep(1500);
      if ((await picture(page)).count(hold, saturated) > before + 2000) {
        thrown = true;
        break;
      }
    }
    await see('4-bags-thrown');
    if (!thrown) throw new Error('no thrown bag showed in the hold');
    await notScrolled('the round\'s keys');

    step = 'hiding the tab in a round';
    const otherTab = await browser.newPage();
    await otherTab.bringToFront();
    await waitFor('the tab to be hidden', () =>
      page.evaluate(() => document.visibilityState === 'hidden'), 10000);
    await sleep(2500);  // a hidden page's timers run about once a second
    await page.bringToFront();
    await otherTab.close();
    await waitToSee('the pause screen after the tab was hidden', looks.paused, 20000);
    await see('5-paused-by-hidden-tab');
    await pressUntil('KeyH', 'the round again after H', looks.round);

    step = 'ending the round with Esc';
    await tap('Escape');
    await waitToSee('the title after Esc in the round', looks.title, 40000);
    await sleep(1500);
    await see('6-title-again');
    await notScrolled('Esc');

    step = 'opening the menu with a joypad';
    await page.evaluate(() => window.testPad.attach());
    await sleep(500);
    await pressUntil('pad button 0', 'the main menu after the joypad\'s first button', looks.menu);

    step = 'changing an option';
    await cursorTo(mainRows, rowOptions);
    await pressUntil('Space', 'the options', looks.options);
    await cursorTo(optionRows, rowBackground);
    await pressUntil('Space', 'the background switched off', looks.backgroundOff);
    await see('7-background-off');

    step = 'quitting from the title';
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

    step = 'reloading the page';
    await page.reload({ waitUntil: 'load', timeout: 60000 });
    await startGame();
    await waitToSee('the title after the reload', looks.title, 60000);
    await sleep(1500);
    p = await see('9-title-after-reload');
    if (!looks.backgroundOff(p)) throw new Error('the option set before the reload was lost');
  } catch (error) {
    if (page) {
      await page.screenshot({ path: path.join(shots, 'failed.png'), captureBeyondViewport: false })
        .catch(() => {});
    }
    throw new Error(`${error.message} (while ${step})`);
  } finally {
    await close();
    server.close();
  }
  if (problems.length) throw new Error(problems.join('\n'));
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
