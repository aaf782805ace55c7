#!/usr/bin/env python3
"""Splits the web build's scenes into what start-up needs and what it does not.

    stage_scenes.py SITE PAGE SCENE_DIR...

SITE/latchkey.data receives what the game reads before its first frame (the
start-up package, in the layout pre.js reads): each scene's scene.json and
its other small files under /scenes/<name>/, /scene-files.json, the list of
the pictures, sounds and fonts of every scene (a picture with its width and
height, which the scene loader needs), and /start-scene, the first scene's
name; SITE/latchkey.data.gz is the same package gzip-compressed, which is
what the page fetches (a static host sends it as it is, and the page
inflates it), byte for byte as `latchkey export web` writes it. Those files
themselves go to SITE/scenes/<name>/, where the page
fetches them by address when they are first shown or played.

PAGE is the host page's template: it is written to SITE/index.html with
preload links, in place of its marker comment, for the files the title
screen of the first scene is likely to show (the "Title" node's shown
pictures and fonts and those of the nodes shown from the start), so they
arrive while the module compiles. A wrong guess costs a fetch, nothing else.
The first scene's game.title and game.loading go into the page too, and the
icon and loading picture are preloaded for the page to show; the save bar
is on (a development page).

`latchkey export web` stages a game the same way (src/tools/web_stage.cpp);
a test holds the two to the same package and page.

Art sources (art-src/) and shell scripts stay out, as before. Files in
SITE/scenes/ that no scene has any more are removed, so the site holds
exactly what the list names.

A link that leads out of its scene folder (a file or a folder), and anything
that is no regular file, is refused: nothing is copied from it, and the
script names it and exits with 1. Links that stay inside are followed.
"""
import html
import json
import os
import shutil
import struct
import sys
import zlib
from urllib.parse import quote

# Played or shown by the page itself: fetched on demand, never packaged.
MEDIA = {'.png', '.jpg', '.jpeg', '.webp', '.gif', '.ogg', '.wav', '.mp3', '.m4a',
         '.ttf', '.otf', '.woff', '.woff2'}
PNG_SIGNATURE = b'\x89PNG\r\n\x1a\n'


def png_size(path):
    """Width and height from the PNG header, as the scene loader reads them; None if it is no PNG."""
    with open(path, 'rb') as f:
        head = f.read(24)
    if len(head) < 24 or head[:8] != PNG_SIGNATURE or head[8:16] != b'\x00\x00\x00\x0dIHDR':
        return None
    width, height = struct.unpack('>II', head[16:24])
    if not (0 < width < 2 ** 31 and 0 < height < 2 ** 31):
        return None
    return [width, height]


def within(path, top):
    return path.startswith(top.rstrip(os.sep) + os.sep)


def scene_files(folder, refused):
    """The files to stage, as (path in the scene, full path); what may not be staged goes to `refused`."""
    top = os.path.realpath(folder)
    for root, dirs, files in os.walk(folder, followlinks=True):
        # The real folders from the scene's top down to here: a link back to one of them is a loop.
        rel_root = os.path.relpath(root, folder)
        parts = [] if rel_root == os.curdir else rel_root.split(os.sep)
        above = {os.path.realpath(os.path.join(folder, *parts[:n])) for n in range(len(parts) + 1)}
        kept = []
        for d in sorted(dirs):
            full = os.path.join(root, d)
            real = os.path.realpath(full)
            if d == 'art-src' or real in above:
                continue
            if not within(real, top):
                refused.append((full, 'a link out of the scene folder'))
                continue
            kept.append(d)
        dirs[:] = kept
        for name in sorted(files):
            if name.endswith('.sh'):
                continue
            full = os.path.join(root, name)
            if not within(os.path.realpath(full), top):
                refused.append((full, 'a link out of the scene folder'))
            elif not os.path.isfile(full):
                refused.append((full, 'not a regular file'))
            else:
                yield os.path.relpath(full, folder).replace(os.sep, '/'), full


def title_files(scene_json, limit=12):
    """Files of the "Title" screen's shown nodes, then of the nodes shown from the start."""
    title, others = [], []

    def visit(node, shown, out):
        shown = shown and node.get('active', True) is not False
        if not shown:
            return
        for key, part in (('sprite', 'image'), ('text', 'font')):
            value = node.get(key).get(part) if isinstance(node.get(key), dict) else None
            if isinstance(value, str) and '{' not in value:
                out.append(value)
        for child in node.get('children') or []:
            if isinstance(child, dict) and not (out is others and child.get('name') == 'Title' and node is root):
                visit(child, True, out)

    root = scene_json.get('root') if isinstance(scene_json, dict) else None
    if not isinstance(root, dict):
        return []
    for child in root.get('children') or []:
        if isinstance(child, dict) and child.get('name') == 'Title':
            # The game shows the title screen at start, whatever the file says.
            visit(dict(child, active=True), True, title)
    visit(root, True, others)
    found = []
    for rel in title + others:
        if rel not in found:
            found.append(rel)
    return found[:limit]


def url_of(parts):
    return html.escape('/'.join(quote(p) for p in parts))


def page_with_preloads(template, scene, files):
    """`files`: (path in the scene, whether it is a picture to decode, its uses in the page)."""
    links = ''.join('<link rel="preload" href="%s" as="fetch" crossorigin data-latchkey-file="%s"%s>\n'
                    % (url_of(['scenes', scene] + rel.split('/')), 'picture' if picture else 'file',
                       ' data-latchkey-use="%s"' % use if use else '')
                    for rel, picture, use in files)
    marker = '<!-- latchkey: start-up files -->\n'
    return template.replace(marker, links) if marker in template else template


def early_files(titles, game, known):
    """The title's files, then the icon and the loading picture, each once with its uses.

    The page (host.js) shows the icon and the loading picture from its own
    fetch of them, so the game's fetch of the same file is spared."""
    early = []

    def add(rel, use):
        if not isinstance(rel, str) or rel not in known:
            return
        for e in early:
            if e[0] == rel:
                if use:
                    e[2] = (e[2] + ' ' if e[2] else '') + use
                return
        early.append([rel, bool(known[rel]), use])

    for rel in titles:
        add(rel, '')
    icon, loading = game.get('icon'), game.get('loading')
    if isinstance(icon, str) and icon:
        add(icon, 'icon')
    if isinstance(loading, str) and loading and not loading.startswith('#'):
        add(loading, 'loading')
    return [tuple(e) for e in early]


def page_settings(page, scene, game, save_bar):
    """The game's title and loading colour, and whether the save bar shows."""
    title = game.get('title')
    if isinstance(title, str) and title:
        page = page.replace('<title>latchkey</title>', '<title>%s</title>' % html.escape(title), 1)
    loading = game.get('loading')
    style = ''
    if isinstance(loading, str) and loading.startswith('#'):
        style = '<style>#loading { background-color: %s; }</style>\n' % html.escape(loading)
    page = page.replace('<!-- latchkey: page settings -->\n', style, 1)
    return page.replace('<body>', '<body data-save-bar="%s">' % ('on' if save_bar else 'off'), 1)


def gzip_bytes(data):
    """A gzip member as src/tools/gzip_bytes.cpp writes it: zlib's own header (no name, time 0), level 9,
    memory level 8. (The gzip module's header differs between Python versions.)"""
    z = zlib.compressobj(9, zlib.DEFLATED, 15 + 16, 8, zlib.Z_DEFAULT_STRATEGY)
    return z.compress(data) + z.flush()


def write_package(path, files):
    """`files`: {path in the page's file system: bytes}, written in the order of their paths, to `path`
    and gzip-compressed to `path`.gz."""
    names = sorted(files)
    index = json.dumps({'files': [[n, len(files[n])] for n in names]}, separators=(',', ':'),
                       ensure_ascii=False).encode('utf-8')
    data = b''.join([b'LKDATA1\n', struct.pack('<I', len(index)), index] + [files[n] for n in names])
    for name, content in ((path, data), (path + '.gz', gzip_bytes(data))):
        with open(name, 'wb') as f:
            f.write(content)


def copy_if_changed(src, dst):
    try:
        s, d = os.stat(src), os.stat(dst)
        if s.st_size == d.st_size and int(s.st_mtime) <= int(d.st_mtime):
            return
    except FileNotFoundError:
        pass
    os.makedirs(os.path.dirname(dst), exist_ok=True)
    shutil.copy2(src, dst)


def main(argv):
    if len(argv) < 4:
        sys.stderr.write(__doc__)
        return 2
    site, page, folders = argv[1], argv[2], argv[3:]
    preloads = None
    game = {}
    listing = {}
    package = {}
    served = set()
    refused = []
    for folder in folders:
        name = os.path.basename(os.path.normpath(folder))
        if name in listing:
            continue  # the first folder of a name wins, as in the package
        entries = listing[name] = {}
        if preloads is None:
            try:
                with open(os.path.join(folder, 'scene.json'), encoding='utf-8') as f:
                    scene_json = json.load(f)
                preloads = (name, title_files(scene_json))
                if isinstance(scene_json, dict) and isinstance(scene_json.get('game'), dict):
                    game = scene_json['game']
            except (OSError, ValueError):
                preloads = (name, [])  # the game reports a broken scene itself
        for rel, full in scene_files(folder, refused):
            if os.path.splitext(rel)[1].lower() in MEDIA:
                dst = os.path.join(site, 'scenes', name, rel)
                copy_if_changed(full, dst)
                served.add(os.path.normpath(dst))
                size = png_size(full) if rel.lower().endswith('.png') else None
                entries[rel] = size or []
            else:
                with open(full, 'rb') as f:
                    package['/scenes/%s/%s' % (name, rel)] = f.read()
    if refused:
        for path, why in refused:
            sys.stderr.write('stage_scenes.py: %s: %s\n' % (path, why))
        return 1
    name, files = preloads or ('', [])
    package['/scene-files.json'] = json.dumps(listing, separators=(',', ':'), sort_keys=True,
                                              ensure_ascii=False).encode('utf-8')
    package['/start-scene'] = name.encode('utf-8')
    os.makedirs(site, exist_ok=True)
    write_package(os.path.join(site, 'latchkey.data'), package)
    with open(page, encoding='utf-8') as f:
        template = f.read()
    files = early_files(files, game, listing.get(name, {}))
    with open(os.path.join(site, 'index.html'), 'w', encoding='utf-8') as f:
        f.write(page_settings(page_with_preloads(template, name, files), name, game, True))
    for root, dirs, files in os.walk(os.path.join(site, 'scenes'), topdown=False):
        for name in files:
            full = os.path.normpath(os.path.join(root, name))
            if full not in served:
                os.remove(full)
        if not os.listdir(root):
            os.rmdir(root)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
