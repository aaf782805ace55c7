// A small static file server for the web build on this machine only
// (127.0.0.1): right MIME types, no caching, no type sniffing, files inside
// the folder only, GET and HEAD only. Optionally gzip, as a portal's server
// would send the files.
//
//   node web/serve.mjs FOLDER [--port N] [--gzip]
//
// Imported by the browser tests and the benchmark as startServer().
import { promises as fsp } from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { pipeline } from 'node:stream';
import { pathToFileURL } from 'node:url';
import zlib from 'node:zlib';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.gz': 'application/gzip',
  '.json': 'application/json',
  '.png': 'image/png',
  '.jpg': 'image/jpeg',
  '.jpeg': 'image/jpeg',
  '.webp': 'image/webp',
  '.gif': 'image/gif',
  '.wav': 'audio/wav',
  '.ogg': 'audio/ogg',
  '.mp3': 'audio/mpeg',
  '.m4a': 'audio/mp4',
  '.ttf': 'font/ttf',
  '.otf': 'font/otf',
  '.woff': 'font/woff',
  '.woff2': 'font/woff2',
  '.txt': 'text/plain; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
};
// Packaged scene data is mostly PNG and Ogg already; compressing it again wins nothing.
const COMPRESSIBLE = new Set(['.html', '.js', '.mjs', '.wasm', '.json', '.txt', '.css']);

export function startServer(folder, { port = 0, gzip = false } = {}) {
  const root = path.resolve(folder);
  // Compressed once per file version, so timing a page measures the page, not this server.
  const zipped = new Map();
  const zipOf = async (file, handle, stat) => {
    const key = file + ':' + stat.mtimeMs + ':' + stat.size;
    if (!zipped.has(key)) zipped.set(key, zlib.gzipSync(await handle.readFile(), { level: 9 }));
    return zipped.get(key);
  };
  const server = http.createServer(async (req, res) => {
    // On every answer: a browser takes the declared type and never guesses another.
    res.setHeader('X-Content-Type-Options', 'nosniff');
    res.setHeader('Cache-Control', 'no-store');
    const fail = (status, text, extra = {}) => {
      if (res.headersSent) return res.destroy();
      res.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8', ...extra });
      res.end(text + '\n');
    };
    if (req.method !== 'GET' && req.method !== 'HEAD') return fail(405, 'method not allowed', { Allow: 'GET, HEAD' });
    let rel;
    try {
      rel = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
    } catch {
      return fail(400, 'bad request');
    }
    if (rel.includes('\0')) return fail(400, 'bad request');
    if (rel.endsWith('/')) rel += 'index.html';
    const file = path.resolve(root, '.' + rel);
    if (file !== root && !file.startsWith(root + path.sep)) return fail(404, 'not found');
    let handle;
    try {
      // Opened first and measured through the open file: a rebuild may
      // replace or remove it at any moment, and what is sent is what was opened.
      handle = await fsp.open(file, 'r');
      const stat = await handle.stat();
      if (!stat.isFile()) throw Object.assign(new Error('not a file'), { code: 'ENOENT' });
      const ext = path.extname(file).toLowerCase();
      const headers = { 'Content-Type': TYPES[ext] || 'application/octet-stream' };
      const zip = gzip && COMPRESSIBLE.has(ext) && /\bgzip\b/.test(req.headers['accept-encoding'] || '');
      if (zip) {
        const body = await zipOf(file, handle, stat);
        await handle.close();
        handle = null;
        headers['Content-Encoding'] = 'gzip';
        headers['Content-Length'] = body.length;
        res.writeHead(200, headers);
        res.end(req.method === 'HEAD' ? undefined : body);
      } else if (req.method === 'HEAD' || stat.size === 0) {
        await handle.close();
        handle = null;
        headers['Content-Length'] = stat.size;
        res.writeHead(200, headers);
        res.end();
      } else {
        headers['Content-Length'] = stat.size;
        res.writeHead(200, headers);
        // No more than the length announced, should the file grow meanwhile; a
        // read that fails half-way cuts the answer off and the server goes on.
        const stream = handle.createReadStream({ start: 0, end: stat.size - 1 });
        handle = null;
        pipeline(stream, res, () => {});
      }
    } catch (err) {
      if (handle) handle.close().catch(() => {});
      const missing = err && ['ENOENT', 'ENOTDIR', 'EISDIR', 'ENAMETOOLONG'].includes(err.code);
      fail(missing ? 404 : 500, missing ? 'not found' : 'error');
    }
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      const { port: actual } = server.address();
      resolve({ url: `http://127.0.0.1:${actual}/`, close: () => new Promise((r) => server.close(r)) });
    });
  });
}

if (import.meta.url === pathToFileURL(process.argv[1] || '').href) {
  const args = process.argv.slice(2);
  const folder = args.find((a, i) => !a.startsWith('--') && args[i - 1] !== '--port');
  const portAt = args.indexOf('--port');
  if (!folder) {
    console.error('usage: node web/serve.mjs FOLDER [--port N] [--gzip]');
    process.exit(2);
  }
  const { url } = await startServer(folder, {
    port: portAt >= 0 ? Number(args[portAt + 1]) : 8000,
    gzip: args.includes('--gzip'),
  });
  console.log(`latchkey: serving ${path.resolve(folder)} at ${url} (Ctrl-C stops)`);
}
