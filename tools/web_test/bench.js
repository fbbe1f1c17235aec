// The browser build's figures (they measure, they never fail): frames per second and the game's
// own milliseconds per frame (the one-frame call inside the main loop) on the main menu and in a
// mission, at 1280x720 and at 915x412 at a pixel ratio of 1 and of a 2.625 phone (capped), with the
// default and the low graphics preset; the downloads' sizes gzipped; the time to the main menu.
// Headless Chromium draws WebGL 2 through SwiftShader (the CPU): the figures rank the
// resolutions and presets, they are not a phone's GPU.
'use strict';

const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { serve, launch, open, sleep, state, inScene, toMission } = require('./common');

const site = path.resolve(__dirname, '..', '..', 'build', 'web', 'site');
const seconds = Number(process.env.SF_WEB_BENCH_SECONDS || 4);

const views = [
  { name: '1280x720 ratio 1', viewport: { width: 1280, height: 720, deviceScaleFactor: 1 } },
  { name: '915x412 ratio 1', viewport: { width: 915, height: 412, deviceScaleFactor: 1, isMobile: true, hasTouch: true } },
  { name: '915x412 ratio 2.625 (capped at 1.5)', viewport: { width: 915, height: 412, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true } },
];
const presets = {
  default: '(FS) => {}',
  low: `(FS) => FS.writeFile('/data/settings.json', '{"graphicsPreset":"low","sky":true,"shadows":false,"renderScale":0.75}')`,
};

// Frames the browser drew over `seconds`, and the game's own part of a frame meanwhile.
async function measure(page) {
  const fps = await page.evaluate((s) => new Promise((resolve) => {
    let frames = 0;
    const start = performance.now();
    const tick = (now) => {
      ++frames;
      if (now - start < s * 1000) requestAnimationFrame(tick);
      else resolve((frames * 1000) / (now - start));
    };
    requestAnimationFrame(tick);
  }), seconds);
  const game = await state(page);
  return { fps, gameMs: game.gameMs, runtimeMs: game.runtimeMs };
}

function gzipped(file) {
  return zlib.gzipSync(fs.readFileSync(path.join(site, file)), { level: 9 }).length;
}

async function main() {
  const mb = (bytes) => (bytes / 1048576).toFixed(2) + ' MB';
  const code = gzipped('squadfire.wasm') + gzipped('squadfire.js') + gzipped('squadfire.worker.js');
  const first = code + gzipped('squadfire.data') + gzipped('index.html') + gzipped('page.js') + gzipped('page.css');
  console.log('bench: wasm + js gzipped ' + mb(code) + '; first download (wasm, js, preloaded data, page) gzipped ' + mb(first));

  const server = await serve();
  const rows = [];
  for (const view of views) {
    for (const [preset, settings] of Object.entries(presets)) {
      const { browser, close } = await launch();
      try {
        const opened = Date.now();
        const page = await open(browser, server.url, view.viewport, settings);
        await inScene(page, 'MainMenu', 90);
        const menuSeconds = (Date.now() - opened) / 1000;
        await sleep(1000);
        const menu = await measure(page);
        await toMission(page, false);
        await sleep(3000);
        const mission = await measure(page);
        rows.push({ view: view.name, preset, menuSeconds, menu, mission });
        console.log(`bench: ${view.name} ${preset}: menu ${menu.fps.toFixed(1)} fps (frame call ${menu.gameMs.toFixed(2)} ms, ` +
          `runtime ${menu.runtimeMs.toFixed(2)} ms), mission ${mission.fps.toFixed(1)} fps (frame call ` +
          `${mission.gameMs.toFixed(2)} ms, runtime ${mission.runtimeMs.toFixed(2)} ms), main menu after ${menuSeconds.toFixed(1)} s`);
      } finally {
        await close();
      }
    }
  }
  server.stop();
  console.log('\n| view (SwiftShader) | preset | menu fps | menu: frame call / runtime ms | mission fps | ' +
    'mission: frame call / runtime ms | main menu after |');
  console.log('|---|---|---|---|---|---|---|');
  for (const r of rows) {
    console.log(`| ${r.view} | ${r.preset} | ${r.menu.fps.toFixed(1)} | ${r.menu.gameMs.toFixed(1)} / ` +
      `${r.menu.runtimeMs.toFixed(2)} | ${r.mission.fps.toFixed(1)} | ${r.mission.gameMs.toFixed(1)} / ` +
      `${r.mission.runtimeMs.toFixed(2)} | ${r.menuSeconds.toFixed(1)} s |`);
  }
}

main().catch((e) => {
  console.log('bench: ' + e.stack);
  process.exit(1);
});
