#!/usr/bin/python3
"""The layer check (scripts/check-layers): the tree as it is passes, and each kind of fault,
planted alone into a copy of the tree, fails the check with a line that names it.

The tree is QOR_SOURCE_DIR, as for every test, else the one this file is in.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.abspath(os.environ.get("QOR_SOURCE_DIR") or
                       os.path.join(os.path.dirname(__file__), "..", ".."))
CHECK = os.path.join(ROOT, "scripts", "check-layers")

# (file, line added at its end, what the check must say of it)
PLANTS = [
    ("platform/AppPaths.cpp", '#include "UQor50.h"',
     "platform/AppPaths.cpp (platform) includes app/UQor50.h (app)"),
    ("transport/DnsPacket.cpp", "#include <MailText.h>",
     "transport/DnsPacket.cpp (transport) includes app/core/MailText.h (app/core)"),
    ("grid/html/Canvas.cpp", "#include <ExtGridSheetReader.h>",
     "grid/html/Canvas.cpp (grid/html of grid) includes grid/sheets/ExtGridSheetReader.h"),
    ("app/core/MailText.cpp", '#include "TestRun.h"',
     "app/core/MailText.cpp includes tests/support/TestRun.h,"),
    ("app/UQor50.cpp", '#include "../tests/support/Wait.h"',
     "app/UQor50.cpp includes tests/support/Wait.h,"),
    ("tools/qor-icon.cpp", "#include <FakeCanvas.h>",
     "tools/qor-icon.cpp includes tests/support/canvas/FakeCanvas.h,"),
    ("platform/CMakeLists.txt", "target_link_libraries(qor_platform PUBLIC qor_core)",
     "qor_platform (platform) links qor_core (app/core)"),
    ("app/core/CMakeLists.txt", "target_link_libraries(qor_core PRIVATE qor_pop3)",
     "qor_core (app/core) links qor_pop3 (app/core/pop3 of app/core)"),
    ("app/CMakeLists.txt", "target_link_libraries(qor_app PRIVATE qor_test_support)",
     "qor_app links qor_test_support of tests/support,"),
]


def run_check(root):
    done = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
    return done.returncode, done.stdout + done.stderr


class CheckLayers(unittest.TestCase):
    def test_the_tree_passes(self):
        status, output = run_check(ROOT)
        self.assertEqual(status, 0, output)

    def test_each_planted_fault_fails_the_check(self):
        with tempfile.TemporaryDirectory() as copy:
            tree = os.path.join(copy, "tree")
            shutil.copytree(ROOT, tree, ignore=shutil.ignore_patterns(".git", "build*"))
            for path, line, fault in PLANTS:
                with self.subTest(path=path, line=line):
                    planted = os.path.join(tree, path)
                    with open(planted, encoding="utf-8") as f:
                        original = f.read()
                    with open(planted, "a", encoding="utf-8") as f:
                        f.write("\n" + line + "\n")
                    try:
                        status, output = run_check(tree)
                    finally:
                        with open(planted, "w", encoding="utf-8") as f:
                            f.write(original)
                    self.assertEqual(status, 1, output)
                    self.assertIn(fault, output)
                    # The plant alone: the copy without it passes again.
                    self.assertEqual(run_check(tree)[0], 0)


if __name__ == "__main__":
    unittest.main()
