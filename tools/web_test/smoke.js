// The browser build's smoke test: the real page in headless Chromium, driven by mouse and keys
// on a desktop-sized view and by touch on a phone held in landscape. Prints "N passed, N failed"
// and exits non-zero on any failure.
'use strict';

const { serve, launch, open, sleep, state, waitFor, inScene, press, stick, toMission, gameplay } = require('./common');

const desktop = { width: 1280, height: 720 };
const phone = { width: 915, height: 412, isMobile: true, hasTouch: true, deviceScaleFactor: 1 };

// How far the player went on the ground between two probe states, in metres.
function walked(from, to) {
  if (!from.player || !to.player) throw new Error('no player in the mission: ' + JSON.stringify(to));
  return Math.hypot(to.player[0] - from.player[0], to.player[2] - from.player[2]);
}

// With SF_WEB_SHOTS=<folder>, a screenshot of each step worth looking at.
async function shot(page, name) {
  if (process.env.SF_WEB_SHOTS) await page.screenshot({ path: require('path').join(process.env.SF_WEB_SHOTS, name + '.png') });
}

// Waits up to five seconds for a test run in the page to turn true.
async function pageTurns(page, what, test) {
  const until = Date.now() + 5000;
  while (Date.now() < until) {
    if (await page.evaluate(test)) return;
    await sleep(100);
  }
  throw new Error('waited 5 s for ' + what);
}

function noPageErrors(page) {
  if (page.errors.length) throw new Error('page errors: ' + page.errors.join(' | '));
}

// FREE COINS: the rewarded video plays out, its panel closes, 500 coins more.
async function watchVideoForCoins(page, before) {
  await press(page, 'Canvas/WatchVideoButton');
  const until = Date.now() + 60000;
  while (Date.now() < until) {
    const s = await state(page);
    if (s.coins >= before + 500) return s.coins;
    const closeShown = await page.evaluate(() =>
      !!Module.ccall('sf_probe_widget', 'string', ['string'], ['AdTestPanel/CloseButton']) &&
      !Module.ccall('sf_probe_widget', 'string', ['string'], ['AdTestPanel/Countdown']));
    if (closeShown) await press(page, 'AdTestPanel/CloseButton');
    await sleep(500);
  }
  throw new Error('no coins for the video: ' + JSON.stringify(await state(page)));
}

const meshFromCache = (page) => page.lines.some((l) => /navigation: mesh of scene .* read from the cache/.test(l));
const meshBaked = (page) => page.lines.some((l) => /navigation: mesh of scene .* baked/.test(l));

async function desktopRun(url) {
  const { browser, close } = await launch();
  try {
    let page = await open(browser, url, desktop);
    const menuAt = Date.now();
    const first = await inScene(page, 'MainMenu', 60);
    console.log('smoke: main menu ' + ((Date.now() - menuAt) / 1000).toFixed(1) + ' s after the page opened');
    const coins = await watchVideoForCoins(page, first.coins);
    // The page writes the saves to IndexedDB every second.
    await sleep(2500);
    await page.reload({ waitUntil: 'load' });
    const again = await inScene(page, 'MainMenu', 60);
    if (again.coins !== coins) throw new Error('coins after the reload: ' + again.coins + ', before it: ' + coins);

    // A second tab on the same site plays without saving and says so.
    const second = await open(browser, url, desktop);
    const secondState = await inScene(second, 'MainMenu', 60);
    if (!secondState.savingElsewhere) throw new Error('the second tab saves too');
    if (!second.lines.some((l) => l.includes('this tab plays without saving'))) throw new Error('the second tab was not told');
    noPageErrors(second);
    await second.close();

    await shot(page, 'desktop-menu');
    await toMission(page, false);
    await sleep(2000);
    const standing = await state(page);
    await page.focus('#canvas');
    await page.keyboard.down('w');
    await sleep(1500);
    await page.keyboard.up('w');
    const moved = await state(page);
    await shot(page, 'desktop-mission');
    if (walked(standing, moved) < 0.5) throw new Error('W did not walk the player: ' + walked(standing, moved).toFixed(2) + ' m');
    if (!meshBaked(page) && !meshFromCache(page)) throw new Error('no navigation mesh line in the mission');
    // A click into the view takes the pointer, held as long as a person holds it: the game asks in
    // its frame, and the browser grants the lock in the click's own release. The browser taking it
    // back (its Esc) pauses.
    await page.mouse.click(desktop.width / 2, desktop.height / 2, { delay: 200 });
    await pageTurns(page, 'the pointer lock on a click into the view', () => document.pointerLockElement !== null);
    await page.evaluate(() => document.exitPointerLock());
    await pageTurns(page, 'the pause panel once the browser took the pointer back',
      () => !!Module.ccall('sf_probe_widget', 'string', ['string'], ['Canvas/PausePanel']));
    // The battle music is not in the first download: the page fetches it once a menu is up.
    for (const track of ['music_battle1.ogg', 'music_battle2.ogg']) {
      if (!page.lines.some((l) => l.includes('music ' + track + ' ready'))) throw new Error(track + ' was never fetched');
    }
    noPageErrors(page);

    // The second visit reads the navigation meshes from the saved cache.
    await sleep(2500);
    await page.reload({ waitUntil: 'load' });
    await inScene(page, 'MainMenu', 60);
    await toMission(page, false);
    await sleep(1000);
    if (!meshFromCache(page)) throw new Error('the second visit baked the navigation mesh again');
    noPageErrors(page);
  } finally {
    await close();
  }
}

async function phoneRun(url) {
  const { browser, close } = await launch();
  try {
    const page = await open(browser, url, phone);
    await inScene(page, 'MainMenu', 60);
    await toMission(page, true);
    // A push of the stick: a finger down on it, moved up, held, lifted.
    await sleep(2000);
    const standing = await state(page);
    const at = await stick(page);
    const cdp = await page.target().createCDPSession();
    const touch = (type, x, y) => cdp.send('Input.dispatchTouchEvent', {
      type, touchPoints: type === 'touchEnd' ? [] : [{ x, y, id: 1 }],
    });
    await touch('touchStart', at.x, at.y);
    for (let i = 1; i <= 10; ++i) {
      await touch('touchMove', at.x, at.y - (at.radius * i) / 10);
      await sleep(50);
    }
    await sleep(1000);
    const moved = await state(page);
    await shot(page, 'phone-mission');
    await touch('touchEnd', 0, 0);
    if (moved.scene !== gameplay) throw new Error('the mission ended under the stick: ' + JSON.stringify(moved));
    if (walked(standing, moved) < 0.5) throw new Error('the stick did not walk the player: ' + walked(standing, moved).toFixed(2) + ' m');
    noPageErrors(page);
  } finally {
    await close();
  }
}

// The menu's EXIT: a tab cannot close itself, so the page says the game has ended.
async function exitRun(url) {
  const { browser, close } = await launch();
  try {
    const page = await open(browser, url, desktop);
    await inScene(page, 'MainMenu', 60);
    await press(page, 'Canvas/ExitButton');
    await press(page, 'Canvas/ExitPanel/YesButton');
    await page.waitForSelector('#message:not([hidden])', { timeout: 20000 });
    const text = await page.$eval('#message', (e) => e.textContent);
    if (!text.includes('The game has ended')) throw new Error('the page said: ' + text);
    noPageErrors(page);
  } finally {
    await close();
  }
}

// Options in the address: what to play is taken, a folder is not (the saves stay where the page
// keeps them).
async function addressRun(url) {
  const { browser, close } = await launch();
  try {
    const page = await open(browser, url + '?args=--data-dir%20/elsewhere%20--scene%20gunstore', desktop);
    await inScene(page, 'gunstore', 60);
    if (!page.lines.some((l) => l.includes('the address may not set --data-dir'))) {
      throw new Error('no word of the refused folder: ' + page.lines.slice(-5).join(' | '));
    }
    noPageErrors(page);
  } finally {
    await close();
  }
}

// Without the isolation headers the page says why it cannot start.
async function notIsolatedRun(url) {
  const { browser, close } = await launch();
  try {
    const page = await open(browser, url, desktop);
    await page.waitForSelector('#message:not([hidden])', { timeout: 20000 });
    const text = await page.$eval('#message', (e) => e.textContent);
    if (!text.includes('not cross-origin isolated')) throw new Error('the page said: ' + text);
  } finally {
    await close();
  }
}

async function main() {
  const isolated = await serve();
  const plain = await serve({ isolation: false });
  const cases = [
    ['desktop 1280x720, mouse and keys', () => desktopRun(isolated.url)],
    ['phone landscape 915x412, touch', () => phoneRun(isolated.url)],
    ['EXIT on the menu: the page says the game has ended', () => exitRun(isolated.url)],
    ['options in the address: a scene taken, a folder refused', () => addressRun(isolated.url)],
    ['served without isolation: the page says so', () => notIsolatedRun(plain.url)],
  ];
  let passed = 0;
  let failed = 0;
  for (const [name, run] of cases) {
    const start = Date.now();
    try {
      await run();
      ++passed;
      console.log('smoke: PASS ' + name + ' (' + ((Date.now() - start) / 1000).toFixed(1) + ' s)');
    } catch (e) {
      ++failed;
      console.log('smoke: FAIL ' + name + ': ' + e.message);
    }
  }
  isolated.stop();
  plain.stop();
  console.log(passed + ' passed, ' + failed + ' failed');
  process.exit(failed ? 1 : 0);
}

main().catch((e) => {
  console.log('smoke: ' + e.stack);
  console.log('0 passed, 1 failed');
  process.exit(1);
});
