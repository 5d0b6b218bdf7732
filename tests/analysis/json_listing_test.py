#!/usr/bin/env python3
"""The JSON listing of programs against its schema and the analysis's rules.

    json_listing_test.py MELDOR SCHEMA [--real] FILE...

Runs MELDOR with MELDOR_LISTING=json on each file (a DAT file, a CODE.TXT or
a .BIN file) and checks that the document
  - is valid against SCHEMA;
  - holds every byte of the program in exactly one line, the lines in order
    from address 4, their bytes together the program;
  - has `from` agree with `targets`: a code line's target that lies in a
    line names that code line in the line's `from`, and nothing else does;
  - names only places where a line starts, and references only code lines.
The files after --real are programs that a compiler wrote, for which also
  - no code line that runs is an UNKNOWN TOKEN;
  - every address that a LOOKTAB or LOOKTABBYTE of code reads starts a table
    line.
sample_013.DAT, when it is among them, has a table at 0055 whose bytes at
005a spell GOTO 0007: no line may lead from there.

Prints one line per fault and exits 1 when there is one.
"""
import json
import os
import pathlib
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "docs"))
import json_schema  # noqa: E402

faults = []


def fail(path, text):
    faults.append("%s: %s" % (path, text))
    print("FAIL: %s: %s" % (path, text))


def program_of(path):
    """The program bytes of a well-formed DAT, CODE.TXT or .BIN file."""
    data = path.read_bytes()
    if path.suffix.upper() == ".BIN":
        return list(data[4:])
    if path.name.upper() == "CODE.TXT":
        return [int(v) for v in data.split()]
    lines = data.split(b"\r\n")
    count = int(lines[1])
    values = []
    for line in lines[2:]:
        values += [int(v) for v in line.split()]
        if len(values) >= count:
            break
    values += [0] * (count - len(values))
    return [v & 0xFF for v in values[:count]]


def listing_of(meldor, path):
    environment = dict(os.environ, MELDOR_LISTING="json", LC_ALL="C")
    run = subprocess.run([meldor, path.name], cwd=path.parent, env=environment,
                         capture_output=True, timeout=60, check=False)
    if run.returncode != 0:
        fail(path, "status %d" % run.returncode)
    return json.loads(run.stdout.decode("utf-8"))


def check_lines(path, program, listing):
    lines = listing["lines"]
    address, together = 4, []
    for line in lines:
        if line["address"] != address:
            fail(path, "a line starts at %04x, not at %04x" % (line["address"], address))
            return
        address += len(line["bytes"])
        together += line["bytes"]
    if together != program:
        fail(path, "the lines' bytes are not the program's")


def holder(lines, address):
    for line in lines:
        if line["address"] <= address < line["address"] + len(line["bytes"]):
            return line
    return None


def check_links(path, listing):
    lines = listing["lines"]
    expected = {line["address"]: [] for line in lines}
    for line in lines:
        if "targets" in line and line["kind"] != "code":
            fail(path, "the %s line at %04x has targets" % (line["kind"], line["address"]))
        for target in line.get("targets", []):
            held = holder(lines, target)
            if held is not None:
                expected[held["address"]].append(line["address"])
    for line in lines:
        if line["from"] != expected[line["address"]]:
            fail(path, "the line at %04x is led to from %r, not %r"
                 % (line["address"], line["from"], expected[line["address"]]))
    starts = {line["address"] for line in lines}
    for name in listing["names"]:
        if "address" in name and name["address"] not in starts:
            fail(path, "the name %s stands where no line starts" % name["name"])
    kinds = {line["address"]: line["kind"] for line in lines}
    for cell, uses in listing["references"].items():
        for use in uses:
            if kinds.get(use["address"]) != "code":
                fail(path, "%s is used by %04x, which is no code line" % (cell, use["address"]))


def check_real_program(path, listing):
    lines = listing["lines"]
    tables = {line["address"] for line in lines if line["kind"] == "table"}
    for line in lines:
        if line["kind"] != "code":
            continue
        if line["text"].startswith("UNKNOWN TOKEN"):
            fail(path, "the code line at %04x is %s" % (line["address"], line["text"]))
        if line["text"].startswith("LOOKTAB"):
            for target in line["targets"]:
                if 4 <= target < 4 + sum(len(x["bytes"]) for x in lines) and target not in tables:
                    fail(path, "the table that %04x reads does not start a table line"
                         % line["address"])
    if path.name == "sample_013.DAT":
        table = holder(lines, 0x005A)
        if table is None or table["kind"] != "table" or any(0x005A in l["from"] for l in lines):
            fail(path, "the table bytes at 005a lead somewhere")
        if holder(lines, 0x0007)["from"]:
            fail(path, "the line at 0007 is led to")


def main():
    meldor, schema_path = os.path.abspath(sys.argv[1]), sys.argv[2]
    with open(schema_path, encoding="utf-8") as file:
        schema = json.load(file)
    for keyword in json_schema.unknown_keywords(schema):
        fail(schema_path, "the schema uses %s, which the validator does not check" % keyword)
    real = False
    for argument in sys.argv[3:]:
        if argument == "--real":
            real = True
            continue
        path = pathlib.Path(argument).resolve()
        listing = listing_of(meldor, path)
        for fault in json_schema.validate(schema, listing):
            fail(path, fault)
        check_lines(path, program_of(path), listing)
        check_links(path, listing)
        if real:
            check_real_program(path, listing)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
