#!/usr/bin/env python3
"""quarn's output read back by real parsers (Python's csv and json modules), and its UTF-8
fields compared with the three programs' output decoded as CP932, on the samples and on
generated files.

check_outputs.py QUARN BOSTRAN TAVIK RUMEL QDMGEN SAMPLES_DIR
"""
import csv
import io
import json
import os
import random
import struct
import subprocess
import sys
import tempfile
import unittest

QUARN, BOSTRAN, TAVIK, RUMEL, QDMGEN, SAMPLES = sys.argv[1:7]

COLUMNS = {
    "directory": ["kind", "name", "password"],
    "cards": ["company_reading", "name_reading", "company", "name", "telephone", "department",
              "job_title", "postal_code", "address", "other_1", "other_2", "other_3", "other_4",
              "other_5", "other_6"],
    "addresses": ["reading", "name", "company", "department_position", "honorific",
                  "telephone_1", "telephone_2", "postal_code", "address", "remarks",
                  "joint_names"],
}
SAMPLES_OF = {"directory": "FILENAME.QDM", "cards": "MEISHI.QDM", "addresses": "ADDRESS.QDM"}


def run(*args):
    result = subprocess.run(args, capture_output=True, check=False)
    if result.returncode != 0 or result.stderr:
        raise AssertionError(f"{args}: status {result.returncode}, {result.stderr!r}")
    return result.stdout


def quarn(command, path, *options):
    return run(QUARN, command, *options, path)


def quarn_records(command, path):
    lines = quarn(command, path, "--format=jsonl").decode("utf-8").splitlines()
    return [json.loads(line) for line in lines]


def rows_of(command, records):
    return [[record["fields"].get(name, "") for name in COLUMNS[command]] for record in records]


# Device codes for random text: kana, kanji, full-width digits and letters, spaces and line
# breaks, each character possibly with the attribute bits that ask for the half-width form,
# so that pending half-width requests cross fields, masked passwords and records. Left out
# are characters whose half-width form the programs' CSV cannot tell from its own syntax
# (the yen sign becomes a backslash, the comma and quote their ASCII forms).
CHARACTERS = ([0x2421 + i for i in range(83)] + [0x2521 + i for i in range(86)] +
              [0x3021 + i for i in range(94)] + [0x2330 + i for i in range(10)] +
              [0x2341 + i for i in range(26)])
CONTROLS = [0x0000, 0x0D21, 0x0DA1, 0x1F01]


def device_text(rng, codes):
    out = b""
    for _ in range(codes):
        if rng.random() < 0.2:
            code = rng.choice(CONTROLS)
        else:
            code = rng.choice(CHARACTERS) | rng.choice([0, 0, 0x8000, 0x0080])
        out += struct.pack(">H", code)
    return out


def item(item_type, payload):
    return bytes([4 + len(payload), 0, item_type, 0]) + payload


def random_cards(rng):
    records = b""
    for _ in range(40):
        body = b""
        for item_type in sorted(rng.sample(range(0x10, 0x1F), rng.randint(0, 15))):
            if item_type in (0x10, 0x11):
                payload = bytes(rng.choice(list(range(0xA1, 0xE0)) + [0x41, 0x20])
                                for _ in range(rng.randint(0, 12)))
            else:
                payload = device_text(rng, rng.randint(0, 12))
            body += item(item_type, payload)
        records += struct.pack("<H", 2 + len(body)) + body
    return bytes(62) + records + b"\0\0"


def random_directory(rng):
    slots = b""
    for _ in range(60):
        kind = rng.choice([0x00, 0x06, 0xF1, 0xF4, 0xF6, 0xF7, 0xF8, 0xFA, 0x41])
        slots += bytes([kind]) + device_text(rng, 8) + device_text(rng, 5)
    return slots


def random_addresses(rng):
    packets = b""
    for _ in range(12):
        kind = rng.choice([11, 6, 7])
        count = rng.randint(0, 4)
        body = b""
        if kind == 7:
            body = bytes(rng.randint(0, 9))
        else:
            for _ in range(count):
                for _ in range(kind):
                    body += item(0, device_text(rng, rng.randint(0, 10)))
        packets += struct.pack("<HHH", 6 + len(body), count, kind) + body
    return bytes(16) + struct.pack("<H", 32 + len(packets)) + bytes(32) + packets


def backslash_addresses():
    """An entry whose reading and name hold the half-width yen code, the byte 0x5C: the
    backslash that CSV keeps, TSV and JSON escape."""
    def half_width(codes):
        return b"".join(struct.pack(">H", code | 0x8000) for code in codes)

    colon, yen, c, d, a, t = 0x2127, 0x216F, 0x2343, 0x2344, 0x2341, 0x2354
    fields = [half_width([c, colon, yen, d, a, t, a]), half_width([d, colon, yen])] + [b""] * 9
    body = b"".join(item(0, field) for field in fields)
    packets = struct.pack("<HHH", 6 + len(body), 1, 11) + body
    return bytes(16) + struct.pack("<H", 32 + len(packets)) + bytes(32) + packets


class Files:
    """The samples, files of qdmgen, files of random device text, of each type, and one of
    backslashes."""

    def __init__(self):
        self.dir = tempfile.TemporaryDirectory()
        self.files = []
        for command in COLUMNS:
            self.files.append((command, os.path.join(SAMPLES, SAMPLES_OF[command])))
        sizes = {"directory": ("directory", str(27 * 300)), "cards": ("card", "48K"),
                 "addresses": ("address", "48K")}
        for command, (kind, size) in sizes.items():
            for seed in ("1", "7"):
                path = os.path.join(self.dir.name, f"{kind}-{seed}.qdm")
                run(QDMGEN, kind, size, seed, path)
                self.files.append((command, path))
        makers = {"directory": random_directory, "cards": random_cards,
                  "addresses": random_addresses}
        for command, make in makers.items():
            for seed in range(3):
                path = os.path.join(self.dir.name, f"random-{command}-{seed}.qdm")
                with open(path, "wb") as out:
                    out.write(make(random.Random(seed)))
                self.files.append((command, path))
        path = os.path.join(self.dir.name, "backslash-addresses.qdm")
        with open(path, "wb") as out:
            out.write(backslash_addresses())
        self.files.append(("addresses", path))


FILES = Files()


class CsvTest(unittest.TestCase):
    def test_csv_parses_into_the_records_in_every_encoding(self):
        for command, path in FILES.files:
            with self.subTest(path=path):
                expected = [COLUMNS[command]] + rows_of(command, quarn_records(command, path))
                utf8 = quarn(command, path)
                self.assertTrue(utf8.endswith(b"\r\n"))
                self.assertEqual(list(csv.reader(io.StringIO(utf8.decode("utf-8"), newline=""))),
                                 expected)
                self.assertEqual(quarn(command, path, "--encoding=utf-8-bom"),
                                 b"\xef\xbb\xbf" + utf8)
                cp932 = quarn(command, path, "--encoding=cp932").decode("cp932")
                self.assertEqual(list(csv.reader(io.StringIO(cp932, newline=""))), expected)

    def test_tsv_unescapes_into_the_records(self):
        def unescape(field):
            out, i = "", 0
            while i < len(field):
                if field[i] == "\\":
                    out += {"\\": "\\", "t": "\t", "n": "\n", "r": "\r"}[field[i + 1]]
                    i += 2
                else:
                    out += field[i]
                    i += 1
            return out

        for command, path in FILES.files:
            with self.subTest(path=path):
                lines = quarn(command, path, "--format=tsv").decode("utf-8").split("\n")
                self.assertEqual(lines.pop(), "")
                rows = [[unescape(field) for field in line.split("\t")] for line in lines]
                self.assertEqual(rows, [COLUMNS[command]] +
                                 rows_of(command, quarn_records(command, path)))


class JsonTest(unittest.TestCase):
    def test_json_document_holds_the_jsonl_records(self):
        for command, path in FILES.files:
            with self.subTest(path=path):
                document = json.loads(quarn(command, path, "--format=json").decode("utf-8"))
                self.assertEqual(document["file_type"], command)
                self.assertEqual(document["records"], quarn_records(command, path))
                for record in document["records"]:
                    for item in record.get("items", []):
                        self.assertIn(item["field"], record["fields"])


def legacy_fields(command, path):
    """The three programs' output decoded as CP932, split into its fields; the two characters
    backslash and n that stand for a line break become a line break."""
    program = {"directory": BOSTRAN, "cards": TAVIK, "addresses": RUMEL}[command]
    lines = run(program, path).decode("cp932").split("\n")
    assert lines.pop() == ""
    if command != "cards":
        lines.pop(0)  # the header line
    rows = []
    for line in lines:
        if command == "directory":
            kind, rest = line.split(",", 1)
            name, password = rest.rsplit(",", 1)
            fields = [kind.rstrip(" "), name, password]
        else:
            if line.endswith('",'):
                line = line[:-1]
            fields = line[1:-1].split('","')
        rows.append([field.replace("\\n", "\n") for field in fields])
    return rows


class SameTextAsTheProgramsTest(unittest.TestCase):
    def test_utf8_fields_equal_the_programs_output_decoded_as_cp932(self):
        for command, path in FILES.files:
            with self.subTest(path=path):
                legacy = legacy_fields(command, path)
                ours = rows_of(command, quarn_records(command, path))
                self.assertGreater(len(ours), 0)
                self.assertEqual(ours, legacy)


# The labels of TAVIK -v, by item type.
CARD_LABELS = ["会社名読み", "名前読み", "会社名", "名前", "電話番号", "所属", "役職", "郵便番号",
               "住所", "その他 1", "その他 2", "その他 3", "その他 4", "その他 5", "その他 6"]


def damaged_cards(rng):
    """Cards of any item types, repeated and falling, some with a last item that runs past the
    record's stated end, cut at a random point."""
    records = b""
    for _ in range(30):
        body = b""
        last = 0
        for _ in range(rng.randint(0, 6)):
            item_type = rng.choice([rng.randint(0, 255), rng.randint(0x10, 0x1E)])
            if item_type in (0x10, 0x11):
                payload = bytes(rng.choice(range(0xA1, 0xE0)) for _ in range(rng.randint(0, 9)))
            else:
                payload = device_text(rng, rng.randint(0, 9))
            last = 4 + len(payload)
            body += item(item_type, payload)
        short = rng.randint(1, last - 1) if last and rng.random() < 0.3 else 0
        records += struct.pack("<H", 2 + len(body) - short) + body
    data = bytes(62) + records + b"\0\0"
    return data[:rng.randint(62, len(data))]


def labelled_items(path):
    """TAVIK -v decoded as CP932: the type and text of each item, in file order."""
    items = []
    for line in run(TAVIK, "-v", path).decode("cp932").split("\n"):
        if not line:
            continue
        label, text = line.split(',"', 1)
        assert text.endswith('"'), line
        label = label.rstrip(" ")
        item_type = (int(label[4:6], 16) if label.startswith("[項目種")
                     else 0x10 + CARD_LABELS.index(label))
        items.append((item_type, text[:-1].replace("\\n", "\n")))
    return items


class SameItemsAsTheCardProgramTest(unittest.TestCase):
    def test_items_equal_the_labelled_listing_also_of_damaged_files(self):
        with tempfile.TemporaryDirectory() as work:
            for seed in range(8):
                path = os.path.join(work, f"damaged-{seed}.qdm")
                with open(path, "wb") as out:
                    out.write(damaged_cards(random.Random(seed)))
                with self.subTest(seed=seed):
                    # Damage may leave too little of a card file for identify: --force.
                    result = subprocess.run([QUARN, "cards", "--force", "--format=jsonl", path],
                                            capture_output=True, check=False)
                    self.assertIn(result.returncode, (0, 2))
                    ours = [(item["type"], item["text"])
                            for line in result.stdout.decode("utf-8").splitlines()
                            for item in json.loads(line)["items"]]
                    self.assertEqual(ours, labelled_items(path))


class JapaneseHeaderTest(unittest.TestCase):
    """--header=ja names the columns as the device's own programs do: the header lines of the
    directory and address programs, the labels of the card program, in CP932 as they write
    them and in UTF-8."""

    def test_names_are_the_programs_own(self):
        with tempfile.TemporaryDirectory() as work:
            cards = os.path.join(work, "cards.qdm")
            with open(cards, "wb") as out:  # one card with an item of each type, 0x1F too
                out.write(bytes(62) + struct.pack("<H", 2 + 16 * 4)
                          + b"".join(item(t, b"") for t in range(0x10, 0x20)) + b"\0\0")
            directory = os.path.join(SAMPLES, "FILENAME.QDM")
            addresses = os.path.join(SAMPLES, "ADDRESS.QDM")
            labels = [line.split(",", 1)[0].rstrip(" ")
                      for line in run(TAVIK, "-v", cards).decode("cp932").split("\n") if line]
            legacy = {
                "directory": (directory, [title.rstrip(" ") for title in
                                          run(BOSTRAN, directory).split(b"\n")[0].decode("cp932")
                                          .split(",")]),
                "cards": (cards, [label.strip("[]") for label in labels]),
                "addresses": (addresses, run(RUMEL, addresses).split(b"\n")[0].decode("cp932")
                              .split(",")),
            }
            for command, (path, names) in legacy.items():
                with self.subTest(command=command):
                    # The card file's item of type 0x1F reads as damage: --force, status 2.
                    result = subprocess.run([QUARN, command, "--force", "--header=ja", "-f", "tsv",
                                             "--encoding=cp932", path], capture_output=True)
                    self.assertEqual(result.stdout.split(b"\n")[0].decode("cp932").split("\t"),
                                     names)
                    utf8 = subprocess.run([QUARN, command, "--force", "--header=ja", path],
                                          capture_output=True).stdout
                    self.assertEqual(next(csv.reader(io.StringIO(utf8.decode("utf-8")))), names)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=1)
