#!/usr/bin/env python3
"""Black-box tests of progquiz: they run the built program as a process.

  run.py --program build/default/progquiz                 every test
  run.py --program build/default/progquiz test_input     one module
  run.py --program build/default/progquiz test_input.Input.test_a_long_answer_is_read_whole
"""

import argparse
import os
import shlex
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
# The tests leave the source tree as they found it, with no __pycache__: a
# Debian package's build runs them in its source tree, and dpkg-source
# refuses a tree that has changed.
sys.dont_write_bytecode = True
import harness  # noqa: E402


class Result(unittest.TextTestResult):
    """The results of the tests; a test whose wait has run out its deadline
    ends there, leaving its later cases: each would wait as long for a quiz
    that hangs, and the test is to fail in seconds, not minutes. (unittest
    ends a test after a failed case when the result asks to fail fast, and
    the run itself only where the result is told to stop, which this one
    never is.)"""

    overdue = False

    @property
    def failfast(self):
        return self.overdue

    @failfast.setter
    def failfast(self, _):
        pass

    def startTest(self, test):
        self.overdue = False
        super().startTest(test)

    def addSubTest(self, test, subtest, err):
        super().addSubTest(test, subtest, err)
        if err is not None and issubclass(err[0], harness.OVERDUE):
            self.overdue = True
            self.stream.writeln("  (the test ends here: a wait ran out its deadline)")


def main():
    parser = argparse.ArgumentParser(
        description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True, help="the program to test")
    parser.add_argument("--launcher", default="",
                        help="command that runs the program, such as an emulator")
    parser.add_argument("--target", choices=["posix", "windows", "web"], default="posix",
                        help="the platform the program was built for (web: WebAssembly, run"
                             " by its node launcher)")
    parser.add_argument("--no-source-lines", action="store_true",
                        help="the build's failure reports show addresses only")
    parser.add_argument("--no-debug-info", action="store_true",
                        help="the program file is stripped: addr2line cannot resolve its addresses")
    parser.add_argument("--debug-file", default=None,
                        help="the file with the program's debug information, when it is kept apart")
    parser.add_argument("--addr2line", default="addr2line",
                        help="the binutils addr2line that reads the program file")
    parser.add_argument("--fault-shim", default=None,
                        help="the library that makes the program's system calls fail")
    parser.add_argument("--fake-libdw", default=None,
                        help="the folder of a libdw.so.1 that fails as FAKELIBDW says")
    parser.add_argument("--windows-launcher", default=None,
                        help="the Windows program that starts the quiz on pipes of its making")
    parser.add_argument("--texts", default=None,
                        help="the folder where the build writes its texts: the manual page"
                             " (doc/progquiz.6) or the Windows README (README.txt)")
    parser.add_argument("--sanitized", action="store_true",
                        help="the program runs under AddressSanitizer")
    parser.add_argument("tests", nargs="*", metavar="TEST",
                        help="test modules, classes or methods to run (all unless given)")
    settings = parser.parse_args()
    harness.PROGRAM = os.path.abspath(settings.program)
    harness.LAUNCHER = shlex.split(settings.launcher)
    harness.WINDOWS = settings.target == "windows"
    harness.WEB = settings.target == "web"
    harness.LINE_BREAK = b"\r\n" if harness.WINDOWS else b"\n"
    harness.SOURCE_LINES = not settings.no_source_lines
    harness.ADDR2LINE = None if settings.no_debug_info else settings.addr2line
    harness.DEBUG_FILE = settings.debug_file and os.path.abspath(settings.debug_file)
    harness.SANITIZED = settings.sanitized
    harness.TEXTS = settings.texts and os.path.abspath(settings.texts)
    harness.WINDOWS_LAUNCHER = settings.windows_launcher and os.path.abspath(
        settings.windows_launcher)
    harness.FAULT_SHIM = settings.fault_shim and os.path.abspath(settings.fault_shim)
    harness.FAKE_LIBDW = settings.fake_libdw and os.path.abspath(settings.fake_libdw)
    loader = unittest.defaultTestLoader
    if settings.tests:
        suite = loader.loadTestsFromNames(settings.tests)
    else:
        suite = loader.discover(HERE, pattern="test_*.py")
    result = unittest.TextTestRunner(verbosity=2, resultclass=Result).run(suite)
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
