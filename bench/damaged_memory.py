#!/usr/bin/env python3
"""Peak memory and standard error of quarn on damaged files, for every command and format.

Each input is damaged throughout: every directory slot's name holds codes that are no
character; every card item is of an unknown type or holds such a code; every field of every
address entry holds such a code. None reads as its format, so the exports are told to read it so
with --force. For each size and each run (every export format, --strict,
identify, inspect) the script runs quarn through benchrun, standard output to /dev/null, and
checks that its peak resident memory stays within FACTOR x the input + ALLOWANCE and that its
standard error stays within ERROR_BOUND bytes, whatever the number of anomalies.

    damaged_memory.py --bin-dir BUILD --data DIR [--sizes 16,64] [--report FILE]

Exits with 1 when a run breaks a bound. Results are written as Markdown.
"""

import argparse
import os
import subprocess
import sys

MIB = 1024 * 1024
FACTOR = 1.1
ALLOWANCE = 4 * MIB
ERROR_BOUND = 64 * 1024

# A code that is no JIS X 0208 character: stored as 0x0041.
BAD_CODE = b"\x00\x41"


def directory_file(size):
    """Slots of kind 0x06 whose names are bad codes throughout."""
    slot = b"\x06" + BAD_CODE * 8 + b"\x00" * 10
    return slot * (size // len(slot))


def card_file(size):
    """Records of the largest length, their items alternately of the unknown type 0x2f and
    names holding a bad code; the end mark last."""
    unknown = b"\x04\x00\x2f\x00"
    name = b"\x06\x00\x13\x00" + BAD_CODE
    body = bytearray()
    while len(body) + len(unknown) + len(name) <= 65533:
        body += unknown + name
    record = (len(body) + 2).to_bytes(2, "little") + body
    count = (size - 62 - 2) // len(record)
    return b"\x00" * 62 + record * count + b"\x00\x00"


def address_file(size):
    """Packets of kind 11 whose entries hold a bad code in every field. The data length is a
    16-bit word, so only the first 64 KiB of packets are walked; the rest repeats them."""
    field = b"\x06\x00\x00\x00" + BAD_CODE
    entry = field * 11
    count = (65535 - 6) // len(entry)
    packet = (6 + count * len(entry)).to_bytes(2, "little") + count.to_bytes(2, "little")
    packet += (11).to_bytes(2, "little") + entry * count
    header = b"\x00" * 16 + (65535).to_bytes(2, "little") + b"\x00" * 32
    return header + packet * ((size - len(header)) // len(packet))


FILES = [("directory", directory_file), ("cards", card_file), ("addresses", address_file)]
FORMATS = {
    "directory": ["csv", "tsv", "json", "jsonl"],
    "cards": ["csv", "tsv", "json", "jsonl", "vcard", "vcard4"],
    "addresses": ["csv", "tsv", "json", "jsonl", "vcard", "vcard4"],
}


def runs_of(command, path):
    """(label, arguments) of every run on the file of `command`."""
    runs = [(f"{command} --force -f {fmt}", [command, "--force", "-f", fmt, path])
            for fmt in FORMATS[command]]
    runs.append((f"{command} --force --strict", [command, "--force", "--strict", path]))
    runs.append(("identify", ["identify", path]))
    runs.append(("inspect", ["inspect", path]))
    runs.append((f"inspect -t {command}", ["inspect", "-t", command, path]))
    return runs


def measure(benchrun, quarn, args):
    """(peak RSS bytes, standard error bytes, exit status, wall seconds) of one run."""
    out = subprocess.run([benchrun, "1", "errors", quarn] + args, check=True,
                         capture_output=True, text=True).stdout
    wall, rss, _cpu, _faults, err, status = out.split()
    return int(rss), int(err), int(status), int(wall) / 1e9


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin-dir", required=True)
    parser.add_argument("--data", required=True)
    parser.add_argument("--sizes", default="16,64")
    parser.add_argument("--report")
    options = parser.parse_args()
    benchrun = os.path.join(options.bin_dir, "bench", "benchrun")
    quarn = os.path.join(options.bin_dir, "export", "quarn")
    os.makedirs(options.data, exist_ok=True)

    lines = ["| input | run | input MiB | peak MiB | bound MiB | stderr bytes | status | s |",
             "|---|---|---:|---:|---:|---:|---:|---:|"]
    failures = []
    for mib in (int(s) for s in options.sizes.split(",")):
        for command, build in FILES:
            path = os.path.join(options.data, f"damaged-{command}-{mib}M.qdm")
            if not os.path.exists(path):
                with open(path, "wb") as f:
                    f.write(build(mib * MIB))
            size = os.path.getsize(path)
            bound = FACTOR * size + ALLOWANCE
            for label, args in runs_of(command, path):
                rss, err, status, wall = measure(benchrun, quarn, args)
                lines.append(f"| {command} {mib} MiB | `quarn {label}` | {size / MIB:.1f} | "
                             f"{rss / MIB:.1f} | {bound / MIB:.1f} | {err} | {status} | "
                             f"{wall:.2f} |")
                if rss > bound or err > ERROR_BOUND or status not in (0, 2):
                    failures.append(f"{command} {mib} MiB, quarn {label}: peak {rss} bytes "
                                    f"(bound {int(bound)}), stderr {err} bytes, status {status}")
    report = "\n".join(lines) + "\n"
    print(report)
    if options.report:
        with open(options.report, "w") as f:
            f.write(report)
    for failure in failures:
        print("out of bounds:", failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
