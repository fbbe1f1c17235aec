#!/usr/bin/env python3
"""The browser build's own tools, natively: which sources a folder gives each build (real CMake
running the rule of cmake/SquadfireTargets.cmake on a folder of files), and the local server's
headers with and without isolation.

Usage: web_build_test.py CMAKE_COMMAND SQUADFIRE_SOURCE_DIR
"""

import http.client
import os
import re
import subprocess
import sys
import tempfile
import time
import unittest

CMAKE = None
SQUADFIRE = None


class WebSourcePicking(unittest.TestCase):
    """A folder's web_<name>.cpp stands in for its <name>.cpp in the browser build only."""

    def picked(self, files, emscripten):
        with tempfile.TemporaryDirectory() as folder:
            for name in files:
                open(os.path.join(folder, name), "w").close()
            script = os.path.join(folder, "pick.cmake")
            with open(script, "w") as out:
                out.write('include("%s/cmake/SquadfireTargets.cmake")\n' % SQUADFIRE)
                if emscripten:
                    out.write("set(EMSCRIPTEN 1)\n")
                out.write('file(GLOB sources "%s/*.cpp")\n' % folder)
                out.write("list(SORT sources)\n")
                out.write("sf_pick_web_sources(sources)\n")
                out.write('foreach(s ${sources})\n  get_filename_component(n "${s}" NAME)\n'
                          '  message(STATUS "picked ${n}")\nendforeach()\n')
            run = subprocess.run([CMAKE, "-P", script], capture_output=True, text=True, check=True)
            return re.findall(r"picked (\S+)", run.stdout + run.stderr)

    def test_each_build_takes_its_own_files(self):
        cases = [
            # files in the folder, native build's sources, browser build's sources
            (["a.cpp", "b.cpp"], ["a.cpp", "b.cpp"], ["a.cpp", "b.cpp"]),
            (["lock.cpp", "web_lock.cpp"], ["lock.cpp"], ["web_lock.cpp"]),
            (["probe.cpp", "web_only.cpp"], ["probe.cpp"], ["probe.cpp", "web_only.cpp"]),
            # a twin replaces only the file of its own name
            (["link.cpp", "linker.cpp", "web_link.cpp"], ["link.cpp", "linker.cpp"], ["linker.cpp", "web_link.cpp"]),
            # "web" inside a name is no twin
            (["cobweb.cpp", "webby.cpp"], ["cobweb.cpp", "webby.cpp"], ["cobweb.cpp", "webby.cpp"]),
        ]
        for files, native, web in cases:
            with self.subTest(files=files):
                self.assertEqual(self.picked(files, emscripten=False), native)
                self.assertEqual(self.picked(files, emscripten=True), web)


class LocalServer(unittest.TestCase):
    """tools/web_serve.py: the two isolation headers on every answer, unless told otherwise."""

    def serve(self, site, *flags):
        server = subprocess.Popen([sys.executable, os.path.join(SQUADFIRE, "tools", "web_serve.py"), site,
                                   "--port", "0", *flags], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                  env={**os.environ, "SF_WEB_SERVE_QUIET": "1"})
        self.addCleanup(server.wait)
        self.addCleanup(server.kill)
        line = server.stdout.readline()
        match = re.search(r"http://127\.0\.0\.1:(\d+)/", line)
        self.assertIsNotNone(match, line + server.stderr.read() if not line else line)
        return int(match.group(1))

    def get(self, port, path):
        for _ in range(50):
            try:
                connection = http.client.HTTPConnection("127.0.0.1", port, timeout=5)
                connection.request("GET", path)
                response = connection.getresponse()
                response.read()
                connection.close()
                return response
            except ConnectionRefusedError:
                time.sleep(0.05)
        self.fail("the server never answered")

    def site(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        for name in ("index.html", "squadfire.wasm", "squadfire.js"):
            with open(os.path.join(folder.name, name), "w") as out:
                out.write("x")
        return folder.name

    def test_headers_with_and_without_isolation(self):
        site = self.site()
        isolated = self.serve(site)
        plain = self.serve(site, "--no-isolation")
        for path, status, content_type in [("/", 200, "text/html"), ("/squadfire.wasm", 200, "application/wasm"),
                                           ("/squadfire.js", 200, "text/javascript"), ("/missing", 404, None)]:
            with self.subTest(path=path):
                answer = self.get(isolated, path)
                self.assertEqual(answer.status, status)
                self.assertEqual(answer.getheader("Cross-Origin-Opener-Policy"), "same-origin")
                self.assertEqual(answer.getheader("Cross-Origin-Embedder-Policy"), "require-corp")
                if content_type:
                    self.assertTrue(answer.getheader("Content-Type").startswith(content_type))
                answer = self.get(plain, path)
                self.assertEqual(answer.status, status)
                self.assertIsNone(answer.getheader("Cross-Origin-Opener-Policy"))
                self.assertIsNone(answer.getheader("Cross-Origin-Embedder-Policy"))

    def test_nothing_outside_the_site_is_served(self):
        site = self.site()
        secret = os.path.join(os.path.dirname(site), os.path.basename(site) + "-outside.txt")
        with open(secret, "w") as out:
            out.write("outside")
        self.addCleanup(os.remove, secret)
        port = self.serve(site)
        for path in ["/../" + os.path.basename(secret), "/%2e%2e/" + os.path.basename(secret)]:
            with self.subTest(path=path):
                self.assertEqual(self.get(port, path).status, 404)

    def test_a_folder_without_the_page_is_refused(self):
        with tempfile.TemporaryDirectory() as empty:
            run = subprocess.run([sys.executable, os.path.join(SQUADFIRE, "tools", "web_serve.py"), empty, "--port", "0"],
                                 capture_output=True, text=True, timeout=30)
            self.assertNotEqual(run.returncode, 0)
            self.assertIn("no index.html", run.stderr)


if __name__ == "__main__":
    CMAKE, SQUADFIRE = sys.argv[1], os.path.abspath(sys.argv[2])
    unittest.main(argv=sys.argv[:1], verbosity=2)
