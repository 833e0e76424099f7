#!/usr/bin/env python3
"""Plants layering faults in a small source tree and expects scripts/check-layout to name each."""

import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

REPOSITORY = Path(__file__).resolve().parents[2]
SCRIPT = REPOSITORY / "scripts" / "check-layout"

# Four floors: core <- log/store <- log/entry, log/store <- spots, and app on top.
# log/entry reaches core only through log/store, so the transitive closure counts.
FIXTURE = {
    "CMakeLists.txt": "add_subdirectory(core)\n"
                      "foreach(folder log/store log/entry spots app)\n"
                      "  add_subdirectory(${folder})\n"
                      "endforeach()\n",
    "core/CMakeLists.txt": "vellumar_library(vlmr_core QT Core)\n",
    "core/Text.h": "#include <QString>\n",
    "log/store/CMakeLists.txt": "# The store.\n"
                                "vellumar_library(vlmr_logstore QT Core DEPENDS vlmr_core SQLite::SQLite3)\n",
    "log/store/Record.h": '#include "core/Text.h"\n',
    "log/store/Record.cpp": '#include "log/store/Record.h"\n',
    "log/entry/CMakeLists.txt": "vellumar_library(vlmr_entry\n  QT Widgets\n  DEPENDS vlmr_logstore)\n",
    "log/entry/Completion.h": '#include "log/store/Record.h"\n',
    "log/entry/Completion.cpp": '#include "log/entry/Completion.h"\n#include "core/Text.h"\n',
    "log/entry/EntryPanel.h": "#include <QWidget>\n",
    "log/entry/EntryPanel.cpp": "#include <QLineEdit>\n#include <QtWidgets/QLabel>\n",
    # A part of the panel, in a file named after it.
    "log/entry/EntryPanelMenus.cpp": "#include <QMenu>\n",
    "spots/CMakeLists.txt": "vellumar_library(vlmr_spots QT Core DEPENDS vlmr_logstore)\n",
    "spots/Spot.h": '#include "log/store/Record.h"\n',
    "spots/widgets/SpotChip.cpp": "#include <QWidget>\n",
    "app/CMakeLists.txt": "vellumar_library(vlmr_app QT Widgets DEPENDS vlmr_entry vlmr_spots EXCLUDE main.cpp)\n"
                          "add_executable(program main.cpp)\n"
                          "target_link_libraries(program PRIVATE vlmr_app)\n",
    "app/MainWindow.h": "#include <QMainWindow>\n",
    "app/Composer.cpp": '#include "app/MainWindow.h"\n#include "spots/Spot.h"\n'
                        '#include "log/entry/Completion.h"\n#include <QApplication>\n',
    "app/main.cpp": '#include "app/Composer.h"\n',
    # A small program of its own: its main.cpp composes its window.
    "tools/watch/CMakeLists.txt": "vellumar_library(vlmr_watch QT Widgets EXCLUDE main.cpp)\n"
                                  "add_executable(watch main.cpp)\n",
    "tools/watch/WatchWindow.h": "#include <QWidget>\n",
    "tools/watch/main.cpp": '#include "tools/watch/WatchWindow.h"\n#include <QApplication>\n',
    "tests/log/store/RecordTest.cpp": '#include "app/MainWindow.h"\n#include <QWidget>\n',
    "build-debug/app/moc_Composer.cpp": '#include "app/MainWindow.h"\n',
}
QT_WIDGETS_HEADERS = ("QApplication", "QComboBox", "QLabel", "QLineEdit", "QMainWindow", "QWidget")


def run_check(*arguments):
    return subprocess.run([sys.executable, str(SCRIPT), *arguments],
                          capture_output=True, text=True, timeout=60)


class CheckLayoutTest(unittest.TestCase):
    def setUp(self):
        self.make_tree()

    def make_tree(self):
        self.scratch = Path(tempfile.mkdtemp(prefix="check-layout-"))
        self.addCleanup(shutil.rmtree, self.scratch)
        self.root = self.scratch / "tree"
        for path, text in FIXTURE.items():
            self.write(path, text)
        self.qt_widgets = self.scratch / "QtWidgets"
        self.qt_widgets.mkdir()
        for name in QT_WIDGETS_HEADERS:
            (self.qt_widgets / name).touch()

    def write(self, path, text):
        file = self.root / path
        file.parent.mkdir(parents=True, exist_ok=True)
        file.write_text(text)

    def plant(self, path, include_line):
        file = self.root / path
        existing = file.read_text() if file.exists() else ""
        self.write(path, existing + include_line + "\n")

    def check(self, *arguments):
        return run_check("--root", str(self.root), "--qt-widgets-dir", str(self.qt_widgets), *arguments)

    def test_clean_tree_passes(self):
        result = self.check()
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertRegex(result.stdout, r"layout: 6 folders, \d+ include lines checked, "
                                        r"0 declared exceptions, OK")

    def test_each_planted_fault_is_named(self):
        faults = [
            ("log/store/Record.cpp", '#include "app/MainWindow.h"', "app log/store/Record.cpp app/MainWindow.h"),
            ("spots/Spot.cpp", '#include "log/entry/Completion.h"', "closure spots -> log/entry"),
            ("core/Text.h", '#include "log/store/Record.h"', "closure core -> log/store"),
            ("log/store/Record.cpp", '#include "spots/Spot.h"', "cycle log <-> spots"),
            ("log/entry/Completion.cpp", "#include <QLineEdit>", "widgets log/entry/Completion.cpp"),
            ("spots/Spot.h", "#include <QtWidgets/QComboBox>", "widgets spots/Spot.h"),
            # Only a program's own main.cpp composes windows.
            ("tools/watch/Reader.cpp", "#include <QApplication>", "widgets tools/watch/Reader.cpp"),
            ("log/entry/main.cpp", "#include <QApplication>", "widgets log/entry/main.cpp"),
        ]
        for path, include_line, key in faults:
            with self.subTest(key=key):
                self.make_tree()
                self.plant(path, include_line)
                result = self.check()
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertIn(f"[{key}]", result.stdout)
                self.assertIn(f"{path}:", result.stdout)

    def test_declared_exception_passes_and_a_stale_one_is_only_a_warning(self):
        self.plant("log/entry/Completion.cpp", "#include <QLineEdit>")
        self.write("scripts/layout-exceptions.txt",
                   "# known\n"
                   "widgets log/entry/Completion.cpp  # waits for its window\n"
                   "closure spots -> log/entry\n")
        result = self.check()
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn("2 declared exceptions, OK", result.stdout)
        self.assertIn("stale exception, no longer occurs: closure spots -> log/entry", result.stderr)

    def test_printed_exceptions_declare_every_violation_and_keep_reasons(self):
        self.plant("log/store/Record.cpp", '#include "app/MainWindow.h"')
        self.plant("log/entry/Completion.cpp", "#include <QLineEdit>")
        self.write("scripts/layout-exceptions.txt",
                   "widgets log/entry/Completion.cpp  # waits for its window\n")
        printed = self.check("--print-exceptions")
        self.assertEqual(printed.returncode, 0, printed.stderr)
        self.assertIn("widgets log/entry/Completion.cpp  # waits for its window\n", printed.stdout)
        self.write("scripts/layout-exceptions.txt", printed.stdout)
        result = self.check()
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertNotIn("stale", result.stderr)

    def test_unknown_rule_in_exceptions_file_is_refused(self):
        self.write("scripts/layout-exceptions.txt", "widget log/entry/Completion.cpp QLineEdit\n")
        result = self.check()
        self.assertEqual(result.returncode, 2)
        self.assertIn("layout-exceptions.txt:1: unknown rule", result.stderr)


class RepositoryLayoutTest(unittest.TestCase):
    def test_repository_keeps_its_layering(self):
        result = run_check()
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)


if __name__ == "__main__":
    unittest.main()
