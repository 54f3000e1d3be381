#!/usr/bin/env python3
"""quarn's CSV and TSV opened in LibreOffice Calc, with --escape-formulas and without.

Fields that start with =, +, - or @ go into a card file; quarn exports it; LibreOffice (headless)
opens each export as a spreadsheet and saves the values of its cells as CSV. Without the
option Calc runs the formulas (so the test shows that it reads them as such); with it every
cell holds the text that quarn wrote, a leading ' included, and no formula is run.

    spreadsheet_formulas.py QUARN QDMBUILD SOFFICE
"""

import csv
import os
import subprocess
import sys
import tempfile

FIELDS = ["=1+1", "+81 3", "@SUM(1;2)", "-2+3", '=HYPERLINK("http://example.com")']
# The card items, from the name on, that hold the fields.
DESCRIPTION = "zeros 62 record { %s } u16 0\n" % " ".join(
    'item 0x%x "%s"' % (0x13 + i, field.replace('"', '\\"')) for i, field in enumerate(FIELDS))
NAME_COLUMN = 3
# What Calc makes of the first field when it runs it.
EVALUATED = "2"
# Calc's filter options: field separator, text delimiter, UTF-8, from line 1.
SEPARATORS = {"csv": 44, "tsv": 9}


def calc_cells(soffice, path, separator, work):
    """The rows of `path` as LibreOffice Calc shows them: opened as a spreadsheet, saved as the
    values of its cells."""
    out = os.path.join(work, "calc")
    options = f"{separator},34,76,1"
    subprocess.run([soffice, "--headless", "--norestore",
                    f"-env:UserInstallation=file://{work}/profile",
                    f"--infilter=CSV:{options}",
                    "--convert-to", f"csv:Text - txt - csv (StarCalc):44,34,76,1",
                    "--outdir", out, path],
                   check=True, capture_output=True, env=dict(os.environ, HOME=work))
    with open(os.path.join(out, os.path.splitext(os.path.basename(path))[0] + ".csv"),
              encoding="utf-8", newline="") as f:
        return list(csv.reader(f))


def main():
    quarn, qdmbuild, soffice = sys.argv[1:4]
    failures = []
    with tempfile.TemporaryDirectory() as work:
        description = os.path.join(work, "cards.desc")
        cards = os.path.join(work, "cards.qdm")
        with open(description, "w", encoding="utf-8") as f:
            f.write(DESCRIPTION)
        subprocess.run([qdmbuild, description, cards], check=True)
        for fmt, separator in SEPARATORS.items():
            for escape in (False, True):
                export = os.path.join(work, f"cards{'-escaped' if escape else ''}.{fmt}")
                args = [quarn, "cards", "-f", fmt, "-o", export, cards]
                if escape:
                    args.insert(2, "--escape-formulas")
                subprocess.run(args, check=True)
                cells = calc_cells(soffice, export, separator, work)[1]
                shown = cells[NAME_COLUMN:NAME_COLUMN + len(FIELDS)]
                expected = ["'" + field for field in FIELDS] if escape else None
                label = f"{fmt} {'with' if escape else 'without'} --escape-formulas"
                if escape and shown != expected:
                    failures.append(f"{label}: Calc shows {shown}, not the text {expected}")
                if not escape and shown[0] != EVALUATED:
                    failures.append(f"{label}: Calc shows {shown[0]!r}, not the formula's "
                                    f"value {EVALUATED!r}: the test no longer shows the danger")
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
