#!/usr/bin/env python3
"""The tables of messages (docs/messages.tsv for meldor,
docs/meldor-as-messages.tsv for meldor-as) against the programs' texts and
their manual pages.

Every text of a message in a program's sources (a string literal with a
word and a blank in it, adjacent literals joined as the compiler joins them,
the usage and help texts aside) must stand in a row of its table, and every
row's fixed parts must stand in the sources, so that a new message without a
row, or a row whose message has gone, fails. Each manual page's DIAGNOSTICS
is made from its table: it must be what --write-man makes.

    messages.py SOURCE_DIR              check
    messages.py SOURCE_DIR --write-man  rewrite the manual pages' DIAGNOSTICS
"""
import csv
import pathlib
import re
import sys

source_dir = pathlib.Path(sys.argv[1])
write_man = "--write-man" in sys.argv[2:]
failures = []


def fail(text):
    failures.append(text)
    print("FAIL: " + text)


# The files of meldor-as among those of the product: its core, its run and
# its entries.
ASSEMBLER = ("assembler/*.cpp", "driver/assembler_run.cpp", "hosts/*/as_main.cpp",
             "hosts/*/output_files.cpp")
# The files that both programs' runs use.
SHARED = ("driver/text_file.cpp",)


def files(patterns):
    return {path for pattern in patterns for path in source_dir.glob(pattern)}


assembler_files = files(ASSEMBLER)
PROGRAMS = [
    {
        "name": "meldor",
        "table": "docs/messages.tsv",
        "man": "docs/meldor.1",
        "sources": sorted(files(("driver/*.cpp", "sources/*.[ch]pp", "platform/*.[ch]pp",
                                 "hosts/*/*.cpp")) - assembler_files),
        # The values that a variable part takes where the program itself
        # fills it in: the texts of those values are no messages of their own.
        "values": {"manual": ["man meldor", "README.txt"],
                   "what": ["Adresse", "Adresse oder Zelle", "Name",
                            "words, bytes oder addresses"]},
        "intro": [
            "A message that continues the line of a progress text begins there with a",
            "blank.",
        ],
    },
    {
        "name": "meldor-as",
        "table": "docs/meldor-as-messages.tsv",
        "man": "docs/meldor-as.1",
        "sources": sorted(assembler_files | files(SHARED)),
        "values": {"what": ["Zahl", "Adresse", "Zelle", "Text", "Systemvariable",
                            "ON, OFF oder Zahl"]},
        "intro": [],
    },
]

LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
ESCAPE = re.compile(r"\\(x[0-9A-Fa-f]{1,2}|[0-7]{1,3}|.)")
SIMPLE_ESCAPES = {"n": "\n", "r": "\r", "t": "\t", '"': '"', "\\": "\\", "'": "'", "0": "\0"}


def text_of(literal):
    """A C++ literal's bytes, as the characters of code page 437 they are."""
    def byte(match):
        code = match.group(1)
        if code.startswith("x"):
            return bytes([int(code[1:], 16)]).decode("cp437")
        return SIMPLE_ESCAPES.get(code, code)
    return ESCAPE.sub(byte, literal)


def source_texts(path):
    """The joined string literals of a C++ file, comments, #include lines,
    static_asserts and the usage and help texts left out."""
    code = path.read_text(encoding="latin-1")
    code = re.sub(r"//[^\n]*", "", code)
    code = re.sub(r"^\s*#\s*include[^\n]*", "", code, flags=re.M)
    code = re.sub(r"static_assert\([^;]*;", "", code, flags=re.S)
    code = re.sub(r"usage_lines\s*=\s*\{.*?\};", "", code, flags=re.S)
    code = re.sub(r"help_text\s*=[^;]*;", "", code, flags=re.S)
    texts, joined, end = [], None, None
    for match in LITERAL.finditer(code):
        if joined is not None and code[end:match.start()].strip() == "":
            joined += text_of(match.group(1))
        else:
            if joined is not None:
                texts.append(joined)
            joined = text_of(match.group(1))
        end = match.end()
    if joined is not None:
        texts.append(joined)
    return texts


ROFF_CHARACTERS = {"ä": r"\(:a", "ö": r"\(:o", "ü": r"\(:u", "Ä": r"\(:A", "Ö": r"\(:O",
                   "Ü": r"\(:U", "ß": r"\(ss", '"': r"\(dq", "-": r"\-"}


def roff(text):
    text = text.replace("\\", r"\e")
    text = "".join(ROFF_CHARACTERS.get(c, c) for c in text)
    if any(ord(c) > 127 for c in text):
        fail("a character the manual page cannot show: %r" % text)
    return ("\\&" + text) if text[:1] in (".", "'") else text


def check(program):
    table = program["table"]

    # --- the table ---------------------------------------------------------------
    with open(source_dir / table, encoding="utf-8", newline="") as file:
        rows = list(csv.reader(file, delimiter="\t", quoting=csv.QUOTE_NONE))
    if not rows or rows[0] != ["message", "gloss", "action"]:
        fail("%s: the first line must be message<TAB>gloss<TAB>action" % table)
    rows = rows[1:]
    for number, row in enumerate(rows, 2):
        if len(row) != 3 or not all(cell.strip() for cell in row):
            fail("line %d of %s: three cells, none empty: %r" % (number, table, row))
    messages = [row[0] for row in rows if row]
    for message in sorted({m for m in messages if messages.count(m) > 1}):
        fail("%s has the message twice: %r" % (table, message))

    # --- the program's texts -----------------------------------------------------
    product = program["sources"]
    pieces = []
    for path in product:
        for text in source_texts(path):
            for piece in text.split("\n"):
                if re.search(r"[^\W\d_]{3}", piece) and " " in piece:
                    pieces.append((path.relative_to(source_dir), piece))
    all_text = "\n".join(text for path in product for text in source_texts(path))

    def filled_in(message):
        """The message with each of its known variables' values put in."""
        forms = [message]
        for name, values in program["values"].items():
            if "{%s}" % name in message:
                forms += [message.replace("{%s}" % name, value) for value in values]
        return forms

    known = [form for message in messages for form in filled_in(message)]
    for path, piece in pieces:
        if not any(piece in form for form in known):
            fail("%s: %r is in no row of %s" % (path, piece, table))
    # Each word of a row's fixed parts is in the program's texts (the
    # "meldor: " of a failure is the report's own, put in front by the host).
    for message in messages:
        for part in re.split(r"\{[a-z_]+\}", re.sub(r"^%s: " % program["name"], "", message)):
            for word in part.split():
                word = word.strip(':;,."')
                if word and word not in all_text:
                    fail("%s, the row %r: %r is in none of the program's texts" %
                         (table, message, word))

    # --- the manual page's DIAGNOSTICS -------------------------------------------
    lines = [
        ".SH DIAGNOSTICS",
        "The messages are German.",
        "Each is listed here as the screen shows it, with what it means and what to",
        "do; a name in braces stands for a part that changes, such as a file name or",
        "a number.",
    ] + program["intro"]
    lines.append(".nh")
    for message, gloss, action in rows:
        lines += [".TP", '.B "%s"' % roff(message.strip()), roff(gloss)]
        if action != "None.":
            lines += [".br", roff("What to do: " + action)]
    lines.append(".hy")
    made = "\n".join(lines) + "\n"

    man_path = source_dir / program["man"]
    man = man_path.read_text(encoding="utf-8")
    if "@DIAGNOSTICS@\n" in man:
        current = "@DIAGNOSTICS@\n"
    else:
        match = re.search(r"^\.SH DIAGNOSTICS\n.*?(?=^\.SH )", man, re.M | re.S)
        current = match.group(0) if match else None
    if write_man:
        if current is None:
            sys.exit("%s has no DIAGNOSTICS section nor @DIAGNOSTICS@ to replace" % man_path)
        man_path.write_text(man.replace(current, made), encoding="utf-8")
        print("wrote the DIAGNOSTICS of %s" % man_path)
    elif current != made:
        fail("the DIAGNOSTICS of %s are not made from %s: run tests/docs/messages.py . "
             "--write-man" % (program["man"], table))
    print("%s: %d messages in the table; %d texts of the program" %
          (program["name"], len(messages), len(pieces)))


for program in PROGRAMS:
    check(program)
print("%d failed" % len(failures))
sys.exit(1 if failures else 0)
