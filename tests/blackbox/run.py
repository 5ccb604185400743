#!/usr/bin/env python3
"""Black-box tests of the quiz: they run the built program as a process.

  run.py --program PATH [--launcher "wine"] [--target windows]
         [--no-source-lines] [--sanitized] [test names]
"""

import argparse
import os
import shlex
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", required=True, help="the quiz to test")
    parser.add_argument("--launcher", default="",
                        help="command that runs the program, such as an emulator")
    parser.add_argument("--target", choices=["posix", "windows"], default="posix",
                        help="the platform the program was built for")
    parser.add_argument("--no-source-lines", action="store_true",
                        help="the build's failure reports show addresses only")
    parser.add_argument("--addr2line", default="addr2line",
                        help="the binutils addr2line that reads the program file")
    parser.add_argument("--sanitized", action="store_true",
                        help="the program runs under AddressSanitizer")
    settings, rest = parser.parse_known_args()
    harness.PROGRAM = os.path.abspath(settings.program)
    harness.LAUNCHER = shlex.split(settings.launcher)
    harness.WINDOWS = settings.target == "windows"
    harness.LINE_BREAK = b"\r\n" if harness.WINDOWS else b"\n"
    harness.SOURCE_LINES = not settings.no_source_lines
    harness.SANITIZED = settings.sanitized
    harness.ADDR2LINE = settings.addr2line
    suite = unittest.defaultTestLoader.discover(
        os.path.dirname(os.path.abspath(__file__)), pattern="test_*.py")
    if rest:
        names = [name for name in rest if not name.startswith("-")]
        if names:
            suite = unittest.defaultTestLoader.loadTestsFromNames(names)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
