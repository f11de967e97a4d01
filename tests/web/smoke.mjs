// The browser build in headless Chromium, driven through its DevTools protocol (playwright-core):
// the page loads, its first frame matches the native game's picture for the same seed, a swipe
// pops bubbles and changes the score, the canvas follows the page's size and pixel ratio, and a
// reload finds the state saved before it, a request through the platform's HTTP client reaches the
// social service on another origin (and only an allowed one), and a player with progress sees the
// main menu and then the map at a phone's and a desktop's size. Pictures and numbers go to the
// output folder.
//
//   node tests/web/smoke.mjs --web build-web --native build --out build-web/smoke --modules DIR
//   (DIR holds node_modules/playwright-core; FIZZ_CHROMIUM names the browser, else chromium on PATH)
import { execFileSync, spawn, spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { serve } from '../../scripts/web-serve.mjs';

const args = Object.fromEntries(
  process.argv.slice(2).reduce((pairs, a, i, all) => (a.startsWith('--') ? [...pairs, [a.slice(2), all[i + 1]]] : pairs), []),
);
const webDir = resolve(args.web || 'build-web');
const nativeDir = resolve(args.native || 'build');
const outDir = resolve(args.out || join(webDir, 'smoke'));
const modules = resolve(args.modules || webDir);
mkdirSync(outDir, { recursive: true });
const { chromium } = createRequire(join(modules, 'node_modules', 'x.js'))('playwright-core');

// The level, seed and design size every check uses; the swipe pops the three green bubbles at the
// left of the board's second row (found with the native game and the simulator).
const level = 2;
const seed = 7;
const design = { width: 540, height: 960 };
const stillSeconds = 3;
const swipe = { from: [80, 255], to: [170, 255], after: 3 }; // page pixels at 540x960, y down
const scoreBox = { x: 400, y: 20, width: 120, height: 110 }; // the score and moves panel
// Native and browser pictures differ only by texture filtering: a mean channel difference under
// 4 and under 5 % of pixels off by more than 32. Another seed's board is well outside this.
const tolerance = { mean: 4, over32: 0.05 };

const failures = [];
const numbers = { sectionSeconds: {} };
// Notes the wall time of each part of the test, to keep CI's time in view.
let sectionStart = Date.now();
function section(name) {
  const now = Date.now();
  if (name) numbers.sectionSeconds[name] = Math.round((now - sectionStart) / 100) / 10;
  sectionStart = now;
}
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures.push(what);
}

function findChromium() {
  if (process.env.FIZZ_CHROMIUM) return process.env.FIZZ_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    const r = spawnSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' });
    if (r.status === 0 && r.stdout.trim()) return r.stdout.trim();
  }
  throw new Error('no chromium on PATH (set FIZZ_CHROMIUM)');
}

// The native game's picture after the same scripted input, for comparison.
function nativeShot(name, seconds, script, useSeed = seed) {
  const data = mkdtempSync(join(tmpdir(), 'fizz-native-'));
  const file = join(outDir, `native-${name}.png`);
  const cmd = ['--headless', '--seed', String(useSeed), '--level', String(level), '--size',
    `${design.width}x${design.height}`, '--seconds', String(seconds), '--screenshot', file, '--data-dir', data];
  if (script) {
    const scriptFile = join(data, 'input.txt');
    writeFileSync(scriptFile, script);
    cmd.push('--script', scriptFile);
  }
  execFileSync(join(nativeDir, 'fizzlemoor'), cmd, { stdio: 'inherit' });
  rmSync(data, { recursive: true, force: true });
  return readFileSync(file);
}

// Compares two PNGs (optionally one region of them) inside the browser: mean channel difference
// and the share of pixels off by more than 32 in some channel.
async function compare(page, a, b, region) {
  return page.evaluate(
    async ([a, b, region]) => {
      async function pixels(base64) {
        const img = await createImageBitmap(await (await fetch('data:image/png;base64,' + base64)).blob());
        const r = region || { x: 0, y: 0, width: img.width, height: img.height };
        const c = new OffscreenCanvas(r.width, r.height);
        const g = c.getContext('2d');
        g.drawImage(img, -r.x, -r.y);
        return { data: g.getImageData(0, 0, r.width, r.height).data, w: img.width, h: img.height };
      }
      const A = await pixels(a);
      const B = await pixels(b);
      if (A.w !== B.w || A.h !== B.h) return { mean: 255, over32: 1, size: [A.w, A.h, B.w, B.h] };
      let sum = 0;
      let over = 0;
      for (let i = 0; i < A.data.length; i += 4) {
        let worst = 0;
        for (let k = 0; k < 3; k++) {
          const d = Math.abs(A.data[i + k] - B.data[i + k]);
          sum += d;
          worst = Math.max(worst, d);
        }
        if (worst > 32) over++;
      }
      const n = A.data.length / 4;
      return { mean: sum / (n * 3), over32: over / n };
    },
    [a.toString('base64'), b.toString('base64'), region || null],
  );
}

// Distinct colours in a picture: a blank or single-colour frame has very few.
async function colourCount(page, png) {
  return page.evaluate(async (base64) => {
    const img = await createImageBitmap(await (await fetch('data:image/png;base64,' + base64)).blob());
    const c = new OffscreenCanvas(img.width, img.height);
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const d = g.getImageData(0, 0, img.width, img.height).data;
    const seen = new Set();
    for (let i = 0; i < d.length; i += 16) seen.add((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
    return seen.size;
  }, png.toString('base64'));
}

const within = (r) => r.mean < tolerance.mean && r.over32 < tolerance.over32;
const fmt = (r) => `mean ${r.mean.toFixed(2)}, ${(100 * r.over32).toFixed(2)} % off`;

// Starts the page; resolves once the game has drawn its first frame.
async function open(context, query, log) {
  const page = await context.newPage();
  page.on('console', (m) => log && log.push(m.text()));
  page.on('pageerror', (e) => failures.push(`page error: ${e.message}`));
  await page.goto(`${base}/fizzlemoor.html?${query}`);
  await page.waitForSelector('body[data-first-frame]', { timeout: 60000 });
  return page;
}

// Waits until the game's clock has run on by some seconds (a slow page runs behind the wall clock).
async function waitGameSeconds(page, seconds) {
  const until = (await page.evaluate(() => Module.fizzGameSeconds || 0)) + seconds;
  await page.waitForFunction((t) => (Module.fizzGameSeconds || 0) >= t, until, { timeout: 60000, polling: 50 });
}

// Makes the page hidden or visible again as a browser does when the tab or the phone's screen changes.
async function setHidden(page, hidden) {
  await page.evaluate((hidden) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (hidden ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

// Starts the social service on a free port for the given page origins; resolves once it listens.
function startSocial(origins) {
  const data = mkdtempSync(join(tmpdir(), 'fizz-social-'));
  const args = ['--port', '0', '--data-dir', data];
  for (const o of origins) args.push('--allow-origin', o);
  const child = spawn(join(nativeDir, 'fizzlemoor-social'), args, { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((ok, fail) => {
    let text = '';
    const timer = setTimeout(() => fail(new Error('fizzlemoor-social did not start')), 10000);
    child.stdout.on('data', (chunk) => {
      text += chunk;
      const m = text.match(/listening on (http:\/\/127\.0\.0\.1:\d+)/);
      if (m) {
        clearTimeout(timer);
        ok({ child, url: m[1], stop: () => { child.kill('SIGTERM'); rmSync(data, { recursive: true, force: true }); } });
      }
    });
    child.once('exit', (code) => fail(new Error(`fizzlemoor-social stopped (${code})`)));
  });
}

// Opens the test page that calls into the platform and the game (web_probe.html) from an origin.
async function openProbe(context, origin) {
  const page = await context.newPage();
  page.on('pageerror', (e) => failures.push(`test page error: ${e.message}`));
  await page.goto(`${origin}/web_probe.html`);
  await page.waitForSelector('body[data-probe-ready]', { state: 'attached', timeout: 60000 });
  return page;
}

// A request through the platform's HttpClient (the browser's fetch) from the test page: its plain
// GET without a method, else a request with { method, url, headers: { name: value }, body }. Resolves
// to the answer as the client's callback received it, with the time it took.
function probeRequest(page, request) {
  return page.evaluate(
    (r) =>
      new Promise((done) => {
        const id = (window.fizzNextId = (window.fizzNextId || 0) + 1);
        const started = performance.now();
        if (!r.method) Module.ccall('fizz_probe_get', null, ['string', 'number'], [r.url, id]);
        else {
          const headers = Object.entries(r.headers || {}).map(([k, v]) => `${k}: ${v}`).join('\n');
          Module.ccall('fizz_probe_send', null, ['string', 'string', 'string', 'string', 'number'],
            [r.method, r.url, headers, r.body || '', id]);
        }
        const wait = () => {
          const a = Module.fizzAnswers[id];
          if (a) done({ ...a, ms: performance.now() - started });
          else setTimeout(wait, 10);
        };
        wait();
      }),
    request,
  );
}

const server = await serve(webDir, 0);
const base = `http://127.0.0.1:${server.address().port}`;
// A second origin (another port) that the social service is not told about.
const otherServer = await serve(webDir, 0);
const otherBase = `http://127.0.0.1:${otherServer.address().port}`;
const social = await startSocial([base]);
const launchArgs = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--autoplay-policy=no-user-gesture-required'];
const browser = await chromium.launch({ executablePath: findChromium(), args: launchArgs, timeout: 60000 });
try {
  const pageOptions = { viewport: design, deviceScaleFactor: 1 };

  section();
  // ---- the first frame and the still frame against the native game
  {
    const context = await browser.newContext(pageOptions);
    const started = Date.now();
    const page = await open(context, `seed=${seed}&level=${level}&size=${design.width}x${design.height}&seconds=${stillSeconds}`);
    numbers.firstFrameMs = await page.evaluate(() => Math.round(window.fizzFirstFrameMs));
    numbers.firstFrameWallMs = Date.now() - started;
    const first = await page.locator('#canvas').screenshot();
    writeFileSync(join(outDir, 'first-frame.png'), first);
    const colours = await colourCount(page, first);
    check(colours > 500, `first frame is not blank (${colours} colours)`);
    await page.waitForSelector('body[data-held]', { timeout: 60000 });
    const still = await page.locator('#canvas').screenshot();
    writeFileSync(join(outDir, 'level-540x960.png'), still);
    const same = await compare(page, still, nativeShot('still', stillSeconds));
    const other = await compare(page, still, nativeShot('other-seed', stillSeconds, null, seed + 1));
    numbers.nativeDifference = same;
    check(within(same), `level frame matches the native picture for seed ${seed} (${fmt(same)})`);
    check(!within(other), `and differs from the native picture for seed ${seed + 1} (${fmt(other)})`);
    await context.close();
  }

  section('firstFrame');
  // ---- a swipe changes the score; the state saved on hiding survives a reload
  {
    const context = await browser.newContext(pageOptions);
    const log = [];
    const page = await open(context, `seed=${seed}&level=${level}&size=${design.width}x${design.height}&log=1`, log);
    check(log.some((l) => l.includes('__ Loading str=  stringIDs.size()=0')), 'a new browser profile starts with no saved player');
    // The board takes input once it has filled: the swipe is repeated until bubbles pop.
    await page.waitForTimeout(2500);
    const before = await page.screenshot({ clip: scoreBox });
    let popped = false;
    for (let attempt = 0; attempt < 20 && !popped; attempt++) {
      await page.waitForTimeout(500);
      await page.mouse.move(...swipe.from);
      await page.mouse.down();
      for (let i = 1; i <= 6; i++)
        await page.mouse.move(swipe.from[0] + ((swipe.to[0] - swipe.from[0]) * i) / 6, swipe.from[1]);
      await page.mouse.up();
      await page.waitForTimeout(300);
      popped = log.some((l) => l.includes('On bubblesremoved in action'));
    }
    check(popped, 'the swipe pops bubbles');
    // The game's own cost per frame while the bubbles burst and the board refills.
    await page.waitForTimeout(1100);
    numbers.swipeFrameCost = await page.evaluate(() => Module.fizzFrameCost);
    await page.waitForTimeout(swipe.after * 1000 - 1100);
    const after = await page.screenshot({ clip: scoreBox });
    writeFileSync(join(outDir, 'score-before.png'), before);
    writeFileSync(join(outDir, 'score-after.png'), after);
    const script = `3.0 began ${swipe.from[0]} ${design.height - swipe.from[1]}\n` +
      `3.1 moved ${(swipe.from[0] + swipe.to[0]) / 2} ${design.height - swipe.from[1]}\n` +
      `3.2 ended ${swipe.to[0]} ${design.height - swipe.to[1]}\n`;
    const nativeAfter = nativeShot('after-swipe', 3 + swipe.after, script);
    const nativeBefore = nativeShot('before-swipe', stillSeconds);
    const page2 = await context.newPage();
    const changed = await compare(page2, before, after);
    check(!within(changed), `the score panel changes (${fmt(changed)})`);
    const crop = async (png) => {
      await page2.setContent('<canvas></canvas>');
      return Buffer.from(
        await page2.evaluate(
          async ([base64, r]) => {
            const img = await createImageBitmap(await (await fetch('data:image/png;base64,' + base64)).blob());
            const c = document.querySelector('canvas');
            c.width = r.width;
            c.height = r.height;
            c.getContext('2d').drawImage(img, -r.x, -r.y);
            return c.toDataURL('image/png').split(',')[1];
          },
          [png.toString('base64'), scoreBox],
        ),
        'base64',
      );
    };
    const nativeAfterBox = await crop(nativeAfter);
    const nativeBeforeBox = await crop(nativeBefore);
    writeFileSync(join(outDir, 'native-score-before.png'), nativeBeforeBox);
    writeFileSync(join(outDir, 'native-score-after.png'), nativeAfterBox);
    // Text is drawn a little differently (the browser's font library is built without HarfBuzz), so
    // each panel is checked to be nearer the native panel of its own moment than the other one.
    const afterToAfter = await compare(page2, after, nativeAfterBox);
    const afterToBefore = await compare(page2, after, nativeBeforeBox);
    const beforeToBefore = await compare(page2, before, nativeBeforeBox);
    const beforeToAfter = await compare(page2, before, nativeAfterBox);
    check(afterToAfter.mean < afterToBefore.mean,
      `the score after the swipe is the native game's after the same swipe (${fmt(afterToAfter)} against ${fmt(afterToBefore)})`);
    check(beforeToBefore.mean < beforeToAfter.mean,
      `the score before it is the native one before (${fmt(beforeToBefore)} against ${fmt(beforeToAfter)})`);
    await page2.close();

    // Hiding the page sends the game to the background, which saves; the save reaches IndexedDB.
    const stored = await page.evaluate(() => Module.fizzStoredCount || 0);
    await setHidden(page, true);
    await page.waitForFunction((n) => (Module.fizzStoredCount || 0) > n, stored, { timeout: 20000 });
    check(log.some((l) => l.includes('__ SAVING DATA DONE')), 'hiding the page saves the game');
    await setHidden(page, false);
    log.length = 0;
    await page.reload();
    await page.waitForSelector('body[data-first-frame]', { timeout: 60000 });
    check(log.some((l) => l.includes('__ Loading str=-1*  stringIDs.size()=1')), 'after a reload the saved player is loaded');
    await context.close();
  }

  section('swipeAndReload');
  // ---- a finger on a phone's touch screen plays like the mouse
  {
    const phone = { width: 390, height: 844 };
    const context = await browser.newContext({ viewport: phone, deviceScaleFactor: 3, hasTouch: true, isMobile: true });
    const log = [];
    const page = await open(context, `seed=${seed}&level=${level}&size=${design.width}x${design.height}&log=1`, log);
    const cdp = await context.newCDPSession(page);
    // The design area is letterboxed into the page: page points of a design pixel (y down).
    const k = Math.min(phone.width / design.width, phone.height / design.height);
    const at = ([x, y]) => ({ x: (phone.width - design.width * k) / 2 + x * k, y: (phone.height - design.height * k) / 2 + y * k });
    let popped = false;
    await page.waitForTimeout(2500);
    for (let attempt = 0; attempt < 20 && !popped; attempt++) {
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [at(swipe.from)] });
      for (let i = 1; i <= 6; i++) {
        const p = at([swipe.from[0] + ((swipe.to[0] - swipe.from[0]) * i) / 6, swipe.from[1]]);
        await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [p] });
      }
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
      await page.waitForTimeout(300);
      popped = log.some((l) => l.includes('On bubblesremoved in action'));
      if (!popped) await page.waitForTimeout(500);
    }
    check(popped, 'a swipe of a finger pops bubbles');
    await context.close();
  }

  section('touch');
  // ---- the canvas follows the page: a phone at pixel ratio 3, a desktop window, a resize
  for (const [name, viewport, ratio] of [['390x844', { width: 390, height: 844 }, 3], ['1280x800', { width: 1280, height: 800 }, 1]]) {
    const context = await browser.newContext({ viewport, deviceScaleFactor: ratio, hasTouch: ratio > 1, isMobile: ratio > 1 });
    const page = await open(context, `seed=${seed}&level=${level}&seconds=${stillSeconds}`);
    await page.waitForSelector('body[data-held]', { timeout: 60000 });
    await page.waitForTimeout(200);
    const size = await page.evaluate(() => [canvas.width, canvas.height, innerWidth, innerHeight, devicePixelRatio]);
    check(size[0] === Math.round(size[2] * size[4]) && size[1] === Math.round(size[3] * size[4]),
      `at ${name} x${ratio} the canvas has ${size[0]}x${size[1]} pixels for a ${size[2]}x${size[3]} page`);
    const shot = await page.screenshot();
    writeFileSync(join(outDir, `level-${name}.png`), shot);
    check((await colourCount(page, shot)) > 500, `the level draws at ${name}`);
    if (ratio === 1) {
      await page.setViewportSize({ width: 800, height: 1000 });
      await page.waitForFunction(() => canvas.width === innerWidth && canvas.height === innerHeight, null, { timeout: 10000 })
        .then(() => check(true, 'the canvas follows a resize of the page'))
        .catch(() => check(false, 'the canvas follows a resize of the page'));
    }
    await context.close();
  }

  section('canvasSizes');
  // ---- HTTP from the page through the platform's client to the social service on another origin
  {
    const context = await browser.newContext(pageOptions);
    const page = await openProbe(context, base);
    const health = await probeRequest(page, { url: `${social.url}/health` });
    numbers.httpHealthMs = Math.round(health.ms * 10) / 10;
    check(health.status === 200 && health.succeeded && JSON.parse(health.body || '{}').ok === true,
      `a GET through the browser's fetch reaches the social service from an allowed origin (status ${health.status}, ${health.body})`);
    const missing = await probeRequest(page, { url: `${social.url}/no/such/route` });
    check(missing.status === 404 && !missing.succeeded && missing.error === 'HTTP 404' && JSON.parse(missing.body || '{}').error,
      `its error answers reach the page too (status ${missing.status}, ${missing.body})`);
    // A JSON body and a bearer token make the browser ask first (a preflight), which the service answers.
    const json = { 'Content-Type': 'application/json' };
    const account = { name: 'webplayer', password: 'correct horse', firstName: 'Web' };
    const made = await probeRequest(page, { method: 'POST', url: `${social.url}/accounts`, headers: json, body: JSON.stringify(account) });
    const token = made.status === 201 ? JSON.parse(made.body).token : '';
    check(made.status === 201 && /^[0-9a-f]{64}$/.test(token), `a POST with a JSON body makes an account from the page (status ${made.status})`);
    const bearer = { Authorization: `Bearer ${token}` };
    const me = await probeRequest(page, { method: 'GET', url: `${social.url}/me`, headers: bearer });
    numbers.httpSignedInGetMs = Math.round(me.ms * 10) / 10;
    check(me.status === 200 && JSON.parse(me.body || '{}').firstName === 'Web',
      `a GET with the account's token reads its record (status ${me.status})`);
    const wrongToken = await probeRequest(page, { method: 'GET', url: `${social.url}/me`, headers: { Authorization: `Bearer ${'0'.repeat(64)}` } });
    check(wrongToken.status === 401 && JSON.parse(wrongToken.body || '{}').error, `a wrong token gets the service's 401 (status ${wrongToken.status})`);
    const posted = await probeRequest(page, { method: 'POST', url: `${social.url}/posts`, headers: { ...json, ...bearer }, body: '{"text":"hello from the browser"}' });
    const signedOut = await probeRequest(page, { method: 'DELETE', url: `${social.url}/sessions`, headers: bearer });
    check(posted.status === 201 && signedOut.status === 204, `a POST and a DELETE with the token work too (status ${posted.status}, ${signedOut.status})`);
    // Another origin: neither the plain GET nor the preflighted POST gets an answer to the page.
    const other = await openProbe(context, otherBase);
    const refused = await probeRequest(other, { url: `${social.url}/health` });
    const refusedPost = await probeRequest(other, { method: 'POST', url: `${social.url}/accounts`, headers: json,
      body: JSON.stringify({ ...account, name: 'other' }) });
    check(refused.status === 0 && !refused.succeeded && refused.body === '' && refusedPost.status === 0 && !refusedPost.succeeded,
      `a page of an origin the service does not allow gets no answer (status ${refused.status} and ${refusedPost.status}, "${refused.error}")`);
    const takenNow = await probeRequest(page, { method: 'POST', url: `${social.url}/accounts`, headers: json,
      body: JSON.stringify({ ...account, name: 'other' }) });
    check(takenNow.status === 201, `and its preflighted POST was never sent (the name is still free: status ${takenNow.status})`);
    await context.close();
  }

  section('http');
  // ---- a player with progress: the main menu, and Play opens the map (phone and desktop)
  // (Pixel ratio 2 on the phone: the canvas test above covers 3, whose frames cost twice as much.)
  for (const [name, viewport, ratio, height] of [['390x844', { width: 390, height: 844 }, 2, 1169], ['1280x800', { width: 1280, height: 800 }, 1, 960]]) {
    const touch = ratio > 1;
    const context = await browser.newContext({ viewport, deviceScaleFactor: ratio, hasTouch: touch, isMobile: touch });
    // The progress goes into the page's persistent store through the game's own saving code.
    const probe = await openProbe(context, base);
    const saved = await probe.evaluate(
      () =>
        new Promise((done) => {
          const stored = Module.fizzStoredCount || 0;
          const ok = Module.ccall('fizz_probe_save_progress', 'number', ['number'], [12]);
          const wait = () => ((Module.fizzStoredCount || 0) > stored ? done(ok) : setTimeout(wait, 10));
          wait();
        }),
    );
    check(saved === 1, `at ${name} the test page saves a player with 12 levels won`);
    await probe.close();
    const log = [];
    const page = await open(context, `seed=${seed}&size=540x${height}&log=1`, log);
    await waitGameSeconds(page, 3.5); // the splash hands over to the main menu
    check(log.some((l) => l.includes('__ Loading str=-1*  stringIDs.size()=1')), `at ${name} the game loads that player`);
    const menu = await page.screenshot();
    writeFileSync(join(outDir, `menu-${name}.png`), menu);
    check((await colourCount(page, menu)) > 500, `the main menu draws at ${name}`);
    // Play sits at the middle of the design width, 40 % down its height.
    const k = Math.min(viewport.width / design.width, viewport.height / height);
    const play = { x: viewport.width / 2, y: (viewport.height - height * k) / 2 + 0.4 * height * k };
    if (touch) await page.touchscreen.tap(play.x, play.y);
    else await page.mouse.click(play.x, play.y);
    await waitGameSeconds(page, 3.5); // the buttons leave, the scenes fade, the map moves to the level
    numbers[`mapFrameCost${name}`] = await page.evaluate(() => Module.fizzFrameCost);
    const map = await page.screenshot();
    writeFileSync(join(outDir, `map-${name}.png`), map);
    const changed = await compare(page, menu, map);
    check(!within(changed) && (await colourCount(page, map)) > 500, `Play leaves the main menu at ${name} (${fmt(changed)})`);
    check(!log.some((l) => l.includes('Fill matrix running')), `and opens the map, not a level, for a player with progress`);
    await context.close();
    section(`menuAndMap${name}`);
  }

  // ---- the page's frame rate and the game's cost per frame on the level
  {
    const context = await browser.newContext(pageOptions);
    const page = await open(context, `seed=${seed}&level=${level}&size=${design.width}x${design.height}`);
    numbers.pageFps = await page.evaluate(
      () =>
        new Promise((done) => {
          let frames = 0;
          const start = performance.now();
          const tick = () => {
            frames++;
            if (performance.now() - start < 3000) requestAnimationFrame(tick);
            else done(Math.round((frames * 10000) / (performance.now() - start)) / 10);
          };
          requestAnimationFrame(tick);
        }),
    );
    numbers.levelFrameCost = await page.evaluate(() => Module.fizzFrameCost);
    await context.close();
  }
  section('frameRate');
} catch (e) {
  failures.push(String(e && e.stack ? e.stack : e));
} finally {
  await browser.close();
  server.close();
  otherServer.close();
  social.stop();
}

writeFileSync(join(outDir, 'numbers.json'), JSON.stringify(numbers, null, 2) + '\n');
console.log(`numbers: ${JSON.stringify(numbers)}`);
if (failures.length) {
  console.error(`web smoke test: ${failures.length} failure(s):\n  ${failures.join('\n  ')}`);
  process.exit(1);
}
console.log('web smoke test passed');
