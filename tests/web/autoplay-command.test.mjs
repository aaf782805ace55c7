// `latchkey autoplay ... --browser` against the headless runner on the web
// kind: the same scripts, the same outcome, a failing line's message included.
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
// Each script's closing message of a run of several.
const closing = (stderr) => stderr.trim().split('\n').filter((l) => /^\S+: (every|line \d+)/.test(l));

// Lines the test runtime answers with the headless runner's own code: each
// in a script that passes and one that fails at its last line, played
// one after the other in one browser on one save folder, as two headless runs
// on one. On the web kind no dialog opens and no web view loads a page, so
// `kit answer` and `expect page` can only fail there, as they do headless.
const ADS = 'ads'; // the demo's EMP_Script
const NEW_TAB = "window.open('https://games.example.com/', '_blank', 'noopener,noreferrer')";
const CONTROLLER = 'http https://assets.example.com/clockmakers-attic/Ad_Controller.json 200 ad_controller.json';
const PLAYING = ['wait 0.2', 'click Title/Play_Page/Play', 'wait 0.3', 'click inventory/Web_logo'];
const RUNTIME_LINES = [
  // name, scene, the passing script, the failing one
  ['call', 'demo', ['call . Global.vexa_call games.example.com', 'expect log "domain_name.........games.example.com"'],
   ['call . Global.no_such_operation']],
  ['kit: ads loaded, shown and finished', 'demo',
   ['kit interstitial loaded', `call ${ADS} EMP_Script.final_ita_Ad`, 'expect ad interstitial shown',
    'kit rewarded loaded', `call ${ADS} EMP_Script.OnAlertCompleteHandler 0`, 'expect ad rewarded shown',
    'kit rewarded complete', 'frames 2', 'kit interstitial unloaded', `call ${ADS} EMP_Script.final_ita_Ad`,
    'expect ad interstitial not-shown'],
   ['kit rewarded unloaded', `call ${ADS} EMP_Script.OnAlertCompleteHandler 0`, 'kit rewarded skip']],
  ['kit: dialogs', 'demo', ['kit no-popup', 'frames 1'], ['kit no-popup', 'kit answer 1']],
  // Read from the game's own log, so the failure names the game's next line, not the page's.
  ['expect log', 'sample', ['expect log "root awake"', 'frames 1', 'expect log "root start"'],
   ['frames 1', 'expect log "root awake"', 'expect error "root start"']],
  // An answer counts from its line on: a fetch before it fails as a network error.
  ['http', 'demo', [CONTROLLER, 'wait 0.1', 'expect log "json_loaded"'], ['wait 0.1', CONTROLLER, 'expect log "json_loaded"']],
  ['page and expect page', 'sample', ['page message done', 'page foreign done', 'frames 1'],
   ['page message done', 'expect page https://ads.example.com/']],
  ['expect saves', 'demo', ['wait 0.2', 'expect saves 1', 'frames 5', 'expect saves 0'], ['wait 0.2', 'expect saves 2']],
  ['expect script', 'demo', [...PLAYING, `expect script "${NEW_TAB}"`], [...PLAYING, `expect script "${NEW_TAB.slice(0, -2)}"`]],
  // A new tab is no opened address; the bridge call is the game's, whether or not the page has it.
  ['expect opened and bridge', 'demo', [...PLAYING, 'expect bridge SyncFiles'],
   [...PLAYING, 'expect opened https://games.example.com/']],
];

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
  ];
  for (const [name, scene, script, want] of cases) {
    test(name, () => {
      const headless = run([scene, script(), '--as', 'web']);
      const browser = run([scene, script(), '--browser']);
      assert.equal(browser.code, want, browser.stderr);
      assert.equal(browser.code, headless.code, `${headless.stderr}\n---\n${browser.stderr}`);
      assert.equal(browser.last, headless.last);
    });
  }

  for (const [name, scene, pass, fail] of RUNTIME_LINES) {
    test(`${name}: passes and fails as headless`, () => {
      // Named as an option would be: the command passes scripts after "--".
      const stem = `--${name.replace(/\W+/g, '-')}`;
      const scripts = [file(`${stem}-pass.txt`, pass.join('\n')), file(`${stem}-fail.txt`, fail.join('\n'))];
      const folder = path.join(SOURCE, scene === 'demo' ? 'scenes/demo' : 'tests/data/sample');
      const saves = { headless: path.join(work, `${stem}-headless`), browser: path.join(work, `${stem}-browser`) };
      const headless = scripts.map((s) => run(['--as', 'web', '--save-dir', saves.headless, '--', folder, s]));
      assert.deepEqual(headless.map((h) => h.code), [0, 1], headless.map((h) => h.stderr).join('\n---\n'));
      assert.equal(lineOf(headless[1].last), fail.length, headless[1].last);
      const browser = run(['--browser', '--save-dir', saves.browser, '--', folder, ...scripts]);
      assert.equal(browser.code, 1, browser.stderr);
      assert.deepEqual(closing(browser.stderr), headless.map((h) => h.last));
    });
  }

  test('two scripts in one run on one save folder, as two headless runs on it', () => {
    const scripts = ['resume-first.txt', 'resume-second.txt'].map((f) => path.join(SOURCE, 'tests/demo', f));
    const dirs = { headless: path.join(work, 'save-headless'), browser: path.join(work, 'save-browser') };
    const headless = scripts.map((s) => run([DEMO, s, '--as', 'web', '--save-dir', dirs.headless]));
    const browser = spawnSync(LATCHKEY, ['autoplay', DEMO, ...scripts, '--browser', '--save-dir', dirs.browser],
                              { encoding: 'utf8', maxBuffer: 64 << 20 });
    assert.equal(browser.status, 0, browser.stderr);
    assert.deepEqual(closing(browser.stderr), headless.map((h) => h.last));
    // The save written back is the headless one, field by field.
    const show = (dir) => spawnSync(LATCHKEY, ['save', 'show', path.join(dir, readdirSync(dir)[0])], { encoding: 'utf8' }).stdout;
    assert.equal(show(dirs.browser), show(dirs.headless));
  });

  test('only the web kind; several scripts only in the browser', () => {
    assert.equal(run([SAMPLE, 'a.play', '--browser', '--as', 'android']).code, 2);
    assert.match(run([SAMPLE, 'a.play', 'b.play']).stderr, /several scripts need --browser/);
  });
});
