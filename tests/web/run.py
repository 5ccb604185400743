#!/usr/bin/env python3
"""Tests of the quiz's page in headless Chromium.

  run.py --page build/web/progquiz-1.0.0-web.html --work build/web/tests/web
  run.py --page ... --work ... test_page.FromFile.test_a_pasted_block_goes_in_line_by_line
"""

import argparse
import os
import shlex
import shutil
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "blackbox"))
sys.dont_write_bytecode = True
import settings  # noqa: E402


def main():
    parser = argparse.ArgumentParser(
        description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--page", required=True, help="the page to test")
    parser.add_argument("--work", required=True,
                        help="the folder, in the build tree, for the browser's profile, its"
                             " messages and the screenshot")
    parser.add_argument("--chromium", default=shutil.which("chromium") or "chromium",
                        help="the Chromium to run")
    parser.add_argument("--debug-file", default=None,
                        help="the page's debug file, against which its reports resolve")
    parser.add_argument("--lookup", default=None,
                        help="the command that prints the source line of each address given"
                             " after the debug file")
    parser.add_argument("tests", nargs="*", metavar="TEST",
                        help="test modules, classes or methods to run (all unless given)")
    options = parser.parse_args()
    settings.PAGE = os.path.abspath(options.page)
    settings.WORK = os.path.abspath(options.work)
    settings.CHROMIUM = options.chromium
    settings.DEBUG_FILE = options.debug_file and os.path.abspath(options.debug_file)
    settings.LOOKUP = options.lookup and shlex.split(options.lookup)
    os.makedirs(settings.WORK, exist_ok=True)
    loader = unittest.defaultTestLoader
    if options.tests:
        suite = loader.loadTestsFromNames(options.tests)
    else:
        suite = loader.discover(HERE, pattern="test_*.py")
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
