#!/usr/bin/env python3
"""The Windows program's upload under wine, against a controller played on a
pseudo-terminal that the wine prefix has as COM1: the whole transcript and
listing of a good upload, no answer, a transmission error, and Esc and
Ctrl-C on a console that wine keeps on a pseudo-terminal; a listing on such
a console, which leaves the cursor where it is at its end, also for a pager
and a batch file's echo after it; names and environment values on the
console.

    console_and_upload_test.py MELDOR_WINE PORTS_DIR EXAMPLES_DIR
"""
import fcntl
import os
import pty
import re
import select
import subprocess
import sys
import tempfile
import termios
import threading
import time

meldor, ports_dir, examples = sys.argv[1], sys.argv[2], sys.argv[3]
com1 = os.path.join(ports_dir, "COM1")

BANNER = (b"\r\nTarvix-Disassembler V2.00 QZ\r\n"
          b"Freie Software unter der MIT-Lizenz, ohne jede Gew\x84hrleistung.\r\n\r\n")
ASKING = b"Ich hole den EEPROM-Inhalt der \x81ber COM1 angeschlossenen C-Control.\r\n"
CONNECTING = b"Ich verbinde mit der C-Control."
IDENTIFIED = ASKING + CONNECTING + b" Fertig!\r\nIch lese den CCONTROL-Code.\r\n"
IDENTIFICATION = b"CCTRL-BASIC V1.1 (C) 1996\r"

failures = []


def check(name, condition, detail=""):
    print(("ok   " if condition else "FAIL ") + name)
    if not condition:
        print("     " + str(detail)[:2000])
        failures.append(name)


class Controller:
    """Plays the controller on the master side of a pseudo-terminal: answers
    each request byte with the reply given for it, and records the requests.
    With `chatter`, it sends a byte every 0.3 s after the first request, so
    that the reply never falls silent."""

    def __init__(self, replies, chatter=False, stale=b"", vanish_after=None):
        self.master, self.slave = pty.openpty()
        # The line as a serial port with nothing set: raw, no echo.
        attributes = termios.tcgetattr(self.slave)
        attributes[3] &= ~(termios.ECHO | termios.ICANON)
        termios.tcsetattr(self.slave, termios.TCSANOW, attributes)
        self.before = termios.tcgetattr(self.slave)
        if stale:  # bytes the port holds before the program opens it
            os.write(self.master, stale)
        self.replies = dict(replies)
        self.chatter = chatter
        # The adapter pulled out after this many bytes of the program reply.
        self.vanish_after = vanish_after
        self.requests = b""
        self.first_request = None
        self.stop = False
        if os.path.lexists(com1):
            os.remove(com1)
        os.symlink(os.ttyname(self.slave), com1)
        self.thread = threading.Thread(target=self.play, daemon=True)
        self.thread.start()

    def play(self):
        last_chatter = 0.0
        while not self.stop:
            ready, _, _ = select.select([self.master], [], [], 0.05)
            if ready:
                try:
                    data = os.read(self.master, 4096)
                except OSError:
                    return
                for byte in data:
                    if self.first_request is None:
                        self.first_request = time.monotonic()
                    self.requests += bytes([byte])
                    reply = self.replies.get(byte)
                    if reply and byte == 3 and self.vanish_after is not None:
                        os.write(self.master, reply[:self.vanish_after])
                        time.sleep(0.3)
                        os.close(self.master)
                        self.master = None
                        return
                    if reply:
                        os.write(self.master, reply)
            if self.chatter and self.first_request is not None and \
                    time.monotonic() - last_chatter > 0.3:
                os.write(self.master, b"x")
                last_chatter = time.monotonic()

    def finish(self):
        self.stop = True
        self.thread.join()
        after = termios.tcgetattr(self.slave) if self.master is not None else None
        os.remove(com1)
        if self.master is not None:
            os.close(self.master)
        os.close(self.slave)
        return after


STRICT = {"MELDOR_STATUS": "strict"}


def run_redirected(controller, argument="1", **environment):
    """Runs the program with its screen and listing in pipes."""
    result = subprocess.run([meldor, argument], stdin=subprocess.DEVNULL, capture_output=True,
                            timeout=30, env={**os.environ, "LC_ALL": "C", **environment})
    ended = time.monotonic()
    return result, ended, controller.finish() if controller else None


def listing_of_bin(program):
    """The listing of `program` from a BIN file, by the same program."""
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, "PROG.BIN"), "wb") as f:
            f.write(bytes(4) + program)
        result = subprocess.run([meldor, "PROG.BIN"], stdin=subprocess.DEVNULL,
                                capture_output=True, timeout=30, cwd=folder,
                                env=dict(os.environ, LC_ALL="C"))
    return result.stdout


def same_line_settings(before, after):
    # The speeds: the program gives the port its old settings (DCB) back,
    # but wine makes the terminal raw when it opens it and keeps that.
    return before[4:6] == after[4:6]


with open(os.path.join(examples, "DEMO.BIN"), "rb") as f:
    demo_program = f.read()[4:]
with open(os.path.join(examples, "DEMO.LST"), "rb") as f:
    demo_listing = f.read()

# A good upload: the listing equals the one of the same bytes from a file.
controller = Controller({1: IDENTIFICATION,
                         3: str(len(demo_program)).encode() + b"\r" + demo_program})
result, _, after = run_redirected(controller)
check("good upload: exit status 0", result.returncode == 0, result.returncode)
check("good upload: requests 01 then 03", controller.requests == b"\x01\x03", controller.requests)
check("good upload: transcript", result.stderr == BANNER + IDENTIFIED +
      str(len(demo_program)).encode() + b" Byte erfolgreich empfangen.\r\n\r\nProgrammende.\r\n",
      result.stderr)
check("good upload: listing", result.stdout == demo_listing, result.stdout)
check("good upload: line settings restored", same_line_settings(controller.before, after),
      (controller.before, after))

# Every byte value passes unchanged, flow-control characters included: the
# listing is that of the same bytes from a file.
every_byte = bytes([0x11, 0x13, 0x0D, 0x0A, 0x1A, 0x00, 0xFF, 0x7F, 0x1B, 0x03]) + bytes(range(256))
controller = Controller({1: IDENTIFICATION, 3: b"266\r" + every_byte})
result, _, _ = run_redirected(controller)
check("every byte value: transcript", result.stderr == BANNER + IDENTIFIED +
      b"266 Byte erfolgreich empfangen.\r\n\r\nProgrammende.\r\n", result.stderr)
expected_listing = listing_of_bin(every_byte)
check("every byte value: listing", result.stdout == expected_listing and result.stdout != b"",
      (result.stdout[:600], expected_listing[:600]))

# A byte the port holds from before is dropped when the port is opened.
controller = Controller({1: IDENTIFICATION,
                         3: str(len(demo_program)).encode() + b"\r" + demo_program}, stale=b"x")
result, _, _ = run_redirected(controller)
check("stale byte: transcript", result.stderr == BANNER + IDENTIFIED +
      str(len(demo_program)).encode() + b" Byte erfolgreich empfangen.\r\n\r\nProgrammende.\r\n",
      result.stderr)
check("stale byte: listing", result.stdout == demo_listing, result.stdout)

# The adapter pulled out in the middle of the program reply: one clear line,
# status 1.
controller = Controller({1: IDENTIFICATION,
                         3: str(len(demo_program)).encode() + b"\r" + demo_program},
                        vanish_after=20)
result, _, _ = run_redirected(controller)
check("adapter pulled out: transcript", result.stderr == BANNER + IDENTIFIED.rstrip(b"\r\n") +
      b"\r\nmeldor: COM1: Verbindung zum Adapter verloren\r\n", result.stderr)
check("adapter pulled out: exit status 1", result.returncode == 1, result.returncode)
check("adapter pulled out: no listing", result.stdout == b"", result.stdout)

# A port that is not there, and one that is no serial port: a second line
# names the ports the registry lists, in the order of their numbers.
query = subprocess.run([os.path.join(os.path.dirname(meldor), "wine-run"), "reg", "query",
                        "HKLM\\HARDWARE\\DEVICEMAP\\SERIALCOMM"], stdin=subprocess.DEVNULL,
                       capture_output=True, timeout=60)
listed = sorted(re.findall(rb"REG_SZ\s+(\S+)", query.stdout), key=lambda n: int(n[3:]))
# The guide: the ports on one line, the commands of both shells on the next,
# each within 79 columns.
guide = (b"meldor: Serielle Schnittstellen: " + b" ".join(listed) + b"\r\nmeldor: set MELDOR_COM1=" +
         listed[0] + b" oder $env:MELDOR_COM1='" + listed[0] + b"', dann meldor 1\r\n"
         ) if listed else b""
# The device that the variable names is said first ("COM1 ist ..."), in code
# page 437 into a file, as the system keeps it (an umlaut included).
for name, port, said, first_line in (
        ("port not there", "COM87", b"COM87", b"meldor: COM87: File not found.\r\n"),
        ("no serial port", "NUL", b"NUL", b"meldor: NUL: ist keine serielle Schnittstelle\r\n"),
        ("a folder", "C:\\windows", b"C:\\windows",
         b"meldor: C:\\windows: ist keine serielle Schnittstelle\r\n"),
        ("blanks around the name", "  NUL ", b"NUL",
         b"meldor: NUL: ist keine serielle Schnittstelle\r\n"),
        ("a name with an umlaut", "Pr\u00fcfung", b"Pr\x81fung", b"meldor: Pr\x81fung: ")):
    # Under a UTF-8 locale wine hands the umlaut on as the character it is.
    result, _, _ = run_redirected(None, MELDOR_COM1=port, LC_ALL="C.UTF-8")
    check(name + ": the ports the registry lists", listed, query.stdout)
    before = BANNER + ASKING + b"meldor: COM1 ist " + said + b"\r\n" + first_line
    check(name + ": guiding line", result.stderr.startswith(before) and
          result.stderr.endswith(b"\r\n" + guide) and result.stderr.count(b"\r\n") ==
          before.count(b"\r\n") + (1 if first_line.endswith(b": ") else 0) + 2, result.stderr)
    check(name + ": exit status 1", result.returncode == 1, result.returncode)
    check(name + ": no line beyond 79 columns",
          max(len(line) for line in result.stderr.split(b"\r\n")) <= 79, result.stderr)

# No answer: the run ends somewhat more than 0.75 s after the request.
controller = Controller({})
result, ended, _ = run_redirected(controller)
check("no answer: transcript", result.stderr == BANNER + ASKING + CONNECTING +
      b" Antwortet nicht!\r\n", result.stderr)
check("no answer: exit status 0", result.returncode == 0, result.returncode)
waited = ended - (controller.first_request or ended)
check("no answer: waited 0.75 s to 2 s", 0.75 < waited < 2.0, waited)

# A program reply one byte short, and one with its count written 03.
for name, reply in (("one byte short", b"3\r\x01\x02"), ("count 03", b"03\r\x01\x02\x03")):
    controller = Controller({1: IDENTIFICATION, 3: reply})
    result, _, _ = run_redirected(controller)
    check("transmission error, " + name, result.stderr == BANNER + IDENTIFIED +
          b" \x9abertragungsfehler!\r\n" and result.stdout == b"" and result.returncode == 0,
          (result.returncode, result.stderr))


# The program started from cmd, as typed at a prompt: wine's cmd and the
# program's meldor.exe, beside the script that runs it.
build_dir = os.path.dirname(os.path.abspath(meldor))
wine_run = os.path.join(build_dir, "wine-run")
meldor_exe = "Z:" + os.path.join(build_dir, "meldor.exe").replace("/", "\\")
KEY_PROMPT = "Taste drücken, um das Fenster zu schließen.".encode()


# MELDOR_STATUS=strict: a good upload keeps 0, no answer and a broken reply
# exit 2, with the screen and listing of the same run without it.
for name, replies, status in (("good upload", {1: IDENTIFICATION, 3: b"1\r\xff"}, 0),
                              ("no answer", {}, 2),
                              ("broken reply", {1: IDENTIFICATION, 3: b"3\r\x01\x02"}, 2)):
    plain, _, _ = run_redirected(Controller(replies))
    strict, _, _ = run_redirected(Controller(replies), **STRICT)
    check("strict status, %s: exit status %d" % (name, status),
          strict.returncode == status and plain.returncode == 0,
          (plain.returncode, strict.returncode))
    check("strict status, %s: the same screen and listing" % name,
          strict.stderr == plain.stderr and strict.stdout == plain.stdout, strict.stderr)


def run_on_console(controller, keys, argument="1", own_console=False, wait_for=CONNECTING,
                   more_environment=None, batch=False):
    """Runs the program on a console that wine keeps on a pseudo-terminal,
    started from cmd, or with `own_console` as the only process on it (as
    a double-click starts it); once the console shows `wait_for`, `keys` are
    typed one after the other. Returns the exit status and all the console
    showed."""
    master, slave = pty.openpty()

    def own_terminal():  # Ctrl-C on it reaches the program as on a terminal
        os.setsid()
        fcntl.ioctl(slave, termios.TIOCSCTTY, 0)

    command = [meldor, argument] if own_console else [wine_run, "cmd", "/c", meldor_exe, argument]
    if batch:  # `argument` is a batch file that cmd runs
        command = [wine_run, "cmd", "/c", argument]
    process = subprocess.Popen(command, stdin=slave, stdout=slave, stderr=slave,
                               env=dict(os.environ, LC_ALL="C.UTF-8", TERM="xterm",
                                        **(more_environment or {})),
                               preexec_fn=own_terminal)
    os.close(slave)
    shown = b""
    deadline = time.monotonic() + 30
    typed = False
    while time.monotonic() < deadline:
        ready, _, _ = select.select([master], [], [], 0.1)
        if ready:
            try:
                data = os.read(master, 4096)
            except OSError:
                break
            if not data:
                break
            shown += data
        if not typed and wait_for in shown:
            time.sleep(0.3)
            for key in keys:
                os.write(master, key)
                time.sleep(0.4)
            typed = True
        if process.poll() is not None and not ready:
            break
    try:
        status = process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        process.kill()
        status = process.wait()
    os.close(master)
    return status, shown, controller.finish() if controller else None


# Esc while the reply goes on ends the run; another key before it does not.
controller = Controller({1: b"C"}, chatter=True)
status, shown, after = run_on_console(controller, [b"x", b"\x1b"])
check("Esc on the console: **BREAK**", b"**BREAK**" in shown, shown)
check("Esc on the console: exit status 0", status == 0, status)
check("Esc on the console: the text shown in UTF-8",
      "Inhalt der über COM1".encode() in shown, shown)
check("Esc on the console: no Programmende.", b"Programmende" not in shown, shown)
check("Esc on the console: line settings restored",
      same_line_settings(controller.before, after), (controller.before, after))

# With MELDOR_STATUS=strict, Esc ends the run with status 2.
controller = Controller({1: b"C"}, chatter=True)
status, shown, _ = run_on_console(controller, [b"\x1b"], more_environment=STRICT)
check("Esc on the console, strict status: **BREAK**, exit status 2",
      b"**BREAK**" in shown and status == 2, (status, shown[-200:]))

# Ctrl-C with the cursor hidden (a key was pressed): the cursor comes back.
# (Started from cmd, cmd would give its own status.)
controller = Controller({1: b"C"}, chatter=True)
status, shown, after = run_on_console(controller, [b"x", b"\x03"], own_console=True)
check("Ctrl-C on the console: the run ends, not with 0", status != 0, status)
check("Ctrl-C on the console: the cursor shown again",
      shown.rfind(b"\x1b[?25h") > shown.rfind(b"\x1b[?25l") >= 0, shown)
check("Ctrl-C on the console: line settings restored",
      same_line_settings(controller.before, after), (controller.before, after))

# A listing on the console: the texts as their characters, and at the end
# the cursor stays where "Programmende." left it (wine's console would draw
# a move to column 79 as 78 columns forward).
# wine's console draws runs of blanks as moves forward too; the move to
# column 79 would be one of 78 columns.
CURSOR_MOVE = rb"\x1b\[78C|\x1b\[\d+;79H"
status, shown, _ = run_on_console(None, [], os.path.join(examples, "DEMO.BIN"))
check("listing on the console: exit status 0", status == 0, status)
check("listing on the console: the lines", b"0085: ff          END\r\r\n" in shown, shown[-500:])
check("listing on the console: no cursor move at the end",
      re.search(rb"Programmende\.\r\r\n(\x1b\[\?25[hl])*$", shown) and
      not re.search(CURSOR_MOVE, shown), shown[-200:])

# A batch file that pipes the listing into more and echoes a line after
# meldor: the listing and the echo begin at the first column.
with tempfile.TemporaryDirectory() as folder:
    batch = os.path.join(folder, "LIST.BAT")
    demo_dat = "Z:" + os.path.join(os.path.abspath(examples), "DEMO.DAT").replace("/", "\\")
    with open(batch, "wb") as f:
        f.write(("@echo off\r\n%s %s | more\r\necho after meldor\r\n" %
                 (meldor_exe, demo_dat)).encode())
    status, shown, _ = run_on_console(None, [], "Z:" + batch.replace("/", "\\"),
                                      wait_for=b"\xff\xff", batch=True)
check("a batch file: meldor DEMO | more, then echo: exit status 0", status == 0, status)
check("a batch file: the listing from more begins at the first column",
      re.search(rb"Programmende\.\r\r\n(\x1b\[\?25[hl])*0004: 48 05       BAUD 5\r", shown),
      shown[:1200])
check("a batch file: the echo after meldor begins at the first column",
      re.search(rb"0085: ff          END\r\r\n(\x1b\[\?25[hl]|\r\r\n)*after meldor", shown) and
      not re.search(CURSOR_MOVE, shown), shown[-400:])

# A name with a C1 control (U+009B, a CSI for many terminals) and an escape
# sequence in it: on the console each control shows as "?".
status, shown, _ = run_on_console(None, [], "A\u009b2JB\x1b[31m", wait_for=b"\xff\xff")
check("a name on the console: its controls shown as ?",
      shown.count(b"A?2JB?[31m.DAT") == 2 and "\u009b".encode() not in shown and
      b"\x1b[31m" not in shown and status == 0, (status, shown[-300:]))

# A console of its own (a double-click, a file dropped onto the program):
# the run ends by asking for a key and waits for it; from cmd it does not.
# The prompt stands on a line of its own.
for argument, last in ((os.path.join(examples, "DEMO.DAT"), b"Programmende."),
                       ("NOSUCH", b"existiert nicht.")):
    status, shown, _ = run_on_console(None, [b"x"], argument, own_console=True,
                                      wait_for=KEY_PROMPT)
    check("own console, %s: asks for a key on a line of its own after its end" % last.decode(),
          0 <= shown.find(last) < shown.find(KEY_PROMPT) and
          re.search(rb"\r\n(\x1b\[[0-9;?]*[A-Za-z])*" + re.escape(KEY_PROMPT), shown),
          shown[-300:])
    check("own console, %s: exit status 0 after the key" % last.decode(), status == 0, status)
    status, shown, _ = run_on_console(None, [], argument, wait_for=b"\xff\xff")
    check("from cmd, %s: no question for a key" % last.decode(),
          KEY_PROMPT not in shown and last in shown and status == 0, (status, shown[-300:]))

# Without a key the run with a console of its own stays.
master, slave = pty.openpty()
waiting = subprocess.Popen([meldor, "NOSUCH"], stdin=slave, stdout=slave, stderr=slave,
                           env=dict(os.environ, LC_ALL="C.UTF-8", TERM="xterm"),
                           start_new_session=True)
os.close(slave)
shown = b""
deadline = time.monotonic() + 20
while KEY_PROMPT not in shown and time.monotonic() < deadline:
    if select.select([master], [], [], 0.1)[0]:
        try:
            shown += os.read(master, 4096)
        except OSError:  # the program has ended and its terminal gone
            break
time.sleep(1)
check("own console: still waiting 1 s after asking for a key",
      KEY_PROMPT in shown and waiting.poll() is None, shown[-300:])
try:
    os.write(master, b"\r")
except OSError:
    pass
try:
    check("own console: Enter ends it", waiting.wait(timeout=10) == 0)
except subprocess.TimeoutExpired:
    waiting.kill()
    waiting.wait()
    check("own console: Enter ends it", False)
os.close(master)

print("%d failed" % len(failures))
sys.exit(1 if failures else 0)
