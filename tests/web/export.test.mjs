// The demo as a designer publishes it: `latchkey export web` into a zip,
// unzipped into a fresh folder on a plain static server, in a sub-folder.
// Played from the title to its end page by real pointer events, at the top
// of its own page and inside a portal's iframe of another origin; its save
// outlives a reload in both, it draws at the device's pixel ratio, and it asks
// for nothing but its own files and the hosts its scene lists.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { startServer } from '../../web/serve.mjs';
import { SITE, SOURCE, classField, nodeRect, startBrowser, startProfileBrowser, waitReady } from './harness.mjs';
import { PagePlayer, demoScript, httpAnswers, routeHosts } from '../../web/autoplay.mjs';

const LATCHKEY = process.env.LK_LATCHKEY || path.join(SOURCE, 'build/default/latchkey');
// The test runtime: the release runtime plus the probes the script player needs.
const RUNTIME = process.env.LK_WEB_RUNTIME || path.join(path.dirname(SITE), 'runtime-test');
const GAME = 'games/demo/';
// The game's address: the portal's host name, answered by the static server
// (routeHosts), since the demo tells its portal by the page's host.
const PORTAL = 'games.example.com';

const missing = !existsSync(LATCHKEY) ? `no native latchkey at ${LATCHKEY}`
  : !existsSync(path.join(RUNTIME, 'latchkey.wasm')) ? `no web runtime at ${RUNTIME}` : false;

describe('the exported demo on a static server', { skip: missing }, () => {
  let root, game, outer, browser, report, script, hosts;

  before(async () => {
    root = mkdtempSync(path.join(os.tmpdir(), 'latchkey-export-'));
    const zip = path.join(root, 'demo.zip');
    execFileSync(LATCHKEY, ['export', 'web', path.join(SOURCE, 'scenes/demo'), zip, '--runtime', RUNTIME, '--webp'],
                 { stdio: 'pipe' });
    report = JSON.parse(readFileSync(path.join(root, 'demo.report.json'), 'utf8'));
    // Unzipped by another reader than the writer.
    const site = path.join(root, 'site'), folder = path.join(site, GAME);
    mkdirSync(folder, { recursive: true });
    execFileSync('cmake', ['-E', 'tar', 'xf', zip], { cwd: folder, stdio: 'pipe' });
    game = await startServer(site);
    // The portal's page, on another origin (localhost against 127.0.0.1).
    const portal = path.join(root, 'portal');
    mkdirSync(portal);
    writeFileSync(path.join(portal, 'index.html'), '<!doctype html><title>portal</title>' +
      '<style>body { margin: 0 } iframe { border: 0; width: 880px; height: 560px }</style>' +
        `<iframe src="http://${PORTAL}/${GAME}?seed=1" allow="autoplay"></iframe>`);
    outer = await startServer(portal);
    outer.url = outer.url.replace('127.0.0.1', 'localhost');
    browser = await startBrowser();
    script = await demoScript(SOURCE);
    // What the scene lists: host names, or the hosts of addresses.
    hosts = new Set(report.hosts.map((h) => { try { return new URL(h).hostname; } catch { return h; } }));
  });

  after(async () => {
    if (browser) await browser.close();
    if (game) await game.close();
    if (outer) await outer.close();
    if (root) rmSync(root, { recursive: true, force: true });
  });

  // Plays the walkthrough in `target` (the page or its game frame) and checks the end page.
  async function play(page, target, lines) {
    const player = new PagePlayer(page, lines, { frame: target === page ? undefined : target });
    await player.begin();
    await player.run(script);
    const score = await nodeRect(target, 'GameComplete/Score');
    assert.equal(score.active, true);
    assert.equal(score.text, String(await classField(target, 'Global', 'Score')));
    assert.deepEqual(lines.filter((l) => l.type === 'pageerror'), []);
  }

  const savedBytes = (target) => target.evaluate(() => Array.from(Module.FS.readFile(Module.savePath())));

  // Every request is for a file of the game or goes to a host the scene lists;
  // on the game's own origin, only into its folder (an address from the
  // server's root would miss a game in a sub-folder).
  function onlyOwnFiles(seen) {
    const origin = `http://${PORTAL}/`, base = origin + GAME;
    const foreign = seen.filter((u) => {
      if (u.startsWith('data:')) return false;
      if (u.startsWith(origin)) return !u.startsWith(base);
      return !hosts.has(new URL(u).hostname);
    });
    assert.deepEqual(foreign, []);
  }

  // The canvas's backing store at the page's pixel ratio.
  const crisp = (target) => target.evaluate(() => {
    const c = Module.canvas, dpr = window.devicePixelRatio;
    return { dpr, sharp: c.width === Math.round(c.clientWidth * dpr) && c.height === Math.round(c.clientHeight * dpr) };
  });

  async function newContext(options, seen, local = [], profile = null) {
    const context = profile ? await startProfileBrowser(profile, options) : await browser.newContext(options);
    const answers = httpAnswers(script, path.join(SOURCE, 'tests/demo/data'));
    await routeHosts(context, answers, { site: game.url, portal: PORTAL, local });
    context.on('request', (r) => seen.push(r.url()));
    return context;
  }

  test('the report counts what the page loads', () => {
    assert.ok(report.at_load.includes('latchkey.wasm') && report.at_load.includes('index.html'));
    assert.equal(report.requests_at_load, report.at_load.length);
    assert.ok(report.webp_copies > 0, 'WebP copies of the pictures');
    assert.ok(report.initial_bytes < report.total_bytes);
  });

  test('a browser that does not decode WebP gets the original pictures; crisp at ratio 2', async () => {
    const seen = [];
    const context = await newContext({ viewport: { width: 900, height: 600 }, deviceScaleFactor: 2 }, seen);
    // The page's test pictures fail to decode, as in a browser without WebP.
    await context.addInitScript(() => {
      const src = Object.getOwnPropertyDescriptor(HTMLImageElement.prototype, 'src');
      Object.defineProperty(HTMLImageElement.prototype, 'src', {
        get() { return src.get.call(this); },
        set(v) { src.set.call(this, String(v).startsWith('data:image/webp') ? 'data:image/png;base64,AA==' : v); },
      });
    });
    const page = await context.newPage();
    try {
      await page.goto(`http://${PORTAL}/${GAME}`);
      await waitReady(page);
      assert.equal(await page.evaluate(() => Module.webp), false);
      assert.ok(seen.some((u) => u.endsWith('/images/title.png')), 'the title picture as PNG');
      assert.deepEqual(seen.filter((u) => u.endsWith('.webp')), []);
      assert.deepEqual(await crisp(page), { dpr: 2, sharp: true }, 'two canvas pixels per CSS pixel');
    } finally {
      await context.close();
    }
  });

  test('at the top of its page: the walkthrough to the end page, crisp at ratio 1, and a save that survives a reload', async () => {
    const seen = [];
    const context = await newContext({ viewport: { width: 900, height: 600 }, deviceScaleFactor: 1 }, seen);
    const page = await context.newPage();
    const lines = [];
    page.on('console', (m) => lines.push({ type: m.type(), text: m.text() }));
    page.on('pageerror', (e) => lines.push({ type: 'pageerror', text: String(e) }));
    try {
      await page.goto(`http://${PORTAL}/${GAME}?seed=1`);
      await waitReady(page);
      // The game's identity from its scene; no save bar in an export.
      assert.equal(await page.title(), "The Clockmaker's Attic");
      // The icon, shown from the page's one fetch of it.
      assert.match(await page.getAttribute('link[rel=icon]', 'href'), /^blob:/);
      assert.equal(await page.isVisible('#bar'), false);
      assert.equal(await page.isVisible('#loading'), false, 'the loading screen goes with the first frame');
      assert.deepEqual(await crisp(page), { dpr: 1, sharp: true }, 'one canvas pixel per CSS pixel');
      await play(page, page, lines);
      // Chromium decodes WebP: the pictures with a copy come as WebP.
      assert.ok(seen.some((u) => u.endsWith('/images/title.webp')));
      assert.ok(!seen.some((u) => u.endsWith('/images/title.png')));
      onlyOwnFiles(seen);

      const saved = await savedBytes(page);
      assert.ok(saved.length > 0);
      await page.reload();
      await waitReady(page);
      assert.deepEqual(await savedBytes(page), saved, 'the save after the reload is the one written before it');
    } finally {
      await context.close();
    }
  });

  test('in a portal\'s iframe of another origin: the walkthrough, crisp at ratio 1, and a save that survives a reload', async () => {
    const seen = [];
    // A frame of another site keeps its storage in a browser set up as Chrome is by default.
    const context = await newContext({ viewport: { width: 900, height: 600 }, deviceScaleFactor: 1 }, seen,
                                     [new URL(outer.url).origin], path.join(root, 'profile'));
    const page = context.pages()[0] || await context.newPage();
    const lines = [];
    page.on('console', (m) => lines.push({ type: m.type(), text: m.text() }));
    page.on('pageerror', (e) => lines.push({ type: 'pageerror', text: String(e) }));
    const gameFrame = () => page.frames().find((f) => f.url().startsWith(`http://${PORTAL}/`));
    try {
      await page.goto(outer.url);
      await page.waitForFunction(() => document.querySelector('iframe').contentWindow !== null);
      let frame;
      for (let tries = 0; !(frame = gameFrame()) && tries < 200; ++tries) await new Promise((r) => setTimeout(r, 25));
      assert.ok(frame, 'the game\'s frame');
      await waitReady(frame);
      assert.deepEqual(await crisp(frame), { dpr: 1, sharp: true }, 'one canvas pixel per CSS pixel');
      await play(page, frame, lines);
      onlyOwnFiles(seen.filter((u) => !u.startsWith(outer.url)));

      const saved = await savedBytes(frame);
      assert.ok(saved.length > 0);
      await page.reload();
      frame = null;
      for (let tries = 0; !(frame = gameFrame()) && tries < 200; ++tries) await new Promise((r) => setTimeout(r, 25));
      await waitReady(frame);
      assert.deepEqual(await savedBytes(frame), saved, 'the save after the reload is the one written before it');
    } finally {
      await context.close();
    }
  });
});
