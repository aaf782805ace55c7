// Plays an autoplay script (docs/autoplay.md) in the page as a player would:
// presses, releases, drags and the back key are real mouse and keyboard
// events at the node's place on the canvas. The game is stepped by exactly
// the frames the script says (Module.step), so a script meets the same
// timing here as on the headless back end. Expectations, calls of
// operations and the lines that steer the simulated kit and web view go to
// the test runtime's probe, which answers them with the headless runner's own
// code (test_hooks.cpp, autoplay_lines.h): the same meaning and messages.
import { existsSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import path from 'node:path';

export const CHROMIUM = process.env.LK_CHROMIUM || '/usr/bin/chromium';

// Headless Chromium. Root in a container has no user namespaces for the
// sandbox. No host name resolves but loopback's (both names, for two
// origins): a request the player does not answer itself never leaves the machine.
export const BROWSER_ARGS = ['--no-sandbox', '--mute-audio',
  '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1, EXCLUDE localhost'];

// Needs only a page: the browser tests and the command both import this file.
function nodeRect(page, nodePath) {
  return page.evaluate((p) => Module.nodeRect(p), nodePath);
}

// A line the browser cannot check or act out as the headless back end would.
export class Unanswered extends Error {}

// One script line into words: blanks separate, "quoted text" is one word
// (\ escapes the next character), and a # at the start of a word begins a
// comment, so paths such as Boxes/#4 keep theirs.
export function parseScript(text) {
  const out = [];
  text.split('\n').forEach((raw, index) => {
    raw = raw.replace(/\r$/, '');
    const words = [];
    let word = '', inWord = false, quoted = false, i = 0;
    for (; i < raw.length; ++i) {
      const c = raw[i];
      if (quoted) {
        if (c === '\\' && i + 1 < raw.length) word += raw[++i];
        else if (c === '"') quoted = false;
        else word += c;
        continue;
      }
      if (c === '#' && !inWord) break;
      if (c === ' ' || c === '\t') {
        if (inWord) { words.push(word); word = ''; inWord = false; }
        continue;
      }
      if (c === '"') { quoted = true; inWord = true; continue; }
      word += c;
      inWord = true;
    }
    if (quoted) throw new Error(`line ${index + 1}: unterminated quoted text`);
    if (inWord) words.push(word);
    if (words.length) out.push({ number: index + 1, text: raw.slice(0, i).trimEnd(), words });
  });
  return out;
}

// The script's `http` answers, in order, as {url, status, file, line, armed};
// FILE is beside the script. An answer counts once `armed`: a player given
// the answers arms each when it reaches its line, as the headless runner
// queues it then.
export function httpAnswers(lines, folder) {
  return lines.filter((l) => l.words[0] === 'http').map((l) => ({
    url: l.words[1], status: l.words[2], file: l.words[3] && path.join(folder, l.words[3]), line: l.number, armed: true,
  }));
}

const TYPES = { '.json': 'application/json', '.png': 'image/png', '.txt': 'text/plain' };

// Answers the page's fetches to other hosts from the script's `http` lines
// (each the answer to the next GET of its address; `error` is a network
// error); a page the game opens gets a placeholder.
// `site` (the test server) also answers as `http://PORTAL/`, so the page runs
// under a portal's host name as it would on the portal. Anything else leaving
// the machine fails as a network error.
export async function routeHosts(context, answers, { site, portal, local = [] } = {}) {
  const queue = new Map();
  for (const a of answers) {
    if (!queue.has(a.url)) queue.set(a.url, []);
    queue.get(a.url).push(a);
  }
  const pageBase = portal && `http://${portal}/`;
  // `local`: further origins of this machine the test serves itself (a portal's page around the game).
  const passes = (url) => /^https?:\/\/127\.0\.0\.1[:/]/.test(url.href) || local.includes(url.origin);
  await context.route((url) => !passes(url), async (route) => {
    const req = route.request();
    if (pageBase && req.url().startsWith(pageBase)) {
      // A page closed meanwhile leaves nothing to answer.
      try {
        const response = await route.fetch({ url: site + req.url().slice(pageBase.length) });
        return await route.fulfill({ response });
      } catch (err) {
        return route.abort().catch(() => {});
      }
    }
    const waiting = queue.get(req.url()) || [];
    const at = waiting.findIndex((a) => a.armed);
    const next = at >= 0 ? waiting.splice(at, 1)[0] : undefined;
    if (next && next.status !== 'error') {
      const body = next.file ? await readFile(next.file) : '';
      await route.fulfill({
        status: Number(next.status),
        contentType: TYPES[path.extname(next.file || '')] || 'application/octet-stream',
        headers: { 'Access-Control-Allow-Origin': '*' },
        body,
      });
    } else if (!next && req.isNavigationRequest()) {
      await route.fulfill({ status: 200, contentType: 'text/html', body: '<!doctype html><title>opened</title>' });
    } else {
      await route.abort('internetdisconnected');
    }
  });
}

export class PagePlayer {
  // `lines` is the page's console as {type, text}.
  // `frame`: the game runs in that frame of `page` (a portal's iframe); the
  // pointer then aims at the frame's place in the page.
  // `answers`: the script's httpAnswers as routeHosts serves them, each
  // armed when its line is reached (without them every answer counts from the start).
  constructor(page, lines, { frame, answers } = {}) {
    this.answers = answers || null;
    for (const a of this.answers || []) a.armed = false;
    this.page = frame || page;
    this.mouse = page.mouse;
    this.keyboard = page.keyboard;
    this.frame = frame || null;
    this.lines = lines;
    this.frames = 0;
    this.adsClosed = 0;
    this.at = {};        // where the script's expectations stand (test_hooks.cpp)
  }

  // Takes the game over from the page's animation frames (from its first
  // frame on when the page was opened with ?seed=N).
  async begin() {
    await this.settleFetches();
    this.frames = await this.page.evaluate(() => Module.step(0));
    if (this.frames < 0) throw new Error('this build has no Module.step: use the test site');
  }

  async settleFetches() {
    await this.page.waitForFunction(() => Module.httpInFlight() === 0, null, { timeout: 35000 });
  }

  // Exactly `n` game frames; a fetch the game starts is answered before the next frame.
  async advance(n) {
    let left = n;
    while (left > 0) {
      const now = await this.page.evaluate((k) => Module.step(k), left);
      const done = now - this.frames;
      this.frames = now;
      left -= done;
      if (left > 0) {
        if (done === 0 && !(await this.page.evaluate(() => Module.httpInFlight()))) throw new Error('the game has stopped');
        await this.settleFetches();
      }
    }
  }

  // The host page's placeholder advertisement covers the canvas; a player
  // closes it before playing on.
  async closePageAd() {
    if (await this.page.isVisible('#ad-overlay.shown')) {
      await this.page.click('#ad-close');
      this.adsClosed += 1;
    }
  }

  async point(nodePath) {
    await this.closePageAd();
    const r = await nodeRect(this.page, nodePath);
    if (!r || !r.found) throw new Error(`no node at "${nodePath}"`);
    let dx = 0, dy = 0;
    if (this.frame) {
      const box = await (await this.frame.frameElement()).boundingBox();
      // The frame's border and padding are its page's (none here).
      dx = box.x;
      dy = box.y;
    }
    return [dx + r.x + r.width / 2, dy + r.y + r.height / 2];
  }

  async run(script, { onLine } = {}) {
    for (const line of script) {
      try {
        if (line.words[0] === 'http') this.http(line);
        await this.exec(line.words);
      } catch (err) {
        if (err instanceof Unanswered) {
          err.message = `line ${line.number}: ${line.text}: ${err.message}`;
          throw err;
        }
        const tail = this.lines.slice(-12).map((l) => `  ${l.type}: ${l.text}`).join('\n');
        throw new Error(`line ${line.number}: ${line.text}: ${err.message}\nthe last console lines:\n${tail}`);
      }
      if (onLine) onLine(line);
    }
  }

  // An `http` line checked as the headless runner checks it; its answer counts from now on.
  http(line) {
    const w = line.words;
    if (w.length < 3) throw new Error('needs 2 arguments');
    const answer = (this.answers || []).find((a) => a.line === line.number);
    if (w[2] !== 'error') {
      if (w[2].trim() === '' || !Number.isFinite(Number(w[2]))) throw new Error('expected a status number or "error"');
      if (answer && answer.file && !existsSync(answer.file)) throw new Error(`cannot read "${w[3]}" beside the script`);
    }
    if (answer) answer.armed = true;
  }

  // A line the test runtime answers with the headless runner's code (autoplay_lines.h).
  async runtimeLine(w) {
    this.at = await this.probe('line', JSON.stringify(w), JSON.stringify(this.at));
  }

  async exec(w) {
    const mouse = this.mouse;
    // As the headless runner words a missing argument.
    const ARGS = { press: 1, click: 1, move: 1, key: 1, drag: 2 };
    if (w.length <= (ARGS[w[0]] || 0)) throw new Error(`needs ${ARGS[w[0]]} argument${ARGS[w[0]] === 1 ? '' : 's'}`);
    switch (w[0]) {
      case 'press': {
        const [x, y] = await this.point(w[1]);
        await mouse.move(x, y);
        await mouse.down();
        return this.advance(1);
      }
      case 'release':
        await mouse.up();
        return this.advance(1);
      case 'click': {
        const [x, y] = await this.point(w[1]);
        await mouse.move(x, y);
        await mouse.down();
        await this.advance(1);
        await mouse.up();
        return this.advance(1);
      }
      case 'drag': {
        const [x0, y0] = await this.point(w[1]);
        await mouse.move(x0, y0);
        await mouse.down();
        await this.advance(1);
        for (let i = 1; i <= 10; ++i) {
          // The target may move during the drag; aim at where it is now.
          const [x1, y1] = await this.point(w[2]);
          await mouse.move(x0 + (x1 - x0) * i / 10, y0 + (y1 - y0) * i / 10);
          await this.advance(1);
        }
        await mouse.up();
        return this.advance(1);
      }
      case 'move': {
        const [x, y] = await this.point(w[1]);
        await mouse.move(x, y);
        return this.advance(1);
      }
      case 'key':
        if (w[1] !== 'escape') throw new Error('only "key escape" is known');
        await this.keyboard.down('Escape');
        await this.advance(1);
        await this.keyboard.up('Escape');
        return this.advance(1);
      case 'wait': case 'frames': {
        if (w.length < 2) throw new Error('needs 1 argument');
        const n = w[1].trim() === '' ? NaN : Number(w[1]);
        if (w[0] === 'wait' && !(Number.isFinite(n) && n >= 0)) throw new Error('expected seconds');
        if (w[0] === 'frames' && !(Number.isInteger(n) && n >= 0)) throw new Error('expected a number of frames');
        return this.advance(w[0] === 'wait' ? Math.round(n * 60) : n);
      }
      case 'http': // checked and armed by run(); routeHosts answers it
        return undefined;
      // The page's kit and web view are the headless back end's simulations;
      // what the game did is read from the game itself.
      case 'call': case 'kit': case 'page': case 'expect':
        return this.runtimeLine(w);
      default:
        throw new Error(`unknown command "${w[0]}"`);
    }
  }

  // A test probe's answer (Module.probe); its error is the failure.
  async probe(what, nodePath, arg) {
    const got = await this.page.evaluate(([w, p, a]) => Module.probe(w, p, a), [what, nodePath, arg]);
    if (!got) throw new Unanswered(`this page has no probe for "${what}"`);
    if (got.error) throw new Error(got.error);
    return got.value;
  }
}

// The demo's walkthrough as the web build plays it: the web prelude, the
// walkthrough, the web ending (as tests/demo/run_walkthrough.cmake joins them).
export async function demoScript(source) {
  const parts = ['tests/demo/prelude-web.txt', 'scenes/demo/walkthrough.txt', 'tests/demo/ending-web.txt'];
  const texts = await Promise.all(parts.map((p) => readFile(path.join(source, p), 'utf8')));
  return parseScript(texts.join('\n'));
}
