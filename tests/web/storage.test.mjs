// Saves where the browser's storage fails the page: a full disk that leaves
// IndexedDB's writes unanswered, and a portal's frame of another origin that
// refuses IndexedDB (and localStorage). The stores are broken by init scripts
// in the page, as the browser would break them.
import assert from 'node:assert/strict';
import http from 'node:http';
import { after, before, describe, test } from 'node:test';
import { SAVE_PATH, click, count, launch, nodeRect, openGame, reload, storedFile, until, waitLine, waitReady } from './harness.mjs';

let env;
before(async () => { env = await launch(); });
after(async () => { if (env) await env.close(); });

const PLAY = 'Title/Play_Page/Play';
const RESUME = 'Title/Play_Page/Resume';
const NOTICE = '#save-notice';
const NOT_STORED = /^SyncFiles: the saved files could not be stored: /;

// window.__stallWrites = true: IndexedDB's write transactions never answer,
// as when the profile's disk is full; reads still work.
function stallableWrites() {
  const real = IDBDatabase.prototype.transaction;
  window.__stallWrites = false;
  IDBDatabase.prototype.transaction = function(names, mode) {
    if (!window.__stallWrites || mode !== 'readwrite') return real.apply(this, arguments);
    const request = () => ({});
    const store = { put: request, delete: request, get: request };
    return { objectStore: () => store, abort() {} };
  };
}

// Collects obj7 after Play and waits until the game holds it.
async function collect(player) {
  await player.waitForFunction(() => Module.nodeRect('Bg1/obj7').active);
  await player.waitForTimeout(300);
  await click(player, 'Bg1/obj7');
  await player.waitForFunction(() => Module.classField('Global', 'obj_arr').value[7] === true);
}

// After a reload: the title offers Resume and the collected obj7 stays collected.
async function resumesWithObj7(player, lines) {
  await waitLine(lines, 'load game');
  assert.equal((await nodeRect(player, RESUME)).active, true, 'Resume after the reload');
  await click(player, RESUME);
  await player.waitForFunction(() => !Module.nodeRect('Title').active);
  const obj = await nodeRect(player, 'Bg1/obj7');
  assert.ok(!obj.found || !obj.active, 'the collected object stays collected');
}

describe('a full disk', () => {
  test('a sync without an answer times out and the player is told; once space is free the save is stored', async () => {
    const context = await env.browser.newContext({ viewport: { width: 900, height: 600 } });
    await context.addInitScript(stallableWrites);
    try {
      const { page, lines } = await openGame(env, { context });
      await waitLine(lines, 'SyncFiles: stored');
      assert.equal(await page.isVisible(NOTICE), false, 'no notice while saves are stored');
      const local = () => page.evaluate((p) => Array.from(Module.FS.readFile(p)), SAVE_PATH);
      const inDatabase = async () => JSON.stringify(await storedFile(page, SAVE_PATH)) === JSON.stringify(await local());

      await page.evaluate(() => { window.__stallWrites = true; });
      await click(page, PLAY);
      await collect(page);
      await waitLine(lines, NOT_STORED);
      await page.waitForSelector(NOTICE, { state: 'visible', timeout: 5000 });
      assert.match(await page.textContent(NOTICE), /cannot be saved/);
      assert.equal(await inDatabase(), false, 'the collection save has not reached IndexedDB');

      // Space is freed: the save is tried again, reaches IndexedDB, and the notice goes.
      await page.evaluate(() => { window.__stallWrites = false; });
      const start = Date.now();
      while (!(await inDatabase())) {
        assert.ok(Date.now() - start < 20000, 'the save reached IndexedDB after the disk recovered');
        await page.waitForTimeout(100);
      }
      await page.waitForSelector(NOTICE, { state: 'hidden', timeout: 5000 });

      await reload(page);
      await resumesWithObj7(page, lines);
      assert.equal(lines.filter((l) => / read from localStorage$/.test(l.text)).length, 0, 'read from IndexedDB');
    } finally {
      await context.close();
    }
  });
});

describe('start-up', () => {
  test('a save that IndexedDB gives before the module has arrived is read', async () => {
    const context = await env.browser.newContext({ viewport: { width: 900, height: 600 } });
    let slow = false;
    await context.route('**/latchkey.wasm', async (route) => {
      if (slow) await new Promise((r) => setTimeout(r, 1500));
      await route.continue();
    });
    try {
      const { page, lines } = await openGame(env, { context });
      await click(page, PLAY);
      await collect(page);
      await until(() => lines.filter((l) => l.text === 'SyncFiles: stored').length >= 2, 'the collection save was stored');
      slow = true;
      await reload(page);
      await resumesWithObj7(page, lines);
      assert.deepEqual(lines.filter((l) => /could not be loaded|damaged/.test(l.text)), []);
    } finally {
      await context.close();
    }
  });

  test('the start\'s save is stored after the first complete frame, or when the page is left before it', async () => {
    // The title's picture held back, so the first complete frame waits for it.
    const slowTitle = (ms) => async (ctx) => {
      await ctx.route('**/title.png', async (route) => {
        await new Promise((r) => setTimeout(r, ms));
        await route.continue();
      });
    };
    const open = async (ms) => {
      const context = await env.browser.newContext({ viewport: { width: 900, height: 600 } });
      await slowTitle(ms)(context);
      const page = await context.newPage();
      const lines = [];
      page.on('console', (m) => lines.push({ type: m.type(), text: m.text() }));
      await page.goto(`${env.url}?scene=portal`);
      await page.waitForFunction(() => window.Module && Module.gameReady === true, null, { timeout: 20000 });
      await page.waitForTimeout(300);
      assert.equal(await page.evaluate(() => performance.getEntriesByName('latchkey-first-frame').length), 0,
                   'the title is still waiting for its picture');
      assert.equal(count(lines, 'SyncFiles: stored'), 0, 'nothing stored before the first frame');
      assert.equal(await storedFile(page, SAVE_PATH), null);
      return { context, page, lines };
    };

    const shown = await open(1200);
    try {
      await shown.page.waitForFunction(() => performance.getEntriesByName('latchkey-first-frame').length > 0);
      await waitLine(shown.lines, 'SyncFiles: stored');
      assert.deepEqual(await storedFile(shown.page, SAVE_PATH),
                       await shown.page.evaluate((p) => Array.from(Module.FS.readFile(p)), SAVE_PATH));
    } finally {
      await shown.context.close();
    }

    // Left for another page of the site before the title showed: the save is kept all the same.
    const left = await open(2500);
    try {
      const bytes = await left.page.evaluate((p) => Array.from(Module.FS.readFile(p)), SAVE_PATH);
      await left.page.goto(`${env.url}host.js`);
      const kept = () => left.page.evaluate((p) => {
        const copy = localStorage.getItem('latchkey:' + p);
        return copy ? Array.from(atob(JSON.parse(copy).data), (c) => c.charCodeAt(0)) : null;
      }, SAVE_PATH);
      const local = await kept();
      const stored = await storedFile(left.page, SAVE_PATH);
      assert.ok(local !== null || stored !== null, 'the save is in localStorage or in IndexedDB');
      if (local !== null) assert.deepEqual(local, bytes);
      if (stored !== null) assert.deepEqual(stored, bytes);
    } finally {
      await left.context.close();
    }
  });

  // Copies in localStorage are input too: only newer copies of files of the
  // data folder are put back; anything else is logged and left out.
  test('stale, misplaced and unreadable copies in localStorage are left out', async () => {
    const { page, lines, context } = await openGame(env);
    try {
      await waitLine(lines, 'SyncFiles: stored');
      const folder = SAVE_PATH.slice(0, SAVE_PATH.lastIndexOf('/'));
      const copies = {
        [`latchkey:${SAVE_PATH}`]: JSON.stringify({ time: 1, data: 'AQIDBA==' }), // older than the stored save
        'latchkey:/data/../outside.txt': JSON.stringify({ time: Date.now() + 1e6, data: 'AQIDBA==' }),
        [`latchkey:${folder}/notes.txt`]: '{"time": "soon"',
        [`latchkey:${folder}/huge.txt`]: JSON.stringify({ time: Date.now() + 1e6, data: 'A'.repeat(1500000) }),
      };
      await page.evaluate((c) => { for (const k in c) localStorage.setItem(k, c[k]); }, copies);
      await reload(page);
      await waitLine(lines, 'load game');
      for (const p of ['/data/../outside.txt', `${folder}/notes.txt`, `${folder}/huge.txt`])
        await waitLine(lines, new RegExp(`^latchkey: the copy of ${p.replace(/[.]/g, '\\.')} in localStorage could not be read: `));
      assert.deepEqual(lines.filter((l) => / read from localStorage$|damaged/.test(l.text)), []);
      assert.deepEqual(await page.evaluate(() => ['/outside.txt', '/data/outside.txt'].filter((f) => Module.FS.analyzePath(f).exists)), []);
    } finally {
      await context.close();
    }
  });
});

// The game in a frame of a portal's page: the page and the game on two
// loopback origins (two ports). Both are of one site, so what the frame may
// store is decided by the init scripts, not by the browser's rules for
// third-party frames (which may refuse localStorage as well).
describe('a cross-origin frame', () => {
  let portal;
  before(async () => {
    const body = '<!doctype html><title>portal</title><style>html, body { margin: 0 }'
      + ' iframe { position: fixed; inset: 0; width: 100%; height: 100%; border: 0 }</style>'
      + `<iframe src="${env.url}?scene=portal"></iframe>`;
    const server = http.createServer((req, res) => {
      res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8', 'Cache-Control': 'no-store' });
      res.end(body);
    });
    await new Promise((r) => server.listen(0, '127.0.0.1', r));
    portal = { url: `http://127.0.0.1:${server.address().port}/`, close: () => new Promise((r) => server.close(r)) };
  });
  after(async () => { if (portal) await portal.close(); });

  // Inside frames only: IndexedDB refuses to open, as browsers refuse it to
  // third-party frames; with `localStorage` set, that store is refused too.
  function refuseStores(refuse) {
    if (window === window.top) return;
    IDBFactory.prototype.open = function() {
      const req = { error: new DOMException('The user denied permission to access the database.', 'UnknownError') };
      setTimeout(() => { if (req.onerror) req.onerror.call(req, { target: req, preventDefault() {} }); });
      return req;
    };
    if (refuse.localStorage) {
      Object.defineProperty(window, 'localStorage', {
        configurable: true,
        get() { throw new DOMException('Access is denied for this document.', 'SecurityError'); },
      });
    }
  }

  // The portal's page with the game's frame; the frame fills the page, so its
  // positions are the page's and the harness's clicks land where they aim.
  async function openPortal(refuse) {
    const context = await env.browser.newContext({ viewport: { width: 900, height: 600 } });
    await context.addInitScript(refuseStores, refuse);
    const page = await context.newPage();
    const lines = [];
    page.on('console', (m) => lines.push({ type: m.type(), text: m.text() }));
    page.on('pageerror', (e) => lines.push({ type: 'pageerror', text: String(e) }));
    const frame = async () => {
      await until(() => page.frames().length > 1, 'the game frame is there');
      const f = page.frames()[1];
      await waitReady(f);
      // The harness acts through the page's mouse at the frame's positions.
      return Object.assign(Object.create(f), { mouse: page.mouse, touchscreen: page.touchscreen,
        waitForTimeout: (ms) => page.waitForTimeout(ms) });
    };
    await page.goto(portal.url);
    return { context, page, lines, frame };
  }

  test('with IndexedDB refused the save is kept in localStorage and survives a reload', async () => {
    const { context, page, lines, frame } = await openPortal({ localStorage: false });
    try {
      let game = await frame();
      assert.notEqual(new URL(game.url()).origin, new URL(page.url()).origin);
      await waitLine(lines, 'save file not exist');
      await waitLine(lines, 'SyncFiles: stored in localStorage');
      await click(game, PLAY);
      await waitLine(lines, 'Data reset complete!');
      const copies = () => lines.filter((l) => l.text === 'SyncFiles: stored in localStorage').length;
      const before = copies();
      await collect(game);
      await until(() => copies() > before, 'the collection save was kept');
      assert.equal(await game.isVisible(NOTICE), false, 'no notice while a store keeps the save');
      assert.deepEqual(lines.filter((l) => NOT_STORED.test(l.text) || l.type === 'pageerror'), []);

      await page.reload();
      game = await frame();
      await waitLine(lines, `latchkey: ${SAVE_PATH} read from localStorage`);
      await resumesWithObj7(game, lines);
    } finally {
      await context.close();
    }
  });

  test('with every store refused the player is told and the game still plays', async () => {
    const { context, lines, frame } = await openPortal({ localStorage: true });
    try {
      const game = await frame();
      await waitLine(lines, NOT_STORED);
      await game.waitForSelector(NOTICE, { state: 'visible', timeout: 5000 });
      assert.match(await game.textContent(NOTICE), /cannot be saved/);
      await click(game, PLAY);
      await game.waitForFunction(() => !Module.nodeRect('Title').active);
      assert.deepEqual(lines.filter((l) => l.type === 'pageerror'), []);
    } finally {
      await context.close();
    }
  });
});
