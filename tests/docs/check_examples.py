#!/usr/bin/env python3
"""Runs the examples of the manual pages and the README and compares their output.

An example is a command after "$ " in a ```console block of the README or in an .EX block
of a manual page; the lines up to the next command or the end of the block are what it
prints. The commands run in a scratch directory that holds the samples, with the built
programs first on PATH; the README's build/release/ stands for the build tree. A manual page
may break a long line of output to fit, and says so after the block with "broken here to
fit": its lines are then compared with the white space left out.

Usage: check_examples.py SOURCE_DIR BUILD_DIR PROGRAM_DIR...
"""
import os
import re
import subprocess
import sys
import tempfile

BROKEN = "broken here to fit"


def readme_examples(path):
    """Yields (where, commands, expected, broken) for each console block of a Markdown file."""
    lines = open(path, encoding="utf-8").read().split("\n")
    block = None
    for number, line in enumerate(lines, 1):
        if block is None:
            if line == "```console":
                block = (number, [])
        elif line == "```":
            yield from split_block(f"{path}:{block[0]}", block[1], False)
            block = None
        else:
            block[1].append(line)


def unescape_roff(line, where):
    if re.search(r"\\[^-e]", line):
        raise SystemExit(f"{where}: an escape the check does not know: {line}")
    return line.replace(r"\-", "-").replace(r"\e", "\\")


def man_examples(path):
    """Yields the examples of the .EX blocks of a manual page."""
    lines = open(path, encoding="utf-8").read().split("\n")
    block = None
    for number, line in enumerate(lines, 1):
        if block is None:
            if line == ".EX":
                block = (number, [])
        elif line == ".EE":
            after = " ".join(lines[number:number + 4])
            yield from split_block(f"{path}:{block[0]}", block[1], BROKEN in after)
            block = None
        else:
            block[1].append(unescape_roff(line, f"{path}:{number}"))


def split_block(where, lines, broken):
    """The commands of a block and the output of them all; blocks without a command are text."""
    if not lines or not lines[0].startswith("$ "):
        return
    commands = [line[2:] for line in lines if line.startswith("$ ")]
    expected = "".join(line + "\n" for line in lines if not line.startswith("$ "))
    yield where, commands, expected, broken


def main():
    source_dir, build_dir, *program_dirs = sys.argv[1:]
    examples = list(readme_examples(os.path.join(source_dir, "README.md")))
    man_dir = os.path.join(source_dir, "docs", "man")
    for page in sorted(os.listdir(man_dir)):
        examples += man_examples(os.path.join(man_dir, page))
    env = dict(os.environ, LC_ALL="C.UTF-8",
               PATH=os.pathsep.join(program_dirs + [os.environ.get("PATH", "")]))
    failures = 0
    with tempfile.TemporaryDirectory() as scratch:
        os.symlink(os.path.join(source_dir, "samples"), os.path.join(scratch, "samples"))
        for where, commands, expected, broken in examples:
            script = "\n".join(c.replace("build/release/", build_dir + "/") for c in commands)
            actual = subprocess.run(["bash", "-c", script], cwd=scratch, env=env,
                                    capture_output=True, text=True, encoding="utf-8").stdout
            same = (re.sub(r"\s", "", actual) == re.sub(r"\s", "", expected)
                    if broken else actual == expected)
            if not same:
                failures += 1
                print(f"{where}: {' && '.join(commands)}\n--- documented\n{expected}"
                      f"--- printed\n{actual}", file=sys.stderr)
    print(f"{len(examples) - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
