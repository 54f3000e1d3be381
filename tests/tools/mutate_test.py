#!/usr/bin/env python3
"""tools/mutate/mutate.py on a project of one C++ file and a test script.

    mutate_test.py TOOLS/mutate.py C++COMPILER
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

TOOL, COMPILER = sys.argv[1], sys.argv[2]

# Clamps a number to 1-100. The test script below checks 5, 150 and -7, never 1 or 100, so the
# boundaries of both comparisons survive; the size of the table fails to compile when changed,
# and so does a dropped return of Clamp (the build treats a missing return as an error).
SOURCE = """\
#include <array>
#include <cstdio>
#include <cstdlib>

// Readings outside the scale (« 1 à 100 ») are taken as its ends.
constexpr std::array<int, 2> kScale{1, 100};

int Clamp(int value) {
  const auto [low, high] = kScale;
  if (value > high) return high;
  if (value < low) return low;
  return value;
}

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::printf("%d\\n", Clamp(std::atoi(argv[1])));
}
"""

TEST = """\
set -e
check() {
  out=$(./clamp "$1")
  test "$out" = "$2"
}
refused() {
  status=0
  ./clamp "$@" || status=$?
  test $status = 2
}
check 5 5
check 150 100
check -7 1
refused
refused 1 2
"""

# One line of each kind of mutant, for the listing.
KINDS = """\
struct Row {
  const char* name;
  int width;
  bool shown;
};
constexpr Row kRows[] = {
    {"name", 12, true},
    {"kana", 8, false},
};
int Width(int index, bool wide) {
  for (int i = 0; i < 2; ++i) {
    if (i == index && kRows[i].shown) break;
    if (!wide) continue;
  }
  return wide ? kRows[index].width * 2 : kRows[index].width;
}
bool Shown(int index) { return index == 1 || kRows[index].shown; }
bool Dash(char32_t c) { return c == U'-' || c == U'ー' || c == 1'000; }
"""

# The second survivor, declared equivalent (for the test's sake) by its line text.
EQUIVALENTS = """\
# Entries of the test.
file: somewhere/else/clamp.cpp
line:   if (value < low)   return low;
change: < -> <=
why: stands for a mutant that cannot change the output
"""


class MutateTest(unittest.TestCase):
    def setUp(self):
        self.dir = Path(tempfile.mkdtemp(prefix="mutate-test-"))
        self.source = self.dir / "clamp.cpp"
        self.source.write_bytes(SOURCE.encode("utf-8"))
        (self.dir / "clamp.orig").write_bytes(SOURCE.encode("utf-8"))
        (self.dir / "test.sh").write_text(TEST)
        (self.dir / "equivalent.txt").write_text(EQUIVALENTS)

    def tearDown(self):
        shutil.rmtree(self.dir)

    def command(self, build, test, *extra):
        return [sys.executable, TOOL, "--root", str(self.dir), "clamp.cpp",
                "--build-command", build, "--test-command", test,
                "--equivalents", str(self.dir / "equivalent.txt"), *extra]

    def assertSourceUntouched(self):
        self.assertEqual(self.source.read_bytes(), SOURCE.encode("utf-8"))
        left = [p.name for p in self.dir.iterdir() if "mutate" in p.name]
        self.assertEqual(left, [], "a backup or journal is left")

    def test_survivor_reported_killed_and_uncompilable_not(self):
        build = f"{COMPILER} -std=c++20 -Werror=return-type -o clamp clamp.cpp"
        run = subprocess.run(self.command(build, "sh test.sh"), capture_output=True, text=True)
        self.assertEqual(run.returncode, 1, run.stderr)
        survivors = [line for line in run.stdout.splitlines() if line.startswith("survived:")]
        self.assertEqual(survivors, [
            "survived: clamp.cpp:10: > -> >=    | if (value > high) return high;"])
        self.assertIn("killed by the compiler 5,", run.stdout)
        self.assertIn("equivalent 1;", run.stdout)
        for line in ("compiler   clamp.cpp:6: 2 -> 3", "compiler   clamp.cpp:12: return value; -> {}",
                     "killed     clamp.cpp:10: > -> <=", "killed     clamp.cpp:10: > -> !=",
                     "killed     clamp.cpp:6: 100 -> 101", "killed     clamp.cpp:6: 1 -> 0",
                     "killed     clamp.cpp:11: low -> {}", "killed     clamp.cpp:16: return 2; -> {}"):
            self.assertIn(line, run.stderr)
        self.assertSourceUntouched()

    def test_each_kind_of_slip_is_listed(self):
        (self.dir / "kinds.cpp").write_text(KINDS)
        listing = [sys.executable, TOOL, "--root", str(self.dir), "kinds.cpp", "--list"]
        lines = subprocess.run(listing, capture_output=True, text=True, check=True).stdout
        kinds = {
            "a comparison as each other": [
                "kinds.cpp:11: < -> " + op for op in ("==", "!=", "<=", ">", ">=")],
            "an operand of && dropped": ["kinds.cpp:12: i == index && -> nothing",
                                         "kinds.cpp:12: && kRows[i].shown -> nothing"],
            "an operand of || dropped": ["kinds.cpp:17: index == 1 || -> nothing",
                                         "kinds.cpp:17: || kRows[index].shown -> nothing"],
            "a number as 0, doubled and moved by one": [
                "kinds.cpp:7: 12 -> " + n for n in ("0", "24", "11", "13")],
            "a string of an entry emptied and altered": ['kinds.cpp:8: "kana" -> ""',
                                                         'kinds.cpp:8: "kana" -> "kan"'],
            "a flag of an entry flipped": ["kinds.cpp:8: false -> true"],
            "an entry removed, and swapped with the next": [
                'kinds.cpp:7: {"name", 12, true}, -> nothing',
                "kinds.cpp:7: entry swapped with the next"],
            "the arms of ?: swapped": [
                "kinds.cpp:15: kRows[index].width * 2 : kRows[index].width -> "
                "kRows[index].width : kRows[index].width * 2"],
            "break, continue and return dropped": [
                "kinds.cpp:12: break; -> {}", "kinds.cpp:13: continue; -> {}",
                "kinds.cpp:15: return wide ? kRows[index].width * 2 : kRows[index].width; -> {}"],
            "code between character literals with a prefix": [
                "kinds.cpp:18: == -> != @2", "kinds.cpp:18: || c == U'ー' -> nothing",
                "kinds.cpp:18: 1'000 -> 2000"],
            "a returned value as its type's others": [
                "kinds.cpp:17: index == 1 || kRows[index].shown -> {}",
                "kinds.cpp:17: index == 1 || kRows[index].shown -> "
                "!(index == 1 || kRows[index].shown)"],
        }
        for kind, expected in kinds.items():
            with self.subTest(kind=kind):
                for name in expected:
                    self.assertIn(name, lines.splitlines())

    def test_a_swap_of_entries_is_planted_and_undone(self):
        (self.dir / "kinds.cpp").write_text(KINDS)
        (self.dir / "kinds.orig").write_text(KINDS)
        (self.dir / "only.txt").write_text("kinds.cpp:7: entry swapped with the next\n")
        seen = "cmp -s kinds.cpp kinds.orig || cp kinds.cpp swapped"
        run = subprocess.run([sys.executable, TOOL, "--root", str(self.dir), "kinds.cpp",
                              "--only", str(self.dir / "only.txt"), "--build-command", "true",
                              "--test-command", seen], capture_output=True, text=True)
        self.assertEqual(run.returncode, 1, run.stderr)
        swapped = KINDS.replace('    {"name", 12, true},\n    {"kana", 8, false},\n',
                                '    {"kana", 8, false},\n    {"name", 12, true},\n')
        self.assertEqual((self.dir / "swapped").read_text(), swapped)
        self.assertEqual((self.dir / "kinds.cpp").read_text(), KINDS)
        # The order of the table told apart by no test: one entry for every line of the file.
        (self.dir / "equivalent.txt").write_text(
            "file: kinds.cpp\nline: *\nchange: entry swapped with the next\nwhy: a test\n")
        run = subprocess.run([sys.executable, TOOL, "--root", str(self.dir), "kinds.cpp",
                              "--only", str(self.dir / "only.txt"), "--build-command", "true",
                              "--test-command", "true", "--equivalents",
                              str(self.dir / "equivalent.txt")], capture_output=True, text=True)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertIn("equivalent 1;", run.stdout)

    def test_a_sample_per_folder_takes_each_folder_by_turns(self):
        for folder in ("a", "b"):
            (self.dir / folder).mkdir()
            (self.dir / folder / "kinds.cpp").write_text(KINDS)
        (self.dir / "b" / "small.cpp").write_text("int Two() { return 2; }\n")

        def listing(most, seed=1):
            command = [sys.executable, TOOL, "--root", str(self.dir), "a/kinds.cpp",
                       "b/kinds.cpp", "b/small.cpp", "--list", "--max-per-folder", str(most),
                       "--seed", str(seed)]
            return subprocess.run(command, capture_output=True, text=True,
                                  check=True).stdout.splitlines()

        lines = listing(3)
        self.assertEqual([line.split("/")[0] for line in lines], ["a", "b"] * 3)
        self.assertEqual(lines, listing(3))
        self.assertNotEqual(lines, listing(3, seed=2))
        # A folder with fewer mutants than asked gives all it has, the other its share.
        whole = subprocess.run([sys.executable, TOOL, "--root", str(self.dir), "b/small.cpp",
                                "--list"], capture_output=True, text=True, check=True).stdout
        few = len(whole.splitlines())
        self.assertGreater(few, 0)
        (self.dir / "b" / "kinds.cpp").unlink()
        lines = [sys.executable, TOOL, "--root", str(self.dir), "a/kinds.cpp", "b/small.cpp",
                 "--list", "--max-per-folder", str(few + 2)]
        lines = subprocess.run(lines, capture_output=True, text=True, check=True).stdout
        folders = [line.split("/")[0] for line in lines.splitlines()]
        self.assertEqual(folders.count("a"), few + 2)
        self.assertEqual(folders.count("b"), few)
        self.assertEqual(folders[:2 * few], ["a", "b"] * few)

    @unittest.skipIf(shutil.which("git") is None, "no git")
    def test_changed_since_takes_the_changed_lines(self):
        def git(*args):
            subprocess.run(["git", "-C", str(self.dir), "-c", "user.name=t", "-c",
                            "user.email=t@example.org", *args], check=True, capture_output=True)
        git("init", "-q")
        git("add", "clamp.cpp")
        git("commit", "-qm", "clamp")
        self.source.write_text(SOURCE.replace("argc != 2", "argc != 2 && argc != 3"))
        listing = [sys.executable, TOOL, "--root", str(self.dir), "--changed-since", "HEAD",
                   "--list"]
        lines = subprocess.run(listing, capture_output=True, text=True, check=True).stdout
        self.assertEqual({line.split(": ")[0] for line in lines.splitlines()}, {"clamp.cpp:16"})
        for name in ("clamp.cpp:16: (argc != 2 && argc != 3) -> (!(argc != 2 && argc != 3))",
                     "clamp.cpp:16: && -> ||", "clamp.cpp:16: && argc != 3 -> nothing",
                     "clamp.cpp:16: != -> < @2", "clamp.cpp:16: 3 -> 6"):
            self.assertIn(name, lines.splitlines())

    def start_and_wait_for_mutant(self):
        """The tool, stopped in the tests of its first mutant (the unmutated run passes)."""
        hang = "cmp -s clamp.cpp clamp.orig || { echo $$ >hang.pid; exec sleep 60; }"
        tool = subprocess.Popen(self.command("true", hang), stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True)
        deadline = time.monotonic() + 30
        while self.source.read_bytes() == SOURCE.encode("utf-8"):
            self.assertLess(time.monotonic(), deadline, "no mutant was planted")
            time.sleep(0.02)
        time.sleep(0.2)
        return tool

    def test_stopped_run_restores_the_source(self):
        for stop in (signal.SIGINT, signal.SIGTERM):
            with self.subTest(signal=stop.name):
                tool = self.start_and_wait_for_mutant()
                tool.send_signal(stop)
                _, stderr = tool.communicate(timeout=30)
                self.assertEqual(tool.returncode, 130, stderr)
                self.assertIn(f"stopped by {stop.name}", stderr)
                self.assertSourceUntouched()

    def test_killed_run_is_recovered_by_the_next(self):
        tool = self.start_and_wait_for_mutant()
        tool.kill()
        tool.communicate()
        os.kill(int((self.dir / "hang.pid").read_text()), signal.SIGKILL)
        self.assertNotEqual(self.source.read_bytes(), SOURCE.encode("utf-8"))
        listing = subprocess.run(self.command("true", "true", "--list"), capture_output=True,
                                 text=True, check=True)
        self.assertIn("restored", listing.stderr)
        self.assertSourceUntouched()


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
