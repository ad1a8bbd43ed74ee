#!/usr/bin/env python3
"""scripts/check-layers on small trees of its own: a few targets, their CMakeLists.txt and files.

    check_layers_test.py [SCRIPT] [unittest arguments]

SCRIPT is the check to run (default: scripts/check-layers of this source tree).
"""

import os
import shutil
import subprocess
import sys
import tempfile
import textwrap
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "scripts", "check-layers")
if len(sys.argv) > 1 and not sys.argv[1].startswith("-"):
    SCRIPT = sys.argv.pop(1)

# A sound tree: three platform targets, core, a folder of two targets (shell_cell holds kvt_cell.*,
# shell the rest), tasks, the tests' support library, a test.
SOUND_TREE = {
    "CMakeLists.txt": """\
        # tuobi_library(NAME SOURCES... DEPS ...)
        function(tuobi_library name)
          cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
          add_library(${name} STATIC ${ARG_SOURCES})
          target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE tuobi_warnings)
        endfunction()
        add_library(tuobi_warnings INTERFACE)
        """,
    "platform/base/CMakeLists.txt": "tuobi_library(platform_base SOURCES b.cc DEPS OpenSSL::Crypto)\n",
    "platform/base/b.h": "#pragma once\n#include <string>\n",
    "platform/base/b.cc": '#include "platform/base/b.h"\n',
    "platform/ui/CMakeLists.txt": "tuobi_library(platform_ui\n  SOURCES v.cc  # the views\n  DEPS platform_base)\n",
    "platform/ui/v.h": '#pragma once\n#include "platform/base/b.h"\n',
    "platform/ui/v.cc": '#include "platform/ui/v.h"\n',
    "platform/device/CMakeLists.txt": "tuobi_library(platform_device SOURCES d.cc DEPS platform_base)\n",
    "platform/device/d.h": "#pragma once\n",
    "platform/device/d.cc": '#include "platform/device/d.h"\n',
    "core/CMakeLists.txt": "tuobi_library(core SOURCES c.cc DEPS platform_ui platform_base)\n",
    "core/c.h": '#pragma once\n#include "platform/ui/v.h"\n',
    "core/c.cc": '#include "core/c.h"\n',
    "shell/CMakeLists.txt": """\
        tuobi_library(shell_cell SOURCES kvt_cell.cc DEPS core)
        tuobi_library(shell SOURCES s.cc DEPS shell_cell core)
        """,
    "shell/kvt_cell.h": '#pragma once\n#include "core/c.h"\n',
    "shell/kvt_cell.cc": '#include "shell/kvt_cell.h"\n',
    "shell/s.h": '#pragma once\n#include "shell/kvt_cell.h"\n',
    "shell/s.cc": '#include "shell/s.h"\n#include "shell/menus.h"\n',
    "shell/menus.h": '#pragma once\n#include "shell/kvt_cell.h"\n',  # no source of its name: shell's
    "tasks/CMakeLists.txt": "tuobi_library(tasks SOURCES t.cc DEPS shell_cell core SQLite::SQLite3)\n",
    "tasks/t.cc": '#include "shell/kvt_cell.h"\n',
    "tests/CMakeLists.txt": "add_subdirectory(support)\nadd_executable(c_test core/c_test.cc)\n",
    "tests/support/CMakeLists.txt": """\
        add_library(tests_support STATIC env.cc)
        target_link_libraries(tests_support PUBLIC platform_base GTest::gtest PRIVATE core tuobi_warnings)
        """,
    "tests/support/env.cc": '#include "core/c.h"\n',
    "tests/core/c_test.cc": '#include "shell/s.h"\n#include <gtest/gtest.h>\n',
}

# The lines that name an include.
def breaches(output):
    return sorted(line for line in output.splitlines() if ": #include " in line)


class CheckLayersTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="check-layers-")
        self.addCleanup(shutil.rmtree, self.root)
        self.write(SOUND_TREE)

    def write(self, files):
        for path, text in files.items():
            full = os.path.join(self.root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as f:
                f.write(textwrap.dedent(text))

    def git(self, *args):
        env = {k: v for k, v in os.environ.items() if not k.startswith("GIT_")}
        subprocess.run(["git", "-C", self.root, *args], check=True, capture_output=True, env=env)

    def check(self):
        run = subprocess.run([sys.executable, SCRIPT, self.root], capture_output=True, text=True)
        self.assertEqual(run.stderr, "")
        return run.returncode, run.stdout

    def test_a_path_through_dot_dot_is_the_file_the_compiler_opens(self):
        self.write({"core/c.cc": """\
            #include "core/c.h"
            #include "core/../shell/s.h"
            #include "platform/./ui/../../shell/kvt_cell.h"
            #include <core/../shell/s.h>
            #include "platform/ui/../base/b.h"
            """})
        status, out = self.check()
        self.assertEqual(status, 1, out)
        self.assertEqual(breaches(out), [
            'core/c.cc:2: #include "core/../shell/s.h" (shell/s.h): core may not include shell '
            "(it may include: core, platform_base, platform_ui)",
            'core/c.cc:3: #include "platform/./ui/../../shell/kvt_cell.h" (shell/kvt_cell.h): core may not '
            "include shell_cell (it may include: core, platform_base, platform_ui)",
            "core/c.cc:4: #include <core/../shell/s.h> (shell/s.h): core may not include shell "
            "(it may include: core, platform_base, platform_ui)",
        ])

    def test_a_quoted_include_is_read_from_the_files_folder_first(self):
        self.write({
            # Up from the file's folder: the first reaches above core, the second stays below.
            "core/c.cc": '#include "c.h"\n#include "../shell/s.h"\n#include "../platform/base/b.h"\n',
            "platform/ui/v.cc": '#include "v.h"\n#include "../base/b.h"\n',
            "tests/support/env.cc": '#include "../../tasks/t.h"\n',
            "tasks/t.h": "#pragma once\n",
            # A folder's own file comes before the root's: tasks/core/c.h, not core/c.h.
            "tasks/core/c.h": "#pragma once\n",
            "tasks/t.cc": '#include "shell/kvt_cell.h"\n#include "core/c.h"\n',
            # core/shell/s.h is core's own file, and it is the one core/c.cc gets.
            "core/shell/s.h": "#pragma once\n",
            "core/c.h": '#pragma once\n#include "shell/s.h"\n',
            "tasks/core/x.cc": '#include "core/c.h"\n#include "../t.h"\n#include "../../nowhere.h"\n',
        })
        status, out = self.check()
        self.assertEqual(status, 1, out)
        self.assertEqual(breaches(out), [
            'core/c.cc:2: #include "../shell/s.h" (shell/s.h): core may not include shell '
            "(it may include: core, platform_base, platform_ui)",
            'tasks/core/x.cc:3: #include "../../nowhere.h": names no file of the tree, from its folder '
            "or from the source root (a library's header is written <...>)",
            'tests/support/env.cc:1: #include "../../tasks/t.h" (tasks/t.h): tests_support may not include '
            "tasks (it may include: core, platform_base, platform_ui, tests_support)",
        ])

    def test_what_a_target_may_include_is_what_its_cmake_target_links(self):
        self.write({
            # core's target does not link platform_ui here.
            "core/CMakeLists.txt": "tuobi_library(core SOURCES c.cc DEPS platform_base)\n",
            # Links, and a split file, that the CMakeLists.txt files add.
            "platform/ui/CMakeLists.txt": "tuobi_library(platform_ui SOURCES v.cc DEPS platform_base platform_device)\n",
            "platform/ui/v.cc": '#include "platform/ui/v.h"\n#include "platform/device/d.h"\n',
            "shell/CMakeLists.txt": """\
                tuobi_library(shell_cell SOURCES kvt_cell.cc cell_style.cc DEPS core)
                tuobi_library(shell SOURCES s.cc DEPS shell_cell core)
                """,
            "shell/cell_style.h": "#pragma once\n",
            "tasks/t.cc": '#include "shell/kvt_cell.h"\n#include "shell/cell_style.h"\n',
            "tests/support/CMakeLists.txt": """\
                add_library(tests_support STATIC env.cc)
                target_link_libraries(tests_support PRIVATE core)
                target_link_libraries(tests_support PRIVATE shell)
                """,
            "tests/support/env.cc": '#include "shell/s.h"\n',
        })
        status, out = self.check()
        self.assertEqual(status, 1, out)
        self.assertEqual(breaches(out), [
            'core/c.h:2: #include "platform/ui/v.h": core may not include platform_ui '
            "(it may include: core, platform_base)",
        ])
        # The link added to core's target is all it takes.
        self.write({"core/CMakeLists.txt": "tuobi_library(core SOURCES c.cc DEPS platform_ui)\n"})
        status, out = self.check()
        self.assertEqual(status, 0, out)

    def test_only_the_files_git_tracks_are_checked(self):
        self.git("init", "-q")
        self.write({"misc/tracked.cc": "int x;\n"})
        self.git("add", "-A")
        # An in-tree build folder of any name, and a file not added yet, are not the tree's.
        self.write({
            "out/CMakeCache.txt": "",
            "out/CMakeFiles/3.25.1/CompilerIdCXX/CMakeCXXCompilerId.cpp": "int main() {}\n",
            "out/generated.h": '#include "shell/s.h"\n',
            "core/not_added.cc": '#include "shell/s.h"\n',
        })
        status, out = self.check()
        self.assertEqual((status, out), (2, "misc/tracked.cc: belongs to no layer: no target's folder holds it\n"))
        self.git("rm", "-q", "--cached", "misc/tracked.cc")
        status, out = self.check()
        self.assertEqual(status, 0, out)
        self.assertIn("every include within its layer", out)

    def test_outside_a_git_checkout_every_file_but_build_folders_is_checked(self):
        self.write({
            "out/CMakeCache.txt": "",
            "out/CMakeFiles/3.25.1/CompilerIdCXX/CMakeCXXCompilerId.cpp": "int main() {}\n",
            "out/generated/version.h": '#include "shell/s.h"\n',
            "CMakeFiles/3.25.1/CompilerIdCXX/CMakeCXXCompilerId.cpp": "int main() {}\n",
            ".cache/x.cc": "int x;\n",
        })
        status, out = self.check()
        self.assertEqual(status, 0, out)
        self.assertIn("git lists no tracked files", out.splitlines()[0])
        self.write({"core/more.cc": '#include "shell/s.h"\n'})
        status, out = self.check()
        self.assertEqual(status, 1, out)
        self.assertIn("core/more.cc:1:", out)


if __name__ == "__main__":
    unittest.main()
