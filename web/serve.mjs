// A small static file server for the web build on this machine only
// (127.0.0.1): right MIME types, no caching, files inside the folder only.
// Optionally gzip, as a portal's server would send the files.
//
//   node web/serve.mjs FOLDER [--port N] [--gzip]
//
// Imported by the browser tests and the benchmark as startServer().
import { createReadStream, promises as fsp } from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import zlib from 'node:zlib';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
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
  const zipOf = async (file, stat) => {
    const key = file + ':' + stat.mtimeMs + ':' + stat.size;
    if (!zipped.has(key)) zipped.set(key, zlib.gzipSync(await fsp.readFile(file), { level: 9 }));
    return zipped.get(key);
  };
  const server = http.createServer(async (req, res) => {
    try {
      const url = new URL(req.url, 'http://127.0.0.1');
      let rel = decodeURIComponent(url.pathname);
      if (rel.endsWith('/')) rel += 'index.html';
      const file = path.resolve(root, '.' + rel);
      if (file !== root && !file.startsWith(root + path.sep)) throw Object.assign(new Error('outside'), { code: 'ENOENT' });
      const stat = await fsp.stat(file);
      if (!stat.isFile()) throw Object.assign(new Error('not a file'), { code: 'ENOENT' });
      const ext = path.extname(file).toLowerCase();
      const headers = { 'Content-Type': TYPES[ext] || 'application/octet-stream', 'Cache-Control': 'no-store' };
      const zip = gzip && COMPRESSIBLE.has(ext) && /\bgzip\b/.test(req.headers['accept-encoding'] || '');
      if (zip) {
        const body = await zipOf(file, stat);
        headers['Content-Encoding'] = 'gzip';
        headers['Content-Length'] = body.length;
        res.writeHead(200, headers);
        res.end(body);
      } else {
        headers['Content-Length'] = stat.size;
        res.writeHead(200, headers);
        createReadStream(file).pipe(res);
      }
    } catch (err) {
      res.writeHead(err && err.code === 'ENOENT' ? 404 : 500, { 'Content-Type': 'text/plain' });
      res.end(err && err.code === 'ENOENT' ? 'not found\n' : 'error\n');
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
