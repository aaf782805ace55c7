// The reader of the walkthrough scripts that the browser tests play by real
// pointer events on the canvas: the same scripts the native tests run with
// `--as web`.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { parseScript } from '../../web/autoplay.mjs';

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
});

// The walkthrough itself plays on the exported demo (export.test.mjs), at the
// top of its page and in a portal's frame.
