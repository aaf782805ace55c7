// Shared set-up of the browser tests: the test site served on 127.0.0.1,
// headless Chromium through playwright-core, and helpers that act as a
// player does (real pointer events at a node's place on the canvas).
import { existsSync, mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { startServer } from '../../web/serve.mjs';
import { BROWSER_ARGS, CHROMIUM } from '../../web/autoplay.mjs';

export { CHROMIUM };

const here = path.dirname(fileURLToPath(import.meta.url));
export const SOURCE = path.resolve(here, '../..');
export const SITE = process.env.LK_WEB_SITE || path.join(SOURCE, 'build/web/site-test');

// The save of the test scene: the data folder's rule, app id, the game's save name.
export const SAVE_PATH = '/data/latchkey/com.example.portal/teshgame_july49.txt';

export function startBrowser() {
  return chromium.launch({ executablePath: CHROMIUM, headless: true, args: BROWSER_ARGS });
}

// A browser with a player's profile in `folder`, as Chrome is set up out of
// the box: a frame of another site keeps its own storage (partitioned by the
// page around it). The test browser's own contexts block third-party storage
// as a private window does. Closing the context closes the browser.
export function startProfileBrowser(folder, options = {}) {
  mkdirSync(path.join(folder, 'Default'), { recursive: true });
  writeFileSync(path.join(folder, 'Default', 'Preferences'),
                JSON.stringify({ profile: { cookie_controls_mode: 0, block_third_party_cookies: false } }));
  return chromium.launchPersistentContext(folder, { executablePath: CHROMIUM, headless: true, args: BROWSER_ARGS, ...options });
}

export async function launch() {
  if (!existsSync(path.join(SITE, 'latchkey.js')))
    throw new Error(`no web build at ${SITE}: build the web preset first (cmake --preset web && cmake --build --preset web)`);
  const server = await startServer(SITE);
  const browser = await startBrowser();
  return {
    url: server.url,
    browser,
    async close() {
      await browser.close();
      await server.close();
    },
  };
}

// A page of the game with its console collected in `lines` ({type, text}).
// `query` adds to the page's address (the test build reads seed=N).
export async function openGame(env, { context, scene = 'portal', viewport, routes, query = '' } = {}) {
  const ctx = context || (await env.browser.newContext({ viewport: viewport || { width: 900, height: 600 } }));
  if (routes) await routes(ctx);
  const page = await ctx.newPage();
  const lines = [];
  page.on('console', (m) => lines.push({ type: m.type(), text: m.text() }));
  page.on('pageerror', (e) => lines.push({ type: 'pageerror', text: String(e) }));
  await page.goto(`${env.url}?scene=${scene}${query}`);
  await waitReady(page);
  return { context: ctx, page, lines };
}

export async function waitReady(page) {
  await page.waitForFunction(() => window.Module && Module.gameReady === true, null, { timeout: 20000 });
  await page.waitForFunction(() => performance.getEntriesByName('latchkey-first-frame').length > 0, null, { timeout: 20000 });
}

export async function reload(page) {
  await page.reload();
  await waitReady(page);
}

export function nodeRect(page, nodePath) {
  return page.evaluate((p) => Module.nodeRect(p), nodePath);
}

export function classField(page, cls, field) {
  return page.evaluate(([c, f]) => Module.classField(c, f).value, [cls, field]);
}

// Presses and releases on the node's centre with the mouse (or a tap).
export async function click(page, nodePath, { touch = false } = {}) {
  const r = await nodeRect(page, nodePath);
  if (!r || !r.found) throw new Error(`no node ${nodePath}`);
  if (!r.active) throw new Error(`${nodePath} is not shown`);
  const x = r.x + r.width / 2, y = r.y + r.height / 2;
  if (touch) {
    await page.touchscreen.tap(x, y);
  } else {
    await page.mouse.move(x, y);
    await page.mouse.down();
    await page.waitForTimeout(50);
    await page.mouse.up();
  }
  await page.waitForTimeout(50);
}

// Waits until a console line equal to `text` (or matching a RegExp) has come.
export async function waitLine(lines, text, timeout = 15000) {
  const hit = () => lines.some((l) => (text instanceof RegExp ? text.test(l.text) : l.text === text));
  const start = Date.now();
  while (!hit()) {
    if (Date.now() - start > timeout) {
      const tail = lines.slice(-15).map((l) => `  ${l.type}: ${l.text}`).join('\n');
      throw new Error(`no console line ${text} within ${timeout} ms; the last lines:\n${tail}`);
    }
    await new Promise((r) => setTimeout(r, 25));
  }
}

export async function until(fn, what, timeout = 15000) {
  const start = Date.now();
  while (!fn()) {
    if (Date.now() - start > timeout) throw new Error(`timed out waiting until ${what}`);
    await new Promise((r) => setTimeout(r, 25));
  }
}

export function count(lines, text) {
  return lines.filter((l) => l.text === text).length;
}

// The canvas pixel (RGB) at a page position.
export function pixelAt(page, x, y) {
  return page.evaluate(([px, py]) => {
    const c = Module.canvas, box = c.getBoundingClientRect();
    const cx = Math.floor((px - box.left) * c.width / box.width), cy = Math.floor((py - box.top) * c.height / box.height);
    return Array.from(c.getContext('2d').getImageData(cx, cy, 1, 1).data.slice(0, 3));
  }, [x, y]);
}

export function near(rgb, hex, tolerance = 12) {
  const want = [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));
  return rgb.every((v, i) => Math.abs(v - want[i]) <= tolerance);
}

// Bytes of a file in the IndexedDB behind the data folder, or null.
export function storedFile(page, filePath) {
  return page.evaluate((p) => new Promise((resolve, reject) => {
    const open = indexedDB.open('/data');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const db = open.result;
      const get = db.transaction('FILE_DATA', 'readonly').objectStore('FILE_DATA').get(p);
      get.onsuccess = () => {
        const e = get.result;
        db.close();
        // Files may be stored as any typed array; compare their bytes.
        const c = e && e.contents;
        resolve(c ? Array.from(new Uint8Array(c.buffer, c.byteOffset, c.byteLength)) : null);
      };
      get.onerror = () => reject(get.error);
    };
  }), filePath);
}

// Replaces a file's record in that IndexedDB with `record` (contents as an array of bytes).
export function putRecord(page, filePath, record) {
  return page.evaluate(([p, r]) => new Promise((resolve, reject) => {
    const open = indexedDB.open('/data');
    open.onsuccess = () => {
      const db = open.result;
      const value = Object.assign({}, r);
      if (Array.isArray(value.contents)) value.contents = new Uint8Array(value.contents);
      if (value.timestamp !== undefined) value.timestamp = new Date(value.timestamp);
      const tx = db.transaction('FILE_DATA', 'readwrite');
      tx.objectStore('FILE_DATA').put(value, p);
      tx.oncomplete = () => { db.close(); resolve(); };
      tx.onerror = () => reject(tx.error);
    };
    open.onerror = () => reject(open.error);
  }), [filePath, record]);
}
