#!/usr/bin/env python3
"""The scoop and winget manifests of a release, made by
packaging/windows/make_manifests.py from the ZIP that cpack makes of this
build, against the schemas in packaging/windows/schemas/ (offline), with
the ZIP's SHA-256 and name in them; and a table of faulty manifests that
the schemas refuse, so that the check is seen to check.

    manifests_test.py SOURCE_DIR BUILD_DIR VERSION
"""
import copy
import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile

import yaml

source_dir, build_dir, version = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), sys.argv[3]
sys.path.insert(0, os.path.join(source_dir, "tests", "docs"))
import json_schema  # noqa: E402

packaging = os.path.join(source_dir, "packaging", "windows")
URL_BASE = "https://releases.example/meldor/" + version
HOMEPAGE = "https://meldor.example/"
failures = []


def check(name, condition, detail=""):
    print(("ok   " if condition else "FAIL ") + name)
    if not condition:
        print("     " + str(detail)[:2000])
        failures.append(name)


def schema(name):
    with open(os.path.join(packaging, "schemas", name), encoding="utf-8") as file:
        loaded = json.load(file)
    unknown = json_schema.unknown_keywords(loaded)
    check("%s: every keyword is one the validator checks" % name, not unknown, unknown)
    return loaded


work = tempfile.mkdtemp()
try:
    made = subprocess.run(["cpack", "-G", "ZIP", "-B", work], cwd=build_dir, capture_output=True,
                          text=True, timeout=240)
    zips = {name.rsplit("-", 1)[1][:-len(".zip")]: os.path.join(work, name)
            for name in os.listdir(work) if name.endswith(".zip")}
    check("cpack makes the ZIP", made.returncode == 0 and len(zips) == 1, (made.stderr, zips))
    # The other architecture's ZIP comes from the other build: a stand-in
    # here, so that both entries are filled.
    for architecture in ("win64", "win32"):
        if architecture not in zips:
            zips[architecture] = os.path.join(work, "meldor-%s-%s.zip" % (version, architecture))
            with open(zips[architecture], "wb") as file:
                file.write(b"the other build's ZIP")
    output = os.path.join(work, "manifests")
    subprocess.run([sys.executable, os.path.join(packaging, "make_manifests.py"), version,
                    URL_BASE, HOMEPAGE, zips["win64"], zips["win32"], output], check=True,
                   timeout=60)
    sha = {a: hashlib.sha256(open(p, "rb").read()).hexdigest().upper() for a, p in zips.items()}

    with open(os.path.join(output, "scoop", "meldor.json"), encoding="utf-8") as file:
        scoop = json.load(file)
    winget = {}
    for kind, name in (("version", "meldor.yaml"), ("installer", "meldor.installer.yaml"),
                       ("locale", "meldor.locale.en-US.yaml")):
        with open(os.path.join(output, "winget", name), encoding="utf-8") as file:
            winget[kind] = yaml.safe_load(file)
    schemas = {"scoop": schema("scoop-manifest.schema.json"),
               "version": schema("winget-version.schema.json"),
               "installer": schema("winget-installer.schema.json"),
               "locale": schema("winget-locale.schema.json")}
    documents = {"scoop": scoop, **winget}
    for kind, document in documents.items():
        faults = json_schema.validate(schemas[kind], document)
        check("the %s manifest against its schema" % kind, not faults, faults)

    # What the manifests say is this release.
    check("scoop: the version, the ZIPs' addresses and SHA-256",
          scoop["version"] == version and
          scoop["architecture"]["64bit"] == {
              "url": "%s/meldor-%s-win64.zip" % (URL_BASE, version), "hash": sha["win64"]} and
          scoop["architecture"]["32bit"] == {
              "url": "%s/meldor-%s-win32.zip" % (URL_BASE, version), "hash": sha["win32"]},
          scoop)
    installers = {i["Architecture"]: i for i in winget["installer"]["Installers"]}
    check("winget: the version, the ZIPs' addresses and SHA-256",
          all(m["PackageVersion"] == version for m in winget.values()) and
          installers["x64"]["InstallerSha256"] == sha["win64"] and
          installers["x86"]["InstallerSha256"] == sha["win32"] and
          installers["x64"]["InstallerUrl"].endswith("/meldor-%s-win64.zip" % version) and
          [f["RelativeFilePath"] for f in winget["installer"]["NestedInstallerFiles"]] ==
          ["meldor.exe", "meldor-as.exe"],
          winget["installer"])
    check("scoop: both programs on the PATH", scoop["bin"] == ["meldor.exe", "meldor-as.exe"],
          scoop["bin"])
    check("winget: one package identifier in all three",
          len({m["PackageIdentifier"] for m in winget.values()}) == 1, winget)

    # Faults that the schemas must see.
    def changed(document, path, value):
        faulty = copy.deepcopy(document)
        node = faulty
        for key in path[:-1]:
            node = node[key]
        if value is None:
            del node[path[-1]]
        else:
            node[path[-1]] = value
        return faulty

    faulty = (
        ("scoop", ("architecture", "64bit", "hash"), None),
        ("scoop", ("architecture", "32bit", "hash"), sha["win32"][:63]),
        ("scoop", ("version",), "2.0 beta"),
        ("scoop", ("architecture", "64bit", "url"), "http://releases.example/meldor.zip"),
        ("scoop", ("checkver",), "github"),
        ("version", ("ManifestVersion",), "1.5.0"),
        ("version", ("PackageIdentifier",), "meldor"),
        ("installer", ("Installers", 0, "Architecture"), "amd64"),
        ("installer", ("Installers", 1, "InstallerSha256"), "sha256:" + sha["win32"]),
        ("installer", ("NestedInstallerType",), "exe"),
        ("installer", ("NestedInstallerFiles",), []),
        ("locale", ("ShortDescription",), "x"),
        ("locale", ("License",), None),
        ("locale", ("Tags",), ["two words"]),
    )
    for kind, path, value in faulty:
        faults = json_schema.validate(schemas[kind], changed(documents[kind], path, value))
        check("the %s manifest with %s = %r is refused" % (kind, "/".join(map(str, path)), value),
              faults, "no fault found")
finally:
    shutil.rmtree(work, ignore_errors=True)

print("%d failed" % len(failures))
sys.exit(1 if failures else 0)
