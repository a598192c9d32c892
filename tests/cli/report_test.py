#!/usr/bin/env python3
"""kvistra-cli --report: the report of the example file is the reviewed one,
every report is valid against docs/kvistra-report.schema.json, and the report's
changes hold the error list's texts, each once and in order.

Every change stands where it says: its corrected row is its `after`, and
the source row of a change of the rules for rows is its `before`. In strict
mode (the example, and a small 5.5 export whose save encoding strict mode
chooses on a second pass) the strict rules' changes come with their ids.

report_test.py KVISTRA_CLI SCHEMA EXAMPLE EXPECTED STRICT_FIXTURE
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

import jsonschema

cli, schema_path, example, expected_path, strict_fixture = sys.argv[1:6]
with open(schema_path, encoding="utf-8") as f:
    schema = json.load(f)
validator = jsonschema.Draft202012Validator(schema)
failures = []


def fail(message):
    failures.append(message)
    print("FAIL:", message)


def run(args, cwd):
    return subprocess.run([cli] + args, cwd=cwd, capture_output=True, env=dict(os.environ, LC_ALL="C"))


def valid(report, what):
    errors = sorted(validator.iter_errors(report), key=lambda e: list(e.path))
    for e in errors[:5]:
        fail(f"{what}: {'/'.join(map(str, e.path))}: {e.message}")
    return not errors


def lines(path, encoding="utf-8-sig"):
    with open(path, encoding=encoding, newline="") as f:
        return f.read().split("\r\n")


def shape(row):
    """A row without the blanks between its parts."""
    return " ".join(row.split())


def error_texts(path):
    with open(path, encoding="cp1252") as f:
        return [m.group(1) for m in re.finditer(r"^Rad: \d+  Felkod: (.*)$", f.read(), re.M)]


def placed(what, changes, source, corrected):
    """Each change's rows are the rows of the files it names."""
    for c in changes:
        where = f"{what}: {c['rule']} at source row {c['sourceRow']}"
        if c["rule"] == "unnamed":
            fail(where + ": a change no rule named")
        if c["correctedRow"] is not None and corrected[c["correctedRow"] - 1] != c["after"]:
            fail(f"{where}: corrected row {c['correctedRow']} is {corrected[c['correctedRow'] - 1]!r}, not {c['after']!r}")
        if c["sourceRow"] is not None and c["before"] is not None and not c["rule"].startswith("strict-") \
                and shape(source[c["sourceRow"] - 1]) != shape(c["before"]):
            fail(f"{where}: the source row is {source[c['sourceRow'] - 1]!r}, not {c['before']!r}")


    # A row that is written has its corrected row, unless a strict rule
    # changed it again (that rule's change has it).
    again = {(c["sourceRow"], c["before"]) for c in changes if c["rule"].startswith("strict-")}
    for c in changes:
        if c["after"] is not None and c["correctedRow"] is None and (c["sourceRow"], c["after"]) not in again:
            fail(f"{what}: {c['rule']} at source row {c['sourceRow']}: {c['after']!r} has no corrected row")


def counted(what, file):
    counts = {}
    for c in file["changes"]:
        for rule in [c["rule"]] + c.get("laterRules", []):
            counts[rule] = counts.get(rule, 0) + 1
    if counts != file["rules"]:
        fail(f"{what}: the counts per rule {file['rules']} are not the changes' {counts}")


with tempfile.TemporaryDirectory() as work:
    shutil.copy(example, os.path.join(work, "holger-export.ged"))
    with open(os.path.join(work, "tom.ged"), "w"):
        pass

    # The example with its error list: compared with the reviewed report.
    r = run(["--report", "report.json", "--errorlist", "holger-export.ged"], work)
    if r.returncode != 0:
        fail(f"exit {r.returncode}: {r.stderr.decode()}")
    with open(os.path.join(work, "report.json"), encoding="utf-8") as f:
        text = f.read()
    report = json.loads(text)
    valid(report, "example")
    with open(expected_path, encoding="utf-8") as f:
        expected = f.read()
    # The program's version is the build's.
    normal = re.sub(r'"version": "[^"]*", "files"', '"version": "X", "files"', text)
    if normal != expected:
        fail("the example's report differs from " + expected_path)
        print(normal)

    # Every text of the error list is in one change, in order.
    with open(os.path.join(work, "holger-export_Errorlist.txt"), encoding="cp1252") as f:
        entries = [m.group(1) for m in re.finditer(r"^Rad: \d+  Felkod: (.*)$", f.read(), re.M)]
    changes = report["files"][0]["changes"]
    noted = "".join(c["errorList"] for c in changes)
    if noted != "".join(entries):
        fail("the changes' error-list texts are not the error list's:\n" + noted + "\n" + "".join(entries))
    # Each change of the error list is a change of the report (a text
    # ", "-separated per change); the rows that go with a removed row are
    # counted in its text.
    if sum(1 for c in changes if c["errorList"]) > sum(e.count(", ") + e.count(" ,") for e in entries):
        fail("more changes with error-list text than changes in the error list")
    counted("example", report["files"][0])
    placed("example", changes, lines(example, "cp1252"), lines(os.path.join(work, "holger-exportCorr_UTF-8.ged")))

    # Strict mode: the example and the small 5.5 export, saved as UTF-8 so
    # that the rows can be read back.
    shutil.copy(strict_fixture, os.path.join(work, "strikt.ged"))
    for name, encoding, output, strict_rules in [
            ("holger-export.ged", "cp1252", "holger-exportCorr_UTF-8.ged", {"strict-date", "strict-header"}),
            ("strikt.ged", "utf-8", "strikt" + "Corr_UTF-8.ged",
             {"strict-date", "strict-header", "strict-email", "strict-event-value", "strict-nick", "strict-empty-note"})]:
        r = run(["--strict", "--save-encoding", "UTF-8", "--report", "strict.json", "--errorlist", name], work)
        if r.returncode != 0:
            fail(f"strict {name}: exit {r.returncode}: {r.stderr.decode()}")
            continue
        with open(os.path.join(work, "strict.json"), encoding="utf-8") as f:
            report = json.load(f)
        if not valid(report, "strict " + name):
            continue
        file = report["files"][0]
        if file["mode"] != "strict":
            fail(f"strict {name}: mode {file['mode']}")
        counted("strict " + name, file)
        placed("strict " + name, file["changes"], lines(os.path.join(work, name), encoding), lines(os.path.join(work, output)))
        missing = strict_rules - set(file["rules"])
        if missing:
            fail(f"strict {name}: no change of {sorted(missing)}")
        # Each error-list text once, by a change (a strict rule's text stands
        # where its record ended in the error list).
        listed = "".join(error_texts(os.path.join(work, name[:-4] + "_Errorlist.txt")))
        texts = [c["errorList"] for c in file["changes"] if c["errorList"]]
        for t in texts:
            if t not in listed:
                fail(f"strict {name}: {t!r} is not in the error list")
        if sum(map(len, texts)) != len(listed):
            fail(f"strict {name}: the changes' texts are not the error list's:\n{texts}\n{listed}")

    # Strict mode's own choice of ASCII or ANSEL: the 5.5 export is saved as
    # ANSEL, with a note. One whose only letter beyond ASCII is in a row that
    # goes is corrected a second time, as ASCII: the report holds the second
    # pass alone.
    with open(os.path.join(work, "ascii.ged"), "w", encoding="utf-8", newline="") as f:
        f.write("\r\n".join(["0 HEAD", "1 SOUR HOLGER", "1 GEDC", "2 VERS 5.5", "1 CHAR ANSEL", "0 @I1@ INDI",
                              "1 NAME Nils /Ek/", "1 _H8S Ökna", "1 BIRT", "2 DATE ca 1790", "0 @S1@ SUBM",
                              "1 NAME Nils Ek", "0 TRLR", ""]))
    for name, encoding, note in [("strikt.ged", "ANSEL", True), ("ascii.ged", "ASCII", False)]:
        r = run(["--strict", "--report", "-", name], work)
        report = json.loads(r.stdout)
        if not valid(report, "strict " + encoding):
            continue
        file = report["files"][0]
        keys = [(c["sourceRow"], c["rule"], c["before"], c["after"]) for c in file["changes"]]
        if file["saveEncoding"] != encoding or len(keys) != len(set(keys)):
            fail(f"strict {name}: saved as {file['saveEncoding']}, changes twice: {len(keys) - len(set(keys))}")
        counted("strict " + name, file)
        if note != any(c["rule"] == "save-encoding" and c["errorList"].startswith("Sparad som ANSEL") for c in file["changes"]):
            fail(f"strict {name}: the note of the save encoding")

    # Other runs: a dry run with the check to standard output, a file that
    # fails, a file that is skipped.
    shutil.copy(os.path.join(work, "holger-exportCorr_UTF-8.ged"), os.path.join(work, "kopiaCorr_UTF-8.ged"))
    r = run(["-n", "--check", "--report", "-", "holger-export.ged", "tom.ged", "kopiaCorr_UTF-8.ged"], work)
    if r.returncode != 1:
        fail(f"dry run: exit {r.returncode}")
    report = json.loads(r.stdout)
    if valid(report, "dry run"):
        files = report["files"]
        if [f["status"] for f in files] != ["done", "failed", "skipped"]:
            fail("dry run statuses: " + str([f["status"] for f in files]))
        if files[0]["written"] or not files[0]["check"]["before"]["problems"]:
            fail("dry run: written, or no findings")
        # The counts are those of the check's closing line.
        closing = re.search(r"^holger-export.ged: (\d+) fel, (\d+) varninga?r? -> (\d+) fel, (\d+) varninga?r?$", r.stderr.decode(), re.M)
        check = files[0]["check"]
        counts = [check["before"]["errors"], check["before"]["warnings"], check["after"]["errors"], check["after"]["warnings"]]
        if not closing or [int(g) for g in closing.groups()] != counts:
            fail(f"dry run: the counts {counts} are not the closing line's")
        if len(check["after"]["problems"]) != check["after"]["errors"] + check["after"]["warnings"]:
            fail("dry run: the problems are not the counts")
    if os.path.exists(os.path.join(work, "report.json.tmp")):
        fail("a temporary file is left")

sys.exit(1 if failures else 0)
