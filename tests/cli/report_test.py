#!/usr/bin/env python3
"""kvistra-cli --report: the report of the example file is the reviewed one,
every report is valid against docs/kvistra-report.schema.json, and the report's
changes hold the error list's texts, each once and in order.

report_test.py KVISTRA_CLI SCHEMA EXAMPLE EXPECTED
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

import jsonschema

cli, schema_path, example, expected_path = sys.argv[1:5]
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
    counts = report["files"][0]["rules"]
    for rule in counts:
        if counts[rule] != sum(1 for c in changes if c["rule"] == rule):
            fail(f"the count of {rule} is not the number of its changes")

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
