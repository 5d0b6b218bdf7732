#!/usr/bin/env python3
"""Instructions per listing line, by stage, counted by callgrind.

  bench/line_stages.py MELDOR INPUT

MELDOR is a release build with debug information, so that each instruction
can be traced to the functions inlined around it:

  cmake -S . -B build/profile -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-g \\
      -DBUILD_TESTING=OFF && cmake --build build/profile --target meldor

INPUT is a program file (bench/make_program.cpp writes realistic ones). The
program runs once under valgrind's callgrind; each instruction of the
listing loop, and each call made from it with all that the call cost, counts
for the innermost function around it (as addr2line -i tells) that the table
of stages below names. Needs valgrind, addr2line (binutils) and python3.
"""
import collections
import os
import re
import subprocess
import sys
import tempfile

# Stage, and the functions whose code (with whatever they inline) belongs to
# it. The first match from the innermost function outwards decides.
STAGES = [
    ("decoding", r"decode_instruction|first_four_bytes|form_for|next_inline_text"),
    ("formatting: text", r"put_listing_line|put_operand"),
    ("formatting: address and bytes", r"put_line_frame"),
    ("loop and buffer", r"list_program|TextBuffer|line_room"),
]
LISTING = "list_program"


def parse(path):
    """Self cost and call cost by (function, instruction address)."""
    self_cost = collections.Counter()
    call_cost = collections.Counter()
    names = {}
    function = None
    last = 0
    call_follows = False
    summary = 0

    def name_of(spec):
        match = re.match(r"\((\d+)\)(?: (.*))?", spec)
        if not match:
            return spec
        if match.group(2) is not None:
            names[match.group(1)] = match.group(2)
        return names[match.group(1)]

    def position(text):
        nonlocal last
        if text == "*":
            return last
        if text[0] == "+":
            last += int(text[1:])
        elif text[0] == "-":
            last -= int(text[1:])
        else:
            last = int(text, 16) if text.startswith("0x") else int(text)
        return last

    with open(path) as profile:
        for line in profile:
            line = line.rstrip("\n")
            if line.startswith("fn="):
                function = name_of(line[3:])
            elif line.startswith(("cfn=", "cfni=")):
                name_of(line.split("=", 1)[1])
            elif line.startswith("calls="):
                call_follows = True
            elif line.startswith("summary:"):
                summary = int(line.split()[1])
            elif line and (line[0].isdigit() or line[0] in "+-*"):
                fields = line.split()
                place = position(fields[0])
                cost = int(fields[1]) if len(fields) > 1 else 0
                if call_follows:
                    call_cost[(function, place)] += cost
                    call_follows = False
                else:
                    self_cost[(function, place)] += cost
    return self_cost, call_cost, summary


def inline_chains(binary, addresses):
    """The functions around each address, innermost first."""
    with tempfile.TemporaryFile("w+") as listing:
        listing.write("\n".join("%x" % address for address in addresses))
        listing.seek(0)
        out = subprocess.run(["addr2line", "-a", "-f", "-i", "-C", "-e", binary], stdin=listing,
                             capture_output=True, text=True, check=True).stdout
    chains = {}
    current = None
    lines = out.splitlines()
    i = 0
    while i < len(lines):
        if lines[i].startswith("0x"):
            current = int(lines[i], 16)
            chains[current] = []
            i += 1
        else:
            chains[current].append(lines[i])
            i += 2  # the function, then its file and line
    return chains


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    binary, program = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as work:
        out = os.path.join(work, "callgrind.out")
        listing = subprocess.run(
            ["valgrind", "--tool=callgrind", "--dump-instr=yes", "--dump-line=no",
             "--callgrind-out-file=" + out, binary, program],
            capture_output=True, check=True).stdout
        self_cost, call_cost, summary = parse(out)
    lines = listing.count(b"\r\n") - listing.count(b"\r\n\r\n")  # without separator lines
    listed = {function for function, _ in self_cost if LISTING in function}
    places = sorted({place for table in (self_cost, call_cost) for function, place in table
                     if function in listed})
    chains = inline_chains(binary, places)
    totals = collections.Counter()
    for table in (self_cost, call_cost):
        for (function, place), cost in table.items():
            if function not in listed:
                continue
            stage = next((stage for around in chains.get(place, []) for stage, pattern in STAGES
                          if re.search(pattern, around)), "other")
            totals[stage] += cost
    in_listing = sum(totals.values())
    print("%s: %d instruction lines, %d instructions in all, %d in the listing"
          % (program, lines, summary, in_listing))
    for stage in [stage for stage, _ in STAGES] + ["other"]:
        if totals[stage]:
            print("  %-31s %6.1f a line" % (stage, totals[stage] / lines))
    print("  %-31s %6.1f a line" % ("the listing", in_listing / lines))


main()
