// The demo game played from the title to its end page in the browser, by
// real pointer events on the canvas, following the same walkthrough script
// the native tests run with `--as web`.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { SITE, SOURCE, classField, launch, nodeRect, openGame } from './harness.mjs';
import { PagePlayer, demoScript, httpAnswers, parseScript, routeHosts, valueMatches } from './autoplay.mjs';

describe('the script reader', () => {
  test('words, quoted texts and comments as autoplay reads them', () => {
    const lines = parseScript([
      '# a comment',
      'click inventory/Boxes/#4/1   # a path keeps its #',
      'expect log "a \\"quoted\\" # text"',
      '',
      'wait 0.3',
    ].join('\n'));
    assert.deepEqual(lines.map((l) => [l.number, l.words]), [
      [2, ['click', 'inventory/Boxes/#4/1']],
      [3, ['expect', 'log', 'a "quoted" # text']],
      [5, ['wait', '0.3']],
    ]);
    assert.throws(() => parseScript('expect log "open'), /line 1: unterminated/);
  });

  test('values compare as autoplay compares them', () => {
    const cases = [
      [7000, '5000..14999', true], [15000, '5000..14999', false],
      [[0, 0, 0, 0, 7], '0,0,0,0,7', true], [[0, 0, 0, 0], '0,0,0,0,7', false], [[], '', true],
      [true, 'true', true], [false, 'True', false], [false, 'false', true],
      [1.2004, '1.2', true], [1.21, '1.2', false], [3, '', false],
      ['games.example.com', 'games.example.com', true], [null, 'none', true],
    ];
    for (const [actual, expected, want] of cases)
      assert.equal(valueMatches(actual, expected), want, `${JSON.stringify(actual)} against "${expected}"`);
  });
});

// The test site packages the demo when the build starts it (the default).
function packagesDemo() {
  try {
    return readFileSync(path.join(SITE, 'latchkey-data.js'), 'utf8').includes('"/scenes/demo/scene.json"');
  } catch {
    return false;
  }
}

describe('the demo game in the browser', { skip: !packagesDemo() && 'the test site does not package scenes/demo' }, () => {
  let env;
  before(async () => { env = await launch(); });
  after(async () => { if (env) await env.close(); });

  test('the walkthrough plays to the end page by pointer events on the canvas', async (t) => {
    const script = await demoScript(SOURCE);
    const requests = [];
    const answers = httpAnswers(script, path.join(SOURCE, 'tests/demo/data'));
    // The page runs under the portal's host name, as the prelude's domain says.
    const portal = 'games.example.com';
    const { page, lines, context } = await openGame({ ...env, url: `http://${portal}/` }, {
      scene: 'demo',
      // Autoplay's seed, and stepped by the script from the first frame on.
      query: '&seed=1',
      routes: (ctx) => routeHosts(ctx, answers, requests, { site: env.url, portal }),
    });
    try {
      // The script checks each collected item, solved puzzle and hit target as it goes.
      const player = new PagePlayer(page, lines, requests);
      await player.begin();
      await player.run(script);

      // The end page with the score as the game counted it, and no script error on the way.
      const score = await nodeRect(page, 'GameComplete/Score');
      assert.equal(score.active, true);
      assert.equal(score.text, String(await classField(page, 'Global', 'Score')));
      assert.deepEqual(lines.filter((l) => l.type === 'pageerror'), []);
      const skipped = [...player.skipped].map(([k, n]) => `${k} ${n}`).join(', ');
      if (skipped) t.diagnostic(`expectations the page cannot observe, not checked: ${skipped}`);
      t.diagnostic(`${player.frames} frames played`);
    } finally {
      await context.close();
    }
  });
});
