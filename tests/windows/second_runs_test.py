#!/usr/bin/env python3
"""second_runs.py on a log of CTest's in which one test passed on its second
run, one failed twice and one passed at once: it names the first alone and
exits with the skip status."""
import os
import subprocess
import sys
import tempfile

ENTRY = """{n}/3 Testing: {name}
{n}/3 Test: {name}
Command: "/bin/true"
Output:
----------------------------------------------------------
<end of output>
Test time =   0.01 sec
----------------------------------------------------------
Test {verdict}.
"{name}" end time: Dec 24 21:33 UTC

"""
log = "".join(ENTRY.format(n=n, name=name, verdict=verdict) for n, name, verdict in (
    (1, "e2e.flaky", "Failed"), (1, "e2e.flaky", "Passed"), (2, "e2e.broken", "Failed"),
    (2, "e2e.broken", "Failed"), (3, "e2e.good", "Passed")))
with tempfile.NamedTemporaryFile("w", suffix=".log", delete=False) as file:
    file.write(log)
script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "second_runs.py")
result = subprocess.run([sys.executable, script, file.name, "77"], capture_output=True,
                        text=True, timeout=30)
os.unlink(file.name)
print(result.stdout, end="")
ok = result.returncode == 77 and result.stdout == "needed a second run: e2e.flaky\n"
print("ok" if ok else "FAIL: status %d" % result.returncode)
sys.exit(0 if ok else 1)
