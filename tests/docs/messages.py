#!/usr/bin/env python3
"""The table of messages (docs/messages.tsv) against the program's texts and
the manual page.

Every text of a message in the program's sources (a string literal with a
word and a blank in it, adjacent literals joined as the compiler joins them,
the usage text aside) must stand in a row of the table, and every row's
fixed parts must stand in the sources, so that a new message without a row,
or a row whose message has gone, fails. The manual page's DIAGNOSTICS is
made from the table: it must be what --write-man makes.

    messages.py SOURCE_DIR              check
    messages.py SOURCE_DIR --write-man  rewrite the manual page's DIAGNOSTICS
"""
import csv
import pathlib
import re
import sys

source_dir = pathlib.Path(sys.argv[1])
write_man = "--write-man" in sys.argv[2:]
table_path = source_dir / "docs" / "messages.tsv"
man_path = source_dir / "docs" / "meldor.1"
failures = []


def fail(text):
    failures.append(text)
    print("FAIL: " + text)


# --- the table ----------------------------------------------------------------

with open(table_path, encoding="utf-8", newline="") as file:
    rows = list(csv.reader(file, delimiter="\t", quoting=csv.QUOTE_NONE))
if not rows or rows[0] != ["message", "gloss", "action"]:
    fail("the table's first line must be message<TAB>gloss<TAB>action")
rows = rows[1:]
for number, row in enumerate(rows, 2):
    if len(row) != 3 or not all(cell.strip() for cell in row):
        fail("line %d of the table: three cells, none empty: %r" % (number, row))
messages = [row[0] for row in rows if row]
for message in sorted({m for m in messages if messages.count(m) > 1}):
    fail("the table has the message twice: %r" % message)

# --- the program's texts ---------------------------------------------------------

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
    static_asserts and the usage text left out."""
    code = path.read_text(encoding="latin-1")
    code = re.sub(r"//[^\n]*", "", code)
    code = re.sub(r"^\s*#\s*include[^\n]*", "", code, flags=re.M)
    code = re.sub(r"static_assert\([^;]*;", "", code, flags=re.S)
    code = re.sub(r"usage_lines\s*=\s*\{.*?\};", "", code, flags=re.S)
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


product = sorted(
    list((source_dir / "driver").glob("*.cpp")) + list((source_dir / "sources").glob("*.[ch]pp")) +
    list((source_dir / "platform").glob("*.[ch]pp")) + list((source_dir / "hosts").glob("*/*.cpp")))
pieces = []
for path in product:
    for text in source_texts(path):
        for piece in text.split("\n"):
            if re.search(r"[^\W\d_]{3}", piece) and " " in piece:
                pieces.append((path.relative_to(source_dir), piece))
all_text = "\n".join(text for path in product for text in source_texts(path))

# The values that a variable part takes where the program itself fills it
# in: the texts of those values are no messages of their own.
VARIABLE_VALUES = {"manual": ["man meldor", "README.txt"],
                   "what": ["Adresse", "Adresse oder Zelle", "Name", "words oder bytes"]}


def filled_in(message):
    """The message with each of its known variables' values put in."""
    forms = [message]
    for name, values in VARIABLE_VALUES.items():
        if "{%s}" % name in message:
            forms += [message.replace("{%s}" % name, value) for value in values]
    return forms


known = [form for message in messages for form in filled_in(message)]
for path, piece in pieces:
    if not any(piece in form for form in known):
        fail("%s: %r is in no row of docs/messages.tsv" % (path, piece))
# Each word of a row's fixed parts is in the program's texts (the
# "meldor: " of a failure is the report's own, put in front by the host).
for message in messages:
    for part in re.split(r"\{[a-z_]+\}", re.sub(r"^meldor: ", "", message)):
        for word in part.split():
            word = word.strip(':;,."')
            if word and word not in all_text:
                fail("the row %r: %r is in none of the program's texts" % (message, word))

# --- the manual page's DIAGNOSTICS ---------------------------------------------------

ROFF_CHARACTERS = {"ä": r"\(:a", "ö": r"\(:o", "ü": r"\(:u", "Ä": r"\(:A", "Ö": r"\(:O",
                   "Ü": r"\(:U", "ß": r"\(ss", '"': r"\(dq", "-": r"\-"}


def roff(text):
    text = text.replace("\\", r"\e")
    text = "".join(ROFF_CHARACTERS.get(c, c) for c in text)
    if any(ord(c) > 127 for c in text):
        fail("a character the manual page cannot show: %r" % text)
    return ("\\&" + text) if text[:1] in (".", "'") else text


def diagnostics():
    lines = [
        ".SH DIAGNOSTICS",
        "The messages are German.",
        "Each is listed here as the screen shows it, with what it means and what to",
        "do; a name in braces stands for a part that changes, such as a file name or",
        "a number.",
        "A message that continues the line of a progress text begins there with a",
        "blank.",
    ]
    lines.append(".nh")
    for message, gloss, action in rows:
        lines += [".TP", '.B "%s"' % roff(message.strip()), roff(gloss)]
        if action != "None.":
            lines += [".br", roff("What to do: " + action)]
    lines.append(".hy")
    return "\n".join(lines) + "\n"


man = man_path.read_text(encoding="utf-8")
made = diagnostics()
if "@DIAGNOSTICS@\n" in man:
    current = "@DIAGNOSTICS@\n"
else:
    match = re.search(r"^\.SH DIAGNOSTICS\n.*?(?=^\.SH )", man, re.M | re.S)
    current = match.group(0) if match else None
if write_man:
    if current is None:
        sys.exit("the manual page has no DIAGNOSTICS section nor @DIAGNOSTICS@ to replace")
    man_path.write_text(man.replace(current, made), encoding="utf-8")
    print("wrote the DIAGNOSTICS of %s" % man_path)
elif current != made:
    fail("the manual page's DIAGNOSTICS is not made from docs/messages.tsv: "
         "run tests/docs/messages.py . --write-man")

print("%d messages in the table; %d texts of the program; %d failed" %
      (len(messages), len(pieces), len(failures)))
sys.exit(1 if failures else 0)
