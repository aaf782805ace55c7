// How the page loads a scene: only what start-up reads comes in the package;
// it comes gzip-compressed and the page inflates it, falling back to the
// plain package; the title's pictures are preloaded and every other file is fetched from
// the site when needed, or afterwards in the background, each file once.
// A picture that cannot be fetched costs that picture, never the game.
import assert from 'node:assert/strict';
import { readFile, readdir } from 'node:fs/promises';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { SITE, click, launch, near, nodeRect, openGame, pixelAt, waitLine } from './harness.mjs';

let env;
before(async () => { env = await launch(); });
after(async () => { if (env) await env.close(); });

// The files of a scene the site serves, as addresses relative to the site.
async function siteFiles(scene) {
  const root = path.join(SITE, 'scenes', scene);
  const entries = await readdir(root, { withFileTypes: true, recursive: true });
  return entries.filter((e) => e.isFile())
    .map((e) => path.relative(SITE, path.join(e.parentPath || e.path, e.name)).split(path.sep).join('/'));
}

// Site files the page fetched so far, by address relative to the site, with their start times.
function fetchedScenes(page) {
  return page.evaluate(() => performance.getEntriesByType('resource')
    .filter((r) => new URL(r.name).pathname.startsWith('/scenes/'))
    .map((r) => ({ file: decodeURIComponent(new URL(r.name).pathname.slice(1)), start: r.startTime })));
}

describe('loading a scene', () => {
  test('the first frame waits only for the title; every other file follows once, in the background', async () => {
    const listed = await siteFiles('demo');
    const { page, context } = await openGame(env, { scene: 'demo' });
    try {
      const first = await page.evaluate(() => performance.getEntriesByName('latchkey-first-frame')[0].startTime);
      const preloaded = await page.evaluate(() => [...document.querySelectorAll('link[data-latchkey-file]')]
        .map((l) => decodeURIComponent(l.getAttribute('href'))));
      assert.ok(preloaded.includes('scenes/demo/images/title.png'), `preloaded: ${preloaded}`);
      const early = (await fetchedScenes(page)).filter((f) => f.start < first).map((f) => f.file);
      assert.ok(early.length < listed.length / 4, `${early.length} of ${listed.length} files fetched before the first frame`);
      // Everything the scene has arrives afterwards, and nothing twice (a preload
      // the page did not take would be fetched a second time).
      const deadline = Date.now() + 30000;
      let fetched = [];
      while (Date.now() < deadline) {
        fetched = (await fetchedScenes(page)).map((f) => f.file);
        if (listed.every((f) => fetched.includes(f))) break;
        await page.waitForTimeout(100);
      }
      assert.deepEqual(listed.filter((f) => !fetched.includes(f)), [], 'files never fetched');
      assert.deepEqual(fetched.filter((f, i) => fetched.indexOf(f) !== i), [], 'files fetched twice');
    } finally {
      await context.close();
    }
  });

  // The start-up package as a static host sends it (the .gz as it is), as a
  // host that decodes it on the way sends it, and for a browser that cannot
  // inflate it or a site without it: the game starts each time. Which of the
  // two files the page asked for (the head's preload always asks for the .gz).
  const packages = [
    { name: 'inflated by the page', routes: null, init: null, plain: false },
    { name: 'decoded by the host', routes: async (ctx) => {
      const bytes = await readFile(path.join(SITE, 'latchkey.data'));
      await ctx.route('**/latchkey.data.gz', (r) => r.fulfill({ status: 200, body: bytes, contentType: 'application/octet-stream' }));
    }, init: null, plain: false },
    { name: 'no DecompressionStream', routes: null, init: () => { delete window.DecompressionStream; }, plain: true },
    { name: 'no .gz on the site', routes: (ctx) => ctx.route('**/latchkey.data.gz', (r) => r.fulfill({ status: 404, body: 'not found' })),
      init: null, plain: true },
  ];
  for (const c of packages) {
    test(`the start-up package: ${c.name}`, async () => {
      const context = await env.browser.newContext({ viewport: { width: 900, height: 600 } });
      if (c.init) await context.addInitScript(c.init);
      const { page, lines } = await openGame(env, { context, routes: c.routes });
      try {
        assert.equal((await nodeRect(page, 'Title/Play_Page/Play')).active, true);
        const asked = await page.evaluate(() => performance.getEntriesByType('resource')
          .map((r) => new URL(r.name).pathname).filter((p) => p.startsWith('/latchkey.data')));
        assert.equal(asked.includes('/latchkey.data'), c.plain, `asked for ${asked}`);
        assert.ok(asked.includes('/latchkey.data.gz'), `asked for ${asked}`);
        assert.deepEqual(lines.filter((l) => l.type === 'pageerror' || /could not be loaded/.test(l.text)), []);
      } finally {
        await context.close();
      }
    });
  }

  test('a picture the site does not have is reported, and the title still comes up and plays', async () => {
    const routes = (ctx) => ctx.route('**/scenes/portal/title.png', (r) => r.fulfill({ status: 404, body: 'not found' }));
    const { page, lines, context } = await openGame(env, { routes });
    try {
      await waitLine(lines, 'latchkey: cannot read the image /scenes/portal/title.png');
      assert.equal((await nodeRect(page, 'Title/Play_Page/Play')).active, true);
      await click(page, 'Title/Play_Page/Play');
      await waitLine(lines, 'Data reset complete!');
      assert.deepEqual(lines.filter((l) => l.type === 'pageerror'), []);
    } finally {
      await context.close();
    }
  });

  test('a picture whose fetch fails once is fetched again and shown in the first frame', async () => {
    let failures = 0;
    const routes = (ctx) => ctx.route('**/scenes/portal/title.png', (r) => {
      if (failures++ === 0) return r.abort('connectionreset');
      return r.continue();
    });
    const { page, lines, context } = await openGame(env, { routes });
    try {
      assert.ok(failures >= 2, `title.png asked for ${failures} times`);
      const r = await nodeRect(page, 'Title');
      // The door of the title picture, drawn by the frame the page marked as complete.
      assert.ok(near(await pixelAt(page, r.x + r.width / 2, r.y + r.height / 2 - 10), '#8A6240'), 'the title picture');
      assert.equal(lines.filter((l) => /cannot (read|show) the image/.test(l.text)).length, 0);
    } finally {
      await context.close();
    }
  });
});
