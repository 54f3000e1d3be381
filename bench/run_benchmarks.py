#!/usr/bin/env python3
"""Wall time, throughput and peak memory of the three programs against cat on the same files.

For each program and each input size the script runs the program and `cat` on the same
generated file, with standard output to /dev/null and to a pipe read by `cat >/dev/null`
(through benchrun, built next to the programs), and
reports the median wall time, the input throughput, the ratio to cat, the peak resident memory
(getrusage of the child) and how time and memory grow with the size. A small file measures
start-up: many interleaved runs of the program and of cat.

    run_benchmarks.py --bin-dir BUILD --data DIR [--sizes 1,16,64,256] [--report FILE]

The inputs are made by qdmgen once and kept in DIR. Results are written as Markdown.
"""

import argparse
import os
import platform
import statistics
import subprocess

MIB = 1024 * 1024
SEED = 20261220
SMALL_SIZE = 4 * 1024

# name, program path under the build directory, options, input format
PROGRAMS = [
    ("BOSTRAN", "directory/BOSTRAN", [], "directory"),
    ("TAVIK", "card/TAVIK", [], "card"),
    ("TAVIK -v", "card/TAVIK", ["-v"], "card"),
    ("RUMEL", "address/RUMEL", [], "address"),
]

# Targets, as ratios.
TIME_RATIO_AT_64 = 4.0
RSS_FACTOR = 1.08
RSS_ALLOWANCE = 4 * MIB
GROWTH_TOLERANCE = 0.20
SMALL_RATIO = 1.0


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
    """Runs commands through benchrun, which reports each run's wall time and peak memory."""

    def __init__(self, benchrun):
        self.benchrun = benchrun
        self.cat = "/bin/cat"

    def runs(self, argv, mode, count):
        """[(wall seconds, peak RSS bytes, processor seconds)] of `count` runs."""
        out = subprocess.run([self.benchrun, str(count), mode] + argv, check=True,
                             capture_output=True, text=True).stdout
        return [(int(wall) / 1e9, int(rss), int(cpu) / 1e9) for wall, rss, cpu in
                (line.split() for line in out.splitlines())]

    def interleaved(self, argvs, mode, count, batch=1):
        """Median wall time, peak RSS and median processor time of each command. The runs are
        taken in batches, the commands in turn, so that a change in the machine's load hits
        all of them alike."""
        samples = [[] for _ in argvs]
        for argv in argvs:
            self.runs(argv, mode, 1)  # the file into the page cache, the program into memory
        for _ in range(max(1, count // batch)):
            for i, argv in enumerate(argvs):
                samples[i] += self.runs(argv, mode, batch)
        return [(statistics.median(run[0] for run in runs), max(run[1] for run in runs),
                 statistics.median(run[2] for run in runs)) for runs in samples]


def generate(qdmgen, data_dir, fmt, size):
    path = os.path.join(data_dir, f"{fmt}-{size}-{SEED}.qdm")
    if not os.path.exists(path) or os.path.getsize(path) != size:
        subprocess.run([qdmgen, fmt, str(size), str(SEED), path], check=True)
    return path


def machine():
    cpu = "unknown"
    with open("/proc/cpuinfo") as info:
        for line in info:
            if line.startswith("model name"):
                cpu = line.split(":", 1)[1].strip()
                break
    with open("/proc/meminfo") as info:
        memory = int(info.readline().split()[1]) // 1024
    cat = subprocess.run(["/bin/cat", "--version"], capture_output=True, text=True).stdout
    return (f"{cpu}, {os.cpu_count()} CPUs, {memory} MiB; Linux {platform.release()}; "
            f"{cat.splitlines()[0] if cat else 'cat'}")


def mark(ok):
    return "met" if ok else "MISSED"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bin-dir", required=True, help="build directory holding the programs")
    parser.add_argument("--data", required=True, help="directory for the generated inputs")
    parser.add_argument("--sizes", default="1,16,64,256", help="input sizes in MiB")
    parser.add_argument("--small-runs", type=int, default=400, help="runs on the small file")
    parser.add_argument("--report", help="also write the Markdown report to this file")
    args = parser.parse_args()

    sizes = [int(s) * MIB for s in args.sizes.split(",") if s]
    qdmgen = os.path.join(args.bin_dir, "tools", "qdmgen")
    os.makedirs(args.data, exist_ok=True)
    runner = Runner(os.path.join(args.bin_dir, "bench", "benchrun"))
    lines = []

    def emit(text=""):
        print(text, flush=True)
        lines.append(text)

    emit("# Benchmark results")
    emit()
    emit(f"Machine: {machine()}.")
    emit(f"Inputs: qdmgen, seed {SEED}. Wall time is the median of several runs, taken in "
         "turn with cat's; CPU is the program's user and system time; RSS is its peak "
         "resident memory.")
    misses = []

    # Start-up: a small file, many runs taken in turn with cat's.
    emit()
    emit(f"## Small file ({SMALL_SIZE // 1024} KiB), {args.small_runs} runs each, "
         "output to /dev/null")
    emit()
    emit("`true` is the cost of starting a process that does nothing.")
    emit()
    emit("| program | program µs | cat µs | true µs | ratio to cat | target |")
    emit("|---|---:|---:|---:|---:|---|")
    for name, binary, options, fmt in PROGRAMS:
        path = generate(qdmgen, args.data, fmt, SMALL_SIZE)
        argv = [os.path.join(args.bin_dir, binary)] + options + [path]
        (prog, _, _), (cat, _, _), (true, _, _) = runner.interleaved(
            [argv, [runner.cat, path], ["/bin/true"]], "null", args.small_runs, batch=5)
        ok = prog / cat <= SMALL_RATIO
        if not ok:
            misses.append(f"{name}: small file {prog / cat:.2f} x cat")
        emit(f"| {name} | {prog * 1e6:.0f} | {cat * 1e6:.0f} | {true * 1e6:.0f} | "
             f"{prog / cat:.2f} | {mark(ok)} (≤ {SMALL_RATIO}) |")
    if sizes:
        misses += large_files(runner, qdmgen, args.bin_dir, args.data, sizes, emit)
    emit()
    emit("All targets met." if not misses else "Missed: " + "; ".join(misses) + ".")
    if args.report:
        with open(args.report, "w") as report:
            report.write("\n".join(lines) + "\n")


def large_files(runner, qdmgen, bin_dir, data, sizes, emit):
    """The large-file tables and the targets checked on them; returns the targets missed."""
    misses = []

    results = {}
    for mode, title in (("null", "output to /dev/null"), ("pipe", "output to a pipe into cat")):
        emit()
        emit(f"## Large files, {title}")
        emit()
        emit("| program | MiB | runs | wall ms | CPU ms | MB/s | cat ms | ratio to cat "
             "| peak RSS MiB | RSS / input |")
        emit("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
        for name, binary, options, fmt in PROGRAMS:
            for size in sizes:
                path = generate(qdmgen, data, fmt, size)
                argv = [os.path.join(bin_dir, binary)] + options + [path]
                runs = runs_for(size)
                (wall, rss, cpu), (cat_wall, _, _) = runner.interleaved(
                    [argv, [runner.cat, path]], mode, runs)
                results[(mode, name, size)] = (wall, rss, cat_wall)
                emit(f"| {name} | {size // MIB} | {runs} | {wall * 1e3:.1f} | {cpu * 1e3:.1f} | "
                     f"{size / wall / 1e6:.0f} | {cat_wall * 1e3:.1f} | {wall / cat_wall:.2f} | "
                     f"{rss / MIB:.1f} | {rss / size:.3f} |")

    # Targets and growth, from the /dev/null runs.
    emit()
    emit("## Targets")
    emit()
    emit("| program | check | measured | target | |")
    emit("|---|---|---:|---|---|")
    for name, _, _, _ in PROGRAMS:
        if 64 * MIB in sizes:
            wall, _, cat_wall = results[("null", name, 64 * MIB)]
            ratio = wall / cat_wall
            ok = ratio <= TIME_RATIO_AT_64
            emit(f"| {name} | wall / cat at 64 MiB | {ratio:.2f} | ≤ {TIME_RATIO_AT_64} | "
                 f"{mark(ok)} |")
            if not ok:
                misses.append(f"{name}: {ratio:.2f} x cat at 64 MiB")
        worst = max(results[("null", name, s)][1] / (RSS_FACTOR * s + RSS_ALLOWANCE)
                    for s in sizes)
        ok = worst <= 1.0
        emit(f"| {name} | peak RSS / (1.08 input + 4 MiB), worst size | {worst:.3f} | ≤ 1 | "
             f"{mark(ok)} |")
        if not ok:
            misses.append(f"{name}: peak RSS {worst:.3f} of its allowance")
        if 16 * MIB in sizes and 256 * MIB in sizes:
            per16 = results[("null", name, 16 * MIB)][0] / 16
            per256 = results[("null", name, 256 * MIB)][0] / 256
            growth = per256 / per16
            ok = abs(growth - 1.0) <= GROWTH_TOLERANCE
            emit(f"| {name} | time per MiB, 256 MiB / 16 MiB | {growth:.2f} | 1 ± "
                 f"{GROWTH_TOLERANCE} | {mark(ok)} |")
            if not ok:
                misses.append(f"{name}: time per MiB grows {growth:.2f} x from 16 to 256 MiB")
            rss16 = results[("null", name, 16 * MIB)][1] / (16 * MIB)
            rss256 = results[("null", name, 256 * MIB)][1] / (256 * MIB)
            emit(f"| {name} | RSS per input MiB, 256 MiB / 16 MiB | {rss256 / rss16:.2f} | "
                 "(linear: about 1) | |")
    return misses


if __name__ == "__main__":
    main()
