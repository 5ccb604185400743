"""The report's source lines come from libdw, which the quiz loads only when
it writes a report, and whatever becomes of the lookup (no libdw, or a libdw
that exits, crashes or never returns, as libdw does when memory or stack runs
short or its files stop answering), the report is written whole, with the
same addresses, and soon."""

import os
import re
import subprocess
import tempfile
import time
import unittest

import harness
from harness import check_report, running, wait_until_blocked
from model import game, question_lines
from test_limits import in_parallel

SOURCE_LINE = re.compile(rb" line \d+ of [^\r\n]+")
MANUAL = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                      "doc", "progquiz.6.in")


def lookup_seconds():
    """The time that the manual page says a report's lookup is given."""
    with open(MANUAL) as text:
        return int(re.search(r"given (\d+) seconds in all from the failure", " ".join(text.read().split()))[1])


class SourceLines(unittest.TestCase):

    def fail_four_calls_deep(self, env=None):
        """Runs a game whose output fails at the second question's first
        line, four calls deep, in ENV, and returns the finished run."""
        finished, due = harness.fail_output_at(game(), question_lines(2)[0], env=env)
        self.assertEqual(finished.stdout, due)
        return finished

    # Under qemu-user the maps are those of qemu, which maps the emulated
    # program's libraries as files of its own beside its own libraries,
    # none of them libdw.
    @harness.needs(lambda: not harness.WINDOWS, "a POSIX build only: wine's libraries would be seen")
    def test_libdw_is_not_loaded_before_a_report(self):
        with running() as quiz:
            self.assertTrue(wait_until_blocked(quiz), "the quiz waits for its first answer")
            loaded = harness.loaded_files(quiz)
        self.assertTrue(any(name.startswith("libc.") for name in loaded), loaded)
        self.assertEqual([name for name in loaded if name.startswith("libdw")], [], loaded)

    @harness.needs(lambda: harness.FAKE_LIBDW, "a build with libdw only")
    def test_a_lookup_asks_no_debug_information_server(self):
        finished = self.fail_four_calls_deep(harness.environment(
            "", LD_LIBRARY_PATH=harness.FAKE_LIBDW, DEBUGINFOD_URLS="http://127.0.0.1:9"))
        self.assertEqual(finished.returncode, 101)
        self.assertEqual(SOURCE_LINE.findall(finished.stderr), [b" line 1 of fake.cpp"] * 4,
                         finished.stderr)

    @harness.needs(lambda: harness.FAKE_LIBDW, "a build with libdw only")
    def test_a_lookup_that_fails_leaves_the_report_whole(self):
        plain = self.fail_four_calls_deep()
        self.assertEqual(len(check_report(self, plain, 101)), 4)
        addresses_only = SOURCE_LINE.sub(b"", plain.stderr)
        one_line = b" line 1 of fake.cpp"
        with tempfile.TemporaryDirectory() as folder:
            # An unusable libdw.so.1 where the loader looks first: as if
            # libdw were not installed.
            open(os.path.join(folder, "libdw.so.1"), "wb").close()
            # (library folder, FAKELIBDW, the faults of the program's own
            #  calls, the line that the first frame keeps)
            cases = [
                (folder, None, None, None),
                (harness.FAKE_LIBDW, "exits", None, None),
                (harness.FAKE_LIBDW, "crashes", None, None),
                (harness.FAKE_LIBDW, "crashes-after-one-line", None, one_line),
                (harness.FAKE_LIBDW, "hangs", None, None),
                (harness.FAKE_LIBDW, "hangs-after-one-line", None, one_line),
                # The report cannot wait for the lookup at all, or cannot
                # tell how long it has waited.
                (harness.FAKE_LIBDW, None, "other-waits-fail", None),
                (harness.FAKE_LIBDW, None, "clock-fails", None),
            ]

            def fail(case):
                library, way, fault, _ = case
                variables = {"LD_LIBRARY_PATH": library}
                if way:
                    variables["FAKELIBDW"] = way
                if way and way.startswith("hangs"):
                    variables["FAKELIBDW_PID"] = os.path.join(folder, way + ".pid")
                env = harness.with_fault(fault) if fault else harness.environment("")
                started = time.monotonic()
                try:
                    finished = self.fail_four_calls_deep(dict(env, **variables))
                except subprocess.TimeoutExpired as timeout:
                    return timeout, None
                return finished, time.monotonic() - started

            # At once: the lookups that never return take the whole time
            # that the report gives them.
            for (_, way, fault, kept), (finished, seconds) in zip(cases, in_parallel(fail, cases)):
                with self.subTest(libdw=way or fault or "not installed"):
                    if seconds is None:
                        self.fail("the report never came: %s" % finished)
                    self.assertEqual(finished.returncode, 101)
                    # The header and the same four frames, and nothing else.
                    self.assertEqual(SOURCE_LINE.sub(b"", finished.stderr), addresses_only)
                    first_frame = finished.stderr.split(harness.LINE_BREAK)[1]
                    self.assertEqual(SOURCE_LINE.findall(finished.stderr), [kept] if kept else [])
                    if kept:
                        self.assertTrue(first_frame.endswith(kept), first_frame)
                    if way and way.startswith("hangs"):
                        # Its wait is over no sooner than the manual says,
                        # and the lookup is ended, not left running.
                        self.assertGreaterEqual(seconds, lookup_seconds())
                        with open(os.path.join(folder, way + ".pid"), "rb") as record:
                            lookup = int(record.read())
                        self.assertTrue(harness.ends_soon(lookup), "the lookup outlived the report")

    @harness.needs(lambda: harness.FAKE_LIBDW and harness.FAULT_SHIM,
                   "a build with libdw and the library that makes calls fail only")
    def test_a_wait_for_the_lookup_that_is_interrupted_is_carried_on(self):
        finished = self.fail_four_calls_deep(dict(harness.with_fault("interrupt-every-call"),
                                             LD_LIBRARY_PATH=harness.FAKE_LIBDW))
        self.assertEqual(finished.returncode, 101)
        self.assertEqual(SOURCE_LINE.findall(finished.stderr), [b" line 1 of fake.cpp"] * 4,
                         finished.stderr)

    @harness.needs(lambda: harness.FAKE_LIBDW, "a build with libdw only")
    def test_a_path_under_the_compilation_directory_dot_is_given_from_the_root(self):
        # As clang records it.
        finished = self.fail_four_calls_deep(harness.environment(
            "", LD_LIBRARY_PATH=harness.FAKE_LIBDW, FAKELIBDW="dot-slash-path"))
        self.assertEqual(finished.returncode, 101)
        self.assertEqual(SOURCE_LINE.findall(finished.stderr), [b" line 1 of src/fake.cpp"] * 4,
                         finished.stderr)
