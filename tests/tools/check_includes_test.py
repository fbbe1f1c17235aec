#!/usr/bin/env python3
"""The include check on a small project of its own: configured by real CMake (as a subproject,
the way another build would take us in), then one wrong or right include at a time.

Usage: check_includes_test.py CMAKE_COMMAND SQUADFIRE_SOURCE_DIR
"""

import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

CMAKE = None
SQUADFIRE = None

# A miniature of the real layout: fps links touch, the game links fps, minimap is only ordered
# before touch (a build dependency, not a link), and the support folder holds a linked library
# and a header-only fixture target beside it.
PROJECT = {
    "CMakeLists.txt": """
        cmake_minimum_required(VERSION 3.25)
        project(Fixture CXX)
        list(APPEND CMAKE_MODULE_PATH "{cmake_dir}")
        include(SquadfireLinkGraph)
        sf_write_link_graph_when_configured("${{PROJECT_BINARY_DIR}}/sf_link_graph.txt")
        add_library(sf_touch STATIC platform/touch/touch_input.cpp platform/touch/touch_input.h)
        add_library(sf_fps STATIC platform/fps/fps.cpp platform/fps/fps.h)
        target_link_libraries(sf_fps PUBLIC sf_touch)
        add_library(sf_minimap STATIC platform/minimap/minimap.cpp platform/minimap/minimap.h)
        add_dependencies(sf_touch sf_minimap)
        add_subdirectory(game)
        add_library(sf_test_support STATIC tests/support/support.cpp)
        target_link_libraries(sf_test_support PUBLIC sf_touch)
        add_library(sf_test_game_fixture INTERFACE tests/support/game_fixture.h)
        target_link_libraries(sf_test_game_fixture INTERFACE sf_test_support sf_game)
        add_executable(touch_tests tests/touch/touch_test.cpp)
        target_link_libraries(touch_tests PRIVATE sf_touch sf_test_support)
        """,
    "game/CMakeLists.txt": """
        add_library(sf_game STATIC game.cpp game.h)
        target_link_libraries(sf_game PRIVATE $<LINK_ONLY:sf_fps>)
        """,
    "platform/touch/touch_input.cpp": "",
    "platform/touch/touch_input.h": "",
    "platform/fps/fps.cpp": "",
    "platform/fps/fps.h": "",
    "platform/minimap/minimap.cpp": "",
    "platform/minimap/minimap.h": "",
    "game/game.cpp": "",
    "game/game.h": "",
    "tests/support/support.cpp": "",
    "tests/support/game_fixture.h": '#include "game/game.h"\n',
    "tests/touch/touch_test.cpp": "",
    "tests/touch/touch_range.h": "",  # in no target's sources: belongs to its folder's target
    "tools/loose.h": "",  # in a folder no target owns
}

# (file, text put at its line 2, offence expected or None)
CASES = [
    ("platform/touch/touch_input.cpp", '#include "platform/fps/fps.h"',
     'platform/touch/touch_input.cpp:2: includes "platform/fps/fps.h" from platform/fps '
     "(sf_fps), which sf_touch does not link"),
    ("platform/touch/touch_input.cpp", '  #  include "../fps/fps.h"',
     'platform/touch/touch_input.cpp:2: includes "../fps/fps.h" from platform/fps (sf_fps), '
     "which sf_touch does not link"),
    ("platform/touch/touch_input.cpp", '#include "platform/minimap/minimap.h"',
     'platform/touch/touch_input.cpp:2: includes "platform/minimap/minimap.h" from '
     "platform/minimap (sf_minimap), which sf_touch does not link"),
    ("tests/touch/touch_range.h", '#include "platform/fps/fps.h"',
     'tests/touch/touch_range.h:2: includes "platform/fps/fps.h" from platform/fps (sf_fps), '
     "which touch_tests does not link"),
    ("tests/touch/touch_test.cpp", '#include "tests/support/game_fixture.h"',
     'tests/touch/touch_test.cpp:2: includes "tests/support/game_fixture.h" from tests/support '
     "(sf_test_game_fixture), which touch_tests does not link"),
    ("platform/fps/fps.cpp", '#include "tools/loose.h"',
     'platform/fps/fps.cpp:2: includes "tools/loose.h" from tools, which no target owns'),
    ("game/game.cpp", '#include "platform/touch/touch_input.h"', None),  # through fps
    ("platform/fps/fps.cpp", '#include "../touch/touch_input.h"', None),
    ("platform/touch/touch_input.cpp", '#include "touch_input.h"', None),
    ("tests/touch/touch_test.cpp", '#include "tests/touch/touch_range.h"', None),
    ("tests/touch/touch_test.cpp", '#include "tests/support/support.h"', None),  # no such file
    ("platform/touch/touch_input.cpp", '#include "third_party_header.h"', None),
    ("platform/touch/touch_input.cpp", '// #include "platform/fps/fps.h"', None),
    ("platform/touch/touch_input.cpp", '/*\n#include "platform/fps/fps.h"\n*/', None),
]


def write_tree(root, overrides=None):
    for path, text in PROJECT.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        text = textwrap.dedent(text).format(cmake_dir=os.path.join(SQUADFIRE, "cmake")) \
            if path.endswith("CMakeLists.txt") else text
        if overrides and path in overrides:
            text = "// fixture\n" + overrides[path] + "\n" + text
        with open(full, "w", encoding="utf-8") as out:
            out.write(text)


class IncludeCheckTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory(prefix="include-walls-")
        top = cls.scratch.name
        cls.source = os.path.join(top, "fixture")
        write_tree(cls.source)
        wrapper = os.path.join(top, "wrapper")
        os.makedirs(wrapper)
        with open(os.path.join(wrapper, "CMakeLists.txt"), "w", encoding="utf-8") as out:
            out.write("cmake_minimum_required(VERSION 3.25)\nproject(Wrapper NONE)\n"
                      f'add_subdirectory("{cls.source}" fixture)\n')
        build = os.path.join(top, "build")
        configure = subprocess.run([CMAKE, "-S", wrapper, "-B", build], capture_output=True,
                                   text=True)
        if configure.returncode != 0:
            raise RuntimeError(f"fixture configure failed:\n{configure.stdout}{configure.stderr}")
        cls.build = os.path.join(build, "fixture")

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def run_check(self):
        return subprocess.run(
            [sys.executable, os.path.join(SQUADFIRE, "tools", "check_includes.py"), self.build,
             self.source], capture_output=True, text=True)

    def test_untouched_fixture_passes(self):
        write_tree(self.source)
        result = self.run_check()
        self.assertEqual((result.returncode, result.stdout), (0, ""), result.stderr)

    def test_each_include_against_the_walls(self):
        for path, line, offence in CASES:
            with self.subTest(path=path, line=line):
                write_tree(self.source, {path: line})
                result = self.run_check()
                if offence is None:
                    self.assertEqual((result.returncode, result.stdout), (0, ""), result.stderr)
                else:
                    self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                    self.assertEqual(result.stdout.splitlines(), [offence])
        write_tree(self.source)

    def test_every_offence_is_listed(self):
        write_tree(self.source, {"platform/touch/touch_input.cpp": '#include "platform/fps/fps.h"',
                                 "game/game.h": '#include "tools/loose.h"'})
        result = self.run_check()
        self.assertEqual(result.returncode, 1)
        self.assertEqual([line.split(":")[0] for line in result.stdout.splitlines()],
                         ["game/game.h", "platform/touch/touch_input.cpp"])
        self.assertIn("2 include(s) cross a wall", result.stderr)
        write_tree(self.source)

    def test_missing_graph_is_named(self):
        result = subprocess.run(
            [sys.executable, os.path.join(SQUADFIRE, "tools", "check_includes.py"),
             self.source, self.source], capture_output=True, text=True)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn(f"no sf_link_graph.txt in {self.source}", result.stderr)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(f"usage: {sys.argv[0]} CMAKE_COMMAND SQUADFIRE_SOURCE_DIR")
    CMAKE, SQUADFIRE = sys.argv[1], os.path.abspath(sys.argv[2])
    unittest.main(argv=sys.argv[:1], verbosity=1)
