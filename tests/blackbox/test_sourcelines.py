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
from model import REPORT_PATH_LENGTH, game, question_lines
from test_limits import in_parallel

SOURCE_LINE = re.compile(rb" line \d+ of [^\r\n]+")
# How far past the deadline of its lookup a report may end, however busy
# the machine: the report itself takes milliseconds. A deadline restarted at
# each line that arrives, or one three times as long, ends it later.
REPORT_MARGIN = 4
# How long past the deadline a test waits for a report: a report that waits
# for a lookup that never ends fails in seconds, not at the harness's
# deadline.
WAIT_MARGIN = 8
# How long after the report a lookup that the program ended may take to go:
# it is killed before the program ends.
ENDING_SECONDS = 3
MANUAL = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                      "doc", "progquiz.6.in")


def lookup_seconds():
    """The time that the manual page says a report's lookup is given."""
    with open(MANUAL) as text:
        return int(re.search(r"given (\d+) seconds in all from the failure", " ".join(text.read().split()))[1])


def forks_recorded(record):
    """How many processes the program started, as the fault shim recorded
    them in the file RECORD."""
    if not os.path.exists(record):
        return 0
    with open(record, "rb") as forks:
        return forks.read().count(b"fork\n")


def lookup_ended(record):
    """Whether the hung lookup whose process ID the stand-in libdw wrote to
    the file RECORD ends within ENDING_SECONDS; it is ended then in any
    case."""
    with open(record, "rb") as pid:
        return harness.ends_soon(int(pid.read()), ENDING_SECONDS)


class SourceLines(unittest.TestCase):

    def fail_four_calls_deep(self, env=None, timeout=harness.TIMEOUT):
        """Runs a game whose output fails at the second question's first
        line, four calls deep, in ENV, and returns the finished run, which
        may take TIMEOUT seconds."""
        finished, due = harness.fail_output_at(game(), question_lines(2)[0], env=env,
                                               timeout=timeout)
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

    @harness.needs(lambda: harness.FAKE_LIBDW and harness.FAULT_SHIM,
                   "the stand-in for libdw or the library that makes calls fail is not built")
    def test_every_line_that_the_lookup_finds_is_shown(self):
        one_line = b" line 1 of fake.cpp"
        # The longest path for which the report has room in every frame.
        longest = b"src/" + b"x" * (REPORT_PATH_LENGTH - len(b"src/.cpp")) + b".cpp"
        # (what the case is, the variables it adds, the faults of the
        #  program's own calls, the line of each of the four frames)
        cases = [
            # libdw could ask the debug information servers that
            # DEBUGINFOD_URLS names (this one would answer nothing), and
            # then the fake names another file.
            ("no debug information server is asked",
             {"DEBUGINFOD_URLS": "http://127.0.0.1:9"}, None, one_line),
            ("every wait for the lookup is first interrupted",
             {}, "interrupt-every-call", one_line),
            # As clang records it.
            ("a path under the compilation directory . is given from the root",
             {"FAKELIBDW_PATH": "./src/fake.cpp"}, None, b" line 1 of src/fake.cpp"),
            ("every frame's path is as long as the report holds for all",
             {"FAKELIBDW_PATH": longest.decode()}, None, b" line 1 of " + longest),
        ]
        for case, variables, fault, line in cases:
            with self.subTest(case=case):
                env = harness.with_fault(fault) if fault else harness.environment("")
                finished = self.fail_four_calls_deep(dict(env, LD_LIBRARY_PATH=harness.FAKE_LIBDW,
                                                          **variables))
                self.assertEqual(finished.returncode, 101)
                self.assertEqual(SOURCE_LINE.findall(finished.stderr), [line] * 4, finished.stderr)

    @harness.needs(lambda: harness.FAKE_LIBDW and harness.FAULT_SHIM,
                   "the stand-in for libdw or the library that makes calls fail is not built")
    def test_a_lookup_that_fails_leaves_the_report_whole(self):
        plain = self.fail_four_calls_deep()
        self.assertEqual(len(check_report(self, plain, 101)), 4)
        addresses_only = SOURCE_LINE.sub(b"", plain.stderr)
        one_line = [b" line 1 of fake.cpp"]
        deadline = lookup_seconds()
        with tempfile.TemporaryDirectory() as folder:
            # An unusable libdw where the loader looks first, by the name
            # of the stand-in's file, the soname that the quiz loads: as if
            # libdw were not installed.
            soname, = os.listdir(harness.FAKE_LIBDW)
            open(os.path.join(folder, soname), "wb").close()
            # (library folder, FAKELIBDW, the faults of the program's own
            #  calls, the lines that the first frames keep, the lookups
            #  started)
            cases = [
                (folder, None, None, [], 1),
                (harness.FAKE_LIBDW, "exits", None, [], 1),
                (harness.FAKE_LIBDW, "crashes", None, [], 1),
                (harness.FAKE_LIBDW, "crashes-after-one-line", None, one_line, 1),
                (harness.FAKE_LIBDW, "hangs", None, [], 1),
                (harness.FAKE_LIBDW, "hangs-after-one-line", None, one_line, 1),
                # A line every 4 seconds: those of the first two frames
                # come within the deadline, the third 2 seconds after it.
                (harness.FAKE_LIBDW, "slow", None, one_line * 2, 1),
                # The report cannot wait for the lookup at all; or cannot
                # tell the time, and so how long it would wait: it starts
                # no lookup.
                (harness.FAKE_LIBDW, None, "other-waits-fail", [], 1),
                (harness.FAKE_LIBDW, None, "clock-fails", [], 0),
            ]

            def fail(case):
                library, way, fault, _, _ = case
                name = way or fault or "not-installed"
                variables = {"LD_LIBRARY_PATH": library,
                             "FAULTSHIM_FORKS": os.path.join(folder, name + ".forks")}
                if way:
                    variables["FAKELIBDW"] = way
                if way and way.startswith("hangs"):
                    variables["FAKELIBDW_PID"] = os.path.join(folder, way + ".pid")
                started = time.monotonic()
                try:
                    # A report that waits much past the deadline fails here.
                    finished = self.fail_four_calls_deep(
                        dict(harness.with_fault(fault or ""), **variables),
                        timeout=deadline + WAIT_MARGIN)
                except subprocess.TimeoutExpired as timeout:
                    return timeout, None
                return finished, time.monotonic() - started

            # All at once, whatever the processors: the lookups that never
            # return take the whole time that the report gives them.
            for (_, way, fault, kept, lookups), (finished, seconds) in zip(
                    cases, in_parallel(fail, cases, threads=len(cases))):
                name = way or fault or "not-installed"
                with self.subTest(libdw=name):
                    # A lookup that never returns is ended, not left running;
                    # and here in any case, even when the report never came.
                    outlived = way and way.startswith("hangs") and not lookup_ended(
                        os.path.join(folder, way + ".pid"))
                    if seconds is None:
                        self.fail("the report never came: %s" % finished)
                    self.assertEqual(finished.returncode, 101)
                    # The header and the same four frames, and nothing else.
                    self.assertEqual(SOURCE_LINE.sub(b"", finished.stderr), addresses_only)
                    frames = finished.stderr.split(harness.LINE_BREAK)[1:5]
                    self.assertEqual(SOURCE_LINE.findall(finished.stderr), kept)
                    for frame, line in zip(frames, kept):
                        self.assertTrue(frame.endswith(line), frame)
                    self.assertEqual(forks_recorded(os.path.join(folder, name + ".forks")), lookups)
                    # The deadline holds from both sides: the report never
                    # ends much past it, and one whose lookup is still
                    # looking then ends no sooner.
                    self.assertLess(seconds, deadline + REPORT_MARGIN)
                    if way and (way.startswith("hangs") or way == "slow"):
                        self.assertGreaterEqual(seconds, deadline)
                    self.assertFalse(outlived, "the lookup outlived the report")
