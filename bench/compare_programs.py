#!/usr/bin/env python3
"""Runs the programs of two builds on the same inputs and reports every difference.

A change made for speed must leave every output byte as it was: this script compares standard
output, standard error and exit status of a reference build and of a new build on generated
files of every format and kind of content, on the same files cut short at random points, with
random bytes changed, on random bytes, and on each format read by the other programs. With
--quarn it runs quarn instead: every command, format, encoding and option, and the files that
--output and --output-dir write.

    compare_programs.py --reference OLD_BUILD --candidate NEW_BUILD [--quarn] [--cases N]
                        [--seed S] [--jobs J]

qdmgen is taken from the candidate build; inputs that differ are kept in
NEW_BUILD/compare-differences.
"""

import argparse
import concurrent.futures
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
CONTENTS = ["realistic", "kanji", "tiny"]
# quarn's runs: the export commands with each format, encoding and option that changes what is
# written, and the commands that only read.
QUARN_EXPORTS = [["--format=csv"], ["--format=tsv"], ["--format=json"], ["--format=jsonl"],
                 ["--encoding=cp932"], ["--format=tsv", "--encoding=cp932"],
                 ["--encoding=utf-8-bom", "--newline=lf"], ["--no-header"], ["--header=ja"],
                 ["--header=ja", "--encoding=cp932"], ["--escape-formulas"],
                 ["--format=tsv", "--escape-formulas"], ["--phones=dialable"],
                 ["--format=json", "--phones=dialable"], ["--strict"], ["--all-anomalies"],
                 ["--max-anomalies=1"]]
QUARN_CONTACTS = [["--format=vcard"], ["--format=vcard4"], ["--format=vcard", "--fold=none"],
                  ["--layout=google"], ["--layout=atena"], ["--layout=atena", "--encoding=cp932"],
                  ["--layout=google", "--escape-formulas"], ["--layout=outlook"],
                  ["--layout=outlook", "--category=x"]]
QUARN_RUNS = ([["identify"], ["inspect"]] +
              [[command] + options for command in ("directory", "cards", "addresses")
               for options in QUARN_EXPORTS] +
              [[command] + options for command in ("cards", "addresses")
               for options in QUARN_CONTACTS])
QUARN_RUNS += [run + ["--force"] for run in QUARN_RUNS if run[0] not in ("identify", "inspect")]


def run(build, program, options, path):
    result = subprocess.run([os.path.join(build, program)] + options + [path],
                            capture_output=True, stdin=subprocess.DEVNULL)
    return result.returncode, result.stdout, result.stderr


def run_quarn(build, options, path, work):
    """quarn's status, standard output and error, and the bytes of what it wrote to --output
    and --output-dir; the folder's name is the same for both builds."""
    with tempfile.TemporaryDirectory(dir=work) as out:
        written = os.path.join(out, "written")
        extra = []
        if "--format=vcard" in options and "--fold=none" not in options:
            extra = [f"--output-dir={written}"]
        elif options[0] not in ("identify", "inspect"):
            extra = [f"--output={written}"]
        argv = [os.path.join(build, "export", "quarn")] + options
        plain = subprocess.run(argv + [path], capture_output=True, stdin=subprocess.DEVNULL)
        result = [plain.returncode, plain.stdout, plain.stderr]
        if extra:
            to_file = subprocess.run(argv + extra + [path], capture_output=True, cwd=out,
                                     stdin=subprocess.DEVNULL)
            files = []
            if os.path.isdir(written):
                for name in sorted(os.listdir(written)):
                    with open(os.path.join(written, name), "rb") as f:
                        files.append((name, f.read()))
            elif os.path.exists(written):
                with open(written, "rb") as f:
                    files.append(("", f.read()))
            result += [to_file.returncode, to_file.stdout.replace(out.encode(), b"OUT"),
                       to_file.stderr.replace(out.encode(), b"OUT"), files]
        return tuple(result)


def inputs(qdmgen, work, rng, cases):
    """Paths of the inputs, made in `work`."""
    sources = []
    for fmt in FORMATS:
        for size in (72, 600, 5000, 70000, 300000):
            path = os.path.join(work, f"{fmt}-{size}.qdm")
            subprocess.run([qdmgen, fmt, str(size), str(rng.randrange(1 << 30)), path],
                           check=True)
            sources.append(path)
        for content in CONTENTS[1:]:
            path = os.path.join(work, f"{fmt}-{content}.qdm")
            subprocess.run([qdmgen, f"--content={content}", fmt, "40000",
                            str(rng.randrange(1 << 30)), path], check=True)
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
    parser.add_argument("--quarn", action="store_true", help="compare quarn's runs")
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    args = parser.parse_args()
    args.reference = os.path.abspath(args.reference)
    args.candidate = os.path.abspath(args.candidate)
    rng = random.Random(args.seed)
    qdmgen = os.path.join(args.candidate, "tools", "qdmgen")
    if args.quarn:
        runs = [(None, options) for options in QUARN_RUNS]
    else:
        runs = PROGRAMS

    def compare(path, program, options):
        if program is None:
            return (run_quarn(args.reference, options, path, work),
                    run_quarn(args.candidate, options, path, work))
        return (run(args.reference, program, options, path),
                run(args.candidate, program, options, path))

    differences = 0
    count = 0
    with tempfile.TemporaryDirectory() as work, \
            concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        jobs = [(path, program, options, pool.submit(compare, path, program, options))
                for path in inputs(qdmgen, work, rng, args.cases) for program, options in runs]
        for path, program, options, job in jobs:
            count += 1
            old, new = job.result()
            if old == new:
                continue
            differences += 1
            kept = os.path.join(args.candidate, "compare-differences")
            os.makedirs(kept, exist_ok=True)
            shutil.copy(path, kept)
            print(f"DIFFERS: {program or 'quarn'} {' '.join(options)} "
                  f"{os.path.join(kept, os.path.basename(path))}", file=sys.stderr)
            names = ("status", "stdout", "stderr", "status to file", "stdout to file",
                     "stderr to file", "files")
            for name, a, b in zip(names, old, new):
                if a != b:
                    print(f"  {name}: {len(a) if isinstance(a, (bytes, list)) else a} vs "
                          f"{len(b) if isinstance(b, (bytes, list)) else b}", file=sys.stderr)
        print(f"{count} runs, {differences} with a difference")
    return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main())
