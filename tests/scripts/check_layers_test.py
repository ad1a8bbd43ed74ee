#!/usr/bin/env python3
"""scripts/check-layers on small CMake projects of its own: a few targets, their CMakeLists.txt
and files, configured by the check in one build folder that every test reuses (CMake looks at
the compiler once).

    check_layers_test.py [SCRIPT] [unittest arguments]

SCRIPT is the check to run (default: scripts/check-layers of this source tree).
"""

import os
import re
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
        cmake_minimum_required(VERSION 3.16)
        project(layers_fixture CXX)
        set(CMAKE_CXX_STANDARD 20)
        # tuobi_library(NAME SOURCES... DEPS ...)
        function(tuobi_library name)
          cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
          add_library(${name} STATIC ${ARG_SOURCES})
          target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
          target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE fixture_warnings)
        endfunction()
        add_library(fixture_warnings INTERFACE)
        foreach(dir platform/base platform/ui platform/device core shell tasks web walls quiz tests)
          if(EXISTS ${PROJECT_SOURCE_DIR}/${dir}/CMakeLists.txt)
            add_subdirectory(${dir})
          endif()
        endforeach()
        """,
    "platform/base/CMakeLists.txt": "tuobi_library(platform_base SOURCES b.cc)\n",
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
    # No source of its name: shell's. (Not the text of s.h: GCC takes a file of the same text, size
    # and time for one it opened under #pragma once.)
    "shell/menus.h": '#pragma once\n#include "shell/kvt_cell.h"\nstruct Menus;\n',
    "tasks/CMakeLists.txt": "tuobi_library(tasks SOURCES t.cc DEPS shell_cell core)\n",
    "tasks/t.h": "#pragma once\n",
    "tasks/t.cc": '#include "shell/kvt_cell.h"\n',
    "tests/CMakeLists.txt": "add_subdirectory(support)\nadd_executable(c_test core/c_test.cc)\n"
                            "target_link_libraries(c_test PRIVATE tests_support)\n",
    "tests/support/CMakeLists.txt": """\
        add_library(tests_support STATIC env.cc)
        target_link_libraries(tests_support PUBLIC platform_base PRIVATE core fixture_warnings)
        """,
    "tests/support/env.h": "#pragma once\n",
    "tests/support/env.cc": '#include "tests/support/env.h"\n#include "core/c.h"\n',
    "tests/core/c_test.cc": '#include "shell/s.h"\n#include "tests/support/env.h"\nint main() {}\n',
}

CORE_MAY = "(it may include: core, platform_base, platform_ui)"

# Includes that reach a layer above their own, each written so that only a reader of the
# compiler's kind sees it: (case, files, the line expected for it). Each case is a file of its
# own in core/ (a translation unit of core, unless said otherwise), all in one tree.
ABOVE_THEIR_LAYER = [
    ("a macro include",
     {"core/macro.cc": '#define SHELL_HEADER "shell/s.h"\n#include SHELL_HEADER\n'},
     f"core/macro.cc:2: #include SHELL_HEADER opens shell/s.h: core may not include shell {CORE_MAY}"),
    ("a directive continued on the next line",
     {"core/continued.cc": '#include \\\n  "shell/s.h"\n'},
     f'core/continued.cc:1: #include "shell/s.h" opens shell/s.h: core may not include shell {CORE_MAY}'),
    ("comments inside the directive",
     {"core/commented.cc": 'int x;\n/* the home screen */ # /* its header */ include "shell/s.h"\n'},
     'core/commented.cc:2: /* the home screen */ # /* its header */ include "shell/s.h" opens shell/s.h: '
     f"core may not include shell {CORE_MAY}"),
    ("a digraph",
     {"core/digraph.cc": '%:include "shell/s.h"\n'},
     f'core/digraph.cc:1: %:include "shell/s.h" opens shell/s.h: core may not include shell {CORE_MAY}'),
    ("a byte-order mark",
     {"core/bom.cc": '\ufeff#include "shell/s.h"\n'},
     f'core/bom.cc:1: #include "shell/s.h" opens shell/s.h: core may not include shell {CORE_MAY}'),
    # Headers of other names, all opened by core/headers.cc: each is read in its own run too, as
    # the first one alone shows the cell opened in the unit (#pragma once).
    ("an .inl header",
     {"core/headers.cc": '#include "core/detail.inl"\n#include "core/detail.tpp"\n'
                         '#include "core/detail.hxx"\n#include "core/detail"\n',
      "core/detail.inl": '#include "shell/kvt_cell.h"\n'},
     f'core/detail.inl:1: #include "shell/kvt_cell.h" opens shell/kvt_cell.h: core may not include shell_cell '
     f"{CORE_MAY}"),
    ("a .tpp header",
     {"core/detail.tpp": '\n#include "shell/kvt_cell.h"\n'},
     f'core/detail.tpp:2: #include "shell/kvt_cell.h" opens shell/kvt_cell.h: core may not include shell_cell '
     f"{CORE_MAY}"),
    ("a .hxx header",
     {"core/detail.hxx": '\n\n#include "shell/kvt_cell.h"\n'},
     f'core/detail.hxx:3: #include "shell/kvt_cell.h" opens shell/kvt_cell.h: core may not include shell_cell '
     f"{CORE_MAY}"),
    ("a header with no extension",
     {"core/detail": '#pragma once\n#include "shell/kvt_cell.h"\n'},
     f'core/detail:2: #include "shell/kvt_cell.h" opens shell/kvt_cell.h: core may not include shell_cell '
     f"{CORE_MAY}"),
    ("a header git does not track",
     {"core/uses_untracked.cc": '#include "core/untracked.h"\n',
      "core/untracked.h": '#pragma once\n#include "shell/s.h"\n'},
     f'core/untracked.h:2: #include "shell/s.h" opens shell/s.h: core may not include shell {CORE_MAY}'),
    ("an include folder given to the target",
     {"core/folder.cc": "#include <s.h>\n"},
     f"core/folder.cc:1: #include <s.h> opens shell/s.h: core may not include shell {CORE_MAY}"),
    ("a link inside an if() on a variable that is off",
     {"walls/CMakeLists.txt": """\
        set(WALLS_USE_SHELL OFF)
        tuobi_library(walls SOURCES w.cc DEPS core)
        if(WALLS_USE_SHELL)
          target_link_libraries(walls PUBLIC shell)
        endif()
        """,
      "walls/w.cc": '#include "shell/s.h"\n'},
     'walls/w.cc:1: #include "shell/s.h" opens shell/s.h: walls may not include shell '
     "(it may include: core, platform_base, platform_ui, walls)"),
    ("a link in a function never called",
     {"quiz/CMakeLists.txt": """\
        function(quiz_uses_shell)
          target_link_libraries(quiz PUBLIC shell)
        endfunction()
        tuobi_library(quiz SOURCES q.cc DEPS core)
        """,
      "quiz/q.cc": '#include "shell/s.h"\n'},
     'quiz/q.cc:1: #include "shell/s.h" opens shell/s.h: quiz may not include shell '
     "(it may include: core, platform_base, platform_ui, quiz)"),
]
ABOVE_CORE_SOURCES = "macro.cc continued.cc commented.cc digraph.cc bom.cc headers.cc uses_untracked.cc folder.cc"
ABOVE_CORE_CMAKE = {
    "core/CMakeLists.txt": f"""\
        tuobi_library(core SOURCES c.cc {ABOVE_CORE_SOURCES} DEPS platform_ui platform_base)
        target_include_directories(core PRIVATE ${{PROJECT_SOURCE_DIR}}/shell)
        """,
}

# What the compiler does not take for an include, or CMake's own reading of its files: none of
# these breaks the layers. (case, files)
WITHIN_THEIR_LAYER = [
    ("an include inside #if 0",
     {"core/if0.cc": '#if 0\n#include "shell/s.h"\n#endif\n'}),
    ("an include inside a comment",
     {"core/comment.cc": '/*\n#include "shell/s.h"\n*/\n'}),
    ("an include inside a raw string",
     {"core/raw.cc": 'const char* kText = R"(\n#include "shell/s.h"\n)";\n'}),
    ("DEPS ${VAR}",
     {"web/CMakeLists.txt": "set(web_deps core)\ntuobi_library(web SOURCES w.cc DEPS ${web_deps})\n",
      "web/w.cc": '#include "core/c.h"\n'}),
    ("SOURCES ${VAR}: kvt_cell.* is shell_cell's, which tasks links",
     {"shell/CMakeLists.txt": """\
        set(cell_sources kvt_cell.cc)
        tuobi_library(shell_cell SOURCES ${cell_sources} DEPS core)
        tuobi_library(shell SOURCES s.cc DEPS shell_cell core)
        """}),
]
WITHIN_CORE_CMAKE = {
    "core/CMakeLists.txt": "tuobi_library(core SOURCES c.cc if0.cc comment.cc raw.cc DEPS platform_ui platform_base)\n",
}

PLACE = re.compile(r"^([^:\s]+):(\d+): ")


def breaches(output):
    """The lines that name a broken include (FILE:LINE: ...)."""
    return sorted(line for line in output.splitlines() if PLACE.match(line))


def places(output):
    return [PLACE.match(line).group(0)[:-2] for line in breaches(output)]


def setUpModule():
    global WORK
    WORK = tempfile.mkdtemp(prefix="check-layers-")


def tearDownModule():
    shutil.rmtree(WORK)


class CheckLayersTest(unittest.TestCase):
    maxDiff = None

    def setUp(self):
        self.root = os.path.join(WORK, "src")
        self.build = os.path.join(WORK, "build")
        if os.path.exists(self.root):
            shutil.rmtree(self.root)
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
        run = subprocess.run([sys.executable, SCRIPT, self.root, self.build, "--jobs", "3"],
                             capture_output=True, text=True)
        self.assertEqual(run.stderr, "")
        return run.returncode, run.stdout

    def test_the_sound_tree_passes(self):
        status, out = self.check()
        self.assertEqual(status, 0, out)
        self.assertIn("every include within its layer", out)

    def test_each_include_the_compiler_opens_is_checked(self):
        for _, files, _ in ABOVE_THEIR_LAYER:
            self.write(files)
        self.write(ABOVE_CORE_CMAKE)
        self.git("init", "-q")
        self.git("add", "-A")
        self.git("rm", "-q", "--cached", "core/untracked.h")
        status, out = self.check()
        self.assertEqual(status, 1, out)
        expected = sorted(line for _, _, line in ABOVE_THEIR_LAYER)
        self.assertEqual(places(out), [PLACE.match(line).group(0)[:-2] for line in expected], out)
        self.assertEqual(breaches(out), expected)
        self.assertIn(f"check-layers: {len(ABOVE_THEIR_LAYER)} include(s) break the layers", out)

    def test_what_the_compiler_skips_and_what_cmake_computes_pass(self):
        for _, files in WITHIN_THEIR_LAYER:
            self.write(files)
        self.write(WITHIN_CORE_CMAKE)
        status, out = self.check()
        self.assertEqual(breaches(out), [])
        self.assertEqual(status, 0, out)

    def test_a_path_is_the_file_the_compiler_opens(self):
        self.write({
            "core/c.cc": """\
                #include "core/c.h"
                #include "platform/./ui/../../shell/kvt_cell.h"
                #include "core/../shell/s.h"
                #include <core/../shell/menus.h>
                #include "platform/ui/../base/b.h"
                #include "../platform/ui/v.h"
                """,
            # A folder's own file comes before the root's: tasks/core/c.h, tasks' own, not core/c.h,
            # may use what tasks links.
            "tasks/core/c.h": '#pragma once\n#include "shell/kvt_cell.h"\n',
            "tasks/t.cc": '#include "shell/kvt_cell.h"\n#include "core/c.h"\n',
            "tests/support/env.cc": '#include "../../tasks/t.h"\n',
        })
        status, out = self.check()
        self.assertEqual(status, 1, out)
        self.assertEqual(breaches(out), [
            'core/c.cc:2: #include "platform/./ui/../../shell/kvt_cell.h" opens shell/kvt_cell.h: core may not '
            f"include shell_cell {CORE_MAY}",
            f'core/c.cc:3: #include "core/../shell/s.h" opens shell/s.h: core may not include shell {CORE_MAY}',
            "core/c.cc:4: #include <core/../shell/menus.h> opens shell/menus.h: core may not include shell "
            f"{CORE_MAY}",
            'tests/support/env.cc:1: #include "../../tasks/t.h" opens tasks/t.h: tests_support may not include '
            "tasks (it may include: core, platform_base, platform_ui, tests_support)",
        ])

    def test_what_a_target_may_include_is_what_cmake_says_it_links(self):
        self.write({
            # core's target does not link platform_ui here; an order of the build is no link.
            "core/CMakeLists.txt": "tuobi_library(core SOURCES c.cc DEPS platform_base)\n"
                                   "add_dependencies(core platform_ui)\n",
            # A link, and a split file, that the CMakeLists.txt files add.
            "platform/ui/CMakeLists.txt": "tuobi_library(platform_ui SOURCES v.cc DEPS platform_base platform_device)\n",
            "platform/ui/v.cc": '#include "platform/ui/v.h"\n#include "platform/device/d.h"\n',
            "shell/CMakeLists.txt": """\
                tuobi_library(shell_cell SOURCES kvt_cell.cc cell_style.cc DEPS core)
                tuobi_library(shell SOURCES s.cc DEPS shell_cell core)
                """,
            "shell/cell_style.h": "#pragma once\n",
            "shell/cell_style.cc": "",
            "tasks/t.cc": '#include "shell/kvt_cell.h"\n#include "shell/cell_style.h"\n',
        })
        status, out = self.check()
        self.assertEqual(status, 1, out)
        self.assertEqual(breaches(out), [
            'core/c.h:2: #include "platform/ui/v.h" opens platform/ui/v.h: core may not include platform_ui '
            "(it may include: core, platform_base)",
        ])
        # The link added to core's target is all it takes.
        self.write({"core/CMakeLists.txt": "tuobi_library(core SOURCES c.cc DEPS platform_ui)\n"})
        status, out = self.check()
        self.assertEqual(status, 0, out)

    def test_files_no_unit_reaches_alone_are_checked_on_their_own(self):
        self.write({
            # Opened by no unit.
            "core/orphan.h": '#pragma once\n#include "shell/s.h"\n',
            # Opened only where a unit's macro turns the include on: the unit that did is named.
            "core/ctx.h": '#pragma once\n#ifdef WITH_SHELL\n#include "shell/s.h"\n#endif\n',
            "core/ctx.cc": '#define WITH_SHELL\n#include "core/ctx.h"\n',
            "core/CMakeLists.txt": "tuobi_library(core SOURCES c.cc ctx.cc DEPS platform_ui platform_base)\n",
            # A CMake build folder in the tree is no layer's.
            "out/CMakeCache.txt": "",
            "out/generated.h": '#include "shell/s.h"\n',
        })
        status, out = self.check()
        self.assertEqual(status, 1, out)
        self.assertEqual(breaches(out), [
            'core/ctx.h:3: #include "shell/s.h" opens shell/s.h (opened under core/ctx.cc): core may not include '
            f"shell {CORE_MAY}",
            f'core/orphan.h:2: #include "shell/s.h" opens shell/s.h: core may not include shell {CORE_MAY}',
        ])

    def test_a_file_of_no_target_or_one_the_compiler_refuses_is_an_error(self):
        self.write({"misc/loose.h": "#pragma once\n"})
        status, out = self.check()
        self.assertEqual((status, out), (2, "misc/loose.h: belongs to no layer: no target's folder holds it\n"))
        shutil.rmtree(os.path.join(self.root, "misc"))
        self.write({"core/c.cc": '#include "core/c.h"\n#include "core/missing.h"\n'})
        status, out = self.check()
        self.assertEqual(status, 2, out)
        self.assertTrue(out.startswith("core/c.cc: the compiler cannot preprocess it (with the flags of core):\n"),
                        out)
        self.assertIn("core/missing.h", out)


if __name__ == "__main__":
    unittest.main()
