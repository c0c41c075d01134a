// What the browser test and the web figures share: Debian's Chromium, headless, driven by
// puppeteer-core, on a page served from this machine, and readings of the game's picture.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');
const { startServer } = require('../serve.js');

const chromium = process.env.QUINDLE_CHROMIUM || '/usr/bin/chromium';

// A fresh browser with a profile of its own, removed again by close(); headless, or in a
// window on the X display given.
async function openBrowser({ width = 1000, height = 700, display = '' } = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quindle-chromium-'));
  const args = [
    ...(display ? [] : ['--headless']), '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--autoplay-policy=user-gesture-required', '--mute-audio',
    `--user-data-dir=${profile}`, `--window-size=${width},${height}`,
  ];
  // Chromium's sandbox refuses to start as root; anyone else keeps it.
  if (typeof process.getuid === 'function' && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: chromium, headless: !display, args, defaultViewport: { width, height },
    env: display ? { ...process.env, DISPLAY: display } : process.env,
    protocolTimeout: 60000, timeout: 60000,
  });
  const close = async () => {
    await browser.close().catch(() => {});
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return { browser, close };
}

async function serve(folder) {
  const server = await startServer(folder, 0);
  return { server, url: `http://127.0.0.1:${server.address().port}/` };
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Polls check() until it gives something truthy, at most timeoutMs; throws naming what.
async function waitFor(what, check, timeoutMs, everyMs = 100) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out after ${timeoutMs} ms waiting for ${what}`);
    await sleep(everyMs);
  }
}

module.exports = { openBrowser, serve, sleep, waitFor };
