#!/usr/bin/env python3
"""The include-graph check on small trees of its own: an include that runs
up the layers is a fault, a new host folder needs no entry of its own."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import include_graph  # noqa: E402


def tree(files):
    root = tempfile.mkdtemp()
    for path, text in files.items():
        os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
        with open(os.path.join(root, path), "w", encoding="utf-8") as out:
            out.write(text)
    return root


def faults(files):
    root = tree(files)
    folders = include_graph.folders_of(root)
    return include_graph.table_faults(folders) + [
        fault for path in include_graph.cpp_files(root)
        for fault in include_graph.faults_of(root, folders, path)]


BASE = {
    "platform/host.hpp": "",
    "driver/run.hpp": '#include "platform/host.hpp"\n',
    "hosts/posix/main.cpp": '#include "driver/run.hpp"\n',
    "hosts/posix/console.cpp": '#include "platform/host.hpp"\n#include <unistd.h>\n',
}


class IncludeGraph(unittest.TestCase):
    def test_layers_read_from_the_bottom_up(self):
        self.assertEqual(faults(BASE), [])

    def test_an_include_from_a_lower_layer_up_is_a_fault(self):
        for path, include in [("platform/cp437.cpp", "driver/run.hpp"),
                              ("sources/upload.cpp", "hosts/posix/main.cpp"),
                              ("driver/listing.cpp", "hosts/posix/main.cpp"),
                              ("assembler/assemble.cpp", "driver/run.hpp")]:
            with self.subTest(path=path):
                found = faults({**BASE, path: f'#include "{include}"\n'})
                self.assertIn(f'{path}:1: "{include}" runs from a lower layer up to a higher one',
                              found)

    def test_a_new_host_folder_is_found_in_the_tree(self):
        self.assertEqual(faults({**BASE, "hosts/other/main.cpp": '#include "driver/run.hpp"\n'}), [])

    def test_a_host_other_than_its_entry_may_not_use_the_driver(self):
        found = faults({**BASE, "hosts/posix/console.cpp": '#include "driver/run.hpp"\n'})
        self.assertEqual(len(found), 1)
        self.assertIn("outside the folders it may use", found[0])


if __name__ == "__main__":
    unittest.main()
