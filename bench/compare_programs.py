#!/usr/bin/env python3
"""Runs the programs of two builds on the same inputs and reports every difference.

A change made for speed must leave every output byte as it was: this script compares standard
output, standard error and exit status of a reference build and of a new build on generated
files of every format, on the same files cut short at random points, with random bytes changed,
on random bytes, and on each format read by the other programs.

    compare_programs.py --reference OLD_BUILD --candidate NEW_BUILD [--cases N] [--seed S]

qdmgen is taken from the candidate build; inputs that differ are kept in
NEW_BUILD/compare-differences.
"""

import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile

PROGRAMS = [
    ("directory/BOSTRAN", []),
    ("card/TAVIK", []),
    ("card/TAVIK", ["-v"]),
    ("address/RUMEL", []),
]
FORMATS = ["directory", "card", "address"]


def run(build, program, options, path):
    result = subprocess.run([os.path.join(build, program)] + options + [path],
                            capture_output=True, stdin=subprocess.DEVNULL)
    return result.returncode, result.stdout, result.stderr


def inputs(qdmgen, work, rng, cases):
    """Paths of the inputs, made in `work`."""
    sources = []
    for fmt in FORMATS:
        for size in (72, 600, 5000, 70000, 300000):
            path = os.path.join(work, f"{fmt}-{size}.qdm")
            subprocess.run([qdmgen, fmt, str(size), str(rng.randrange(1 << 30)), path],
                           check=True)
            sources.append(path)
    samples = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "samples")
    sources += [os.path.join(samples, name) for name in sorted(os.listdir(samples))
                if name.endswith(".QDM")]
    yield from sources
    contents = [open(path, "rb").read() for path in sources]
    for case in range(cases):
        data = bytearray(rng.choice(contents))
        kind = case % 4
        if kind == 0 and data:
            del data[rng.randrange(len(data)):]
        elif kind == 1:
            for _ in range(1 + len(data) // 200):
                if data:
                    data[rng.randrange(len(data))] = rng.randrange(256)
        elif kind == 2:
            data = bytearray(rng.randbytes(rng.choice((0, 1, 27, 62, 1023, 1024, 1025, 5000))))
        else:
            cut = rng.randrange(len(data) + 1)
            data[cut:cut] = rng.randbytes(rng.randrange(1, 300))
        path = os.path.join(work, f"case-{case}.qdm")
        with open(path, "wb") as out:
            out.write(data)
        yield path


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--reference", required=True)
    parser.add_argument("--candidate", required=True)
    parser.add_argument("--cases", type=int, default=400)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    qdmgen = os.path.join(args.candidate, "tools", "qdmgen")
    differences = 0
    runs = 0
    with tempfile.TemporaryDirectory() as work:
        for path in inputs(qdmgen, work, rng, args.cases):
            for program, options in PROGRAMS:
                runs += 1
                old = run(args.reference, program, options, path)
                new = run(args.candidate, program, options, path)
                if old != new:
                    differences += 1
                    kept = os.path.join(args.candidate, "compare-differences")
                    os.makedirs(kept, exist_ok=True)
                    shutil.copy(path, kept)
                    print(f"DIFFERS: {program} {' '.join(options)} "
                          f"{os.path.join(kept, os.path.basename(path))}", file=sys.stderr)
                    for name, a, b in zip(("status", "stdout", "stderr"), old, new):
                        if a != b:
                            print(f"  {name}: {len(a) if isinstance(a, bytes) else a} vs "
                                  f"{len(b) if isinstance(b, bytes) else b}", file=sys.stderr)
        print(f"{runs} runs, {differences} with a difference")
    return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main())
