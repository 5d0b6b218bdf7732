#!/usr/bin/env python3
"""The ZIP of the Windows build as a user meets it: made by cpack with its
SHA-256 beside it, the files at its top, unpacked into C:\\Tools\\meldor of
the build's wine prefix as README.txt says, and every cmd command line of
README.txt run there under wine, in the folder its prompt names; the
listings it writes are the exact ones, and so is the program meldor-as
writes. And meldor.exe and meldor-as.exe carry what a release does:
subsystem 6.0, a manifest and the icon.

    zip_test.py BUILD_DIR EXAMPLES_DIR
"""
import hashlib
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile

build_dir, examples = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
wine_run = os.path.join(build_dir, "wine-run")
drive_c = os.path.join(build_dir, "wine-prefix", "drive_c")
failures = []


def unix_path(dos_path):
    """The folder of the prefix that `dos_path` (C:\\...) names, found as
    Windows finds it, regardless of case; made where it is not there."""
    path = drive_c
    for part in dos_path[3:].split("\\"):
        if not part:
            continue
        entries = os.listdir(path) if os.path.isdir(path) else []
        match = [entry for entry in entries if entry.lower() == part.lower()]
        path = os.path.join(path, match[0] if match else part)
    os.makedirs(path, exist_ok=True)
    return path


def check(name, condition, detail=""):
    print(("ok   " if condition else "FAIL ") + name)
    if not condition:
        print("     " + str(detail)[:2000])
        failures.append(name)


with open(os.path.join(examples, "DEMO.LST"), "rb") as f:
    demo_listing = f.read()
with open(os.path.join(examples, "..", "tests", "e2e", "cases", "annotated-listing-of-the-demo",
                       "expected.stdout"), "rb") as f:
    annotated_demo_listing = f.read()

work = tempfile.mkdtemp()
try:
    made = subprocess.run(["cpack", "-G", "ZIP", "-B", work], cwd=build_dir, capture_output=True,
                          text=True, timeout=240)
    zips = [name for name in os.listdir(work) if name.endswith(".zip")]
    check("cpack makes one ZIP", made.returncode == 0 and len(zips) == 1,
          (made.returncode, made.stdout[-1000:], made.stderr[-1000:], os.listdir(work)))
    if len(zips) != 1:
        sys.exit(1)
    zip_path = os.path.join(work, zips[0])
    zip_name = zips[0][:-len(".zip")]

    # The SHA-256 beside it, as sha256sum writes it.
    with open(zip_path, "rb") as f:
        digest = hashlib.sha256(f.read()).hexdigest()
    try:
        with open(zip_path + ".sha256") as f:
            sums = f.read()
    except FileNotFoundError:
        sums = ""
    check("the SHA-256 of the ZIP beside it", sums.split() == [digest, zips[0]], sums)

    with zipfile.ZipFile(zip_path) as archive:
        names = sorted(archive.namelist())
        check("the files at the top of the ZIP, no folder around them",
              names == ["LICENSE.txt", "README.txt", "meldor-as-messages.tsv", "meldor-as.exe",
                        "meldor.exe", "messages.tsv"], names)
        readme = archive.read("README.txt").decode("utf-8")
        exes = {name: archive.read(name) for name in ("meldor.exe", "meldor-as.exe")}
        # Unpacked where README.txt says, into the prefix's C: drive.
        shutil.rmtree(os.path.join(drive_c, "Tools"), ignore_errors=True)
        archive.extractall(unix_path("C:\\Tools\\meldor"))
    check("README.txt names this ZIP and says where it unpacks to",
          zips[0] in readme and "C:\\Tools\\meldor\\meldor.exe" in readme and
          "Unblock" in readme and "SmartScreen" in readme and "Windows Vista" in readme and
          "one file at a time" in readme and "OK once more" in readme and "Report a fault" in readme,
          readme[:600])
    check("README.txt has CR LF line ends", "\n" not in readme.replace("\r\n", ""))
    # PowerShell runs no program from the current folder by its bare name,
    # and its ">" re-encodes: every PowerShell line calls .\meldor, and one
    # that writes a listing hands the whole command line to cmd in quotes.
    powershell = [m.group(1) for m in (re.match(r"^\s+PS [A-Z]:\\[^>]*> (.*)$", line)
                                        for line in readme.split("\r\n")) if m]

    def program_of(line):
        """The program a PowerShell line runs, also inside cmd /c "..."."""
        inner = re.match(r'^cmd /c "(.*)"$', line)
        return (inner.group(1) if inner else line).split(" ")[0]

    calling = [line for line in powershell if re.search(r"meldor(\.exe)?$", program_of(line))]
    check("README.txt: every PowerShell line that runs meldor calls .\\meldor",
          len(calling) >= 3 and all(program_of(line) == ".\\meldor" for line in calling), calling)
    check("README.txt: PowerShell lines that write a listing go through cmd /c \"...\"",
          all(re.match(r'^cmd /c "[^"]*>[^"]*"$', line) for line in calling if ">" in line),
          calling)

    # meldor.exe and meldor-as.exe: subsystem and system version 6.0 (what
    # they import needs Vista), a manifest (supported systems, long paths, no
    # code page of its own) and the icon.
    for exe_name, exe in exes.items():
        header = struct.unpack_from("<I", exe, 0x3C)[0]
        optional = header + 24
        os_version = struct.unpack_from("<HH", exe, optional + 40)
        subsystem_version = struct.unpack_from("<HH", exe, optional + 48)
        check("%s: system and subsystem version 6.0" % exe_name,
              os_version == (6, 0) and subsystem_version == (6, 0), (os_version, subsystem_version))
        manifest = re.search(rb"<assembly .*?</assembly>", exe, re.S)
        manifest_text = manifest.group(0).decode() if manifest else ""
        check("%s: its manifest" % exe_name,
              manifest_text.count("<supportedOS ") == 5 and
              "<longPathAware" in manifest_text and ">true<" in manifest_text and
              "activeCodePage" not in manifest_text and 'level="asInvoker"' in manifest_text,
              manifest_text[:600])
        check("%s: its icon, 16, 32 and 48 pixels" % exe_name,
              all(struct.pack("<Iii", 40, size, 2 * size) in exe for size in (16, 32, 48)))

    # The folders the prompts of README.txt name, with the program files
    # its commands list.
    folder_of = {}
    lines = []
    for line in readme.split("\r\n"):
        prompt = re.match(r"^\s+([A-Z]:\\[^>]*)> (.*)$", line)
        if prompt and prompt.group(2).startswith("if ") and lines:
            # A test of the line before it: run together, so that it sees
            # that line's status.
            lines[-1] = (lines[-1][0], lines[-1][1] + "\r\n" + prompt.group(2))
        elif prompt:
            lines.append((prompt.group(1), prompt.group(2)))
    check("README.txt has cmd command lines", len(lines) >= 10, lines)
    for folder, _ in lines:
        folder_of[folder] = unix_path(folder)
    work_folder = unix_path("C:\\Work")
    shutil.copy(os.path.join(examples, "DEMO.DAT"), os.path.join(work_folder, "PROG.DAT"))
    shutil.copy(os.path.join(examples, "DEMO.BIN"), os.path.join(work_folder, "PELKORIN.BIN"))
    with open(os.path.join(work_folder, "CODE.TXT"), "wb") as f:
        f.write(b"31 72 105 0 255 \r\n")  # PRINT "Hi",0 and END

    # Each line as typed at the prompt: a batch file of that one line in the
    # prompt's folder, with what the lines before it set, and
    # C:\Tools\meldor on the PATH as step 4 of README.txt puts it.
    environment = dict(os.environ, LC_ALL="C", WINEPATH="C:\\Tools\\meldor")
    for folder, command in lines:
        shown = command.replace("\r\n", " / ")
        set_line = re.match(r"^set ([A-Z_0-9]+)=(.*)$", command)
        if set_line:
            environment[set_line.group(1)] = set_line.group(2)
            continue
        for written in re.findall(r">(\S+)", command):
            path = os.path.join(folder_of[folder], written)
            if os.path.exists(path):
                os.remove(path)
        batch = os.path.join(folder_of[folder], "readme-line.bat")
        with open(batch, "wb") as f:
            f.write(b"@echo off\r\n" + command.encode() + b"\r\nexit /b %ERRORLEVEL%\r\n")
        result = subprocess.run([wine_run, "cmd", "/c", "readme-line.bat"], cwd=folder_of[folder],
                                stdin=subprocess.DEVNULL, capture_output=True, timeout=60,
                                env=environment)
        os.remove(batch)
        # COM5 is whatever the machine has behind it (no answer, or no such
        # port: a failure of the host).
        expected = (0, 1) if re.search(r"meldor(\.exe\"?)? 1\b", command) else (0,)
        check("%s> %s: exit status %s" % (folder, shown, " or ".join(map(str, expected))),
              result.returncode in expected and b"no listing" not in result.stdout,
              (result.returncode, result.stdout[-500:], result.stderr[-500:]))
        listing = re.search(r"\bPROG >(\S+)", command)
        if listing:
            path = os.path.join(folder_of[folder], listing.group(1))
            written = open(path, "rb").read() if os.path.exists(path) else b""
            expected_listing = (annotated_demo_listing
                                if environment.get("MELDOR_LISTING") == "annotated" else demo_listing)
            check("%s> %s: the exact listing" % (folder, shown), written == expected_listing,
                  written[:300])
        assembled = re.search(r"\bmeldor-as -o (\S+) PROG\.ANN$", command)
        if assembled:
            path = os.path.join(folder_of[folder], assembled.group(1))
            written = open(path, "rb").read() if os.path.exists(path) else b""
            with open(os.path.join(examples, "DEMO.DAT"), "rb") as f:
                check("%s> %s: the program back from its listing" % (folder, shown),
                      written == f.read(), written[:300])
        if command.endswith("--version"):
            check("%s> %s: the version" % (folder, shown),
                  result.stdout.startswith(b"meldor "), result.stdout)
        if re.search(r"\bmeldor PROG$", command):
            check("%s> %s: the listing on standard output" % (folder, shown),
                  result.stdout == demo_listing, result.stdout[-300:])
        if re.search(r"\bmeldor PROG \| more$", command):
            # more shows the texts in the console's code page and asks for
            # a key between pages: the lines are all there, the PRINT
            # texts' umlauts as it shows them.
            ascii_lines = [line for line in demo_listing.split(b"\r\n") if line.isascii()]
            check("%s> %s: the listing through more" % (folder, shown),
                  all(line + b"\r\n" in result.stdout for line in ascii_lines),
                  result.stdout[-300:])
finally:
    shutil.rmtree(work, ignore_errors=True)
    for made_folder in ("Tools", "Work"):
        shutil.rmtree(os.path.join(drive_c, made_folder), ignore_errors=True)

print("%d failed" % len(failures))
sys.exit(1 if failures else 0)
