// The web build in headless Chromium, played through real pointer events on
// the canvas: start-up and drawing, saves that survive a reload, the host
// page bridge, damaged stored files, save export and import.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { after, before, describe, test } from 'node:test';
import {
  SAVE_PATH, click, count, launch, until, near, nodeRect, openGame, pixelAt, putRecord, reload, storedFile, waitLine,
} from './harness.mjs';

let env;
before(async () => { env = await launch(); });
after(async () => { if (env) await env.close(); });

const PLAY = 'Title/Play_Page/Play';
const RESUME = 'Title/Play_Page/Resume';
const CONTROLLER = 'https://html5.example.net/portal-test/Ad_Controller.json';

// Answers the ad-controller file with one element, as the portal's asset host would.
function controller(element) {
  return (ctx) => ctx.route(CONTROLLER, (route) => route.fulfill({
    status: 200,
    contentType: 'application/json',
    headers: { 'Access-Control-Allow-Origin': '*' },
    body: JSON.stringify([element]),
  }));
}

async function centre(page, nodePath) {
  const r = await nodeRect(page, nodePath);
  return [r.x + r.width / 2, r.y + r.height / 2];
}

describe('start-up and drawing', () => {
  // The canvas keeps the 800:480 aspect at any page size; drawing and
  // pointer input go through the same camera mapping at every scale.
  const pages = [
    { name: 'desktop page', viewport: { width: 900, height: 600 } },
    { name: 'high-DPI page', viewport: { width: 1280, height: 900 }, deviceScaleFactor: 2 },
    { name: 'phone held upright, touch', viewport: { width: 390, height: 700 }, hasTouch: true, isMobile: true },
  ];
  for (const p of pages) {
    test(`the title screen draws and a press on Play starts the game (${p.name})`, async () => {
      const context = await env.browser.newContext(p);
      try {
        const { page, lines } = await openGame(env, { context });
        const aspect = await page.evaluate(() => {
          const b = Module.canvas.getBoundingClientRect();
          return b.width / b.height;
        });
        assert.ok(Math.abs(aspect - 800 / 480) < 0.01, `canvas aspect ${aspect}`);
        const [dw, dh] = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
        assert.ok(dw >= 300 && dh >= 180, `backing store ${dw}x${dh}`);
        // The title picture (its door) and the Play button, each where the camera puts it.
        const door = await centre(page, 'Title');
        assert.ok(near(await pixelAt(page, door[0], door[1] - 10), '#8A6240'), 'the door of the title picture');
        const play = await nodeRect(page, PLAY); // beside its label
        assert.ok(near(await pixelAt(page, play.x + play.width * 0.12, play.y + play.height / 2), '#3C8C46'), 'the Play button');
        assert.equal(count(lines, 'save file not exist'), 1);
        await click(page, PLAY, { touch: !!p.hasTouch });
        await waitLine(lines, 'Data reset complete!');
        await page.waitForFunction(() => !Module.nodeRect('Title').active);
        assert.equal((await nodeRect(page, 'Bg1')).active, true);
        assert.deepEqual(lines.filter((l) => l.type === 'pageerror'), []);
      } finally {
        await context.close();
      }
    });
  }

  test('the screen is not blank and first shows the complete title', async () => {
    const { page, context } = await openGame(env);
    try {
      const stats = await page.evaluate(() => {
        const c = Module.canvas, d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
        const colours = new Set();
        for (let i = 0; i < d.length; i += 4 * 37) colours.add((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
        return { colours: colours.size, mark: performance.getEntriesByName('latchkey-first-frame').length };
      });
      assert.ok(stats.colours >= 5, `${stats.colours} colours`);
      assert.equal(stats.mark, 1);
      const shot = await page.locator('#canvas').screenshot();
      assert.ok(shot.length > 3000, 'a screenshot with content');
    } finally {
      await context.close();
    }
  });
});

describe('saves', () => {
  test('a reload resumes the saved game', async () => {
    const { page, lines, context } = await openGame(env);
    try {
      assert.equal((await nodeRect(page, RESUME)).active, false, 'no Resume before any save');
      await click(page, PLAY);
      await waitLine(lines, 'Data reset complete!');
      const syncsBefore = count(lines, 'SyncFiles: stored');
      await page.waitForFunction(() => Module.nodeRect('Bg1/obj7').active);
      await page.waitForTimeout(300);
      await click(page, 'Bg1/obj7');
      await page.waitForFunction(() => Module.classField('Global', 'obj_arr').value[7] === true);
      await until(() => count(lines, 'SyncFiles: stored') > syncsBefore, 'the collection save was synced');
      await reload(page);
      await waitLine(lines, 'load game');
      assert.equal((await nodeRect(page, RESUME)).active, true, 'Resume after the reload');
      await click(page, RESUME);
      await page.waitForFunction(() => !Module.nodeRect('Title').active);
      const obj = await nodeRect(page, 'Bg1/obj7');
      assert.ok(!obj.found || !obj.active, 'the collected object stays collected');
    } finally {
      await context.close();
    }
  });

  test('SyncFiles runs after every save and stores the file as the game wrote it', async () => {
    const { page, lines, context } = await openGame(env);
    try {
      // The first save of a fresh game.
      await waitLine(lines, 'SyncFiles: stored');
      const local = () => page.evaluate((p) => Array.from(Module.FS.readFile(p)), SAVE_PATH);
      assert.deepEqual(await storedFile(page, SAVE_PATH), await local());
      const first = await local();
      await click(page, PLAY);
      await page.waitForFunction(() => Module.nodeRect('Bg1/obj7').active);
      await page.waitForTimeout(300);
      await click(page, 'Bg1/obj7');
      await page.waitForFunction(() => Module.classField('Global', 'obj_arr').value[7] === true);
      await page.waitForFunction(async (p) => {
        // Poll the database until the collection save has reached it.
        const read = () => new Promise((res) => {
          const o = indexedDB.open('/data');
          o.onsuccess = () => {
            const g = o.result.transaction('FILE_DATA').objectStore('FILE_DATA').get(p);
            g.onsuccess = () => {
              const c = g.result && g.result.contents;
              o.result.close();
              res(c && Array.from(new Uint8Array(c.buffer, c.byteOffset, c.byteLength)).join());
            };
          };
        });
        return (await read()) === Array.from(Module.FS.readFile(p)).join();
      }, SAVE_PATH);
      assert.notDeepEqual(await storedFile(page, SAVE_PATH), first, 'the stored save changed with the collection');
      assert.ok(count(lines, 'SyncFiles: stored') >= 2);
      assert.equal(lines.filter((l) => /SyncFiles: the saved files could not be stored/.test(l.text)).length, 0);
    } finally {
      await context.close();
    }
  });

  // A save file the reader refuses, and a database record IDBFS cannot read:
  // either way the player reaches the title.
  const damaged = [
    { name: 'garbage bytes as the save', record: { contents: [1, 2, 3, 4, 5, 6, 7, 8], mode: 33206, timestamp: Date.now() + 1000 },
      expect: /^save file damaged: / },
    { name: 'a record without a file mode', record: { contents: [1, 2, 3], timestamp: Date.now() + 1000 },
      expect: /^latchkey: the saved files could not be loaded: / },
  ];
  for (const d of damaged) {
    test(`a damaged save in IndexedDB still reaches the title (${d.name})`, async () => {
      const { page, lines, context } = await openGame(env);
      try {
        await waitLine(lines, 'SyncFiles: stored');
        await putRecord(page, SAVE_PATH, d.record);
        await reload(page);
        await waitLine(lines, d.expect);
        assert.equal((await nodeRect(page, PLAY)).active, true, 'the title shows');
        await click(page, PLAY);
        await page.waitForFunction(() => !Module.nodeRect('Title').active);
        assert.deepEqual(lines.filter((l) => l.type === 'pageerror'), []);
      } finally {
        await context.close();
      }
    });
  }
});

describe('the host page bridge', () => {
  // The page calls vexa_call with its own host; the controller file lists
  // that host for one network; leaving the title shows that network's ad.
  const networks = [
    { network: 'cpm', element: { cpm_websites: '127.0.0.1', others_ad: '' }, fetched: 'apply_run_cpm', log: 'run_cpm' },
    { network: 'a4g', element: { a4g_websites: 'x.test 127.0.0.1', others_ad: '' }, fetched: 'apply_run_a4g_ad', log: 'run_a4g_ad' },
    { network: 'adinplay', element: { adinplay_websites: '127.0.0.1', others_ad: '' }, fetched: 'apply_run_adinplay_ad',
      log: 'run_adinplay_ad' },
    { network: 'a4g', element: { others_ad: 'nothing' }, fetched: 'json_loaded', log: 'other_run_error_a4g_ad' },
  ];
  for (const n of networks) {
    test(`vexa_call with the page's host picks ${n.log} and the page's ${n.network}_ad_fun runs`, async () => {
      const full = Object.assign({ gd_websites: '', a4g_websites: '', adinplay_websites: '', cpm_websites: '' }, n.element);
      const { page, lines, context } = await openGame(env, { routes: controller(full) });
      try {
        await waitLine(lines, 'domain_name.........127.0.0.1');
        await waitLine(lines, n.fetched);
        await click(page, PLAY);
        await waitLine(lines, n.log);
        await waitLine(lines, `${n.network}_ad_fun: showing an advertisement of the ${n.network} network`);
        assert.equal(await page.isVisible('#ad-overlay'), true);
        await page.click('#ad-close');
        assert.equal(await page.isVisible('#ad-overlay'), false);
      } finally {
        await context.close();
      }
    });
  }

  test('the domain is data: a hostile text is logged literally and never run', async () => {
    const { page, lines, context } = await openGame(env);
    try {
      const hostile = "x');window.__pwned=1;//\"<script>";
      await page.evaluate((d) => Module.vexa_call(d), hostile);
      await waitLine(lines, 'domain_name.........' + hostile);
      assert.equal(await page.evaluate(() => window.__pwned), undefined);
      assert.equal(await page.evaluate(() => Module.classField('Global', 'website_name').value), hostile);
    } finally {
      await context.close();
    }
  });

  test('a link button opens its address in a new tab, without an opener', async () => {
    const context = await env.browser.newContext({ viewport: { width: 900, height: 600 } });
    try {
      await context.route('https://games.example.com/**', (r) => r.fulfill({ status: 200, contentType: 'text/html', body: '<p>portal</p>' }));
      const { page } = await openGame(env, { context });
      const opened = context.waitForEvent('page');
      await click(page, 'Title/Web_logo');
      const tab = await opened;
      await tab.waitForLoadState();
      assert.equal(tab.url(), 'https://games.example.com/');
      assert.equal(await tab.evaluate(() => window.opener), null);
    } finally {
      await context.close();
    }
  });
});

describe('save export and import', () => {
  test('an exported save imports into a fresh page and resumes there; anything else is refused', async () => {
    const a = await openGame(env);
    let file;
    try {
      await click(a.page, PLAY);
      await a.page.waitForFunction(() => Module.nodeRect('Bg1/obj7').active);
      await a.page.waitForTimeout(300);
      await click(a.page, 'Bg1/obj7');
      await a.page.waitForFunction(() => Module.classField('Global', 'obj_arr').value[7] === true);
      const download = a.page.waitForEvent('download');
      await a.page.click('#save-export');
      const d = await download;
      assert.equal(d.suggestedFilename(), 'teshgame_july49.txt');
      // Read now: a download goes when its context closes.
      file = { name: d.suggestedFilename(), mimeType: 'application/octet-stream', buffer: await readFile(await d.path()) };
    } finally {
      await a.context.close();
    }

    const b = await openGame(env);
    try {
      const before = await storedFile(b.page, SAVE_PATH);
      // Not a save file: refused with a message, the stored save untouched.
      await b.page.setInputFiles('#save-import', { name: 'notes.txt', mimeType: 'text/plain', buffer: Buffer.from('hello') });
      await b.page.waitForFunction(() => /^Not imported: /.test(document.getElementById('save-message').textContent));
      assert.deepEqual(await storedFile(b.page, SAVE_PATH), before);
      assert.equal((await nodeRect(b.page, RESUME)).active, false);
      // The exported save: stored, and the page restarts the game from it.
      const reloaded = b.page.waitForEvent('load');
      await b.page.setInputFiles('#save-import', file);
      await reloaded;
      await b.page.waitForFunction(() => window.Module && Module.gameReady === true);
      await waitLine(b.lines, 'load game');
      assert.equal((await nodeRect(b.page, RESUME)).active, true);
      await click(b.page, RESUME);
      await b.page.waitForFunction(() => !Module.nodeRect('Title').active);
      const obj = await nodeRect(b.page, 'Bg1/obj7');
      assert.ok(!obj.found || !obj.active, 'the imported progress shows');
    } finally {
      await b.context.close();
    }
  });
});
