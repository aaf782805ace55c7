// The web build's transfer size and its time from navigation to the first
// drawn title frame in headless Chromium on this machine, beside a minimal
// Phaser page showing the same title picture. One run measures both pages,
// alternating, each load in a fresh browser context; medians are printed.
//
//   (cd bench/web && npm ci && node bench.mjs)   after   cmake --build --preset web
//
// LK_WEB_SITE (default build/web/site), LK_WEB_SCENE (the scene the site
// starts; default scenes/demo, else tests/web/data/portal), LK_BENCH_RUNS (15),
// LK_BENCH_BUSY (0): that many busy threads spinning on this machine for a
// second round of the same loads, after the first, so one run gives the
// ratios of a quiet and of a busy machine.
import { copyFile, mkdtemp, readdir, readFile, rm, stat, writeFile } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { Worker } from 'node:worker_threads';
import zlib from 'node:zlib';
import { chromium } from 'playwright-core';
import { startServer } from '../../web/serve.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const source = path.resolve(here, '../..');
const site = process.env.LK_WEB_SITE || path.join(source, 'build/web/site');
const scene = process.env.LK_WEB_SCENE ||
  (existsSync(path.join(source, 'scenes/demo/scene.json')) ? path.join(source, 'scenes/demo') : path.join(source, 'tests/web/data/portal'));
const runs = Number(process.env.LK_BENCH_RUNS || 15);
const busy = Number(process.env.LK_BENCH_BUSY || 0);

const gz = async (file) => zlib.gzipSync(await readFile(file), { level: 9 }).length;
// Bytes of the files under a folder (none when it is missing).
const folderBytes = async (dir) => {
  if (!existsSync(dir)) return 0;
  let n = 0;
  for (const e of await readdir(dir, { withFileTypes: true, recursive: true }))
    if (e.isFile()) n += (await stat(path.join(e.parentPath || e.path, e.name))).size;
  return n;
};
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

async function firstFrame(browser, url, mark, phases, fetched) {
  const context = await browser.newContext({ viewport: { width: 900, height: 600 } });
  try {
    const page = await context.newPage();
    await page.goto(url);
    await page.waitForFunction((m) => performance.getEntriesByName(m).length > 0, mark, { timeout: 30000 });
    const [first, marks, before] = await page.evaluate(([m, names]) => {
      const at = performance.getEntriesByName(m)[0].startTime;
      // What the page had fetched by its first frame (bytes as sent, so compressed where they were).
      const loads = performance.getEntriesByType('resource').filter((r) => r.responseEnd <= at);
      return [at, names.map((n) => (performance.getEntriesByName(n)[0] || {}).startTime),
        { requests: loads.length + 1, bytes: loads.reduce((sum, r) => sum + r.encodedBodySize, 0) }];
    }, [mark, PHASES]);
    if (phases) marks.forEach((t, i) => { if (t !== undefined) (phases[PHASES[i]] ||= []).push(t); });
    if (fetched) fetched.push(before);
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
      // The scene's start-up package and its loader belong to the scene, not the game; its
      // pictures and sounds (already compressed) are fetched as they are needed. The
      // package is fetched as its gzip copy, counted as it is.
      art: (existsSync(path.join(site, 'latchkey.data.gz')) ? (await stat(path.join(site, 'latchkey.data.gz'))).size
        : await gz(path.join(site, 'latchkey.data'))) +
        (existsSync(path.join(site, 'latchkey-data.js')) ? await gz(path.join(site, 'latchkey-data.js')) : 0),
      on_demand: await folderBytes(path.join(site, 'scenes', path.basename(scene))),
      phaser: await gz(phaserJs),
    };

    // Both served compressed, as a portal would, from this machine.
    const game = await startServer(site, { gzip: true });
    const phaser = await startServer(phaserDir, { gzip: true });
    const browser = await chromium.launch({
      executablePath: process.env.LK_CHROMIUM || '/usr/bin/chromium',
      headless: true,
      // Only this machine's names resolve, so nothing the pages ask for leaves it.
      args: ['--no-sandbox', '--mute-audio', '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1, EXCLUDE localhost'],
    });
    // One round: each page loaded `runs` times, alternating.
    const round = async () => {
      const times = { latchkey: [], phaser: [] };
      const phases = {};
      const fetched = [];
      for (let i = 0; i < runs; i++) {
        times.latchkey.push(await firstFrame(browser, game.url, 'latchkey-first-frame', phases, fetched));
        times.phaser.push(await firstFrame(browser, phaser.url, 'first-frame'));
      }
      const first = { latchkey: median(times.latchkey), phaser: median(times.phaser) };
      return {
        first_frame_ms: first,
        ratio: first.latchkey / first.phaser,
        latchkey_marks_ms: Object.fromEntries(Object.entries(phases).map(([k, v]) => [k, median(v)])),
        before_first_frame: { requests: median(fetched.map((f) => f.requests)), bytes: median(fetched.map((f) => f.bytes)) },
      };
    };
    const rounds = {};
    try {
      // One load of each first, so both pay the browser's own warm-up alike.
      await firstFrame(browser, game.url, 'latchkey-first-frame');
      await firstFrame(browser, phaser.url, 'first-frame');
      rounds.quiet = await round();
      if (busy > 0) {
        // Threads that only spin, ended with the round.
        const spinners = Array.from({ length: busy }, () => new Worker('for (;;) {}', { eval: true }));
        try {
          rounds.busy = await round();
        } finally {
          await Promise.all(spinners.map((w) => w.terminate()));
        }
      }
    } finally {
      await browser.close();
      await game.close();
      await phaser.close();
    }

    const result = { scene: path.relative(source, scene), gzip_bytes: sizes, ...rounds.quiet, busy: rounds.busy, busy_threads: busy, runs };
    console.log(`scene: ${result.scene}`);
    console.log(`transfer (gzip -9): wasm ${kb(sizes.wasm)} + js ${kb(sizes.js)} = ${kb(sizes.wasm + sizes.js)}` +
                ` (target < 300 KB); host page ${kb(sizes.page)}; scene start-up package and its loader ${kb(sizes.art)};` +
                ` scene files fetched when needed ${kb(sizes.on_demand)}; Phaser framework ${kb(sizes.phaser)}`);
    for (const [name, r] of Object.entries(rounds)) {
      const label = name === 'busy' ? `, ${busy} busy threads` : '';
      console.log(`first title frame, median of ${runs}${label}: latchkey ${r.first_frame_ms.latchkey.toFixed(1)} ms,` +
                  ` Phaser ${r.first_frame_ms.phaser.toFixed(1)} ms, ratio ${r.ratio.toFixed(2)}` +
                  ' (target < 300 ms and at most 0.5 of Phaser\'s)');
      console.log(`  fetched by the first frame, median: ${r.before_first_frame.requests} requests,` +
                  ` ${kb(r.before_first_frame.bytes)} as sent`);
      console.log(`  latchkey start-up, medians: ${Object.entries(r.latchkey_marks_ms)
        .map(([k, v]) => `${k.replace('latchkey-', '')} ${v.toFixed(1)} ms`).join(', ')}`);
    }
    console.log(JSON.stringify(result));
  } finally {
    await rm(phaserDir, { recursive: true, force: true });
  }
}

main().catch((err) => {
  console.error(err.stack || String(err));
  process.exit(1);
});
