// `latchkey autoplay ... --browser` against the headless runner on the web
// kind: the same scripts, the same outcome. A line the browser cannot answer
// stops it with exit 2 naming that line, never a pass; the headless run must
// then not have failed before it.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { SITE, SOURCE } from './harness.mjs';

const LATCHKEY = process.env.LK_LATCHKEY || path.join(SOURCE, 'build/default/latchkey');
const RUNTIME = process.env.LK_WEB_RUNTIME || path.join(path.dirname(SITE), 'runtime-test');
const SAMPLE = path.join(SOURCE, 'tests/data/sample');
const DEMO = path.join(SOURCE, 'scenes/demo');

const missing = !existsSync(LATCHKEY) ? `no native latchkey at ${LATCHKEY}`
  : !existsSync(path.join(RUNTIME, 'latchkey.wasm')) ? `no web runtime at ${RUNTIME}` : false;

// Exit status and the runner's last message ("SCRIPT: ..."), with SCRIPT as given.
function run(args) {
  const r = spawnSync(LATCHKEY, ['autoplay', ...args], { encoding: 'utf8', maxBuffer: 64 << 20 });
  const last = r.stderr.trim().split('\n').filter((l) => l.includes(': ')).pop() || '';
  return { code: r.status, last, stderr: r.stderr };
}

const lineOf = (message) => Number((/: line (\d+): /.exec(message) || [])[1]);

describe('autoplay --browser answers as the headless runner does', { skip: missing }, () => {
  let work;
  const file = (name, text) => {
    const p = path.join(work, name);
    writeFileSync(p, text);
    return p;
  };

  before(() => {
    work = mkdtempSync(path.join(os.tmpdir(), 'latchkey-browser-autoplay-'));
    // The demo's web walkthrough joined as tests/framed_walkthrough.cmake joins it, beside its answer files.
    const parts = ['tests/demo/prelude-web.txt', 'scenes/demo/walkthrough.txt', 'tests/demo/ending-web.txt'];
    file('demo-web.txt', parts.map((p) => readFileSync(path.join(SOURCE, p), 'utf8')).join('\n'));
    const data = path.join(SOURCE, 'tests/demo/data');
    for (const f of readdirSync(data)) copyFileSync(path.join(data, f), path.join(work, f));
    // Only lines the page can observe: both runners answer every one.
    file('answered.play', readFileSync(path.join(SAMPLE, 'walk.play'), 'utf8').split('\n').slice(0, 16).join('\n'));
    file('kit.play', ['frames 1', 'kit no-popup', 'frames 1'].join('\n'));
    // Fails at line 5, where the panel is shown.
    file('fails.play', ['expect log "root awake"', 'frames 1', 'click Button', 'expect active Panel',
                        'expect inactive Panel', 'expect log "never"'].join('\n'));
  });

  after(() => rmSync(work, { recursive: true, force: true }));

  const cases = [
    // name, scene, script, the browser's exit status when it is known
    ['the sample scene\'s walk', SAMPLE, () => path.join(SAMPLE, 'walk.play'), 0],
    ['its opening, all of it seen by the page', SAMPLE, () => path.join(work, 'answered.play'), 0],
    ['a script failing at line 5', SAMPLE, () => path.join(work, 'fails.play'), 1],
    ['the demo\'s walkthrough with the web prelude and ending', DEMO, () => path.join(work, 'demo-web.txt'), 0],
    // A line of the simulated kit, which a browser has not: named, exit 2, never a pass.
    ['a line only the headless runner can act out', SAMPLE, () => path.join(work, 'kit.play'), 2],
  ];
  for (const [name, scene, script, want] of cases) {
    test(name, () => {
      const headless = run([scene, script(), '--as', 'web']);
      const browser = run([scene, script(), '--browser']);
      if (want !== undefined) assert.equal(browser.code, want, browser.stderr);
      if (browser.code === 2) {
        const at = lineOf(browser.last);
        assert.ok(at > 0 && /cannot answer|has no/.test(browser.last), browser.stderr);
        if (headless.code !== 0) assert.ok(lineOf(headless.last) >= at, `${headless.last}\n${browser.last}`);
        return;
      }
      assert.equal(browser.code, headless.code, `${headless.stderr}\n---\n${browser.stderr}`);
      assert.equal(browser.last, headless.last);
    });
  }

  test('two scripts in one run on one save folder, as two headless runs on it', () => {
    const scripts = ['resume-first.txt', 'resume-second.txt'].map((f) => path.join(SOURCE, 'tests/demo', f));
    const dirs = { headless: path.join(work, 'save-headless'), browser: path.join(work, 'save-browser') };
    const headless = scripts.map((s) => run([DEMO, s, '--as', 'web', '--save-dir', dirs.headless]));
    const browser = spawnSync(LATCHKEY, ['autoplay', DEMO, ...scripts, '--browser', '--save-dir', dirs.browser],
                              { encoding: 'utf8', maxBuffer: 64 << 20 });
    assert.equal(browser.status, 0, browser.stderr);
    assert.deepEqual(browser.stderr.trim().split('\n').filter((l) => /^\S+: (every|line)/.test(l)), headless.map((h) => h.last));
    // The save written back is the headless one, field by field.
    const show = (dir) => spawnSync(LATCHKEY, ['save', 'show', path.join(dir, readdirSync(dir)[0])], { encoding: 'utf8' }).stdout;
    assert.equal(show(dirs.browser), show(dirs.headless));
  });

  test('only the web kind; several scripts only in the browser', () => {
    assert.equal(run([SAMPLE, 'a.play', '--browser', '--as', 'android']).code, 2);
    assert.match(run([SAMPLE, 'a.play', 'b.play']).stderr, /several scripts need --browser/);
  });
});
