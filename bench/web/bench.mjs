// The web build's transfer size and its time from navigation to the first
// drawn title frame in headless Chromium on this machine, beside a minimal
// Phaser page showing the same title picture. One run measures both pages,
// alternating, each load in a fresh browser context; medians are printed.
//
//   (cd bench/web && npm ci && node bench.mjs)   after   cmake --build --preset web
//
// LK_WEB_SITE (default build/web/site), LK_WEB_SCENE (the scene the site
// starts; default scenes/demo, else tests/web/data/portal), LK_BENCH_RUNS (15).
import { copyFile, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';
import { chromium } from 'playwright-core';
import { startServer } from '../../web/serve.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const source = path.resolve(here, '../..');
const site = process.env.LK_WEB_SITE || path.join(source, 'build/web/site');
const scene = process.env.LK_WEB_SCENE ||
  (existsSync(path.join(source, 'scenes/demo/scene.json')) ? path.join(source, 'scenes/demo') : path.join(source, 'tests/web/data/portal'));
const runs = Number(process.env.LK_BENCH_RUNS || 15);

const gz = async (file) => zlib.gzipSync(await readFile(file), { level: 9 }).length;
const kb = (n) => (n / 1024).toFixed(1) + ' KB';
const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

// The picture of the scene's "Title" node.
function titleImage(sceneJson) {
  const find = (n) => (n.name === 'Title' ? n : (n.children || []).map(find).find(Boolean));
  const title = find(sceneJson.root);
  if (!title || !title.sprite || !title.sprite.image) throw new Error(`${scene} has no Title picture`);
  return path.join(scene, title.sprite.image);
}

const PHASER_PAGE = `<!doctype html>
<html><head><meta charset="utf-8"><link rel="icon" href="data:,">
<style>html, body { margin: 0; height: 100%; background: #000; }</style></head>
<body><script src="phaser.min.js"></script><script>
new Phaser.Game({
  type: Phaser.AUTO, width: 800, height: 480, backgroundColor: '#000000', banner: false,
  scale: { mode: Phaser.Scale.FIT, autoCenter: Phaser.Scale.CENTER_BOTH },
  scene: {
    preload() { this.load.image('title', 'title.png'); },
    create() {
      this.add.image(400, 240, 'title');
      this.game.events.once('postrender', () => performance.mark('first-frame'));
    },
  },
});
</script></body></html>
`;

// The page's start-up marks, in the order they come.
const PHASES = ['latchkey-files-loaded', 'latchkey-runtime-ready', 'latchkey-scene-loaded', 'latchkey-scene-started'];

async function firstFrame(browser, url, mark, phases) {
  const context = await browser.newContext({ viewport: { width: 900, height: 600 } });
  try {
    const page = await context.newPage();
    await page.goto(url);
    await page.waitForFunction((m) => performance.getEntriesByName(m).length > 0, mark, { timeout: 30000 });
    const [first, marks] = await page.evaluate(([m, names]) => [
      performance.getEntriesByName(m)[0].startTime,
      names.map((n) => (performance.getEntriesByName(n)[0] || {}).startTime),
    ], [mark, PHASES]);
    if (phases) marks.forEach((t, i) => { if (t !== undefined) (phases[PHASES[i]] ||= []).push(t); });
    return first;
  } finally {
    await context.close();
  }
}

async function main() {
  if (!existsSync(path.join(site, 'latchkey.wasm'))) throw new Error(`no web build at ${site}`);
  const phaserDir = await mkdtemp(path.join(os.tmpdir(), 'latchkey-phaser-'));
  try {
    const phaserJs = path.join(here, 'node_modules/phaser/dist/phaser.min.js');
    await copyFile(phaserJs, path.join(phaserDir, 'phaser.min.js'));
    await copyFile(titleImage(JSON.parse(await readFile(path.join(scene, 'scene.json'), 'utf8'))), path.join(phaserDir, 'title.png'));
    await writeFile(path.join(phaserDir, 'index.html'), PHASER_PAGE);

    const sizes = {
      wasm: await gz(path.join(site, 'latchkey.wasm')),
      js: await gz(path.join(site, 'latchkey.js')),
      page: (await gz(path.join(site, 'index.html'))) + (await gz(path.join(site, 'host.js'))),
      // The scene's package and its loader (the file list) belong to the scene, not the game.
      art: (await gz(path.join(site, 'latchkey.data'))) +
        (existsSync(path.join(site, 'latchkey-data.js')) ? await gz(path.join(site, 'latchkey-data.js')) : 0),
      phaser: await gz(phaserJs),
    };

    // Both served compressed, as a portal would, from this machine.
    const game = await startServer(site, { gzip: true });
    const phaser = await startServer(phaserDir, { gzip: true });
    const browser = await chromium.launch({
      executablePath: process.env.LK_CHROMIUM || '/usr/bin/chromium',
      headless: true,
      args: ['--no-sandbox', '--mute-audio'],
    });
    const times = { latchkey: [], phaser: [] };
    const phases = {};
    try {
      // One load of each first, so both pay the browser's own warm-up alike.
      await firstFrame(browser, game.url, 'latchkey-first-frame');
      await firstFrame(browser, phaser.url, 'first-frame');
      for (let i = 0; i < runs; i++) {
        times.latchkey.push(await firstFrame(browser, game.url, 'latchkey-first-frame', phases));
        times.phaser.push(await firstFrame(browser, phaser.url, 'first-frame'));
      }
    } finally {
      await browser.close();
      await game.close();
      await phaser.close();
    }

    const result = {
      scene: path.relative(source, scene),
      gzip_bytes: sizes,
      first_frame_ms: { latchkey: median(times.latchkey), phaser: median(times.phaser) },
      latchkey_marks_ms: Object.fromEntries(Object.entries(phases).map(([k, v]) => [k, median(v)])),
      runs,
    };
    console.log(`scene: ${result.scene}`);
    console.log(`transfer (gzip -9): wasm ${kb(sizes.wasm)} + js ${kb(sizes.js)} = ${kb(sizes.wasm + sizes.js)}` +
                ` (target < 300 KB); host page ${kb(sizes.page)}; scene data (package and its loader) ${kb(sizes.art)}; Phaser framework ${kb(sizes.phaser)}`);
    console.log(`first title frame, median of ${runs}: latchkey ${result.first_frame_ms.latchkey.toFixed(1)} ms,` +
                ` Phaser ${result.first_frame_ms.phaser.toFixed(1)} ms (target < 300 ms and faster than Phaser)`);
    console.log(`latchkey start-up, medians: ${Object.entries(result.latchkey_marks_ms)
      .map(([k, v]) => `${k.replace('latchkey-', '')} ${v.toFixed(1)} ms`).join(', ')}`);
    console.log(JSON.stringify(result));
  } finally {
    await rm(phaserDir, { recursive: true, force: true });
  }
}

main().catch((err) => {
  console.error(err.stack || String(err));
  process.exit(1);
});
