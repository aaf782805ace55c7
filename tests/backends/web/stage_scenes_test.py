#!/usr/bin/env python3
"""The web build's staging of scene files: links out of a scene folder are refused, links inside are followed."""
import contextlib
import io
import json
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'src', 'backends', 'web'))
import stage_scenes  # noqa: E402

PNG = b'\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR\x00\x00\x00\x03\x00\x00\x00\x02\x08\x06\x00\x00\x00'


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

    def stage(self):
        site, boot = os.path.join(self.dir, 'site'), os.path.join(self.dir, 'boot')
        err = io.StringIO()
        with contextlib.redirect_stderr(err):
            rc = stage_scenes.main(['stage', site, boot, os.path.join(self.dir, 'page.html'), self.scene])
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
        with open(os.path.join(self.dir, 'boot', 'scene-files.json')) as f:
            self.assertEqual(json.load(f)['room']['alias.png'], [3, 2])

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


if __name__ == '__main__':
    unittest.main()
