#!/usr/bin/env python3
"""Runs the examples of the manual pages and the README and compares their output.

An example is a command after "$ " in a ```console block of the README or in an .EX block
of a manual page; the lines up to the next command or the end of the block are what it
prints. The commands run in a scratch directory that holds the samples, with the built
programs first on PATH; the README's build/release/ stands for the build tree. A manual page
may break a long line of output to fit, and says so after the block with "broken here to
fit" (in Japanese, "ここで折り返しています"): its lines are then compared with the white space
left out. The pages of docs/man/ja/ run in a Japanese locale, and so show what quarn says in
Japanese; the others, and the README, in the C locale.

Usage: check_examples.py SOURCE_DIR BUILD_DIR PROGRAM_DIR...
"""
import os
import re
import subprocess
import sys
import tempfile

BROKEN = ("broken here to fit", "ここで折り返しています")
LOCALES = {"ja": "ja_JP.UTF-8"}


def readme_examples(path):
    """Yields (where, commands, expected, broken, locale) for each console block of a Markdown
    file."""
    lines = open(path, encoding="utf-8").read().split("\n")
    block = None
    for number, line in enumerate(lines, 1):
        if block is None:
            if line == "```console":
                block = (number, [])
        elif line == "```":
            yield from split_block(f"{path}:{block[0]}", block[1], False, "C.UTF-8")
            block = None
        else:
            block[1].append(line)


def unescape_roff(line, where):
    if re.search(r"\\[^-e]", line):
        raise SystemExit(f"{where}: an escape the check does not know: {line}")
    return line.replace(r"\-", "-").replace(r"\e", "\\")


def man_examples(path, locale):
    """Yields the examples of the .EX blocks of a manual page, to be run in `locale`."""
    lines = open(path, encoding="utf-8").read().split("\n")
    block = None
    for number, line in enumerate(lines, 1):
        if block is None:
            if line == ".EX":
                block = (number, [])
        elif line == ".EE":
            after = " ".join(lines[number:number + 4])
            broken = any(marker in after for marker in BROKEN)
            yield from split_block(f"{path}:{block[0]}", block[1], broken, locale)
            block = None
        else:
            block[1].append(unescape_roff(line, f"{path}:{number}"))


def split_block(where, lines, broken, locale):
    """The commands of a block and the output of them all; blocks without a command are text."""
    if not lines or not lines[0].startswith("$ "):
        return
    commands = [line[2:] for line in lines if line.startswith("$ ")]
    expected = "".join(line + "\n" for line in lines if not line.startswith("$ "))
    yield where, commands, expected, broken, locale


def main():
    source_dir, build_dir, *program_dirs = sys.argv[1:]
    documents = [list(readme_examples(os.path.join(source_dir, "README.md")))]
    man_dir = os.path.join(source_dir, "docs", "man")
    pages = [(man_dir, "C.UTF-8")] + [(os.path.join(man_dir, language), locale)
                                       for language, locale in LOCALES.items()]
    for folder, locale in pages:
        for page in sorted(os.listdir(folder)):
            if page.endswith(".1.in"):
                documents.append(list(man_examples(os.path.join(folder, page), locale)))
    path = os.pathsep.join(program_dirs + [os.environ.get("PATH", "")])
    examples = failures = 0
    # Each document's examples follow each other, in a scratch directory of its own: a reader
    # of the Japanese page never ran the English one's.
    for document in documents:
        with tempfile.TemporaryDirectory() as scratch:
            os.symlink(os.path.join(source_dir, "samples"), os.path.join(scratch, "samples"))
            for where, commands, expected, broken, locale in document:
                examples += 1
                script = "\n".join(c.replace("build/release/", build_dir + "/") for c in commands)
                env = dict(os.environ, LC_ALL=locale, PATH=path)
                actual = subprocess.run(["bash", "-c", script], cwd=scratch, env=env,
                                        capture_output=True, text=True, encoding="utf-8").stdout
                same = (re.sub(r"\s", "", actual) == re.sub(r"\s", "", expected)
                        if broken else actual == expected)
                if not same:
                    failures += 1
                    print(f"{where}: {' && '.join(commands)}\n--- documented\n{expected}"
                          f"--- printed\n{actual}", file=sys.stderr)
    print(f"{examples - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
