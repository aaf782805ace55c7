#!/usr/bin/env python3
"""Writes inputs for fuzz_scene_run that each change one value of one scene:
every number of the test scenes to a few boundary values, and every
behaviour setting of every scene (numbers, strings, truth values, lists).
Each input then plays the same few streams of presses. Replay them with
    fuzz_scene_run -runs=0 OUT_DIR
The bytes follow the order in which fuzz/scene_run.h reads its decisions
(nlohmann keeps object keys sorted); change both together.
    fuzz/scene_run_sweep.py OUT_DIR
"""
import json
import os
import random
import sys

# Must match kRunScenes in scene_run.h.
SCENES = ["tests/data/sample", "tests/data/core", "tests/data/items_panel", "tests/data/rooms",
          "tests/data/doors", "tests/data/puzzles", "tests/data/puzzles_lock", "tests/data/buttons",
          "tests/data/util", "tests/data/ads_mobile", "tests/data/ads_web", "tests/data/end",
          "tests/data/items_use", "scenes/demo"]
# Indexes into boundary_number's table: 0, -1, 2147483647, 1e30, -1e30, 3.5e38, 1e-45, 1, 65536, 0.5.
BOUNDARIES = [0, 3, 12, 25, 26, 29, 32, 2, 11, 5]


def below(i, n):
    """The bytes Decisions::below(n) reads to give i."""
    return bytes([i]) if n <= 256 else bytes([i >> 8, i & 255])


def values(doc):
    """Numbers, strings, truth values and lists, everywhere and in behaviours, as collect() orders them."""
    out = {k: [] for k in ("n", "s", "b", "a", "sn", "ss", "sb", "sa")}

    def walk(x, setting):
        kind = ("b" if isinstance(x, bool) else "n" if isinstance(x, (int, float)) else
                "s" if isinstance(x, str) else "a" if isinstance(x, list) else None)
        if kind:
            out[kind].append(x)
            if setting:
                out["s" + kind].append(x)
        if isinstance(x, list):
            for e in x:
                walk(e, setting)
        elif isinstance(x, dict):
            for k in sorted(x):
                walk(x[k], setting or k == "behaviours")
    walk(doc, False)
    return out


def changes(v, all_numbers):
    """One change each: (roll, where, index, operation bytes)."""
    if all_numbers:
        # The choice between anywhere and settings is read only when there are settings.
        where = bytes([0]) if v["sn"] else b""
        for i in range(len(v["n"])):
            for b in BOUNDARIES:
                yield bytes([0]) + where + below(i, len(v["n"])) + bytes([0, b])
    n = len(v["sn"])
    for i in range(n):
        for b in BOUNDARIES:
            yield bytes([0, 1]) + below(i, n) + bytes([0, b])
        yield bytes([0, 1]) + below(i, n) + bytes([5])  # negated
    n = len(v["ss"])
    for i, s in enumerate(v["ss"]):
        yield bytes([7, 1]) + below(i, n) + bytes([10])  # emptied
        yield bytes([7, 1]) + below(i, n) + bytes([5, 0])  # renamed
        if any(c.isdigit() for c in s):
            for op in ([3, 0, 0, 0], [3, 0, 0, 4], [3, 0, 1], [3, 0, 2]):  # renumbered: 0, 99, +1, -1
                yield bytes([7, 1]) + below(i, n) + bytes(op)
    n = len(v["sb"])
    for i in range(n):
        yield bytes([12, 1]) + below(i, n) + bytes([1])  # flipped
    n = len(v["sa"])
    for i in range(n):
        for op in ([0], [2], [3, 0, 7]):  # last dropped, emptied, first repeated 8 times
            yield bytes([14, 1]) + below(i, n) + bytes(op)


def main():
    out_dir = sys.argv[1]
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    os.makedirs(out_dir, exist_ok=True)
    rng = random.Random(9)
    presses = [bytes(rng.randrange(256) for _ in range(200)) for _ in range(3)]
    count = 0
    for si, scene in enumerate(SCENES):
        with open(os.path.join(root, scene, "scene.json"), encoding="utf-8") as f:
            v = values(json.load(f))
        for k, change in enumerate(changes(v, scene != "scenes/demo")):
            with open(os.path.join(out_dir, f"{si}_{k}.bin"), "wb") as f:
                # scene, platform kind, one change, the change, then presses
                f.write(bytes([si, (si + k) % 3, 1]) + change + presses[k % 3])
            count += 1
    print(f"{count} inputs in {out_dir}")


if __name__ == "__main__":
    main()
