// `latchkey autoplay SCENE SCRIPT... --browser`: plays scripts on a staged
// web game in headless Chromium with the browser tests' player (autoplay.mjs).
//
//   node web/autoplay-driver.mjs [--save-dir DIR] [--seed N] [--screen W H] [--host NAME] [--quiet] [--] SITE SCRIPT...
//
// After `--` every argument is the site or a script, whatever it starts with.
// --host: the page's address has that host name (the portal's), answered by
// the local server; no name leaves the machine.
// SITE is the game staged on the test runtime (it has Module.step). One
// browser for the whole run; each script opens the game afresh, as a player
// quits and starts again, on the one save: --save-dir's save file goes into the
// page's storage before a script and comes back out after it. Prints as the
// headless runner does; exit 1 at a failed line, 2 at a line the browser
// cannot answer, 3 when the browser cannot be started.
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { startServer } from './serve.mjs';
import { BROWSER_ARGS, CHROMIUM, PagePlayer, Unanswered, httpAnswers, parseScript, routeHosts } from './autoplay.mjs';

const SOURCE = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');

// playwright-core where the project's scripts install it (the browser tests' folder), else Node's own lookup.
async function playwright() {
  const anchor = path.join(SOURCE, 'tests/web/package.json');
  if (existsSync(anchor)) {
    try {
      return await import(createRequire(anchor).resolve('playwright-core'));
    } catch { /* not installed there */ }
  }
  return import('playwright-core');
}

function parseArgs(argv) {
  const o = { scripts: [], seed: 1, width: 800, height: 480, quiet: false, saveDir: null };
  let named = true;
  for (let i = 0; i < argv.length; ++i) {
    const a = argv[i];
    if (named && a === '--') named = false;
    else if (!named || !a.startsWith('--')) {
      if (!o.site) o.site = a;
      else o.scripts.push(a);
    } else if (a === '--save-dir') o.saveDir = argv[++i];
    else if (a === '--seed') o.seed = Number(argv[++i]);
    else if (a === '--screen') { o.width = Number(argv[++i]); o.height = Number(argv[++i]); }
    else if (a === '--quiet') o.quiet = true;
    else if (a === '--host') o.host = argv[++i];
    else throw new Error(`unknown option ${a}`);
  }
  return o;
}

const ready = (page) => page.waitForFunction(() => window.Module && Module.gameReady === true, null, { timeout: 30000 });

// The save's bytes into the page's storage: the game takes them and stops, and the page starts again on them.
// `restart` runs just before the page starts again.
async function loadSave(page, bytes, restart) {
  const why = await page.evaluate((b) => Module.importSave(new Uint8Array(b)), Array.from(bytes));
  if (why) throw new Error(`the page did not take the save: ${why}`);
  // Into the page's storage before it starts again, as the page's own import does.
  const stored = await page.evaluate(() => new Promise((done) => SyncFiles((err) => done(err ? String(err) : ''))));
  if (stored) throw new Error(`the save could not be stored: ${stored}`);
  restart();
  await page.reload();
  await ready(page);
}

async function runScript(browser, o, file, save) {
  const text = readFileSync(file, 'utf8');
  let script;
  try {
    script = parseScript(text);
  } catch (err) {
    console.error(`latchkey: ${file}: ${err.message}`);
    return { code: 1 };
  }
  const context = await browser.newContext({ viewport: { width: o.width, height: o.height } });
  // Under the portal's host name the local server answers as the page's own origin.
  // Each counts from its line on, as the player reaches it.
  const answers = httpAnswers(script, path.dirname(file)).map((a) => ({ ...a, armed: false }));
  await routeHosts(context, answers, o.host ? { site: o.url, portal: o.host } : {});
  // The script speaks for the host page (`call . Global.vexa_call DOMAIN`), as
  // on the headless web kind: the page does not make that call itself.
  await context.addInitScript(() => {
    let module;
    Object.defineProperty(window, 'Module', {
      configurable: true,
      get() { return module; },
      set(m) {
        if (m && typeof m === 'object') delete m.onGameReady;
        module = m;
      },
    });
  });
  const page = await context.newPage();
  const lines = [];
  // Printed from the page the script plays on (a save taken in starts the page again).
  let live = false;
  // As the headless runner prints the game's log: warnings and errors named
  // as such. Chromium's own line for each failed request has no headless
  // counterpart (the game's warning says it), so --quiet leaves it out.
  const echo = (line) => {
    const level = line.type === 'warning' || line.type === 'error';
    if (o.quiet && (!level || line.text.startsWith('Failed to load resource:'))) return;
    console.log(level ? `${line.type}: ${line.text}` : line.text);
  };
  page.on('console', (m) => {
    const line = { type: m.type(), text: m.text() };
    lines.push(line);
    if (live) echo(line);
  });
  page.on('pageerror', (e) => lines.push({ type: 'pageerror', text: String(e) }));
  try {
    await page.goto(`${o.host ? `http://${o.host}/` : o.url}?seed=${o.seed}`);
    await ready(page);
    if (!save.bytes && o.saveDir) {
      // A save folder holds the game's save file under the name the page gives it.
      const f = path.join(o.saveDir, path.basename(await page.evaluate(() => Module.savePath())));
      if (existsSync(f)) save.bytes = readFileSync(f);
    }
    if (save.bytes) {
      await loadSave(page, save.bytes, () => { lines.length = 0; live = true; });
    } else {
      lines.forEach(echo);
      live = true;
    }
    const player = new PagePlayer(page, lines, { answers });
    await player.begin();
    let code = 0;
    try {
      await player.run(script);
      console.error(`${file}: every expectation held (${script.length} lines)`);
    } catch (err) {
      // The headless runner's message: the line, its text, what was found (not the console's tail).
      console.error(`${file}: ${err.message.split('\n')[0]}`);
      code = err instanceof Unanswered ? 2 : 1;
    }
    const bytes = await page.evaluate(() => {
      try { return Array.from(Module.FS.readFile(Module.savePath())); } catch { return null; }
    });
    if (bytes) save.bytes = Uint8Array.from(bytes), save.name = await page.evaluate(() => Module.savePath());
    return { code };
  } finally {
    await context.close();
  }
}

async function main() {
  let o;
  try {
    o = parseArgs(process.argv.slice(2));
  } catch (err) {
    console.error(`autoplay-driver: ${err.message}`);
    return 2;
  }
  if (!o.site || !o.scripts.length) {
    console.error('usage: node autoplay-driver.mjs [--save-dir DIR] [--seed N] [--screen W H] [--host NAME] [--quiet] [--] SITE SCRIPT...');
    return 2;
  }
  let chromium;
  try {
    const mod = await playwright();
    chromium = mod.chromium || mod.default.chromium;
  } catch {
    console.error('latchkey autoplay: no playwright-core: install the browser tests\' packages (./scripts/test does)');
    return 3;
  }
  const save = { bytes: null, name: null };
  const server = await startServer(o.site);
  o.url = server.url;
  let browser;
  try {
    browser = await chromium.launch({ executablePath: CHROMIUM, headless: true, args: BROWSER_ARGS });
  } catch (err) {
    await server.close();
    console.error(`latchkey autoplay: cannot start Chromium (${CHROMIUM}): ${err.message.split('\n')[0]}`);
    return 3;
  }
  try {
    for (const file of o.scripts) {
      const { code } = await runScript(browser, o, file, save);
      if (o.saveDir && save.bytes && save.name) {
        mkdirSync(o.saveDir, { recursive: true });
        writeFileSync(path.join(o.saveDir, path.basename(save.name)), save.bytes);
      }
      if (code) return code;
    }
    return 0;
  } finally {
    await browser.close();
    await server.close();
  }
}

process.exitCode = await main();
