// What the smoke test and the bench share: the local server, headless Chromium (the system's,
// WebGL 2 through SwiftShader) and the page's probe of the running game.
'use strict';

const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const root = path.resolve(__dirname, '..', '..');
const site = path.join(root, 'build', 'web', 'site');

// Starts tools/web_serve.py on a free port; resolves with its base URL and a stop function.
function serve({ isolation = true } = {}) {
  return new Promise((resolve, reject) => {
    const args = [path.join(root, 'tools', 'web_serve.py'), site, '--port', '0'];
    if (!isolation) args.push('--no-isolation');
    const server = spawn('python3', args, { env: { ...process.env, SF_WEB_SERVE_QUIET: '1' } });
    let said = '';
    server.stdout.on('data', (chunk) => {
      said += chunk;
      const m = /at (https?:\/\/[^\s]+)/.exec(said);
      if (m) resolve({ url: m[1], stop: () => server.kill() });
    });
    server.stderr.on('data', (chunk) => process.stderr.write(chunk));
    server.on('exit', (code) => reject(new Error('the server stopped (' + code + '): ' + said)));
  });
}

async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'squadfire-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: process.env.SF_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    userDataDir: profile,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
      '--autoplay-policy=no-user-gesture-required', '--mute-audio'],
  });
  return { browser, close: async () => { await browser.close(); fs.rmSync(profile, { recursive: true, force: true }); } };
}

// Opens a page that records the game's lines and the page's errors.
// `beforeGame` (optional) runs in the page on the game's file system once the saved data is read
// and before the game starts: the bench writes its graphics settings there.
async function open(browser, url, viewport, beforeGame) {
  const page = await browser.newPage();
  if (beforeGame) await page.evaluateOnNewDocument(`window.sfBeforeGame = ${beforeGame}`);
  await page.setViewport(viewport);
  page.lines = [];
  page.errors = [];
  page.on('console', (m) => page.lines.push(m.text()));
  page.on('pageerror', (e) => page.errors.push(e.message));
  await page.goto(url, { waitUntil: 'load' });
  return page;
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function state(page) {
  return page.evaluate(() => {
    if (!window.Module || !Module.calledRun) return null;
    return JSON.parse(Module.ccall('sf_probe_state', 'string', [], []));
  });
}

// Polls the probe until `test(state)` holds; throws with the last state after `seconds`.
async function waitFor(page, what, test, seconds = 60) {
  const until = Date.now() + seconds * 1000;
  let last = null;
  while (Date.now() < until) {
    last = await state(page).catch(() => null);
    if (last && test(last)) return last;
    await sleep(200);
  }
  // The page's own message, when it shows one, says why (not isolated, no WebGL 2, a crash).
  const said = await page.$eval('#message', (e) => (e.hidden ? '' : e.textContent)).catch(() => '');
  throw new Error('waited ' + seconds + ' s for ' + what + '; last state ' + JSON.stringify(last) +
    (said ? '; the page says: ' + said : '') +
    (page.errors.length ? '; page errors: ' + page.errors.join(' | ') : ''));
}

const inScene = (page, scene, seconds) => waitFor(page, 'scene ' + scene, (s) => s.scene === scene, seconds);

// A widget's centre in CSS pixels (the probe answers in drawable pixels), or null.
async function widgetCentre(page, widget) {
  return page.evaluate((name) => {
    const json = Module.ccall('sf_probe_widget', 'string', ['string'], [name]);
    if (!json) return null;
    const r = JSON.parse(json);
    const c = Module.canvas;
    const sx = c.clientWidth / c.width;
    const sy = c.clientHeight / c.height;
    return { x: ((r.x0 + r.x1) / 2) * sx, y: ((r.y0 + r.y1) / 2) * sy };
  }, widget);
}

async function stick(page) {
  return page.evaluate(() => {
    const r = JSON.parse(Module.ccall('sf_probe_stick', 'string', [], []));
    const c = Module.canvas;
    const sx = c.clientWidth / c.width;
    return { x: r.x0 * sx, y: r.y0 * sx, radius: (r.x1 - r.x0) * sx };
  });
}

// Waits for a widget to show, then presses it with the mouse or a finger, as a player would.
async function press(page, widget, { touch = false, seconds = 30 } = {}) {
  const until = Date.now() + seconds * 1000;
  let at = null;
  while (Date.now() < until && !(at = await widgetCentre(page, widget))) await sleep(200);
  if (!at) throw new Error(widget + ' did not show within ' + seconds + ' s');
  // A hand's pause: the game reads a press only once the screen is up.
  await sleep(400);
  if (touch) {
    await page.touchscreen.tap(at.x, at.y);
  } else {
    await page.mouse.click(at.x, at.y, { delay: 60 });
  }
}

const gameplay = 'ShootingAlly';

// From the main menu into level 0's mission, as a player taps the way.
async function toMission(page, touch) {
  await press(page, 'Canvas/PlayButton', { touch });
  await inScene(page, 'gunstore');
  await press(page, 'Canvas/NextButton', { touch });
  await inScene(page, 'LevelSelection');
  await press(page, 'Canvas/Levels/Lv0', { touch });
  await press(page, 'Canvas/PlayButton', { touch });
  await inScene(page, gameplay, 90);
}

module.exports = { gameplay, toMission, serve, launch, open, sleep, state, waitFor, inScene, press, stick, widgetCentre };
