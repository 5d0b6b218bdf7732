#!/usr/bin/env python3
"""Writes the scoop and winget manifests of a release from the templates in
scoop/ and winget/ beside this script: the version, the address of the
folder the ZIPs are downloaded from, the project's page, the copyright line
of LICENSE, and the SHA-256 of each ZIP (meldor-VERSION-win64.zip and
-win32.zip, as cpack makes them).

    make_manifests.py VERSION URL_BASE HOMEPAGE ZIP64 ZIP32 OUTPUT_DIR
"""
import hashlib
import os
import sys

version, url_base, homepage, zip64, zip32, output = sys.argv[1:7]
here = os.path.dirname(os.path.abspath(__file__))


def sha256(path):
    with open(path, "rb") as file:
        return hashlib.sha256(file.read()).hexdigest().upper()


with open(os.path.join(here, "..", "..", "LICENSE"), encoding="utf-8") as file:
    copyright_line = next(line.strip() for line in file if line.startswith("Copyright "))
values = {"@VERSION@": version, "@URL_BASE@": url_base.rstrip("/"), "@HOMEPAGE@": homepage,
          "@COPYRIGHT@": copyright_line, "@SHA256_WIN64@": sha256(zip64),
          "@SHA256_WIN32@": sha256(zip32)}
for folder in ("scoop", "winget"):
    os.makedirs(os.path.join(output, folder), exist_ok=True)
    for name in sorted(os.listdir(os.path.join(here, folder))):
        if not name.endswith(".in"):
            continue
        with open(os.path.join(here, folder, name), encoding="utf-8") as file:
            text = file.read()
        for key, value in values.items():
            text = text.replace(key, value)
        with open(os.path.join(output, folder, name[:-3]), "w", encoding="utf-8",
                  newline="\n") as file:
            file.write(text)
