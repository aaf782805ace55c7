// The reader of the walkthrough scripts that the browser tests play by real
// pointer events on the canvas: the same scripts the native tests run with
// `--as web`.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { parseScript, valueMatches } from '../../web/autoplay.mjs';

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

// The walkthrough itself plays on the exported demo (export.test.mjs), at the
// top of its page and in a portal's frame.
