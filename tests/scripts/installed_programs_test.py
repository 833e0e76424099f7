#!/usr/bin/env python3
"""`cmake --install` into an empty prefix: every program the build links
(the test programs and benchmarks aside) lands in <prefix>/bin with a desktop
entry that starts it from there, the main program's entry takes vlmr: links,
and the installed main program, started from an empty home, finds its data
under the prefix (scripts/check-installed).

Usage: installed_programs_test.py <cmake> <ninja> <build folder> <source folder>
"""
import configparser
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

CMAKE, NINJA, BUILD, SOURCE = sys.argv[1:5]
NOT_INSTALLED = ("tests/", "bench/")


def programs_of_build():
    """The executables the build defines, by name, from its own target list."""
    listed = subprocess.run([NINJA, "-C", BUILD, "-t", "targets", "all"], capture_output=True, text=True,
                            check=True).stdout
    names = set()
    for line in listed.splitlines():
        output, _, rule = line.partition(": ")
        if "EXECUTABLE_LINKER" in rule and not output.startswith(NOT_INSTALLED):
            names.add(os.path.basename(output))
    return names


def desktop_entry(path):
    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str
    entry.read(path)
    return entry["Desktop Entry"]


class InstalledProgramsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.prefix = tempfile.mkdtemp(prefix="vellumar-prefix-")
        subprocess.run([CMAKE, "--install", BUILD, "--prefix", cls.prefix], check=True,
                       stdout=subprocess.DEVNULL)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.prefix, ignore_errors=True)

    def test_every_program_is_installed_with_its_desktop_entry(self):
        programs = programs_of_build()
        self.assertIn("vellumar", programs)
        self.assertEqual(set(os.listdir(os.path.join(self.prefix, "bin"))), programs)
        for program in sorted(programs):
            with self.subTest(program=program):
                entry = desktop_entry(os.path.join(self.prefix, "share", "applications", program + ".desktop"))
                self.assertEqual(entry["Exec"].split()[0], os.path.join(self.prefix, "bin", program))
                self.assertEqual(entry["Icon"], "vellumar")
        handled = desktop_entry(os.path.join(self.prefix, "share", "applications", "vellumar.desktop"))["MimeType"]
        self.assertIn("x-scheme-handler/vlmr", handled.split(";"))
        for path in ("share/mime/packages/vellumar-mime.xml", "share/icons/hicolor/64x64/apps/vellumar.png"):
            self.assertTrue(os.path.isfile(os.path.join(self.prefix, path)), path)

    def test_installed_program_finds_its_data_from_an_empty_home(self):
        checked = subprocess.run([sys.executable, os.path.join(SOURCE, "scripts", "check-installed"), self.prefix],
                                 capture_output=True, text=True)
        self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
