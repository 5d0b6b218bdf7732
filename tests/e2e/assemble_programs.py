#!/usr/bin/env python3
"""Every program back from its annotated listing, in each of the three
formats: meldor lists the program annotated, meldor-as assembles that
listing into a binary file, a CODE.TXT and a DAT file, and meldor reads each
of them back to the same image; the binary file holds the image behind its
four zero bytes. A DAT file that came from the compiler comes back byte for
byte unless it holds machine code for the system area or was edited by hand.

    assemble_programs.py MELDOR MELDOR_AS [--same-dat FILE]... FILE...

--same-dat names a DAT file that must come back byte for byte.
"""
import json
import os
import subprocess
import sys
import tempfile

meldor, meldor_as = sys.argv[1], sys.argv[2]
same_dat, programs = [], []
arguments = iter(sys.argv[3:])
for argument in arguments:
    if argument == "--same-dat":
        name = next(arguments)
        same_dat.append(name)
        programs.append(name)
    else:
        programs.append(argument)
failures = []


def fail(text):
    failures.append(text)
    print("FAIL: " + text)


def run(command, **environment):
    return subprocess.run(command, capture_output=True, timeout=60,
                          env={**os.environ, "LC_ALL": "C", **environment})


def image_of(path):
    """The program of a file as meldor reads it: every byte of its lines."""
    listed = run([meldor, path], MELDOR_LISTING="json")
    if listed.returncode != 0:
        return None
    document = json.loads(listed.stdout.decode("utf-8"))
    return bytes(byte for line in document["lines"] for byte in line["bytes"])


work = tempfile.mkdtemp()
dat_files = identical = 0
for number, program in enumerate(programs):
    name = os.path.basename(program)
    image = image_of(program)
    if image is None:
        fail("%s: meldor does not list it" % name)
        continue
    folder = os.path.join(work, str(number))
    os.mkdir(folder)
    listing = os.path.join(folder, "PROG.ANN")
    with open(listing, "wb") as out:
        out.write(run([meldor, program], MELDOR_LISTING="annotated").stdout)
    outputs = {"BIN": os.path.join(folder, "PROG.BIN"), "CODE.TXT": os.path.join(folder, "CODE.TXT"),
               "DAT": os.path.join(folder, "PROG.DAT")}
    for kind, output in outputs.items():
        assembled = run([meldor_as, "-o", output, listing])
        if assembled.returncode != 0:
            fail("%s into %s: status %d: %s" % (name, kind, assembled.returncode,
                                                 assembled.stderr.decode("cp437")[:400]))
            continue
        if image_of(output) != image:
            fail("%s into %s: another image" % (name, kind))
    with open(outputs["BIN"], "rb") as binary:
        if binary.read() != bytes(4) + image:
            fail("%s: the binary file is not the image behind four zero bytes" % name)
    if program.upper().endswith(".DAT"):
        dat_files += 1
        with open(program, "rb") as original, open(outputs["DAT"], "rb") as made:
            if original.read() == made.read():
                identical += 1
            elif program in same_dat:
                fail("%s: the DAT file differs from the one it came from" % name)

print("%d programs, each back from its annotated listing as a binary file, a CODE.TXT "
      "and a DAT file; %d of %d DAT files byte for byte" %
      (len(programs), identical, dat_files))
sys.exit(1 if failures else 0)
