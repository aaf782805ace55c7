// Addresses in the browser, through the url opener and the host page's new
// tab: what the game opens is what the page's URL parser accepts, as a value,
// an open that fails does not stop the game, and the test's browser resolves
// no host name but loopback's.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { launch, openGame, until } from './harness.mjs';

let env;
before(async () => { env = await launch(); });
after(async () => { if (env) await env.close(); });

// A console line written after the first `from` lines.
function lineAfter(lines, from, text) {
  return until(() => lines.slice(from).some((l) => l.text === text), `the console line ${text}`);
}

// The game still steps its frames in real time.
async function keepsRunning(page) {
  const start = await page.evaluate(() => Module.frames());
  assert.ok(start > 0, `frames stepped: ${start}`);
  await page.waitForFunction((f) => Module.frames() > f + 10, start, { timeout: 10000 });
}

describe('opening addresses', () => {
  test('an address the page cannot parse is refused and the game goes on', async () => {
    const { page, lines, context } = await openGame(env);
    try {
      for (const newTab of [false, true]) {
        for (const address of ['https://[1:2]/', 'https://a.0x7f/', 'http://1.2.3.4.5/', 'http://0x100000000/', 'https://[::1%25eth0]/']) {
          const from = lines.length;
          await page.evaluate(([a, t]) => Module.openAddress(a, t), [address, newTab]);
          await keepsRunning(page);
          await lineAfter(lines, from, `not opening an address that is not http(s): ${JSON.stringify(address)}`);
        }
      }
      assert.deepEqual(lines.filter((l) => l.type === 'pageerror'), []);
    } finally {
      await context.close();
    }
  });

  test('other forms of an address open as the page reads them', async () => {
    const context = await env.browser.newContext();
    try {
      const port = new URL(env.url).port;
      await context.route((url) => url.pathname === '/opened', (r) => r.fulfill({ status: 200, contentType: 'text/html', body: '<p>opened</p>' }));
      const { page } = await openGame(env, { context });
      const cases = [
        [`http://0x7f.1:${port}/opened`, `http://127.0.0.1:${port}/opened`],
        [`http://2130706433:${port}/opened`, `http://127.0.0.1:${port}/opened`],
        ['https://[0:0::1]/opened', 'https://[::1]/opened'],
      ];
      for (const [address, read] of cases) {
        const opened = context.waitForEvent('page', { timeout: 10000 });
        await page.evaluate((a) => Module.openAddress(a), address);
        const tab = await opened;
        await tab.waitForLoadState();
        assert.equal(tab.url(), read);
        await tab.close();
      }
      await keepsRunning(page);
    } finally {
      await context.close();
    }
  });

  test('a page whose window.open throws costs the link only', async () => {
    const { page, lines, context } = await openGame(env);
    try {
      await page.evaluate(() => { window.open = () => { throw new Error('blocked by the page'); }; });
      for (const newTab of [false, true]) {
        const from = lines.length;
        await page.evaluate((t) => Module.openAddress('https://games.example.com/', t), newTab);
        await lineAfter(lines, from, 'latchkey: the page could not open "https://games.example.com/": Error: blocked by the page');
        await keepsRunning(page);
      }
      assert.deepEqual(lines.filter((l) => l.type === 'pageerror'), []);
    } finally {
      await context.close();
    }
  });

  test('a new tab takes an address with quotes as a value, never as code', async () => {
    const context = await env.browser.newContext();
    try {
      const port = new URL(env.url).port;
      await context.route((url) => url.pathname === '/opened', (r) => r.fulfill({ status: 200, contentType: 'text/html', body: '<p>opened</p>' }));
      const { page } = await openGame(env, { context });
      const address = `http://127.0.0.1:${port}/opened?q=');window.__pwned=1;//`;
      const opened = context.waitForEvent('page', { timeout: 10000 });
      await page.evaluate((a) => Module.openAddress(a, true), address);
      const tab = await opened;
      await tab.waitForLoadState();
      assert.equal(tab.url(), new URL(address).href);
      assert.equal(await tab.evaluate(() => window.opener), null);
      assert.equal(await page.evaluate(() => window.__pwned), undefined);
      await keepsRunning(page);
    } finally {
      await context.close();
    }
  });
});

describe('the test browser stays on this machine', () => {
  test('no host name resolves but loopback, unless the test answers it', async () => {
    const context = await env.browser.newContext();
    try {
      const port = new URL(env.url).port;
      // Each on a page of its own: a failed navigation leaves an error page that a next one would race.
      const visit = async (address) => (await context.newPage()).goto(address);
      // A public name, and one a browser would otherwise take as loopback by itself.
      for (const host of ['games.example.com', 'portal.localhost']) {
        await assert.rejects(visit(`http://${host}:${port}/`), /ERR_NAME_NOT_RESOLVED/, host);
      }
      for (const host of ['127.0.0.1', 'localhost']) {
        assert.equal((await visit(`http://${host}:${port}/`)).status(), 200, host);
      }
      await context.route('http://games.example.com/**', (r) => r.fulfill({ status: 200, contentType: 'text/plain', body: 'answered' }));
      assert.equal(await (await visit('http://games.example.com/')).text(), 'answered');
    } finally {
      await context.close();
    }
  });
});
