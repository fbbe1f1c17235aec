// The game's page: checks that the browser can run it, downloads the game with a loading bar,
// keeps the saved data in IndexedDB, decides which tab saves, and asks a phone for fullscreen
// and landscape on the first tap.
'use strict';

(function () {
  const saveLockName = 'squadfire-saved-data';
  const dataDir = '/data';
  // The battle music is long and only needed in a mission: fetched once the menus are up.
  const lateMusic = ['music_battle1.ogg', 'music_battle2.ogg'];
  const lateMusicDir = '/library/sounds/library';

  const canvas = document.getElementById('canvas');
  const loading = document.getElementById('loading');
  const loadingFill = document.getElementById('loading-fill');
  const loadingText = document.getElementById('loading-text');
  const message = document.getElementById('message');
  const notice = document.getElementById('notice');

  function showMessage(text) {
    loading.hidden = true;
    message.textContent = text;
    message.hidden = false;
    console.error('squadfire page: ' + text);
  }

  function showNotice(text) {
    notice.textContent = text;
    notice.hidden = false;
    console.log('squadfire page: ' + text);
  }

  function browserProblem() {
    if (!window.crossOriginIsolated) {
      return 'This page is not cross-origin isolated, so the game cannot start its threads. ' +
        'The host must send "Cross-Origin-Opener-Policy: same-origin" and ' +
        '"Cross-Origin-Embedder-Policy: require-corp" with the page (tools/web serve does), ' +
        'and the page must come over HTTPS or from localhost.';
    }
    if (!document.createElement('canvas').getContext('webgl2')) {
      return 'This browser has no WebGL 2, which the game draws with.';
    }
    return null;
  }

  // True when this tab keeps the saved data. One tab at a time does: a second tab plays on the
  // saved progress without writing it, which would overwrite the first tab's newer saves.
  function decideWriter() {
    if (navigator.locks && navigator.locks.request) {
      return new Promise((resolve) => {
        navigator.locks.request(saveLockName, { ifAvailable: true }, (lock) => {
          resolve(lock !== null);
          // Held for the page's life; the browser lets it go when the tab closes.
          return lock ? new Promise(() => {}) : undefined;
        }).catch(() => resolve(true));
      });
    }
    // Without Web Locks (a page over plain HTTP): ask the other tabs and wait a moment.
    if (window.BroadcastChannel) {
      return new Promise((resolve) => {
        const channel = new BroadcastChannel(saveLockName);
        let saving = false;
        let answered = false;
        channel.onmessage = (event) => {
          if (event.data === 'who saves?' && saving) channel.postMessage('I save');
          if (event.data === 'I save') answered = true;
        };
        channel.postMessage('who saves?');
        setTimeout(() => {
          saving = !answered;
          resolve(saving);
        }, 300);
      });
    }
    return Promise.resolve(true);
  }

  // Downloads with progress; `progress` is called with the bytes so far and the total (0 when
  // the server does not say).
  async function download(url, progress) {
    const response = await fetch(url);
    if (!response.ok) throw new Error(url + ': ' + response.status + ' ' + response.statusText);
    const total = Number(response.headers.get('Content-Length')) || 0;
    if (!response.body || !response.body.getReader) {
      const whole = await response.arrayBuffer();
      progress(whole.byteLength, whole.byteLength);
      return whole;
    }
    const reader = response.body.getReader();
    const parts = [];
    let got = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      parts.push(value);
      got += value.length;
      progress(got, total);
    }
    const bytes = new Uint8Array(got);
    let at = 0;
    for (const part of parts) {
      bytes.set(part, at);
      at += part.length;
    }
    return bytes.buffer;
  }

  // Options an address may pass to the game: what to play and how, never a folder or a file (a
  // link could otherwise send the saves somewhere the page does not keep, or the game's content
  // somewhere else). Each takes at most one value.
  const addressOptions = new Set(['--level', '--difficulty', '--autoplay', '--bot', '--seed', '--hold-fire',
    '--missions', '--frames', '--sound', '--scene']);

  function gameArguments() {
    const args = ['--data-dir', dataDir];
    const extra = new URLSearchParams(location.search).get('args');
    const words = extra ? extra.split(' ').filter((a) => a.length > 0) : [];
    for (let i = 0; i < words.length; ++i) {
      if (!words[i].startsWith('--')) continue;  // a value of an option dropped below
      if (!addressOptions.has(words[i])) {
        console.warn('squadfire: the address may not set ' + words[i] + '; left out');
        continue;
      }
      args.push(words[i]);
      if (i + 1 < words.length && !words[i + 1].startsWith('--')) args.push(words[++i]);
    }
    return args;
  }

  function probe() {
    if (!window.Module || !Module.calledRun) return null;
    try {
      return JSON.parse(Module.ccall('sf_probe_state', 'string', [], []));
    } catch (e) {
      return null;
    }
  }

  // Saves go to IndexedDB every second (when a tab writes), and at once when the page hides.
  // A failed sync is tried again; two never run at once.
  function keepSaves() {
    let syncing = false;
    let again = false;
    function sync(reason) {
      if (syncing) {
        again = true;
        return;
      }
      syncing = true;
      Module.FS.syncfs(false, (error) => {
        syncing = false;
        if (error) {
          console.warn('squadfire page: saving to IndexedDB failed (' + reason + '), trying again: ' + error);
          setTimeout(() => sync('retry'), 500);
        } else if (again) {
          again = false;
          sync('queued');
        }
      });
    }
    setInterval(() => sync('every second'), 1000);
    document.addEventListener('visibilitychange', () => {
      if (document.visibilityState === 'hidden') sync('hidden');
    });
    window.addEventListener('pagehide', () => sync('pagehide'));
  }

  function fetchLateMusic() {
    for (const name of lateMusic) {
      download('music/' + name, () => {})
        .then((buffer) => {
          Module.FS.writeFile(lateMusicDir + '/' + name, new Uint8Array(buffer));
          console.log('squadfire page: music ' + name + ' ready');
        })
        .catch((e) => console.warn('squadfire page: music ' + name + ' not fetched: ' + e.message));
    }
  }

  // The loading screen goes when the first frame is drawn; the late music comes once a menu is up.
  function watchStart() {
    let musicAsked = false;
    const timer = setInterval(() => {
      const state = probe();
      if (!state) return;
      if (state.frames > 0 && !loading.hidden) {
        loading.hidden = true;
        console.log('squadfire page: first frame after ' + Math.round(performance.now()) + ' ms');
      }
      if (!musicAsked && state.scene && state.scene !== 'Splash' && state.scene !== 'splash') {
        musicAsked = true;
        fetchLateMusic();
      }
      if (musicAsked && loading.hidden) clearInterval(timer);
    }, 250);
  }

  // A phone: the first tap asks for fullscreen and landscape (a refusal is fine: the game plays
  // in the page as it is). On pointerup: for a finger, that is the event a browser lets ask.
  function askForFullscreenOnFirstTouch() {
    let asked = false;
    canvas.addEventListener('pointerup', (event) => {
      if (asked || event.pointerType !== 'touch') return;
      asked = true;
      const root = document.documentElement;
      if (!root.requestFullscreen) return;
      root.requestFullscreen({ navigationUI: 'hide' })
        .then(() => (screen.orientation && screen.orientation.lock ? screen.orientation.lock('landscape') : null))
        .catch(() => {});
    }, { capture: true });
  }

  async function start() {
    const problem = browserProblem();
    if (problem) {
      showMessage(problem);
      return;
    }
    const saves = await decideWriter();
    if (!saves) showNotice('The game is open in another tab: this tab plays without saving.');

    const sizes = { wasm: [0, 0], data: [0, 0] };
    const shown = () => {
      const got = sizes.wasm[0] + sizes.data[0];
      const total = sizes.wasm[1] + sizes.data[1];
      if (total > 0) loadingFill.style.width = Math.min(100, (100 * got) / total).toFixed(1) + '%';
      loadingText.textContent = 'Loading… ' + (got / 1048576).toFixed(1) +
        (total > 0 ? ' of ' + (total / 1048576).toFixed(1) : '') + ' MB';
    };
    let wasm, data;
    try {
      [wasm, data] = await Promise.all([
        download('squadfire.wasm', (got, total) => { sizes.wasm = [got, total]; shown(); }),
        download('squadfire.data', (got, total) => { sizes.data = [got, total]; shown(); }),
      ]);
    } catch (e) {
      showMessage('The game could not be downloaded: ' + e.message);
      return;
    }
    loadingText.textContent = 'Starting…';

    window.Module = {
      canvas: canvas,
      arguments: gameArguments(),
      wasmBinary: wasm,
      getPreloadedPackage: () => data,
      // Read by the game's writer lock: a second tab plays without saving.
      sfSavingElsewhere: !saves,
      print: (text) => console.log(text),
      printErr: (text) => console.log(text),
      preRun: [() => {
        const FS = Module.FS;
        FS.mkdir(dataDir);
        FS.mount(FS.filesystems.IDBFS, {}, dataDir);
        Module.addRunDependency('saved-data');
        FS.syncfs(true, (error) => {
          if (error) showNotice('Saved data could not be read (' + error + '): this visit starts afresh.');
          // A hook for the bench, which starts the game with settings of its own.
          if (window.sfBeforeGame) window.sfBeforeGame(FS);
          Module.removeRunDependency('saved-data');
        });
      }],
      onRuntimeInitialized: () => {
        if (saves) keepSaves();
        watchStart();
      },
      onAbort: (what) => showMessage('The game stopped: ' + what),
      onGameEnded: () => showMessage('The game has ended. Reload the page to play again.'),
    };
    const script = document.createElement('script');
    script.src = 'squadfire.js';
    script.onerror = () => showMessage('The game could not be downloaded: squadfire.js');
    document.body.appendChild(script);
  }

  // The game's sound plays through Web Audio contexts, which a browser starts suspended until
  // the player touches the page. The runtime resumes them on the first touchstart, which phone
  // browsers do not count as a gesture; so every context made is kept, and each gesture that
  // counts (a finger lifted, a click, a key) resumes those still suspended.
  function startSoundOnGestures() {
    const Original = window.AudioContext || window.webkitAudioContext;
    if (!Original) return;
    const contexts = [];
    window.AudioContext = class extends Original {
      constructor(...args) {
        super(...args);
        contexts.push(this);
      }
    };
    const resume = () => {
      for (const context of contexts) {
        if (context.state === 'suspended') context.resume().catch(() => {});
      }
    };
    for (const type of ['pointerup', 'touchend', 'mousedown', 'keydown']) {
      document.addEventListener(type, resume, { capture: true, passive: true });
    }
  }

  window.addEventListener('error', (event) => {
    if (event.message) showMessage('The game stopped: ' + event.message);
  });
  askForFullscreenOnFirstTouch();
  startSoundOnGestures();
  start();
})();
