// Downloaded pictures in the web back end (src/backends/web/library_latchkey.js),
// run on their own in Node with the browser's fetch and decoder stood in:
// only PNG and JPEG answers within the picture limit reach the decoder.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import vm from 'node:vm';

const here = path.dirname(fileURLToPath(import.meta.url));
const LIBRARY = readFileSync(path.join(here, '../../src/backends/web/library_latchkey.js'), 'utf8');

// The library's LK object in a context of its own, with `answer` as the
// body of every fetch and `decoded` as the size the decoder finds.
function loadLibrary({ answer, decoded }) {
  const calls = { decoded: 0, closed: 0, done: [] };
  const context = vm.createContext({
    console, setTimeout, clearTimeout, AbortController, Uint8Array, DataView, Number, String, Blob,
    LibraryManager: { library: {} },
    autoAddDeps() {},
    mergeInto(target, lib) { Object.assign(target, lib); },
    UTF8ToString: (s) => s,
    fetch: async () => ({ status: 200, headers: { get: () => null }, arrayBuffer: async () => answer }),
    createImageBitmap: async () => {
      calls.decoded++;
      return { width: decoded[0], height: decoded[1], close() { calls.closed++; } };
    },
  });
  vm.runInContext(LIBRARY, context);
  const lib = context.LibraryManager.library;
  context.LK = lib.$LK;
  context.LK.freeHandles = [];
  context.LK.images = [null];
  return new Promise((resolve) => {
    context.LK.httpDone = (id, status, networkError, error, body, image, width, height) => {
      calls.done.push({ error, image, width, height });
      resolve(calls);
    };
    lib.lkjs_http_get(1, 'https://icons.example.com/a.png', 1);
  });
}

// Signature and IHDR of a PNG of the given size, nothing after it.
function pngHeader(w, h) {
  const b = new Uint8Array(33);
  b.set([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 0x49, 0x48, 0x44, 0x52]);
  const v = new DataView(b.buffer);
  v.setUint32(16, w);
  v.setUint32(20, h);
  b.set([8, 6, 0, 0, 0], 24);
  return b.buffer;
}

// A JPEG's start, an APP0 segment to skip, and a baseline frame header of
// the given size, nothing after it.
function jpegHeader(w, h) {
  return new Uint8Array([0xff, 0xd8, 0xff, 0xe0, 0, 4, 0, 0, 0xff, 0xc0, 0, 11, 8, h >> 8, h & 255, w >> 8, w & 255, 1, 1, 0x11, 0]).buffer;
}

describe('downloaded pictures', () => {
  const cases = [
    { what: 'a PNG within the limit', answer: pngHeader(5, 3), decoded: [5, 3], error: '', decodes: 1 },
    { what: 'a PNG claiming 20000 x 20000', answer: pngHeader(20000, 20000), decoded: [1, 1], error: 'the picture is too large', decodes: 0 },
    { what: 'a PNG past the longest side', answer: pngHeader(16385, 2), decoded: [1, 1], error: 'the picture is too large', decodes: 0 },
    { what: 'a JPEG within the limit', answer: jpegHeader(7, 4), decoded: [7, 4], error: '', decodes: 1 },
    { what: 'a JPEG claiming 20000 x 20000', answer: jpegHeader(20000, 20000), decoded: [1, 1], error: 'the picture is too large', decodes: 0 },
    { what: 'a JPEG cut before its frame header', answer: jpegHeader(7, 4).slice(0, 12), decoded: [7, 4], error: 'the answer is not a PNG or JPEG image', decodes: 0 },
    { what: 'a GIF', answer: new TextEncoder().encode('GIF89a\x05\x00\x03\x00' + ' '.repeat(30)).buffer, decoded: [5, 3], error: 'the answer is not a PNG or JPEG image', decodes: 0 },
    { what: 'a PNG whose pixels differ from its header', answer: pngHeader(5, 3), decoded: [6, 3], error: 'the answer is not an image', decodes: 1 },
  ];
  for (const c of cases) {
    test(c.what, async () => {
      const calls = await loadLibrary(c);
      assert.equal(calls.done.length, 1);
      assert.equal(calls.done[0].error, c.error);
      assert.equal(calls.decoded, c.decodes, 'times the decoder ran');
      if (c.error) {
        assert.equal(calls.done[0].image, 0);
        assert.equal(calls.closed, c.decodes, 'a refused decode is let go');
      } else {
        assert.ok(calls.done[0].image > 0);
        assert.deepEqual([calls.done[0].width, calls.done[0].height], c.decoded);
      }
    });
  }
});
