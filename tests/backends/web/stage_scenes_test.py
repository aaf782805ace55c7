#!/usr/bin/env python3
"""The web build's staging of scene files: links out of a scene folder are refused, links inside are followed;
and `latchkey export web` (LK_LATCHKEY, when given) stages a scene into the same package and page."""
import contextlib
import filecmp
import gzip
import io
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'src', 'backends', 'web'))
import stage_scenes  # noqa: E402

PNG = b'\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR\x00\x00\x00\x03\x00\x00\x00\x02\x08\x06\x00\x00\x00'
TEMPLATE = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'web', 'index.html')


def unpack(path):
    """The start-up package's files, {path: bytes}, read as pre.js reads them."""
    with open(path, 'rb') as f:
        data = f.read()
    assert data[:8] == b'LKDATA1\n', data[:8]
    length, = struct.unpack('<I', data[8:12])
    index = json.loads(data[12:12 + length])
    files, at = {}, 12 + length
    for name, size in index['files']:
        files[name] = data[at:at + size]
        at += size
    assert at == len(data)
    return files


class StageScenes(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name
        self.scene = os.path.join(self.dir, 'room')
        os.makedirs(os.path.join(self.scene, 'pics'))
        self.write('room/scene.json', '{"format": "latchkey-scene-1", "root": {"name": "Root"}}')
        self.write('room/pics/a.png', PNG)
        self.write('outside/secret.png', PNG)
        self.write('outside/dir/b.png', PNG)
        self.write('page.html', '<!-- latchkey: start-up files -->\n')

    def tearDown(self):
        self.tmp.cleanup()

    def write(self, rel, data):
        path = os.path.join(self.dir, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'wb') as f:
            f.write(data.encode() if isinstance(data, str) else data)

    def stage(self, page=None):
        site = os.path.join(self.dir, 'site')
        err = io.StringIO()
        with contextlib.redirect_stderr(err):
            rc = stage_scenes.main(['stage', site, page or os.path.join(self.dir, 'page.html'), self.scene])
        return rc, err.getvalue(), site

    def served(self, site):
        found = []
        for root, _, files in os.walk(os.path.join(site, 'scenes')):
            found += [os.path.relpath(os.path.join(root, f), site) for f in files]
        return sorted(found)

    def test_links_inside_are_followed(self):
        os.symlink('pics/a.png', os.path.join(self.scene, 'alias.png'))
        os.symlink('pics', os.path.join(self.scene, 'more'))
        os.symlink('..', os.path.join(self.scene, 'pics', 'up'))  # a loop, walked once
        rc, err, site = self.stage()
        self.assertEqual((rc, err), (0, ''))
        self.assertEqual(self.served(site),
                         ['scenes/room/alias.png', 'scenes/room/more/a.png', 'scenes/room/pics/a.png'])
        files = unpack(os.path.join(site, 'latchkey.data'))
        self.assertEqual(json.loads(files['/scene-files.json'])['room']['alias.png'], [3, 2])
        self.assertEqual(sorted(files), ['/scene-files.json', '/scenes/room/scene.json', '/start-scene'])
        self.assertEqual(files['/start-scene'], b'room')

    def test_links_out_and_special_files_are_refused(self):
        cases = [
            ('link.png', os.path.join(self.dir, 'outside', 'secret.png'), 'a link out of the scene folder'),
            ('up.png', os.path.join('..', 'outside', 'secret.png'), 'a link out of the scene folder'),
            ('dirlink', os.path.join(self.dir, 'outside', 'dir'), 'a link out of the scene folder'),
            ('gone.png', 'nowhere.png', 'not a regular file'),
        ]
        for name, target, why in cases:
            with self.subTest(name=name):
                path = os.path.join(self.scene, name)
                os.symlink(target, path)
                rc, err, site = self.stage()
                os.remove(path)
                self.assertEqual(rc, 1)
                self.assertEqual(err, 'stage_scenes.py: %s: %s\n' % (path, why))
                # Nothing of the target reaches the site.
                self.assertNotIn('secret', ' '.join(self.served(site)))
                self.assertFalse(os.path.exists(os.path.join(site, 'scenes', 'room', 'dirlink')))
        fifo = os.path.join(self.scene, 'pipe.ogg')
        os.mkfifo(fifo)
        rc, err, _ = self.stage()
        self.assertEqual((rc, err), (1, 'stage_scenes.py: %s: not a regular file\n' % fifo))


    @unittest.skipUnless(os.environ.get('LK_LATCHKEY'), 'LK_LATCHKEY names no latchkey program')
    def test_the_export_stages_as_the_build_does(self):
        # A title screen with a preloaded picture and font, the game's identity, a sound and a data file.
        self.write('room/scene.json', json.dumps({
            'format': 'latchkey-scene-1',
            'game': {'app_id': 'com.example.room', 'title': 'A <"room"> & co\'s', 'icon': 'pics/a.png',
                     'loading': 'pics/a b.png', 'save_bar': True},
            'root': {'name': 'Root', 'children': [
                {'name': 'Title', 'active': False, 'sprite': {'image': 'pics/a.png'},
                 'children': [{'name': 'Label', 'text': {'value': 'x', 'font': 'f.ttf'}}]},
                {'name': 'Hidden', 'active': False, 'sprite': {'image': 'pics/a b.png'}}]}}))
        self.write('room/pics/a b.png', PNG)
        self.write('room/f.ttf', 'font')
        self.write('room/s.wav', 'wave')
        self.write('room/notes.txt', 'notes')
        self.write('room/art-src/a.svg', '<svg/>')
        runtime = os.path.join(self.dir, 'runtime')
        for name, text in (('latchkey.js', 'js'), ('latchkey.wasm', 'wasm'), ('host.js', 'host')):
            self.write('runtime/' + name, text)
        shutil.copy(TEMPLATE, os.path.join(runtime, 'index.html'))
        rc, err, site = self.stage(os.path.join(runtime, 'index.html'))
        self.assertEqual((rc, err), (0, ''))
        out = os.path.join(self.dir, 'export')
        # No compiler and no script runner on the way: an empty PATH.
        run = subprocess.run([os.environ['LK_LATCHKEY'], 'export', 'web', self.scene, out, '--runtime', runtime],
                             env={'PATH': ''}, capture_output=True, text=True)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.assertEqual(unpack(os.path.join(out, 'latchkey.data')), unpack(os.path.join(site, 'latchkey.data')))
        # The compressed package the page fetches: the same bytes from both, inflating to the package,
        # without a name or a time that would make two stagings of the same scene differ.
        self.assertTrue(filecmp.cmp(os.path.join(out, 'latchkey.data.gz'), os.path.join(site, 'latchkey.data.gz'),
                                    shallow=False))
        for folder in (out, site):
            with open(os.path.join(folder, 'latchkey.data.gz'), 'rb') as f:
                packed = f.read()
            with open(os.path.join(folder, 'latchkey.data'), 'rb') as f:
                self.assertEqual(gzip.decompress(packed), f.read())
            self.assertEqual(packed[:8], b'\x1f\x8b\x08\x00\x00\x00\x00\x00')
        with open(os.path.join(out, 'index.html'), encoding='utf-8') as f:
            page = f.read()
        with open(os.path.join(site, 'index.html'), encoding='utf-8') as f:
            self.assertEqual(page, f.read())
        self.assertIn('<title>A &lt;&quot;room&quot;&gt; &amp; co&#x27;s</title>', page)
        # The title's picture is the icon too; the loading picture, hidden from the start, is preloaded for the page.
        self.assertIn('<link rel="preload" href="scenes/room/pics/a.png" as="fetch" crossorigin data-latchkey-file="picture" '
                      'data-latchkey-use="icon">\n'
                      '<link rel="preload" href="scenes/room/f.ttf" as="fetch" crossorigin data-latchkey-file="file">\n'
                      '<link rel="preload" href="scenes/room/pics/a%20b.png" as="fetch" crossorigin data-latchkey-file="picture" '
                      'data-latchkey-use="loading">\n', page)
        self.assertEqual(page.count('a.png'), 1)
        self.assertIn('<body data-save-bar="on">', page)
        media = sorted(os.path.relpath(os.path.join(r, f), out) for r, _, fs in os.walk(os.path.join(out, 'scenes')) for f in fs)
        self.assertEqual(media, ['scenes/room/f.ttf', 'scenes/room/pics/a b.png', 'scenes/room/pics/a.png', 'scenes/room/s.wav'])
        self.assertEqual(self.served(site), media)
        for name in ('latchkey.js', 'latchkey.wasm', 'host.js'):
            self.assertTrue(filecmp.cmp(os.path.join(out, name), os.path.join(runtime, name), shallow=False))


if __name__ == '__main__':
    unittest.main()
