#!/usr/bin/env python3
"""Checks the #include lines of every C++ file against the layers of the build.

A file may include the headers of its own folder and of the folders that
FOLDERS allows it (the folders of the targets its target links), the C++
standard library, the headers of other libraries its folder names, and system
headers only where its folder allows them. A header named in quotes is
written from the top of the repository and must exist.

    include_graph.py [SOURCE_DIR]

Prints one line per fault and exits 1 when there is one.
"""

import fnmatch
import os
import re
import sys
from dataclasses import dataclass


@dataclass(frozen=True)
class Folder:
    uses: tuple = ()  # folders whose headers it may include besides its own
    libraries: tuple = ()  # how the headers of other libraries begin, e.g. "gtest/"
    system: str = "none"  # system headers: "none", "sources" (.cpp files) or "all"


# The product's layers from the bottom up: a folder may use the layers below
# its own, never one above it. The decoder and the host interfaces stand on
# nothing; the assembler on the analysis's notation; the hosts stand on top.
LAYERS = {"decoder": 0, "platform": 0, "analysis": 1, "sources": 1, "assembler": 2, "driver": 3,
          "hosts": 4}
PRODUCT = ("decoder", "platform", "analysis", "sources", "assembler", "driver")


def host_folders(root):
    """The folders below hosts/ that hold C++ files: one host each."""
    hosts = os.path.join(root, "hosts")
    return sorted(name for name in os.listdir(hosts)
                  if any(f.endswith((".cpp", ".hpp")) for f in os.listdir(os.path.join(hosts, name))))


def folders_of(root):
    """The folders of C++ files; an entry that names files (a pattern with a
    file name) wins over the folder's. Every host uses the host interfaces,
    with system headers in its .cpp files; its entries (main.cpp for meldor,
    as_main.cpp for meldor-as) also use the driver."""
    hosts = {f"hosts/{name}": Folder(uses=("platform",), system="sources")
             for name in host_folders(root)}
    return {
        "decoder": Folder(),
        "platform": Folder(),
        "analysis": Folder(uses=("decoder", "platform")),
        "sources": Folder(uses=("platform",)),
        "assembler": Folder(uses=("analysis", "decoder", "platform")),
        "driver": Folder(uses=("analysis", "assembler", "decoder", "platform", "sources")),
        **hosts,
        "hosts/*/main.cpp": Folder(uses=("analysis", "assembler", "driver", "platform")),
        "hosts/*/as_main.cpp": Folder(uses=("driver", "platform")),
        "tests/support": Folder(uses=("platform",), system="all"),
        "tests/unit": Folder(uses=PRODUCT + ("hosts/posix", "tests/support"), libraries=("gtest/",)),
        "tests/pty": Folder(uses=("tests/support",), libraries=("gtest/",)),
        "tests/decoder": Folder(uses=("decoder",)),
        "tests/windows": Folder(uses=("driver", "platform", "hosts/windows", "tests/support"),
                                libraries=("gtest/",), system="all"),
        "bench": Folder(uses=PRODUCT + ("tests/support",), libraries=("benchmark/",)),
        "fuzz": Folder(uses=PRODUCT),
    }


def layer_of(folder):
    """The layer of a folder of the product, or None for tests and tools."""
    return LAYERS.get(folder.split("/")[0])


STANDARD_HEADERS = set("""
algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv
chrono cinttypes climits clocale cmath codecvt compare complex concepts condition_variable
coroutine csetjmp csignal cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar
cwctype deque exception execution expected filesystem format forward_list fstream functional
future initializer_list iomanip ios iosfwd iostream istream iterator latch limits list locale
map mdspan memory memory_resource mutex new numbers numeric optional ostream print queue random
ranges ratio regex scoped_allocator semaphore set shared_mutex source_location span spanstream
sstream stack stacktrace stdexcept stop_token streambuf string string_view strstream syncstream
system_error thread tuple type_traits typeindex typeinfo unordered_map unordered_set utility
valarray variant vector version
""".split())

# Folders of data and build output, never of C++ files of the project.
SKIPPED = {"build", "fuzz/corpus", "tests/e2e/cases"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def rule_for(folders, path):
    """The entry of `folders` for `path` (relative, with /), or None."""
    for pattern, rule in folders.items():
        if pattern.endswith((".cpp", ".hpp")) and fnmatch.fnmatchcase(path, pattern):
            return rule
    return folders.get(os.path.dirname(path))


def faults_of(root, folders, path):
    rule = rule_for(folders, path)
    if rule is None:
        return [f"{path}: its folder has no entry in the table of layers"]
    own = os.path.dirname(path)
    allowed = {own, *rule.uses}
    is_source = path.endswith(".cpp")
    faults = []
    with open(os.path.join(root, path), encoding="utf-8") as text:
        for number, line in enumerate(text, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            kind, name = match.groups()
            where = f"{path}:{number}: "
            if kind == '"':
                used = os.path.dirname(name)
                if not os.path.isfile(os.path.join(root, name)):
                    faults.append(where + f'"{name}" is no file from the top of the repository')
                elif is_upward(own, used):
                    faults.append(where + f'"{name}" runs from a lower layer up to a higher one')
                elif used not in allowed:
                    faults.append(where + f'"{name}" is outside the folders it may use '
                                  f'({", ".join(sorted(allowed))})')
            elif name in STANDARD_HEADERS or name.startswith(rule.libraries):
                continue
            elif rule.system == "none" or (rule.system == "sources" and not is_source):
                faults.append(where + f"<{name}> is not the C++ standard library: system "
                              "headers belong in the .cpp files of a host")
    return faults


def is_upward(own, used):
    """Whether an include from folder `own` of `used` runs up the layers."""
    mine, theirs = layer_of(own), layer_of(used)
    return mine is not None and theirs is not None and theirs > mine


def table_faults(folders):
    """Entries of the table that would let a layer use one above it."""
    return [f"table: {pattern} may use {used}, a higher layer"
            for pattern, rule in folders.items() for used in rule.uses
            if is_upward(os.path.dirname(pattern) if pattern.endswith((".cpp", ".hpp")) else pattern, used)]


def cpp_files(root):
    for folder, subfolders, names in os.walk(root):
        here = os.path.relpath(folder, root).replace(os.sep, "/")
        subfolders[:] = sorted(
            d for d in subfolders
            if not d.startswith(".") and (d if here == "." else f"{here}/{d}") not in SKIPPED)
        for name in sorted(names):
            if name.endswith((".cpp", ".hpp")):
                yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    folders = folders_of(root)
    files = list(cpp_files(root))
    faults = table_faults(folders) + [fault for path in files for fault in faults_of(root, folders, path)]
    for fault in faults:
        print(fault)
    print(f"{len(files)} files, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
