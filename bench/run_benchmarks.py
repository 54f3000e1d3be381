#!/usr/bin/env python3
"""Wall time, peak memory and system calls of the programs against cat on the same files.

Every command, the programs and cat alike, writes to /dev/null: a pipe would add the reader's
cost to the programs and cat alike and so make the ratios look better than they are.

    run_benchmarks.py --bin-dir BUILD --data DIR [--sizes 16,64,256] [--report FILE] [--quarn-only]

For each program the script runs it and `cat` in turn on the same generated file (through
benchrun, built next to the programs) and reports the median wall time, the ratio to cat's, the
peak resident memory and the page faults; on the files of 64 MiB it does so for each kind of
content qdmgen makes (realistic, kanji-dense, tiny items) and on random bytes, as damaged
files are, counts the system calls of each
program's run with `strace -c` when strace is there, and sets quarn against the legacy program
alone and against the legacy program piped through iconv. A small file measures start-up. The
machine, its load before and after, and every target with its verdict head and close the
Markdown report.
"""

import argparse
import os
import platform
import random
import shutil
import statistics
import subprocess
import tempfile

MIB = 1024 * 1024
SEED = 20261220
SMALL_SIZE = 4 * 1024
TARGET_SIZE = 64 * MIB
CONTENTS = ["realistic", "kanji", "tiny"]
RANDOM = "random"  # random bytes, which every program reads as a damaged file
DIRECTORY_SLOT = 27

# name, program path under the build directory, options, input format
PROGRAMS = [
    ("BOSTRAN", "directory/BOSTRAN", [], "directory"),
    ("TAVIK", "card/TAVIK", [], "card"),
    ("TAVIK -v", "card/TAVIK", ["-v"], "card"),
    ("RUMEL", "address/RUMEL", [], "address"),
]
# Wall time at 64 MiB of each content, as a multiple of cat's.
TIME_TARGETS = {
    "BOSTRAN": {"realistic": 3.5, "kanji": 3.5, "tiny": 3.5, RANDOM: 8.0},
    "TAVIK": {"realistic": 4.5, "kanji": 2.5, "tiny": 5.0, RANDOM: 20.0},
    "TAVIK -v": {"realistic": 4.5, "kanji": 2.5, "tiny": 5.0, RANDOM: 20.0},
    "RUMEL": {"realistic": 3.0},
}
# quarn's commands and formats, with the legacy program that lists the same file.
QUARN_RUNS = [
    ("directory", fmt, "BOSTRAN") for fmt in ("csv", "tsv", "json", "jsonl")
] + [
    ("cards", fmt, "TAVIK") for fmt in ("csv", "tsv", "json", "jsonl", "vcard", "vcard4")
] + [
    ("addresses", fmt, "RUMEL") for fmt in ("csv", "tsv", "json", "jsonl", "vcard", "vcard4")
]
QUARN_FORMATS = {"directory": "directory", "cards": "card", "addresses": "address"}
# quarn against the legacy program piped through iconv: the tables (JSON Lines counted as JSON)
# and vCard.
QUARN_PIPELINE_RATIOS = {"csv": 0.6, "tsv": 0.6, "json": 0.6, "jsonl": 0.6, "vcard": 2.5,
                         "vcard4": 2.5}
RSS_FACTOR = 1.08
RSS_ALLOWANCE = 4 * MIB
SMALL_RATIO = 1.0
LOAD_CALLS = ("read", "readv", "pread64", "brk", "mmap", "munmap", "madvise", "write")


def runs_for(size):
    """More repetitions where a run is short and its time noisy."""
    if size <= MIB:
        return 31
    if size <= 16 * MIB:
        return 15
    if size <= 64 * MIB:
        return 9
    return 5


class Runner:
    """Runs commands through benchrun, which reports each run's wall time, peak memory,
    processor time and page faults."""

    def __init__(self, benchrun):
        self.benchrun = benchrun

    def runs(self, argv, count):
        """[(wall s, peak RSS bytes, processor s, minor faults)] of `count` runs."""
        out = subprocess.run([self.benchrun, str(count), "null"] + argv, check=True,
                             capture_output=True, text=True).stdout
        return [(int(wall) / 1e9, int(rss), int(cpu) / 1e9, int(faults)) for
                wall, rss, cpu, faults in (line.split() for line in out.splitlines())]

    def interleaved(self, argvs, count, batch=1):
        """Per command: median wall time, largest peak RSS, median processor time, median page
        faults. The runs are taken in batches, the commands in turn, so that a change in the
        machine's load hits all of them alike."""
        samples = [[] for _ in argvs]
        for argv in argvs:
            self.runs(argv, 1)  # the file into the page cache, the program into memory
        for _ in range(max(1, count // batch)):
            for i, argv in enumerate(argvs):
                samples[i] += self.runs(argv, batch)
        return [(statistics.median(r[0] for r in runs), max(r[1] for r in runs),
                 statistics.median(r[2] for r in runs), statistics.median(r[3] for r in runs))
                for runs in samples]


def generate(qdmgen, data_dir, fmt, size, content="realistic"):
    """The generated file; a directory file holds whole slots, so that quarn reads it intact.
    Random bytes are the same for every format."""
    if content == RANDOM:
        return random_bytes(data_dir, size)
    if fmt == "directory":
        size -= size % DIRECTORY_SLOT
    path = os.path.join(data_dir, f"{fmt}-{content}-{size}-{SEED}.qdm")
    if not os.path.exists(path) or os.path.getsize(path) != size:
        subprocess.run([qdmgen, f"--content={content}", fmt, str(size), str(SEED), path],
                       check=True)
    return path


def random_bytes(data_dir, size):
    """A file of `size` random bytes, the same for each run of the script."""
    path = os.path.join(data_dir, f"random-{size}-{SEED}.qdm")
    if not os.path.exists(path) or os.path.getsize(path) != size:
        rng = random.Random(SEED)
        with open(path, "wb") as out:
            for offset in range(0, size, MIB):
                out.write(rng.randbytes(min(MIB, size - offset)))
    return path


def read_first(path, default="unknown"):
    try:
        with open(path) as f:
            return f.readline().strip()
    except OSError:
        return default


def machine():
    cpu = "unknown"
    with open("/proc/cpuinfo") as info:
        for line in info:
            if line.startswith("model name"):
                cpu = line.split(":", 1)[1].strip()
                break
    with open("/proc/meminfo") as info:
        memory = int(info.readline().split()[1]) // 1024
    cat = subprocess.run(["cat", "--version"], capture_output=True, text=True).stdout
    huge = read_first("/sys/kernel/mm/transparent_hugepage/enabled")
    return (f"{cpu}, {os.cpu_count()} CPUs, {memory} MiB; Linux {platform.release()}; "
            f"transparent huge pages: {huge}; {cat.splitlines()[0] if cat else 'cat'}")


def load_average():
    return " ".join(read_first("/proc/loadavg").split()[:3])


def syscalls(argv):
    """Calls per system call of one run under strace -c, output to /dev/null."""
    with tempfile.NamedTemporaryFile("r", suffix=".strace") as table:
        with open(os.devnull, "wb") as null:
            subprocess.run(["strace", "-c", "-o", table.name] + argv, stdout=null, check=True)
        counts = {}
        for line in table:
            parts = line.split()
            if len(parts) >= 5 and parts[0][0].isdigit() and parts[-1] != "total":
                counts[parts[-1]] = int(parts[3])
        return counts


def mark(ok):
    return "met" if ok else "MISSED"


# The targets as the round states them, each the checks it is made of: (heading, target, the
# start of the names of its checks).
TARGET_GROUPS = [
    ("BOSTRAN", "≤ 3.5 × cat on every content; ≤ 8 × on random bytes", ("BOSTRAN: wall",)),
    ("TAVIK, TAVIK -v", "≤ 4.5 × realistic, ≤ 2.5 × kanji, ≤ 5 × tiny; ≤ 20 × on random bytes",
     ("TAVIK: wall", "TAVIK -v: wall")),
    ("RUMEL, start-up on 4 KiB, peak memory", "stay met",
     ("RUMEL: wall", ": start-up", ": peak RSS")),
    ("quarn cards/addresses -f vcard", "≤ 2.5 × the pipeline",
     tuple(f"quarn {command} {fmt}: wall" for command in ("cards", "addresses")
           for fmt in ("vcard", "vcard4"))),
    ("quarn csv, tsv, json of every file type", "≤ 0.6 × the pipeline",
     tuple(f"quarn {command} {fmt}: wall" for command in QUARN_FORMATS
           for fmt in ("csv", "tsv", "json", "jsonl"))),
]


class Report:
    def __init__(self):
        self.lines = []
        self.misses = []
        self.checks = []  # (what, measured, ok)

    def emit(self, text=""):
        print(text, flush=True)
        self.lines.append(text)

    def check(self, what, measured, target, ok):
        """One row of the targets table."""
        self.checks.append((what, measured, ok))
        if not ok:
            self.misses.append(f"{what}: {measured}")
        return f"| {what} | {measured} | {target} | {mark(ok)} |"

    def group_rows(self):
        """The verdict of each target of TARGET_GROUPS that was measured, with its misses."""
        for heading, target, names in TARGET_GROUPS:
            checks = [(what, measured, ok) for what, measured, ok in self.checks
                      if any(name in what and (name.startswith(":") or what.startswith(name))
                             for name in names)]
            if not checks:
                continue
            missed = [f"{what} {measured}" for what, measured, ok in checks if not ok]
            verdict = "met" if not missed else "MISSED: " + "; ".join(missed)
            yield f"| {heading} | {target} | {len(checks) - len(missed)} of {len(checks)} | {verdict} |"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bin-dir", required=True, help="build directory holding the programs")
    parser.add_argument("--data", required=True, help="directory for the generated inputs")
    parser.add_argument("--sizes", default="16,64,256",
                        help="input sizes in MiB of the realistic files")
    parser.add_argument("--small-runs", type=int, default=400, help="runs on the small file")
    parser.add_argument("--report", help="also write the Markdown report to this file")
    parser.add_argument("--quarn-only", action="store_true",
                        help="only quarn against the legacy programs")
    args = parser.parse_args()

    sizes = sorted({int(s) * MIB for s in args.sizes.split(",") if s} | {TARGET_SIZE})
    qdmgen = os.path.join(args.bin_dir, "tools", "qdmgen")
    os.makedirs(args.data, exist_ok=True)
    runner = Runner(os.path.join(args.bin_dir, "bench", "benchrun"))
    report = Report()
    emit = report.emit
    targets = []

    emit("# Benchmark results")
    emit()
    emit(f"Machine: {machine()}.")
    emit(f"Load average at the start: {load_average()}.")
    emit()
    emit(f"Inputs: qdmgen, seed {SEED}. Every command writes to /dev/null. Wall time is the "
         "median of several runs taken in turn with cat's, so that the ratio compares runs "
         "made under the same load; CPU is user and system time; RSS is the peak resident "
         "memory; faults are the minor page faults of a run.")

    if not args.quarn_only:
        start_up(runner, qdmgen, args, report, targets)
        legacy_programs(runner, qdmgen, args, sizes, report, targets)
    quarn(runner, qdmgen, args, report, targets)
    if shutil.which("strace") and not args.quarn_only:
        system_calls(qdmgen, args, report)

    emit()
    emit("## Targets")
    emit()
    emit("| | target | checks met | verdict |")
    emit("|---|---|---:|---|")
    for row in report.group_rows():
        emit(row)
    emit()
    emit("| check | measured | target | |")
    emit("|---|---:|---|---|")
    for row in targets:
        emit(row)
    emit()
    emit(f"Load average at the end: {load_average()}.")
    emit()
    emit("All targets met." if not report.misses else
         "Missed: " + "; ".join(report.misses) + ".")
    if args.report:
        with open(args.report, "w") as out:
            out.write("\n".join(report.lines) + "\n")


def start_up(runner, qdmgen, args, report, targets):
    """Each program and quarn on a small file, many runs taken in turn with cat's."""
    emit = report.emit
    emit()
    emit(f"## Start-up: a file of {SMALL_SIZE // 1024} KiB, {args.small_runs} runs each")
    emit()
    emit("`true` is the cost of starting a process that does nothing.")
    emit()
    emit("| program | program µs | cat µs | true µs | ratio to cat |")
    emit("|---|---:|---:|---:|---:|")
    small = [(name, [os.path.join(args.bin_dir, binary)] + options, fmt)
             for name, binary, options, fmt in PROGRAMS]
    small.append(("quarn cards", [os.path.join(args.bin_dir, "export", "quarn"), "cards"], "card"))
    for name, command, fmt in small:
        path = generate(qdmgen, args.data, fmt, SMALL_SIZE)
        (prog, _, _, _), (cat, _, _, _), (true, _, _, _) = runner.interleaved(
            [command + [path], ["cat", path], ["true"]], args.small_runs, batch=5)
        emit(f"| {name} | {prog * 1e6:.0f} | {cat * 1e6:.0f} | {true * 1e6:.0f} | "
             f"{prog / cat:.2f} |")
        targets.append(report.check(f"{name}: start-up / cat", f"{prog / cat:.2f}",
                                    f"≤ {SMALL_RATIO}", prog / cat <= SMALL_RATIO))


def legacy_programs(runner, qdmgen, args, sizes, report, targets):
    """The three programs against cat: every size of realistic content, and the other kinds
    of content and random bytes at 64 MiB. Returns {(name, content, size): (wall, rss, cat
    wall)}."""
    emit = report.emit
    results = {}
    emit()
    emit("## The legacy programs against cat")
    emit()
    emit("| program | content | MiB | runs | wall ms | CPU ms | MB/s | cat ms | ratio to cat "
         "| peak RSS MiB | RSS / input | faults |")
    emit("|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
    cases = [("realistic", size) for size in sizes]
    cases += [(content, TARGET_SIZE) for content in CONTENTS + [RANDOM] if content != "realistic"]
    for name, binary, options, fmt in PROGRAMS:
        for content, size in cases:
            path = generate(qdmgen, args.data, fmt, size, content)
            argv = [os.path.join(args.bin_dir, binary)] + options + [path]
            runs = runs_for(size)
            (wall, rss, cpu, faults), (cat, _, _, _) = runner.interleaved(
                [argv, ["cat", path]], runs)
            results[(name, content, size)] = (wall, rss, cat)
            emit(f"| {name} | {content} | {size // MIB} | {runs} | {wall * 1e3:.1f} | "
                 f"{cpu * 1e3:.1f} | {size / wall / 1e6:.0f} | {cat * 1e3:.1f} | "
                 f"{wall / cat:.2f} | {rss / MIB:.1f} | {rss / size:.3f} | {faults:.0f} |")
    for name, _, _, _ in PROGRAMS:
        for content, target in TIME_TARGETS[name].items():
            wall, _, cat = results[(name, content, TARGET_SIZE)]
            targets.append(report.check(f"{name}: wall / cat, 64 MiB {content}",
                                        f"{wall / cat:.2f}", f"≤ {target}", wall / cat <= target))
        worst = max(rss / (RSS_FACTOR * size + RSS_ALLOWANCE)
                    for (n, _, size), (_, rss, _) in results.items() if n == name)
        targets.append(report.check(f"{name}: peak RSS / (1.08 input + 4 MiB), worst file",
                                    f"{worst:.3f}", "≤ 1", worst <= 1.0))
    return results


def quarn(runner, qdmgen, args, report, targets):
    """quarn's commands and formats at 64 MiB of realistic content, against the legacy
    program alone and piped through iconv into UTF-8."""
    emit = report.emit
    quarn_path = os.path.join(args.bin_dir, "export", "quarn")
    legacy = {name: os.path.join(args.bin_dir, binary) for name, binary, _, _ in PROGRAMS}
    runs = runs_for(TARGET_SIZE)
    emit()
    emit("## quarn against the legacy programs, 64 MiB of realistic content")
    emit()
    emit("The pipeline is the legacy program piped through `iconv -f CP932 -t UTF-8`, run by "
         "`sh -c`; its output, like every other, goes to /dev/null.")
    emit()
    emit("| command | format | quarn ms | legacy ms | pipeline ms | cat ms | quarn / pipeline "
         "| quarn / legacy | quarn / cat | peak RSS MiB |")
    emit("|---|---|---:|---:|---:|---:|---:|---:|---:|---:|")
    for command, fmt, name in QUARN_RUNS:
        path = generate(qdmgen, args.data, QUARN_FORMATS[command], TARGET_SIZE)
        pipeline = f"'{legacy[name]}' '{path}' | iconv -f CP932 -t UTF-8"
        (wall, rss, _, _), (alone, _, _, _), (piped, _, _, _), (cat, _, _, _) = \
            runner.interleaved([[quarn_path, command, f"--format={fmt}", path],
                                [legacy[name], path], ["sh", "-c", pipeline], ["cat", path]],
                               runs)
        emit(f"| {command} | {fmt} | {wall * 1e3:.0f} | {alone * 1e3:.0f} | {piped * 1e3:.0f} | "
             f"{cat * 1e3:.1f} | {wall / piped:.2f} | {wall / alone:.2f} | {wall / cat:.1f} | "
             f"{rss / MIB:.1f} |")
        target = QUARN_PIPELINE_RATIOS[fmt]
        targets.append(report.check(f"quarn {command} {fmt}: wall / pipeline",
                                    f"{wall / piped:.2f}", f"≤ {target}", wall / piped <= target))
        limit = RSS_FACTOR * TARGET_SIZE + RSS_ALLOWANCE
        targets.append(report.check(f"quarn {command} {fmt}: peak RSS / (1.08 input + 4 MiB)",
                                    f"{rss / limit:.3f}", "≤ 1", rss <= limit))


def system_calls(qdmgen, args, report):
    """The system calls of one run of each program at 64 MiB, and of cat's."""
    emit = report.emit
    emit()
    emit("## System calls of one run, 64 MiB of realistic content (strace -c)")
    emit()
    emit("| command | " + " | ".join(LOAD_CALLS) + " |")
    emit("|---|" + "---:|" * len(LOAD_CALLS))
    commands = [(name, [os.path.join(args.bin_dir, binary)] + options, fmt)
                for name, binary, options, fmt in PROGRAMS]
    commands.append(("quarn cards", [os.path.join(args.bin_dir, "export", "quarn"), "cards"],
                     "card"))
    commands.append(("cat", ["cat"], "card"))
    for name, command, fmt in commands:
        counts = syscalls(command + [generate(qdmgen, args.data, fmt, TARGET_SIZE)])
        emit(f"| {name} | " + " | ".join(str(counts.get(call, 0)) for call in LOAD_CALLS) + " |")


if __name__ == "__main__":
    main()
