// The local server of the web build (web/serve.mjs) on a free loopback
// port: answers to bad requests, the headers of every answer, and a file
// that goes away while it is being served, as during a rebuild.
import assert from 'node:assert/strict';
import { promises as fsp } from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import zlib from 'node:zlib';
import { startServer } from '../../web/serve.mjs';

const PAGE = '<!doctype html><p>site</p>\n';
let folder;
before(async () => {
  folder = await fsp.mkdtemp(path.join(os.tmpdir(), 'latchkey-serve-'));
  await fsp.writeFile(path.join(folder, 'index.html'), PAGE);
  await fsp.mkdir(path.join(folder, 'sub'));
  await fsp.writeFile(path.join(folder, 'sub', 'data.json'), '{"a": 1}');
});
after(async () => { if (folder) await fsp.rm(folder, { recursive: true, force: true }); });

// One request as sent, with the path not normalised by a URL parser.
function request(base, { method = 'GET', path: p, headers = {} }) {
  const { port } = new URL(base);
  return new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port, method, path: p, headers }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
      res.on('error', reject);
    });
    req.on('error', reject);
    req.setTimeout(5000, () => req.destroy(new Error(`no whole answer to ${method} ${p} within 5 s`)));
    req.end();
  });
}

describe('web/serve.mjs', () => {
  let server;
  before(async () => { server = await startServer(folder); });
  after(async () => { if (server) await server.close(); });

  const cases = [
    { name: 'a file', path: '/', status: 200, type: 'text/html; charset=utf-8', body: PAGE },
    { name: 'a file in a folder', path: '/sub/data.json', status: 200, type: 'application/json', body: '{"a": 1}' },
    { name: 'HEAD: the headers, no body', method: 'HEAD', path: '/index.html', status: 200, body: '',
      length: String(Buffer.byteLength(PAGE)) },
    { name: 'a missing file', path: '/nothing.js', status: 404 },
    { name: 'a folder', path: '/sub', status: 404 },
    { name: 'a file taken as a folder', path: '/index.html/x', status: 404 },
    { name: 'a path out of the folder', path: '/%2e%2e/%2e%2e/etc/passwd', status: 404 },
    { name: 'a cut-off escape', path: '/%E0%A4%A', status: 400 },
    { name: 'an escape that is no hex', path: '/%zz.html', status: 400 },
    { name: 'an escape of invalid UTF-8', path: '/%C0%AF', status: 400 },
    { name: 'a NUL in the path', path: '/index.html%00.js', status: 400 },
    { name: 'POST', method: 'POST', path: '/index.html', status: 405, allow: 'GET, HEAD' },
    { name: 'PUT', method: 'PUT', path: '/new.html', status: 405, allow: 'GET, HEAD' },
    { name: 'DELETE', method: 'DELETE', path: '/index.html', status: 405, allow: 'GET, HEAD' },
  ];
  for (const c of cases) {
    test(`${c.name}: ${c.method || 'GET'} ${c.path} answers ${c.status}, never sniffed`, async () => {
      const r = await request(server.url, c);
      assert.equal(r.status, c.status);
      assert.equal(r.headers['x-content-type-options'], 'nosniff');
      assert.equal(r.headers['cache-control'], 'no-store');
      if (c.type) assert.equal(r.headers['content-type'], c.type);
      if (c.body !== undefined) assert.equal(r.body.toString(), c.body);
      if (c.length) assert.equal(r.headers['content-length'], c.length);
      if (c.allow) assert.equal(r.headers.allow, c.allow);
    });
  }

  test('a file removed between being found and being read costs that answer only', async () => {
    // Makes the file vanish right after the server's first look at it,
    // whether that is a stat of its path or opening it.
    const file = path.join(folder, 'vanishing.js');
    const body = 'x'.repeat(100000);
    const real = { stat: fsp.stat, open: fsp.open };
    let removed = 0;
    for (const name of Object.keys(real)) {
      fsp[name] = async function (p, ...rest) {
        const result = await real[name].call(this, p, ...rest);
        if (String(p) === file) { await fsp.rm(file, { force: true }); removed++; }
        return result;
      };
    }
    try {
      for (let i = 0; i < 5; i++) {
        await fsp.writeFile(file, body);
        const r = await request(server.url, { path: '/vanishing.js' });
        // Either not found, or served whole from the file as it was opened.
        if (r.status !== 404) {
          assert.equal(r.status, 200);
          assert.equal(r.body.toString(), body);
        }
      }
    } finally {
      Object.assign(fsp, real);
    }
    assert.ok(removed >= 5, 'the file was removed under the server');
    const next = await request(server.url, { path: '/' });
    assert.equal(next.status, 200, 'the server still answers');
  });
});

describe('web/serve.mjs --gzip', () => {
  let server;
  before(async () => { server = await startServer(folder, { gzip: true }); });
  after(async () => { if (server) await server.close(); });

  test('compresses for a client that takes gzip; HEAD sends no body', async () => {
    const get = await request(server.url, { path: '/', headers: { 'Accept-Encoding': 'gzip' } });
    assert.equal(get.status, 200);
    assert.equal(get.headers['content-encoding'], 'gzip');
    assert.equal(get.headers['x-content-type-options'], 'nosniff');
    assert.equal(zlib.gunzipSync(get.body).toString(), PAGE);
    const head = await request(server.url, { method: 'HEAD', path: '/', headers: { 'Accept-Encoding': 'gzip' } });
    assert.equal(head.status, 200);
    assert.equal(head.headers['content-length'], String(get.body.length));
    assert.equal(head.body.length, 0);
  });
});
