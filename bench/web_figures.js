// Figures of the web page in Debian's Chromium, headless: how soon "click to start" is ready,
// how busy the browser's main thread is on the title and in a round, and the pacing of the
// title's frames. Run by bench/web, which also times the build and weighs quindle.wasm.
//   node bench/web_figures.js <build-web> [seconds per measurement]
'use strict';
const path = require('path');
const { openBrowser, serve, sleep, waitFor } = require('../web/test/browser.js');

const folder = path.resolve(process.argv[2] || 'build-web');
const seconds = Number(process.argv[3] || 10);
const loads = 5;

const tap = async (page, key) => {
  await page.keyboard.down(key);
  await sleep(100);
  await page.keyboard.up(key);
};

// The game shows a frame by handing its pixels to the canvas; each hand-over is noted.
function notePresents() {
  window.quindlePresents = [];
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    window.quindlePresents.push(performance.now());
    return put.apply(this, args);
  };
}

// The main thread's busy share over a stretch of wall time: the browser's own count of task
// time (Performance.getMetrics, TaskDuration) before and after.
async function busyShare(client, ms) {
  const taskSeconds = async () => {
    const { metrics } = await client.send('Performance.getMetrics');
    return metrics.find((m) => m.name === 'TaskDuration').value;
  };
  const before = await taskSeconds();
  const start = Date.now();
  await sleep(ms);
  const after = await taskSeconds();
  return (after - before) / ((Date.now() - start) / 1000);
}

function percentile(values, share) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(share * sorted.length))];
}

async function main() {
  const { server, url } = await serve(folder);
  const { browser, close } = await openBrowser({ width: 1000, height: 700 });
  try {
    // From the start of the navigation to "click to start" shown, with the page fetched anew.
    const ready = [];
    for (let i = 0; i < loads; ++i) {
      const page = await browser.newPage();
      await page.setCacheEnabled(false);
      await page.goto(url, { waitUntil: 'load', timeout: 60000 });
      await page.waitForSelector('#start:not([hidden])', { timeout: 60000 });
      ready.push(await page.evaluate(() => performance.getEntriesByName('quindle-ready')[0].startTime));
      await page.close();
    }
    ready.sort((a, b) => a - b);
    console.log(`page to "click to start": median ${ready[loads >> 1].toFixed(0)} ms, ` +
      `slowest ${ready[loads - 1].toFixed(0)} ms of ${loads} loads (goal <= 1500 ms)`);

    const page = await browser.newPage();
    await page.evaluateOnNewDocument(notePresents);
    const client = await page.target().createCDPSession();
    await client.send('Performance.enable');
    await page.goto(url, { waitUntil: 'load', timeout: 60000 });
    await page.waitForSelector('#start:not([hidden])', { timeout: 60000 });
    await page.click('#start');
    // The splash (8.5 s) and the title's fade-in.
    await sleep(11000);

    const firstPresent = await page.evaluate(() => window.quindlePresents.length);
    const titleBusy = await busyShare(client, seconds * 1000);
    const times = await page.evaluate((from) => window.quindlePresents.slice(from), firstPresent);
    const intervals = times.slice(1).map((t, i) => t - times[i]);
    const deviations = intervals.map((d) => Math.abs(d - 1000 / 60));
    const mean = intervals.reduce((a, b) => a + b, 0) / intervals.length;
    console.log(`main thread busy on the title: ${(100 * titleBusy).toFixed(1)} % (goal <= 15 %)`);
    console.log(`title frames: ${intervals.length} intervals, mean ${mean.toFixed(3)} ms, ` +
      `p99 deviation from 16.667 ms ${percentile(deviations, 0.99).toFixed(2)} ms (goal <= 4 ms), ` +
      `worst ${Math.max(...deviations).toFixed(2)} ms`);

    // A single-player round, its bag thrown now and then so it goes on.
    await tap(page, 'Space');
    await sleep(800);
    await tap(page, 'Space');
    await sleep(3000);
    const throwing = (async () => {
      for (let i = 0; i < seconds / 2; ++i) {
        await sleep(2000);
        await tap(page, 'ControlRight');
      }
    })();
    const roundBusy = await busyShare(client, seconds * 1000);
    await throwing;
    const state = await page.evaluate(() => document.body.dataset.state);
    if (state !== 'running') throw new Error(`the game is ${state}, not running`);
    console.log(`main thread busy in a round: ${(100 * roundBusy).toFixed(1)} % (goal <= 10 %)`);
  } finally {
    await close();
    server.close();
  }
}

const timer = setTimeout(() => {
  console.error('web figures: not done after 5 minutes');
  process.exit(1);
}, 5 * 60 * 1000);
main().then(() => clearTimeout(timer), (error) => {
  console.error(`web figures failed: ${error.message}`);
  process.exit(1);
});
