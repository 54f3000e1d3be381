#!/usr/bin/env python3
"""Counts the instructions each legacy program spends on a directory slot or a card item.

Instructions, unlike time on a shared machine, do not vary from run to run: each program runs
under callgrind on generated files of every kind of content and on random bytes, and on an
empty file for its start-up, which is subtracted; what is left is divided by the file's slots
(every 27 bytes, empty ones included) or card items (as the walk finds them).

With --quarn, quarn's card exports instead, on the card files of each content (to standard
output, and to a file of --output): their start-up is the smallest card file with items of both
kinds of text (so that the tables made at the first fields count as start-up, and its items are
taken off the count), and each is set against the pipeline
`TAVIK FILE | iconv -c -f CP932 -t UTF-8`, whose two programs are counted apart, each less its
start-up (TAVIK's on an empty file, iconv's on no input).

    count_instructions.py --bin-dir BUILD [--sizes 1M,4M] [--seed 7] [--quarn] [--report FILE]

Needs valgrind; qdmgen is taken from BUILD.
"""

import argparse
import os
import random
import re
import struct
import subprocess
import sys
import tempfile

CONTENTS = ["realistic", "kanji", "tiny", "random"]
PROGRAMS = [("BOSTRAN", "directory/BOSTRAN", [], "directory"),
            ("TAVIK", "card/TAVIK", [], "card"),
            ("TAVIK -v", "card/TAVIK", ["-v"], "card"),
            ("RUMEL", "address/RUMEL", [], "address")]
SLOT_SIZE = 27
CARD_HEADER_SIZE = 62
ITEM_HEADER_SIZE = 4


# "{out}" is a file in the temporary folder: written through a temporary file of its own, which
# lets the export be its own check.
QUARN_COMMANDS = [("quarn cards -f csv", ["cards", "--format=csv"]),
                  ("quarn cards -f csv -o FILE", ["cards", "--format=csv", "--output={out}"]),
                  ("quarn cards -f csv --force", ["cards", "--format=csv", "--force"]),
                  ("quarn cards -f vcard", ["cards", "--format=vcard"])]
QUARN_CONTENTS = ["realistic", "kanji", "tiny"]


def instructions(command, stdin=None):
    """The instructions callgrind counts for one run, standard output to /dev/null."""
    with open(os.devnull, "wb") as null:
        result = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"]
                                + command, stdin=stdin, stdout=null, stderr=subprocess.PIPE,
                                check=False)
    match = re.search(rb"Collected : (\d+)", result.stderr)
    if match is None:
        sys.exit("no count from callgrind: " + result.stderr.decode(errors="replace"))
    return int(match.group(1))


def card_items(data):
    """The items TAVIK's walk reads: records of a length word and items, up to a length of 0."""
    return len(card_item_types(data))


def card_item_types(data):
    """The type of each item that card_items counts."""
    types = []
    position = CARD_HEADER_SIZE
    while position + 2 <= len(data):
        (length,) = struct.unpack_from("<H", data, position)
        if length == 0:
            break
        end = position + length
        position += 2
        while position < end and position < len(data):
            total = data[position]
            item = position
            position += ITEM_HEADER_SIZE + max(total - ITEM_HEADER_SIZE, 0)
            if position <= len(data):
                types.append(data[item + 2])
    return types


def units(file_format, data):
    """What the cost is counted per, and how many of them the file holds."""
    if file_format == "directory":
        return "slot", len(data) // SLOT_SIZE
    if file_format == "card":
        return "item", card_items(data)
    return "file", 1


def make_input(bin_dir, directory, file_format, content, size, seed):
    path = os.path.join(directory, f"{file_format}-{content}-{size}")
    if content == "random":
        with open(path, "wb") as out:
            out.write(random.Random(seed).randbytes(size))
    else:
        subprocess.run([os.path.join(bin_dir, "tools", "qdmgen"), f"--content={content}",
                        file_format, str(size), str(seed), path], check=True)
    if file_format == "directory":
        # Whole slots only, so that every slot counted is listed.
        os.truncate(path, size - size % SLOT_SIZE)
    return path


def parse_size(text):
    scale = {"K": 1 << 10, "M": 1 << 20}.get(text[-1:].upper(), 1)
    return int(text.rstrip("KkMm")) * scale


def pipeline_instructions(bin_dir, directory, path, empty):
    """TAVIK and iconv of `TAVIK FILE | iconv -c -f CP932 -t UTF-8`, each less its start-up."""
    tavik = [os.path.join(bin_dir, "card", "TAVIK")]
    listing = os.path.join(directory, "listing")
    with open(listing, "wb") as out:
        subprocess.run(tavik + [path], stdout=out, check=True)
    iconv = ["iconv", "-c", "-f", "CP932", "-t", "UTF-8"]
    with open(listing, "rb") as given, open(os.devnull, "rb") as nothing:
        return (instructions(tavik + [path]) - instructions(tavik + [empty])
                + instructions(iconv, stdin=given) - instructions(iconv, stdin=nothing))


def start_up_input(args, directory):
    """The smallest card file from 72 bytes on with an item of device text and one of 1-byte
    text (the readings, 0x10 and 0x11), so that both tables of the first fields are made in
    the start-up; and its items."""
    for size in range(72, 1024):
        path = make_input(args.bin_dir, directory, "card", "realistic", size, args.seed)
        with open(path, "rb") as f:
            types = card_item_types(f.read())
        readings = [kind in (0x10, 0x11) for kind in types]
        if any(readings) and not all(readings):
            return path, len(types)
    sys.exit("no small card file with both kinds of text")


def quarn_lines(args, sizes, directory, empty):
    """quarn's rows: each export of a card file per item, and against the pipeline."""
    lines = ["| command | content | size | million instructions | per item | "
             "pipeline per item | to the pipeline | items |",
             "|---|---|---:|---:|---:|---:|---:|---:|"]
    quarn = [os.path.join(args.bin_dir, "export", "quarn")]
    one_item, start_items = start_up_input(args, directory)
    for size in sizes:
        for content in QUARN_CONTENTS:
            path = make_input(args.bin_dir, directory, "card", content, size, args.seed)
            with open(path, "rb") as f:
                items = card_items(f.read())
            pipeline = pipeline_instructions(args.bin_dir, directory, path, empty) / items
            for name, options in QUARN_COMMANDS:
                out = os.path.join(directory, "out")
                options = [option.replace("{out}", out) for option in options]
                start_up = instructions(quarn + options + [one_item])
                total = instructions(quarn + options + [path]) - start_up
                per = total / (items - start_items)
                lines.append(f"| {name} | {content} | {size >> 20} MiB | {total / 1e6:.2f} | "
                             f"{per:,.0f} | {pipeline:,.0f} | {per / pipeline:.2f} | {items:,} |")
                print(lines[-1], flush=True)
    return lines


def legacy_lines(args, sizes, directory, empty):
    """The legacy programs' rows: each per slot or item on every content."""
    lines = ["| program | content | size | million instructions | per unit | units |",
             "|---|---|---:|---:|---:|---:|"]
    for name, program, options, file_format in PROGRAMS:
        command = [os.path.join(args.bin_dir, program)] + options
        start_up = instructions(command + [empty])
        for size in sizes:
            for content in CONTENTS:
                if file_format == "address" and content != "realistic":
                    continue  # RUMEL reads at most the 64 KiB its header announces
                path = make_input(args.bin_dir, directory, file_format, content, size, args.seed)
                with open(path, "rb") as f:
                    unit, count = units(file_format, f.read())
                total = instructions(command + [path]) - start_up
                per = total / count if count else float("nan")
                lines.append(f"| {name} | {content} | {size >> 20} MiB | {total / 1e6:.2f} | "
                             f"{per:,.0f} a {unit} | {count:,} |")
                print(lines[-1], flush=True)
    return lines


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bin-dir", required=True)
    parser.add_argument("--sizes", default="1M,4M")
    parser.add_argument("--seed", type=int, default=7)
    parser.add_argument("--quarn", action="store_true", help="count quarn's card exports")
    parser.add_argument("--report")
    args = parser.parse_args()
    sizes = [parse_size(size) for size in args.sizes.split(",")]
    with tempfile.TemporaryDirectory() as directory:
        empty = os.path.join(directory, "empty")
        open(empty, "wb").close()
        lines = (quarn_lines if args.quarn else legacy_lines)(args, sizes, directory, empty)
    if args.report:
        with open(args.report, "w", encoding="utf-8") as out:
            out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
