#!/usr/bin/env python3
"""Mutation check: plants one slip at a time in production sources, rebuilds, runs the tests
and lists the slips that no test noticed.

    tools/mutate/mutate.py core/src/text.cpp --label core --max 50 --seed 1
    tools/mutate/mutate.py --changed-since main

Each mutant changes one place of one line. A mutant whose build fails is killed by the
compiler; one whose tests fail or overrun the time limit is killed; the rest survive and are
printed as FILE:LINE: CHANGE. tools/mutate/mutate-equivalent.txt lists the survivors that cannot
change behaviour, by file name, line text and change, so that they are not reported again.
The source is restored after every mutant, on SIGINT and SIGTERM too; a run killed outright
leaves FILE.mutate-orig beside the file, which the next run puts back before anything else.
"""

import argparse
import contextlib
import hashlib
import os
import random
import re
import signal
import subprocess
import sys
import time
from dataclasses import dataclass
from pathlib import Path

BACKUP_SUFFIX = ".mutate-orig"
JOURNAL = ".mutate-journal"
DEFAULT_EQUIVALENTS = Path(__file__).with_name("mutate-equivalent.txt")


@dataclass(frozen=True)
class Mutant:
    path: Path
    line: int  # 1-based
    start: int  # column of the replaced text in the line
    old: str
    new: str
    occurrence: int  # among the mutants of the line with the same old and new text

    @property
    def change(self):
        at = f" @{self.occurrence}" if self.occurrence > 1 else ""
        if "\n" in self.old:
            return f"entry swapped with the next{at}"
        return f"{self.old.strip() or repr(self.old)} -> {self.new.strip() or 'nothing'}{at}"


# --- Finding the mutants ---------------------------------------------------------------------

# Operators with blanks on both sides, as clang-format writes a binary operator (a template's
# angle brackets and a reference's & have none), and what each becomes.
COMPARISONS = ["==", "!=", "<", "<=", ">", ">="]
BINARY = {
    **{op: [other for other in COMPARISONS if other != op] for op in COMPARISONS},
    "+": ["-"], "-": ["+"], "*": ["/"], "/": ["*"], "%": ["/"],
    "&&": ["||"], "||": ["&&"], "&": ["|"], "|": ["&"], "^": ["|"],
    "<<": [">>"], ">>": ["<<"],
    "+=": ["-="], "-=": ["+="], "|=": ["&="], "&=": ["|="],
}
BINARY_RE = re.compile(r"(?<= )(" + "|".join(
    re.escape(op) for op in sorted(BINARY, key=len, reverse=True)) + r")(?= )")
INCREMENT_RE = re.compile(r"\+\+|--")
NOT_RE = re.compile(r"!(?=[\w(])")
BOOL_RE = re.compile(r"\b(true|false)\b")
LOGICAL_RE = re.compile(r"(?<= )(&&|\|\|)(?= )")
QUESTION_RE = re.compile(r"(?<= )\?(?= )")
NUMBER_RE = re.compile(r"(?<![\w.'])(0[xX][0-9a-fA-F']+|\d[\d']*)([uUlL]*)(?![\w.'])")
IF_RE = re.compile(r"\b(if|while) \(")
DECLARATION_RE = re.compile(r"(const )?[\w:<>]+[ &*]+\w+ = |[^;)]*;")  # if (auto x = f())
STATEMENT_KEYWORDS = {"return", "case", "default", "using", "typedef", "namespace", "template",
                      "static_assert", "goto", "throw", "co_return", "delete", "if", "for",
                      "while", "switch", "else", "do"}
CALL_OR_ASSIGNMENT_RE = re.compile(
    r"^(\+\+|--)?[A-Za-z_][\w:]*((\.|->)[A-Za-z_]\w*|\[[^\]]*\]|\([^;]*\))*"
    r"\s*(\(.*\)|(\+\+|--)|[-+*/%|&^]?= (?!default;|delete;).*|(<<|>>)= .*);$")
TABLE_ENTRY_RE = re.compile(r"^\{.*\},$")
RETURN_RE = re.compile(r"\breturn( ([^;]+))?;(?=$| \}$)")  # { return x; } too
DEFAULT_VALUES = {"{}", "0", "0u", "false", "nullptr", "std::nullopt", '""', "std::string()"}
TRUTH_RE = re.compile(r"^!|[=!<>]=| [<>] |&&|\|\|")  # a returned value that is a truth
SKIPPED_LINE_RE = re.compile(r"^\s*(#|static_assert\b|template\b|namespace\b|using\b|assert\()")


def code_only(lines, literals=None):
    """Each line with string and character literals and comments blanked out, so that only
    code is mutated; a block comment may span lines. `literals` gets, per line, the (begin,
    end) of each ordinary string literal."""
    in_block = False
    result = []
    for line in lines:
        out = []
        strings = []
        i = 0
        while i < len(line):
            if in_block:
                end = line.find("*/", i)
                if end < 0:
                    out.append(" " * (len(line) - i))
                    i = len(line)
                    continue
                out.append(" " * (end + 2 - i))
                i = end + 2
                in_block = False
                continue
            c = line[i]
            if line.startswith("//", i):
                out.append(" " * (len(line) - i))
                break
            if line.startswith("/*", i):
                in_block = True
                continue
            raw = re.match(r'R"([^(\s]*)\(', line[i:])
            if raw and (i == 0 or not (line[i - 1].isalnum() or line[i - 1] == "_")):
                end = line.find(")" + raw.group(1) + '"', i + raw.end())
                stop = len(line) if end < 0 else end + len(raw.group(1)) + 2
                out.append(" " * (stop - i))
                i = stop
                continue
            # A ' after a number's digits separates them (1'000); after a word it opens a
            # literal with an encoding prefix (U'-', u8'x').
            word = re.search(r"\w+$", line[:i]) if c == "'" else None
            if c in "\"'" and not (word and word.group()[0].isdigit()):
                j = i + 1
                while j < len(line) and line[j] != c:
                    j += 2 if line[j] == "\\" else 1
                out.append(" " * (min(j + 1, len(line)) - i))
                if c == '"' and j < len(line):
                    strings.append((i, j + 1))
                i = j + 1
                continue
            out.append(c)
            i += 1
        result.append("".join(out))
        if literals is not None:
            literals.append(strings)
    return result


# Macros of the build the tests run (Linux, x86-64, GCC), and those it lacks: code left out by
# them is never compiled there, so its mutants would only survive.
DEFINED = {"__linux__", "__GLIBC__", "__SSE2__", "SIGXFSZ", "QUARN_VERSION"}
NOT_DEFINED = {"_WIN32", "_MSC_VER", "__EMSCRIPTEN__", "QUARN_FREE_AT_EXIT"}
CONDITION_RE = re.compile(r"\s*#\s*(ifdef|ifndef|if|elif|else|endif)\b\s*(.*)")
MACRO_RE = re.compile(r"(!?)\s*(?:defined\s*\(?\s*)?(\w+)\s*\)?\s*$")


def condition_value(word, condition):
    """True or False where the condition is one known macro, else None."""
    m = MACRO_RE.match(condition.split("//")[0].strip())
    if not m or m.group(2) not in DEFINED | NOT_DEFINED:
        return None
    value = m.group(2) in DEFINED
    return value != (word == "ifndef" or m.group(1) == "!")


def compiled(lines):
    """Per line, whether the build compiles it."""
    branches = []  # per open #if: the value of its current branch
    result = []
    for line in lines:
        m = CONDITION_RE.match(line)
        if m:
            word, condition = m.groups()
            if word in ("ifdef", "ifndef", "if"):
                branches.append(condition_value(word, condition))
            elif word == "elif" and branches:
                branches[-1] = None
            elif word == "else" and branches:
                branches[-1] = None if branches[-1] is None else not branches[-1]
            elif word == "endif" and branches:
                branches.pop()
        result.append(False not in branches)
    return result


def closing_paren(code, open_at):
    depth = 0
    for i in range(open_at, len(code)):
        depth += {"(": 1, ")": -1}.get(code[i], 0)
        if depth == 0:
            return i
    return -1


def numbers_for(number, suffix):
    """What a number is mistyped as: 0, doubled, one more and one less, each once."""
    digits = number.replace("'", "")
    hexadecimal = digits[:2].lower() == "0x"
    value = int(digits, 16 if hexadecimal else 10)
    news = dict.fromkeys(n for n in (value + 1, 0, value * 2, value - 1) if n >= 0 and n != value)
    return [(f"0x{n:X}" if hexadecimal else str(n)) + suffix for n in news]


OPEN, CLOSE = "([{", ")]}"
# Where an operand of && or || ends: what binds more loosely, and && ends no operand of ||.
OPERAND_ENDS = {"&&": (" && ", " || ", " ? ", " : ", ", ", " = ", "return "),
                "||": (" || ", " ? ", " : ", ", ", " = ", "return ")}


def operand_start(code, at, ends):
    """Where the operand before the operator at `at` begins."""
    depth = 0
    i = at
    while i > 0:
        c = code[i - 1]
        if c in CLOSE:
            depth += 1
        elif c in OPEN:
            if depth == 0:
                return i
            depth -= 1
        elif depth == 0 and any(code.endswith(end, 0, i) for end in ends):
            return i
        i -= 1
    return len(code) - len(code.lstrip())


def operand_end(code, at, ends):
    """Where the operand after the operator ending at `at` ends."""
    depth = 0
    for i in range(at, len(code)):
        c = code[i]
        if c in OPEN:
            depth += 1
        elif c in CLOSE:
            if depth == 0:
                return i
            depth -= 1
        elif depth == 0 and (c == ";" or any(code.startswith(end, i) for end in ends)):
            return i
    return len(code.rstrip())


def logical_mutants(code):
    """Each operand of && and || dropped in turn, with its operator."""
    for m in LOGICAL_RE.finditer(code):
        ends = OPERAND_ENDS[m.group(1)]
        begin, end = operand_start(code, m.start() - 1, ends), operand_end(code, m.end() + 1, ends)
        if begin < m.start() - 1 and end > m.end() + 1:
            yield begin, m.end() + 1, ""
            yield m.start() - 1, end, ""


def ternary_mutants(code):
    """The arms of a ?: swapped, where the whole of it is on the line."""
    for m in QUESTION_RE.finditer(code):
        colon = arm_end(code, m.end() + 1)
        if colon is None or not code.startswith(" : ", colon):
            continue
        first = code[m.end() + 1:colon]
        end = operand_end(code, colon + 3, (" ? ", " : ", ", ", " && ", " || "))
        second = code[colon + 3:end]
        if first.strip() and second.strip() and first != second:
            yield m.end() + 1, end, f"{second} : {first}"


def arm_end(code, at):
    """Where the first arm of a ?: that begins at `at` ends: its own colon, past those of the
    ?: inside it."""
    depth = nested = 0
    for i in range(at, len(code)):
        c = code[i]
        if c in OPEN:
            depth += 1
        elif c in CLOSE:
            depth -= 1
            if depth < 0:
                return None
        elif depth == 0 and code.startswith(" ? ", i):
            nested += 1
        elif depth == 0 and code.startswith(" : ", i):
            if nested == 0:
                return i
            nested -= 1
    return None


def return_mutants(code, line, indent, end, previous):
    """A return dropped, and its value replaced: by its type's default, and a truth by its
    opposite."""
    m = RETURN_RE.search(code, indent, end)
    if not m or (m.start() == indent and not starts_statement(previous)):
        return
    body = m.group(0)
    if body.count("(") != body.count(")"):
        return
    if m.start() == indent or code[:m.start()].rstrip().endswith((")", "else")):
        yield m.start(), end, "{}"
    if m.group(2) is None:
        return
    value = line[m.start(2):m.end(2)]
    if value not in DEFAULT_VALUES:
        yield m.start(2), m.end(2), "{}"
    if TRUTH_RE.search(m.group(2)):
        yield m.start(2), m.end(2), f"!({value})"


def string_mutants(line, literals):
    """Each string of a table's entry emptied, and shortened by its last character."""
    for begin, end in literals:
        quote = line.index('"', begin)
        content = line[quote + 1:end - 1]
        if content:
            yield quote, end, '""'
        if len(content) > 1 and "\\" not in content:
            yield quote, end, f'"{content[:-1]}"'


def starts_statement(previous):
    """Whether a line after this one of code begins a statement rather than going on with
    one."""
    previous = previous.strip()
    return (not previous or previous[-1] in ";{}:" or previous.endswith("else") or
            bool(re.match(r"(\}\s*else\s+)?(if|for|while)\b.*\)$", previous)))


def removable(statement):
    first_word = re.match(r"\w*", statement).group(0)
    return (statement in ("break;", "continue;") or
            (first_word not in STATEMENT_KEYWORDS and
             statement.count("(") == statement.count(")") and
             bool(CALL_OR_ASSIGNMENT_RE.match(statement))))


def line_mutants(code, previous="", line="", literals=()):
    """(start, end, new) of every mutant of one line of code; new is the replacement, or a
    function of the replaced text."""
    stripped = code.strip()
    if not stripped or SKIPPED_LINE_RE.match(code):
        return
    indent = len(code) - len(code.lstrip())
    end = indent + len(stripped)
    if starts_statement(previous) and removable(stripped):
        yield indent, end, "{}"
    if TABLE_ENTRY_RE.match(stripped):
        yield indent, end, ""
    if stripped.startswith("{"):
        yield from string_mutants(line, literals)
    for m in IF_RE.finditer(code):
        close = closing_paren(code, m.end() - 1)
        if close > 0 and not DECLARATION_RE.match(code, m.end()):
            yield m.end() - 1, close + 1, lambda old: f"(!{old})"
            body = code[close + 1:end].strip()
            if removable(body):
                yield end - len(body), end, "{}"
    yield from return_mutants(code, line, indent, end, previous)
    for m in BINARY_RE.finditer(code):
        for new in BINARY[m.group(1)]:
            yield m.start(), m.end(), new
    yield from logical_mutants(code)
    yield from ternary_mutants(code)
    for m in INCREMENT_RE.finditer(code):
        yield m.start(), m.end(), "--" if m.group(0) == "++" else "++"
    for m in NOT_RE.finditer(code):
        yield m.start(), m.end(), ""
    for m in BOOL_RE.finditer(code):
        yield m.start(), m.end(), "false" if m.group(1) == "true" else "true"
    for m in NUMBER_RE.finditer(code):
        for new in numbers_for(m.group(1), m.group(2)):
            yield m.start(), m.end(), new


def file_mutants(path, wanted_lines=None):
    lines = source_text(path).split("\n")
    literals = []
    codes = code_only(lines, literals)
    mutants = []
    previous = ""
    for number, (line, code, built) in enumerate(zip(lines, codes, compiled(lines)), start=1):
        before, previous = previous, code if code.strip() else previous
        if not built or (wanted_lines is not None and number not in wanted_lines):
            continue
        seen = {}

        def add(start, old, new):
            seen[(old, new)] = seen.get((old, new), 0) + 1
            mutants.append(Mutant(path, number, start, old, new, seen[(old, new)]))

        for start, end, new in line_mutants(code, before, line, literals[number - 1]):
            old = line[start:end]
            add(start, old, new(old) if callable(new) else new)
        if number < len(lines) and all(TABLE_ENTRY_RE.match(c.strip()) for c in codes[number - 1:number + 1]):
            add(0, f"{line}\n{lines[number]}", f"{lines[number]}\n{line}")
    return mutants


def source_text(path):
    """The file as it is, line ends and all, so that writing it back gives the same bytes."""
    return path.read_bytes().decode("utf-8")


def mutated_text(text, mutant):
    """The text with the mutant's change, which may span lines (a swap of two entries)."""
    lines = text.split("\n")
    at = sum(len(line) + 1 for line in lines[:mutant.line - 1]) + mutant.start
    assert text[at:at + len(mutant.old)] == mutant.old
    return text[:at] + mutant.new + text[at + len(mutant.old):]


def changed_lines(ref, root):
    """{path: set of line numbers} added or changed since ref, in the production sources."""
    diff = subprocess.run(
        ["git", "diff", "-U0", "--no-color", ref, "--", "*.cpp", "*.h"], cwd=root,
        check=True, capture_output=True, text=True).stdout
    changed = {}
    current = None
    for line in diff.splitlines():
        if line.startswith("+++ "):
            name = line[4:]
            current = None if name == "/dev/null" else root / name[2:]
            if current and current.relative_to(root).parts[0] in NOT_PRODUCTION:
                current = None
        elif current and line.startswith("@@"):
            start, _, count = re.match(r"@@ -\S+ \+(\d+)(,(\d+))? @@", line).groups()
            first, length = int(start), 1 if count is None else int(count)
            changed.setdefault(current, set()).update(range(first, first + length))
    return {path: lines for path, lines in changed.items() if lines}


NOT_PRODUCTION = {"tests", "fuzz", "bench", "tools", "web"}


# --- Equivalent mutants ----------------------------------------------------------------------

def normalised(text):
    return " ".join(text.split())


def read_equivalents(path):
    """Entries of `file:`, `line:`, `change:` and `why:`, a blank line apart, and `occurrence:`
    where the file holds the line's text more than once (counted from the top). A mutant
    matches by the file's name (not its folder, as files move) and the text of the line (not
    its number, as lines move); `line: *` matches every line of the file, for a change that no
    line of it can make seen (the order of a table looked up by key)."""
    entries = set()
    if not path.exists():
        return entries
    for block in re.split(r"\n\s*\n", path.read_text(encoding="utf-8")):
        fields = {}
        for line in block.splitlines():
            if line.startswith("#") or ":" not in line:
                continue
            key, value = line.split(":", 1)
            fields[key.strip()] = value.strip()
        if {"file", "line", "change", "why"} <= fields.keys():
            entry = (Path(fields["file"]).name, normalised(fields["line"]), fields["change"])
            entries.add(entry + (int(fields["occurrence"]),) if "occurrence" in fields else entry)
        elif fields:
            sys.exit(f"mutate: {path}: an entry needs file, line, change and why: {block!r}")
    return entries


def equivalent_key(mutant, text):
    line = text.split("\n")[mutant.line - 1]
    return (mutant.path.name, normalised(line), mutant.change)


def is_equivalent(mutant, text, entries):
    key = equivalent_key(mutant, text)
    lines = [normalised(line) for line in text.split("\n")[:mutant.line]]
    return (key in entries or key + (lines.count(key[1]),) in entries or
            (key[0], "*", key[2]) in entries)


# --- Keeping the sources safe ----------------------------------------------------------------

class Interrupted(Exception):
    pass


class Signals:
    """SIGINT and SIGTERM raise Interrupted, but not while a source is being written: there
    they wait until the write is whole."""
    deferring = False
    pending = None


def on_signal(number, _frame):
    name = signal.Signals(number).name
    if Signals.deferring:
        Signals.pending = name
    else:
        raise Interrupted(name)


@contextlib.contextmanager
def signals_deferred():
    Signals.deferring = True
    try:
        yield
    finally:
        Signals.deferring = False
    if Signals.pending:
        name, Signals.pending = Signals.pending, None
        raise Interrupted(name)


def write_bytes(path, data):
    with open(path, "wb") as f:
        f.write(data)
        f.flush()
        os.fsync(f.fileno())


def digest(data):
    return hashlib.sha256(data).hexdigest()


def backup_of(path):
    return Path(str(path) + BACKUP_SUFFIX)


def recover(root):
    """Puts back a source that a killed run left mutated: the journal names it and the hash
    of the mutant, the backup beside it holds its own bytes. A source edited since is left
    alone, and so is its backup."""
    journal = root / JOURNAL
    if not journal.exists():
        return
    for entry in journal.read_text(encoding="utf-8").splitlines():
        mutant_hash, name = entry.split(" ", 1)
        path, backup = Path(name), backup_of(name)
        if not backup.exists():
            continue
        original = backup.read_bytes()
        current = path.read_bytes() if path.exists() else b""
        if digest(current) not in (mutant_hash, digest(original)):
            print(f"mutate: {name} changed since an interrupted run; its bytes from before "
                  f"that run are in {backup}", file=sys.stderr)
            continue
        write_bytes(path, original)
        backup.unlink()
        print(f"mutate: restored {name} after an interrupted run", file=sys.stderr)
    journal.unlink()


@contextlib.contextmanager
def mutated_source(root, path, original, mutant):
    """The file holds the mutant inside the block and its own bytes again after it, however
    the block ends; the backup and the journal cover a kill that skips the restore."""
    try:
        with signals_deferred():
            write_bytes(backup_of(path), original)
            write_bytes(root / JOURNAL, f"{digest(mutant)} {path}\n".encode("utf-8"))
            write_bytes(path, mutant)
        yield
    finally:
        with signals_deferred():
            write_bytes(path, original)
            backup_of(path).unlink(missing_ok=True)
            (root / JOURNAL).unlink(missing_ok=True)


# --- Building and testing --------------------------------------------------------------------

def run(command, cwd, timeout):
    """The exit status of a shell command, or None when it overran; its process group is
    ended in either case, so that no build or test is left running."""
    process = subprocess.Popen(command, shell=True, cwd=cwd, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, start_new_session=True)
    try:
        return process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        return None
    finally:
        if process.poll() is None:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()


def commands(args):
    build = args.build_command or " ".join(
        ["cmake", "--build", shell_quote(args.build_dir), "-j", str(args.jobs)] +
        [f"--target {shell_quote(t)}" for t in args.target])
    if args.test_command:
        return build, args.test_command
    test = ["ctest", "--test-dir", shell_quote(args.build_dir), "-j", str(args.jobs),
            "--stop-on-failure", "--timeout", str(args.test_timeout or args.timeout)]
    for flag, values in (("-L", args.label), ("-R", args.regex), ("-E", args.exclude)):
        test += [f"{flag} {shell_quote(v)}" for v in values]
    return build, " ".join(test)


def shell_quote(text):
    return "'" + str(text).replace("'", "'\\''") + "'"


def verdict(mutant, text, build, test, args):
    mutant_bytes = mutated_text(text, mutant).encode("utf-8")
    with mutated_source(args.root, mutant.path, text.encode("utf-8"), mutant_bytes):
        if run(build, args.root, None) != 0:
            return "compiler"
        status = run(test, args.root, args.timeout)
    if status is None:
        return "timeout"
    return "survived" if status == 0 else "killed"


# --- The run ---------------------------------------------------------------------------------

def parse_args(argv):
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("files", nargs="*", type=Path, help="production sources to mutate")
    p.add_argument("--changed-since", metavar="REF",
                   help="mutate the lines of production sources changed since REF")
    p.add_argument("--root", type=Path, default=Path.cwd(), help="the project (default: .)")
    p.add_argument("--build-dir", default="build/default")
    p.add_argument("--target", action="append", default=[], help="build only this target")
    p.add_argument("--label", "-L", action="append", default=[], help="ctest label to run")
    p.add_argument("--regex", "-R", action="append", default=[], help="ctest -R regex")
    p.add_argument("--exclude", "-E", action="append", default=[], help="ctest -E regex")
    p.add_argument("--timeout", type=float, default=120,
                   help="seconds the tests of one mutant may take (default 120)")
    p.add_argument("--test-timeout", type=float, help="seconds one ctest test may take")
    p.add_argument("--jobs", "-j", type=int, default=8)
    p.add_argument("--build-command", help="instead of cmake --build")
    p.add_argument("--test-command", help="instead of ctest; status 0 means the tests passed")
    p.add_argument("--max", type=int, help="a sample of at most N mutants")
    p.add_argument("--max-per-folder", type=int, metavar="N",
                   help="a sample of at most N mutants of each folder, run by turns")
    p.add_argument("--seed", type=int, default=1, help="of the sample (default 1)")
    p.add_argument("--shard", metavar="K/N", type=shard,
                   help="only the Kth of every N mutants chosen, for N runs side by side, each "
                        "in its own copy of the tree and build")
    p.add_argument("--equivalents", type=Path, default=DEFAULT_EQUIVALENTS)
    p.add_argument("--only", type=Path, metavar="FILE",
                   help="only the mutants FILE names, in lines as --list or a run prints them")
    p.add_argument("--list", action="store_true", help="print the mutants and stop")
    args = p.parse_args(argv)
    if not args.files and not args.changed_since:
        p.error("name the files to mutate, or --changed-since REF")
    args.root = args.root.resolve()
    return args


def shard(text):
    m = re.fullmatch(r"(\d+)/(\d+)", text)
    if not m or not 1 <= int(m.group(1)) <= int(m.group(2)):
        raise argparse.ArgumentTypeError(f"not K/N with 1 <= K <= N: {text!r}")
    return int(m.group(1)), int(m.group(2))


def chosen_mutants(args):
    wanted = {}
    for path in args.files:
        wanted[(args.root / path).resolve()] = None
    if args.changed_since:
        for path, lines in changed_lines(args.changed_since, args.root).items():
            if path not in wanted:
                wanted[path] = lines
    mutants = []
    for path in sorted(wanted):
        mutants += file_mutants(path, wanted[path])
    if args.only:
        names = set(named_mutants(args.only.read_text(encoding="utf-8")))
        mutants = [m for m in mutants if mutant_name(m, args.root) in names or
                   equivalent_key(m, source_text(m.path)) in names]
    if args.max_per_folder is not None:
        mutants = per_folder_sample(mutants, args.max_per_folder, args.seed)
    elif args.max is not None and args.max < len(mutants):
        picked = sorted(random.Random(args.seed).sample(range(len(mutants)), args.max))
        mutants = [mutants[i] for i in picked]
    if args.shard:
        k, n = args.shard
        mutants = mutants[k - 1::n]
    return mutants


def per_folder_sample(mutants, most, seed):
    """At most `most` mutants of each folder, chosen by the seed, taken by turns from the
    folders: a run stopped early has reached every folder alike."""
    folders = {}
    for m in mutants:
        folders.setdefault(m.path.parent, []).append(m)
    chosen = []
    for folder in sorted(folders):
        group = folders[folder]
        if most < len(group):
            picked = sorted(random.Random(seed).sample(range(len(group)), most))
            group = [group[i] for i in picked]
        chosen.append(group)
    return [group[i] for i in range(max(map(len, chosen), default=0))
            for group in chosen if i < len(group)]


def named_mutants(text):
    """The FILE:LINE: CHANGE of each line of a listing or a run's progress; of a survivor's
    report line, which ends in the text of the line, the file's name, that text and the
    change, which still match after the file or the line has moved."""
    for line in text.splitlines():
        line = re.sub(r"^(survived: |\[\d+/\d+\] \w+ +)", "", line)
        m = re.match(r"(\S+):(\d+): (.*?)(    \| (.*))?$", line)
        if m and m.group(5) is not None:
            yield (Path(m.group(1)).name, normalised(m.group(5)), m.group(3))
        elif m:
            yield f"{m.group(1)}:{m.group(2)}: {m.group(3)}"


def mutant_name(mutant, root):
    return f"{shown(mutant.path, root)}:{mutant.line}: {mutant.change}"


def shown(path, root):
    try:
        return str(path.relative_to(root))
    except ValueError:
        return str(path)


def main(argv):
    args = parse_args(argv)
    for s in (signal.SIGINT, signal.SIGTERM):
        signal.signal(s, on_signal)
    recover(args.root)
    mutants = chosen_mutants(args)
    texts = {m.path: source_text(m.path) for m in mutants}
    if args.list:
        for m in mutants:
            print(mutant_name(m, args.root))
        return 0
    equivalents = read_equivalents(args.equivalents)
    build, test = commands(args)
    counts = dict.fromkeys(["killed", "timeout", "compiler", "survived", "equivalent"], 0)
    survivors = []
    began = time.monotonic()
    try:
        if run(build, args.root, None) != 0 or run(test, args.root, args.timeout) != 0:
            sys.exit("mutate: the unmutated build or its tests fail; nothing to compare with")
        for number, m in enumerate(mutants, start=1):
            where = mutant_name(m, args.root)
            text = texts[m.path]
            if is_equivalent(m, text, equivalents):
                result = "equivalent"
            else:
                result = verdict(m, text, build, test, args)
            counts[result] += 1
            print(f"[{number}/{len(mutants)}] {result:10} {where}", file=sys.stderr, flush=True)
            if result == "survived":
                survivors.append(f"{where}    | {text.split(chr(10))[m.line - 1].strip()}")
        # The build dir holds the last mutant's objects until the restored sources are built.
        run(build, args.root, None)
    except Interrupted as e:
        print(f"mutate: stopped by {e}; the sources are as they were", file=sys.stderr)
        return 130
    for line in survivors:
        print(f"survived: {line}")
    print(summary(counts, args.seed, time.monotonic() - began))
    return 1 if survivors else 0


def summary(counts, seed, seconds):
    """The counts, and the share of the mutants that built which the tests killed."""
    built = counts["killed"] + counts["timeout"] + counts["survived"]
    killed = 100.0 * (built - counts["survived"]) / built if built else 100.0
    return (f"seed {seed}: killed {counts['killed']}, timed out {counts['timeout']}, "
            f"killed by the compiler {counts['compiler']}, survived {counts['survived']}, "
            f"equivalent {counts['equivalent']}; {killed:.1f} % of those built killed, "
            f"{seconds:.0f} s")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
