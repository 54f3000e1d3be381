#!/usr/bin/env python3
"""quarn's contacts read by the programs people import them into: the vCards by the vobject
library, ical.js, the khard address book (a scratch configuration over a folder of one card
per contact), abook and the CardDAV servers Radicale and Xandikos (each on 127.0.0.1 over a
scratch folder); the Google, address-label and Outlook CSV layouts by LibreOffice Calc. On the
samples, on generated files and on fixtures of free-item and address shapes, each contact is
checked field by field: every stored text of its record appears in some property or cell, and
every property uploaded to a server comes back.

check_consumers.py QUARN QDMBUILD QDMGEN SAMPLES_DIR CONSUMERS_DIR NODE SOFFICE
"""
import base64
import collections
import csv
import http.client
import json
import os
import re
import socket
import subprocess
import sys
import tempfile
import time
import unicodedata
import unittest
import xml.etree.ElementTree as ElementTree

import vobject

QUARN, QDMBUILD, QDMGEN, SAMPLES, CONSUMERS, NODE, SOFFICE = sys.argv[1:8]


EMPTY_RECORD = re.compile(r"quarn: .*: offset \d+: the record holds no text; no contact written")


def run(*args, env=None, warnings=False):
    """Standard output of a run that must succeed in silence; with `warnings`, quarn's
    warnings of records without text are allowed. quarn's messages are read in English,
    whatever the locale the tests run under."""
    env = dict(os.environ if env is None else env, LC_ALL="C.UTF-8")
    result = subprocess.run(args, capture_output=True, check=False, env=env,
                            stdin=subprocess.DEVNULL)
    messages = result.stderr.decode("utf-8", "replace").splitlines()
    if warnings:
        messages = [line for line in messages if not EMPTY_RECORD.fullmatch(line)]
    if result.returncode != 0 or messages:
        raise AssertionError(f"{args}: status {result.returncode}, {result.stderr!r}")
    return result.stdout


class Files:
    """(command, path) of the samples, of generated files and of the fixtures of free items and
    of the shapes whose mapping is a decision (companies, postal codes, joint names)."""

    def __init__(self):
        self.dir = tempfile.TemporaryDirectory()
        self.files = [("cards", os.path.join(SAMPLES, "MEISHI.QDM")),
                      ("addresses", os.path.join(SAMPLES, "ADDRESS.QDM"))]
        for command, kind in (("cards", "card"), ("addresses", "address")):
            path = os.path.join(self.dir.name, f"{kind}.qdm")
            run(QDMGEN, kind, "48K", "7", path)
            self.files.append((command, path))
            for fixture in ("free-items", "shapes"):
                path = os.path.join(self.dir.name, f"{fixture}-{command}.qdm")
                run(QDMBUILD, os.path.join(CONSUMERS, f"{fixture}-{command}.desc"), path)
                self.files.append((command, path))


FILES = Files()


def records_with_text(command, path):
    """The fields of each record that holds any text, as quarn's JSON lines give them."""
    lines = run(QUARN, command, "--format=jsonl", path).decode("utf-8").splitlines()
    records = [json.loads(line)["fields"] for line in lines]
    return [fields for fields in records if any(fields.values())]


def vcards(command, path, *options):
    return run(QUARN, command, *options, path, warnings=True).decode("utf-8")


# The label words that a telephone's TYPE says instead of its text.
LABEL_WORDS = ["携帯電話", "携帯", "ケータイ", "ケイタイ", "PHS", "Mobile", "Cell", "ファクシミリ",
               "ファックス", "ファクス", "FAX", "自宅", "Home", "会社", "勤務先", "Work", "Office",
               "電話番号", "電話", "TEL", "Phone", "℡", "E-mail", "Email", "Mail",
               "メールアドレス", "メール", "URL", "Web", "HP", "Homepage", "ホームページ"]
# Dashes of any width are left out: a postal code is written with one where it was stored
# without.
DASHES = str.maketrans({c: None for c in "-ー－‐‑‒–—―−"})


def normalised(text):
    return unicodedata.normalize("NFKC", text).casefold().translate(DASHES)


def tokens(text):
    """The pieces of a stored text that must appear in some property: the text in NFKC, label
    words left out, split at spaces, punctuation and 〒."""
    text = normalised(text)
    for word in sorted(LABEL_WORDS, key=len, reverse=True):
        text = text.replace(normalised(word), " ")
    # 〒 is the outputs' own mark of a postal code, which the postal code columns leave out.
    return [token for token in re.split(r"[\s:;,/、・()。「」〒]+", text) if token]


def strings(value):
    if isinstance(value, str):
        yield value
    elif isinstance(value, (list, tuple)):
        for part in value:
            yield from strings(part)
    elif isinstance(value, dict):
        for part in value.values():
            yield from strings(part)
    elif value is not None:
        for name in ("box", "extended", "street", "city", "region", "code", "country",
                     "family", "given", "additional", "prefix", "suffix"):
            if hasattr(value, name):
                yield from strings(getattr(value, name))


class Checks(unittest.TestCase):
    def assertHoldsEveryText(self, record, texts, where):
        card = "\0".join(normalised(text) for text in texts)
        for column, text in record.items():
            for token in tokens(text):
                self.assertIn(token, card, f"{where}: {column} {text!r}")


class VobjectTest(Checks):
    def test_every_card_parses_and_holds_its_record(self):
        for command, path in FILES.files:
            for form in ("vcard", "vcard4"):
                with self.subTest(path=path, format=form):
                    records = records_with_text(command, path)
                    cards = list(vobject.readComponents(vcards(command, path, "-f", form),
                                                        validate=True))
                    self.assertEqual(len(cards), len(records))
                    uids = set()
                    for record, card in zip(records, cards):
                        texts = []
                        for line in card.getChildren():
                            texts += strings(line.value)
                            texts += strings(line.params)
                        self.assertTrue(card.fn.value)
                        # One N: Radicale refuses a card with more.
                        self.assertEqual(len(card.contents.get("n", [])), 1)
                        uids.add(card.uid.value)
                        self.assertHoldsEveryText(record, texts, card.fn.value)
                    self.assertEqual(len(uids), len(cards), "UIDs differ")


class IcalJsTest(Checks):
    def test_every_card_parses_and_holds_its_record(self):
        for command, path in FILES.files:
            for form in ("vcard", "vcard4"):
                with self.subTest(path=path, format=form), tempfile.NamedTemporaryFile(
                        "w", suffix=".vcf", encoding="utf-8", newline="") as vcf:
                    vcf.write(vcards(command, path, "-f", form))
                    vcf.flush()
                    lines = run(NODE, os.path.join(CONSUMERS, "parse.mjs"), vcf.name)
                    cards = [json.loads(line) for line in lines.decode("utf-8").splitlines()]
                    records = records_with_text(command, path)
                    self.assertEqual(len(cards), len(records))
                    for record, card in zip(records, cards):
                        fn = [values for name, _, _, *values in card if name == "fn"]
                        self.assertEqual(len(fn), 1)
                        self.assertHoldsEveryText(record, list(strings(card)), fn[0][0])


def split_cards(text):
    return re.findall(r"BEGIN:VCARD\r\n.*?END:VCARD\r\n", text, re.S)


class KhardTest(unittest.TestCase):
    def test_a_folder_of_cards_lists_every_contact_with_its_details(self):
        for command, path in FILES.files:
            for form in ("vcard", "vcard4"):
                with self.subTest(path=path, format=form), tempfile.TemporaryDirectory() as home:
                    book = os.path.join(home, "book")
                    run(QUARN, command, "-f", form, "--output-dir", book, path, warnings=True)
                    config = os.path.join(home, "khard.conf")
                    with open(config, "w", encoding="utf-8") as out:
                        out.write(f"[addressbooks]\n[[quarn]]\npath = {book}\n")
                    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=home, XDG_CACHE_HOME=home)

                    def khard(*args):
                        out = run("khard", "-c", config, *args, "--parsable", env=env)
                        # Rows are tab-separated; "email" starts with a line saying what it
                        # searches for.
                        return [line.split("\t") for line in out.decode("utf-8").splitlines()
                                if "\t" in line]

                    text = vcards(command, path, "-f", form)
                    uids = {re.search(r"\r\nUID:(?:urn:uuid:)?([^\r]*)", card).group(1)
                            for card in split_cards(text)}
                    self.assertEqual({name[:-4] for name in os.listdir(book)}, uids)
                    self.assertEqual({row[0].removeprefix("urn:uuid:") for row in khard("list")},
                                     uids)
                    unfolded = text.replace("\r\n ", "")
                    emails = re.findall(r"\r\nEMAIL[^:]*:([^\r]*)", unfolded)
                    if emails:  # khard fails when it finds none
                        self.assertEqual(sorted(row[0] for row in khard("email")), sorted(emails))
                    numbers = re.findall(r"\r\nTEL[^:]*:([^\r]*)", unfolded)
                    if numbers:
                        self.assertEqual(sorted(row[0] for row in khard("phone")), sorted(numbers))


def abook_entries(vcf):
    """abook's reading of a vCard file: each entry's fields as bytes, by abook's names."""
    out = run("abook", "--convert", "--informat", "vcard", "--infile", vcf,
              "--outformat", "abook")
    entries = []
    for line in out.split(b"\n"):
        if re.fullmatch(rb"\[\d+\]", line):
            entries.append({})
        elif entries and b"=" in line:
            key, value = line.split(b"=", 1)
            entries[-1][key.decode()] = value
    return entries


def raw_properties(card):
    """The values of a card's properties as written, by name, parameters left out."""
    properties = {}
    for line in card.replace("\r\n ", "").split("\r\n"):
        name, _, value = line.partition(":")
        properties.setdefault(name.split(";")[0], []).append(value)
    return properties


# abook keeps a field's text as the vCard writes it, escapes included, and cuts it to a length
# of its own, 80 bytes for most fields.
ABOOK_FIELD = 80


class AbookTest(unittest.TestCase):
    def test_unfolded_cards_lose_no_field_that_abook_has(self):
        for command, path in FILES.files:
            with self.subTest(path=path), tempfile.NamedTemporaryFile(
                    "w", suffix=".vcf", encoding="utf-8", newline="") as vcf:
                text = vcards(command, path, "-f", "vcard", "--fold=none")
                self.assertNotIn("\r\n ", text)
                vcf.write(text)
                vcf.flush()
                cards = [raw_properties(card) for card in split_cards(text)]
                entries = abook_entries(vcf.name)
                self.assertEqual(len(entries), len(cards))
                for card, entry in zip(cards, entries):
                    expected = {"name": card["FN"][0], "email": ",".join(card.get("EMAIL", []))}
                    if "ADR" in card:
                        parts = re.split(r"(?<!\\);", card["ADR"][0])
                        expected.update(address=parts[2], city=parts[3], state=parts[4],
                                        zip=parts[5])
                    if "NOTE" in card:
                        expected["notes"] = card["NOTE"][0]
                    if "URL" in card:
                        expected["url"] = card["URL"][0]
                    for key, value in expected.items():
                        kept, written = entry.get(key, b""), value.encode()
                        self.assertTrue(written.startswith(kept), key)
                        self.assertGreaterEqual(len(kept), min(len(written), ABOOK_FIELD), key)
                    numbers = {number.encode() for number in card.get("TEL", [])}
                    phones = {entry[key] for key in ("phone", "workphone", "mobile", "fax")
                              if key in entry}
                    self.assertLessEqual(phones, numbers)
                    self.assertEqual(bool(phones), bool(numbers))


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


DAV = "{DAV:}"
CARDDAV = "{urn:ietf:params:xml:ns:carddav}"
MKCOL = """<?xml version="1.0" encoding="utf-8"?>
<D:mkcol xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:carddav"><D:set><D:prop>
<D:resourcetype><D:collection/><C:addressbook/></D:resourcetype></D:prop></D:set></D:mkcol>"""
PROPFIND = """<?xml version="1.0" encoding="utf-8"?>
<D:propfind xmlns:D="DAV:"><D:prop><D:getetag/></D:prop></D:propfind>"""
MULTIGET = """<?xml version="1.0" encoding="utf-8"?>
<C:addressbook-multiget xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:carddav">
<D:prop><D:getetag/><C:address-data/></D:prop>{hrefs}</C:addressbook-multiget>"""


class CardDavServer:
    """A CardDAV server started on a free port of 127.0.0.1 over a scratch folder, without
    authentication; the user's address books are made under `home`."""

    def __init__(self, name, home):
        self.name, self.home = name, home
        self.dir = tempfile.TemporaryDirectory()
        self.port = free_port()
        storage = os.path.join(self.dir.name, "storage")
        if name == "radicale":
            # A configuration of its own, so that the system's (/etc/radicale) plays no part.
            config = os.path.join(self.dir.name, "config")
            with open(config, "w", encoding="utf-8") as out:
                out.write(f"[server]\nhosts = 127.0.0.1:{self.port}\n[auth]\ntype = none\n"
                          f"[rights]\ntype = owner_only\n[storage]\nfilesystem_folder = "
                          f"{storage}\n[logging]\nlevel = warning\n")
            command = ["radicale", "--config", config]
        else:
            command = ["xandikos", "-d", storage, "-l", "127.0.0.1", "-p", str(self.port),
                       "--defaults"]
        self.log = open(os.path.join(self.dir.name, "log"), "w+b")
        self.process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=self.log,
                                        stderr=subprocess.STDOUT)
        deadline = time.monotonic() + 30
        while True:
            try:
                self.request("PROPFIND", "/", PROPFIND, {"Depth": "0"})
                break
            except OSError:
                if self.process.poll() is not None or time.monotonic() > deadline:
                    self.process.kill()
                    raise AssertionError(f"{name} did not start: {self.messages()}")
                time.sleep(0.1)

    def messages(self):
        self.log.seek(0)
        return self.log.read().decode("utf-8", "replace")

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=30)
        self.log.close()
        self.dir.cleanup()

    def request(self, method, path, body=b"", headers=None):
        """The status and body of one request, as user "quarn"."""
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=60)
        try:
            headers = dict(headers or {})
            headers["Authorization"] = "Basic " + base64.b64encode(b"quarn:quarn").decode()
            if isinstance(body, str):
                body = body.encode("utf-8")
                headers.setdefault("Content-Type", "application/xml; charset=utf-8")
            connection.request(method, path, body, headers)
            response = connection.getresponse()
            return response.status, response.read()
        finally:
            connection.close()

    def make_book(self, name):
        path = f"{self.home}{name}/"
        status, body = self.request("MKCOL", path, MKCOL)
        if status != 201:
            raise AssertionError(f"{self.name}: MKCOL {path}: {status} {body!r}")
        return path

    def put(self, path, vcf):
        status, _ = self.request("PUT", path, vcf, {"Content-Type": "text/vcard; charset=utf-8"})
        return status in (200, 201, 204)

    def cards(self, book):
        """The cards of the address book as a client syncs them: the members by PROPFIND, their
        data by an addressbook-multiget REPORT."""
        status, body = self.request("PROPFIND", book, PROPFIND, {"Depth": "1"})
        if status != 207:
            raise AssertionError(f"{self.name}: PROPFIND {book}: {status} {body!r}")
        hrefs = [href.text for href in ElementTree.fromstring(body).iter(DAV + "href")
                 if href.text.rstrip("/") != book.rstrip("/")]
        if not hrefs:
            return []
        query = MULTIGET.format(hrefs="".join(f"<D:href>{href}</D:href>" for href in hrefs))
        status, body = self.request("REPORT", book, query, {"Depth": "1"})
        if status != 207:
            raise AssertionError(f"{self.name}: REPORT {book}: {status} {body!r}")
        return [data.text for data in ElementTree.fromstring(body).iter(CARDDAV + "address-data")]


def unescaped(value):
    return re.sub(r"\\(.)", lambda m: "\n" if m.group(1) in "nN" else m.group(1), value)


STRUCTURED = {"N", "ADR", "ORG"}


def card_fields(card):
    """A card's properties as a multiset of (name, parameters, value components), the value
    unescaped and cut at its unescaped semicolons, so that a server's own folding, order and
    escaping count for nothing."""
    fields = collections.Counter()
    for line in card.replace("\r\n", "\n").replace("\n ", "").replace("\n\t", "").split("\n"):
        if not line or line in ("BEGIN:VCARD", "END:VCARD"):
            continue
        # The name and parameters end at the first colon outside a quoted parameter value.
        head = re.match(r'(?:[^:"]|"[^"]*")*', line).group(0)
        name, *params = re.findall(r'(?:[^;"]|"[^"]*")+', head)
        parameters = []
        for param in params:
            key, _, values = param.partition("=")
            parts = re.findall(r'"[^"]*"|[^,]+', values)
            parameters.append((key.upper(), tuple(sorted(part.strip('"').lower()
                                                         for part in parts))))
        value = line[len(head) + 1:]
        # Only the structured values have components; elsewhere a ";" may stand unescaped, as
        # vCard 4.0 allows, where a server writes it back escaped.
        parts = re.split(r"(?<!\\);", value) if name.upper() in STRUCTURED else [value]
        fields[(name.upper(), tuple(sorted(parameters)),
                tuple(unescaped(part) for part in parts))] += 1
    return fields


def uid_of(fields):
    return next(value[0] for (name, _, value) in fields if name == "UID")


def start_servers(test_class):
    """Radicale and Xandikos on loopback for the tests of `test_class`, stopped after them."""
    test_class.servers = []
    for name, home in (("radicale", "/quarn/"), ("xandikos", "/user/contacts/")):
        test_class.servers.append(CardDavServer(name, home))
        test_class.addClassCleanup(test_class.servers[-1].stop)


class CardDavTest(unittest.TestCase):
    """Every contact uploaded to each server, one .vcf of --output-dir a PUT as clients sync
    them, and to Radicale also as one file, which it takes whole into an address book; read
    back, the books hold each card once with every property as written."""

    maxDiff = None

    @classmethod
    def setUpClass(cls):
        start_servers(cls)

    def assertSameCards(self, server, book, written):
        returned = [card_fields(card) for card in server.cards(book)]
        self.assertEqual(len(returned), len(written), book)
        by_uid = {uid_of(fields): fields for fields in returned}
        for fields in written:
            uid = uid_of(fields)
            self.assertIn(uid, by_uid, f"{server.name} {book}")
            # As sorted lists, so that a failure shows the properties that differ.
            self.assertEqual(sorted(by_uid[uid].elements()), sorted(fields.elements()),
                             f"{server.name} {book} {uid}")

    def test_every_contact_uploaded_comes_back_whole(self):
        number = 0
        for server in self.servers:
            for command, path in FILES.files:
                for form in ("vcard", "vcard4"):
                    number += 1
                    with self.subTest(server=server.name, path=path, format=form), \
                            tempfile.TemporaryDirectory() as work:
                        folder = os.path.join(work, "cards")
                        run(QUARN, command, "-f", form, "--output-dir", folder, path,
                            warnings=True)
                        book = server.make_book(f"cards-{number}")
                        written, refused = [], []
                        for name in sorted(os.listdir(folder)):
                            with open(os.path.join(folder, name), "rb") as vcf:
                                data = vcf.read()
                            fields = card_fields(data.decode("utf-8"))
                            accepted = server.put(book + name, data)
                            (written if accepted else refused).append(fields)
                        self.assertEqual(len(written) + len(refused),
                                         len(records_with_text(command, path)))
                        # Radicale refuses a card with a second N, as vCard 4.0 wrote one for
                        # a reading.
                        self.assertEqual([uid_of(fields) for fields in refused], [],
                                         f"{server.name} refused cards")
                        self.assertSameCards(server, book, written)

    def test_a_whole_file_uploaded_to_radicale_comes_back_card_by_card(self):
        radicale = self.servers[0]
        for number, (command, path) in enumerate(FILES.files):
            for form in ("vcard", "vcard4"):
                with self.subTest(path=path, format=form):
                    text = vcards(command, path, "-f", form)
                    written = [card_fields(card) for card in split_cards(text)]
                    self.assertEqual(len(written), len(records_with_text(command, path)))
                    book = f"/quarn/whole-{form}-{number}/"
                    # Refused whole for any card that it would refuse.
                    self.assertTrue(radicale.put(book, text.encode("utf-8")),
                                    "Radicale refused the file")
                    self.assertSameCards(radicale, book, written)


def merged_run(form, paths, work):
    """convert --merge of `paths` into `work`: the text of contacts.vcf and the rows of
    merged.csv."""
    run(QUARN, "convert", "--merge", "-f", form, "-o", work, *paths, warnings=True)
    with open(os.path.join(work, "contacts.vcf"), encoding="utf-8", newline="") as vcf:
        text = vcf.read()
    with open(os.path.join(work, "merged.csv"), encoding="utf-8-sig", newline="") as merges:
        rows = list(csv.DictReader(merges))
    return text, rows


def kana_folded(text):
    """Hiragana as katakana: a merged contact keeps one of two readings that agree so."""
    return "".join(chr(ord(c) + 0x60) if "\u3041" <= c <= "\u3096" else c for c in text)


class MergedContactsTest(Checks):
    """convert --merge on the samples, on generated files and on the shapes: one card for each
    person, read by vobject, ical.js and khard and uploaded to both CardDAV servers; every text
    of every record in its person's card."""

    maxDiff = None

    @classmethod
    def setUpClass(cls):
        start_servers(cls)

    def check_run(self, form, files, number):
        with tempfile.TemporaryDirectory() as work:
            text, merges = merged_run(form, [path for _, path in files], work)
            cards = split_cards(text)
            joined = collections.Counter(row["uid"] for row in merges)
            total = sum(len(records_with_text(command, path)) for command, path in files)
            self.assertEqual(len(cards), total - sum(n - 1 for n in joined.values()))
            self.assertEqual(len(list(vobject.readComponents(text, validate=True))), len(cards))
            # ical.js
            vcf = os.path.join(work, "contacts.vcf")
            parsed = run(NODE, os.path.join(CONSUMERS, "parse.mjs"), vcf).decode("utf-8")
            self.assertEqual(len(parsed.splitlines()), len(cards))
            # Every text of a record joined is in its merged card, readings kana-folded.
            by_uid = {re.search(r"\r\nUID:(?:urn:uuid:)?([^\r]*)", card).group(1): card
                      for card in cards}
            self.assertEqual(len(by_uid), len(cards))
            for uid in joined:
                card = kana_folded(normalised(unescaped(by_uid[uid].replace("\r\n ", ""))))
                for row in merges:
                    if row["uid"] != uid:
                        continue
                    command = next(c for c, p in files if row["file"].endswith(os.path.basename(p)))
                    path = next(p for c, p in files if row["file"].endswith(os.path.basename(p)))
                    lines = run(QUARN, command, "--format=jsonl", path).decode("utf-8")
                    record = next(json.loads(line)["fields"] for line in lines.splitlines()
                                  if json.loads(line)["offset"] == int(row["offset"]))
                    for column, value in record.items():
                        for token in tokens(value):
                            self.assertIn(kana_folded(token), card, f"{uid}: {column} {value!r}")
            # khard over a folder of the merged cards, a file each.
            book = os.path.join(work, "book")
            os.mkdir(book)
            for uid, card in by_uid.items():
                with open(os.path.join(book, uid + ".vcf"), "w", encoding="utf-8",
                          newline="") as out:
                    out.write(card)
            config = os.path.join(work, "khard.conf")
            with open(config, "w", encoding="utf-8") as out:
                out.write(f"[addressbooks]\n[[quarn]]\npath = {book}\n")
            env = dict(os.environ, HOME=work, XDG_CONFIG_HOME=work, XDG_CACHE_HOME=work)
            listed = run("khard", "-c", config, "list", "--parsable", env=env).decode("utf-8")
            self.assertEqual({line.split("\t")[0].removeprefix("urn:uuid:")
                              for line in listed.splitlines() if "\t" in line}, set(by_uid))
            # Each card uploaded to each server comes back whole.
            for server in self.servers:
                book = server.make_book(f"merged-{form}-{number}")
                written = []
                for uid, card in by_uid.items():
                    self.assertTrue(server.put(book + uid + ".vcf", card.encode("utf-8")),
                                    f"{server.name} refused {uid}")
                    written.append(card_fields(card))
                returned = {uid_of(fields): fields
                            for fields in map(card_fields, server.cards(book))}
                self.assertEqual(len(returned), len(written), server.name)
                for fields in written:
                    self.assertEqual(sorted(returned[uid_of(fields)].elements()),
                                     sorted(fields.elements()), server.name)
            return text, merges

    def test_the_samples_give_one_card_for_yamada_taro(self):
        for form in ("vcard", "vcard4"):
            with self.subTest(format=form):
                text, merges = self.check_run(form, FILES.files[:2], f"samples")
                self.assertEqual(text.count("FN:山田　太郎"), 1)
                self.assertEqual(len(merges), 2)

    def test_every_file_together(self):
        for form in ("vcard", "vcard4"):
            with self.subTest(format=form):
                self.check_run(form, FILES.files, "all")


GOOGLE_HEADER = (["First Name", "Middle Name", "Last Name", "Phonetic First Name",
                  "Phonetic Middle Name", "Phonetic Last Name", "Name Prefix", "Name Suffix",
                  "Nickname", "File As", "Organization Name", "Organization Title",
                  "Organization Department", "Birthday", "Notes", "Photo", "Labels"] +
                 [f"E-mail {i} - {part}" for i in range(1, 4) for part in ("Label", "Value")] +
                 [f"Phone {i} - {part}" for i in range(1, 8) for part in ("Label", "Value")] +
                 ["Address 1 - " + part for part in ("Label", "Formatted", "Street", "City",
                                                      "PO Box", "Region", "Postal Code",
                                                      "Country", "Extended Address")] +
                 [f"Website {i} - {part}" for i in range(1, 3) for part in ("Label", "Value")])
ATENA_HEADER = ["姓", "名", "姓よみ", "名よみ", "敬称", "郵便番号", "都道府県", "市区町村", "番地",
                "建物名", "会社名", "部署", "役職", "電話", "携帯電話", "FAX", "メール", "連名1",
                "連名2", "連名3", "連名4", "連名5", "備考"]
# The columns of Microsoft's sample file for Outlook's import of contacts from CSV, in its order,
# and Outlook's Categories.
OUTLOOK_HEADER = ["First Name", "Middle Name", "Last Name", "Title", "Suffix", "Nickname",
                  "Given Yomi", "Surname Yomi", "E-mail Address", "E-mail 2 Address",
                  "E-mail 3 Address", "Home Phone", "Home Phone 2", "Business Phone",
                  "Business Phone 2", "Mobile Phone", "Car Phone", "Other Phone", "Primary Phone",
                  "Pager", "Business Fax", "Home Fax", "Other Fax", "Company Main Phone",
                  "Callback", "Radio Phone", "Telex", "TTY/TDD Phone", "IMAddress", "Job Title",
                  "Department", "Company", "Office Location", "Manager's Name",
                  "Assistant's Name", "Assistant's Phone", "Company Yomi", "Business Street",
                  "Business City", "Business State", "Business Postal Code",
                  "Business Country/Region", "Home Street", "Home City", "Home State",
                  "Home Postal Code", "Home Country/Region", "Other Street", "Other City",
                  "Other State", "Other Postal Code", "Other Country/Region", "Personal Web Page",
                  "Spouse", "Schools", "Hobby", "Location", "Web Page", "Birthday", "Anniversary",
                  "Notes", "Categories"]



def outlook_addresses(row, header):
    """The addresses of an Outlook row, its parts in the order a Japanese address writes them;
    none of another layout's."""
    if header != OUTLOOK_HEADER:
        return []
    return ["".join(row[header.index(f"{kind} {part}")]
                    for part in ("State", "City", "Street", "Postal Code"))
            for kind in ("Business", "Home")]


HEADERS = {"google": GOOGLE_HEADER, "atena": ATENA_HEADER, "outlook": OUTLOOK_HEADER}
# The layouts whose programs read UTF-8 only after a byte order mark.
MARKED = {"atena", "outlook"}
# Calc's CSV filter: comma, double quote, the character set, from line 1.
CALC_CHARSETS = {"utf-8": 76, "cp932": 64}


def calc_rows(paths, charset, work):
    """The rows of each CSV file as LibreOffice Calc reads them: opened as a spreadsheet in one
    run of Calc for all, saved as the values of its cells."""
    out = os.path.join(work, "calc")
    subprocess.run([SOFFICE, "--headless", "--norestore",
                    f"-env:UserInstallation=file://{work}/profile",
                    f"--infilter=CSV:44,34,{CALC_CHARSETS[charset]},1",
                    "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76,1",
                    "--outdir", out, *paths],
                   check=True, capture_output=True, env=dict(os.environ, HOME=work))
    rows = []
    for path in paths:
        with open(os.path.join(out, os.path.basename(path)), encoding="utf-8",
                  newline="") as saved:
            rows.append(list(csv.reader(saved)))
    return rows


class CalcLayoutTest(Checks):
    def test_every_contact_opens_in_its_row_with_every_text(self):
        # The Google layout in UTF-8; the address-label layout in its UTF-8 with a byte order
        # mark, and in code page 932 for the older programs; Outlook's in UTF-8 with the mark.
        variants = [("google", "utf-8", []), ("atena", "utf-8", []),
                    ("atena", "cp932", ["--encoding=cp932"]), ("outlook", "utf-8", [])]
        with tempfile.TemporaryDirectory() as work:
            for layout, charset, options in variants:
                paths = []
                for number, (command, path) in enumerate(FILES.files):
                    paths.append(os.path.join(work, f"{layout}-{charset}-{number}.csv"))
                    run(QUARN, command, f"--layout={layout}", *options, "-o", paths[-1], path,
                        warnings=True)
                with open(paths[0], "rb") as written:
                    self.assertEqual(written.read(3) == b"\xef\xbb\xbf",
                                     layout in MARKED and charset == "utf-8")
                header = HEADERS[layout]
                for (command, path), rows in zip(FILES.files,
                                                 calc_rows(paths, charset, work)):
                    with self.subTest(path=path, layout=layout, charset=charset):
                        self.assertEqual(rows[0], header)
                        records = records_with_text(command, path)
                        self.assertEqual(len(rows) - 1, len(records))
                        for record, row in zip(records, rows[1:]):
                            self.assertEqual(len(row), len(header))
                            # The address is cut into neighbouring columns, or in Outlook's
                            # into its parts, the prefecture last.
                            self.assertHoldsEveryText(
                                record, row + ["".join(row)] + outlook_addresses(row, header),
                                row[:3])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=1)
