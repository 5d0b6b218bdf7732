#!/usr/bin/env python3
"""Names the tests of this CTest run that failed once and passed when run
again (the Windows test preset runs a failed test a second time, as wine on
rare occasions ends before the program starts), so that a flake is seen.
Reads CTest's log of the run; exits with SKIP_STATUS when a test needed its
second run, which CTest shows as this test skipped in its summary.

    second_runs.py LAST_TEST_LOG [SKIP_STATUS]
"""
import re
import sys

SKIP_STATUS = int(sys.argv[2]) if len(sys.argv) > 2 else 0

try:
    log = open(sys.argv[1], encoding="utf-8", errors="replace").read()
except FileNotFoundError:
    log = ""
failed_once, passed = [], set()
for name, verdict in re.findall(r"^\d+/\d+ Test: (\S+)\n.*?^Test (Passed|Failed)\.", log,
                                re.M | re.S):
    if verdict == "Failed":
        failed_once.append(name)
    else:
        passed.add(name)
second_runs = [name for name in dict.fromkeys(failed_once) if name in passed]
for name in second_runs:
    print("needed a second run: " + name)
if not second_runs:
    print("no test needed a second run")
sys.exit(SKIP_STATUS if second_runs else 0)
