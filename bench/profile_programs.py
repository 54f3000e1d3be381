#!/usr/bin/env python3
"""Where the programs spend their time: a sampling profile of each, grouped by what the code does.

    profile_programs.py --bin-dir BUILD --data DIR [--size MiB]

Runs `perf record -e cpu-clock` on each program over the generated input of the given size
(made by run_benchmarks.py, or here in the same way when missing) with output to /dev/null, and prints
the share of the samples that falls in each group of functions, then the functions themselves.
Needs perf (Debian: linux-perf).
"""

import argparse
import os
import re
import subprocess
import tempfile

from run_benchmarks import MIB, generate  # the same inputs as the benchmarks
PROGRAMS = [
    ("BOSTRAN", "directory/BOSTRAN", [], "directory"),
    ("TAVIK", "card/TAVIK", [], "card"),
    ("RUMEL", "address/RUMEL", [], "address"),
]

# Groups of symbols, the first match counting. Kernel symbols are marked [k] by perf.
GROUPS = [
    ("load: kernel copy of the file (read)",
     r"\[k\].*(copy_to_iter|copy_page_to_iter|filemap_|copy_user|rep_movs)"),
    ("load: fresh memory (page faults, zeroing, accounting)",
     r"\[k\].*(fault|clear_page|memcg|charge|alloc_pages|folio|pte|get_page_from_freelist|"
     r"_raw_spin|lru|rmqueue|zone|list_del|__mod_|handle_mm|do_anonymous)"),
    ("load and exit: allocator (malloc, free)", r"_int_malloc|_int_free|malloc|free|operator new|"
     r"operator delete|unlink_chunk|tcache|sysmalloc|systrim"),
    ("load: stdio reads and copies", r"_IO_|fread|__memmove|__memcpy|memcpy"),
    ("exit: returning the memory", r"\[k\].*(unmap|zap|tlb|release_pages|free_pages|"
     r"free_unref|exit_mmap|__free)"),
    ("walk: reading the input", r"ReadItemField|Advance|GetBytes|SkipBytes|ListNextEntry|"
     r"DumpCard\b|DumpPacket|WalkPackets|WalkDirectory|WalkCards|ReadCard\b|ReadWord|ReadByte|"
     r"LeaveBlock"),
    ("render: stored text to Shift-JIS", r"PrintDeviceText|PrintByteText|PrintJisChar|"
     r"ToHalfWidth|GridRunToShiftJis"),
    ("print: the programs' layout (labels, quotes, columns)",
     r"Printer|PrintKindLabel|DirectoryKindLabel|PrintCardItem|FinishCardLine|PrintAddress"),
    ("output: the writer and write(2)", r"OutputWriter|Drain|WriteOut|WriteAll|\[k\].*write"),
    ("other kernel", r"\[k\]"),
]


def profile(perf_data, argv):
    subprocess.run(["perf", "record", "-q", "-e", "cpu-clock", "-F", "20000", "-o", perf_data,
                    "--"] + argv, check=True, stdout=subprocess.DEVNULL)
    report = subprocess.run(["perf", "report", "-i", perf_data, "--no-children", "--stdio",
                             "--sort", "sym", "--percent-limit", "0"],
                            check=True, capture_output=True, text=True).stdout
    rows = []
    for line in report.splitlines():
        match = re.match(r"\s+([0-9.]+)%\s+(\[.\])\s+(.*)", line)
        if match:
            rows.append((float(match.group(1)), f"{match.group(2)} {match.group(3).strip()}"))
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bin-dir", required=True)
    parser.add_argument("--data", required=True)
    parser.add_argument("--size", type=int, default=64, help="input size in MiB")
    args = parser.parse_args()
    size = args.size * MIB
    with tempfile.TemporaryDirectory() as work:
        for name, binary, options, fmt in PROGRAMS:
            os.makedirs(args.data, exist_ok=True)
            path = generate(os.path.join(args.bin_dir, "tools", "qdmgen"), args.data, fmt, size)
            rows = profile(os.path.join(work, "perf.data"),
                           [os.path.join(args.bin_dir, binary)] + options + [path])
            shares = {group: 0.0 for group, _ in GROUPS}
            shares["other"] = 0.0
            for percent, symbol in rows:
                group = next((g for g, pattern in GROUPS if re.search(pattern, symbol)), "other")
                shares[group] += percent
            print(f"\n## {name}, {args.size} MiB\n")
            print("| share | group |")
            print("|---:|---|")
            for group, share in sorted(shares.items(), key=lambda item: -item[1]):
                if share >= 0.5:
                    print(f"| {share:.1f} % | {group} |")
            print("\nTop functions: " + "; ".join(f"{symbol} {percent:.1f} %"
                                                   for percent, symbol in rows[:8]))


if __name__ == "__main__":
    main()
