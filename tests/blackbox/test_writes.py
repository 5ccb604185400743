"""How the quiz hands its output to the system: one write per console
operation, each holding exactly that operation's bytes, as strace sees the
program's system calls."""

import os
import re
import shutil
import tempfile
import unittest

import harness
from harness import lines, run
from model import CLEARING_LINES, LAST_QUESTION, game, writes

# A write as strace -xx shows it: every byte in hexadecimal.
WRITE = re.compile(r'^(?:\d+ +)?write\((\d+), "((?:\\x[0-9a-f]{2})*)"(\.\.\.)?, \d+\) += (-?\d+)')


def traced_writes(answers, arguments=()):
    """Runs the quiz with ARGUMENTS on ANSWERS under strace and returns the
    bytes of each of its writes to standard output, in order, with its exit
    status."""
    with tempfile.TemporaryDirectory() as folder:
        log = os.path.join(folder, "log")
        strace = ["strace", "-f", "-qq", "-e", "trace=write,writev,pwrite64,pwritev,sendfile",
                  "-e", "signal=none", "-xx", "-s", "1000000", "-o", log, "--"]
        # LeakSanitizer cannot look for leaks in a traced process.
        finished = run(lines(answers), argv=strace + harness.command() + list(arguments),
                       env=harness.environment("detect_leaks=0"))
        with open(log) as trace:
            calls = trace.read().splitlines()
    out = []
    for call in calls:
        match = WRITE.match(call)
        if match is None:
            raise AssertionError("an unexpected output call: %s" % call)
        descriptor, data, cut, result = match.groups()
        if descriptor == "1":
            assert not cut and int(result) * 4 == len(data), call
            out.append(bytes.fromhex(data.replace("\\x", "")))
    return finished.returncode, out


@unittest.skipUnless(shutil.which("strace"), "strace is not installed")
class Writes(unittest.TestCase):

    @harness.posix_only
    def test_each_line_and_prompt_is_one_write_of_its_own(self):
        # A perfect game; then wrong answers, the last question's too, a
        # replay and the empty lines of each clearing.
        for answers in (game(),
                        game(wrong={2: 1, 3: 2, 4: 3, LAST_QUESTION: 1}, reply=b"yes") + game()):
            with self.subTest(answers=len(answers)):
                status, out = traced_writes(answers)
                self.assertEqual(status, 0)
                expected = writes(answers)
                for number, (made, due) in enumerate(zip(out, expected), 1):
                    self.assertEqual(made, due, "write %d" % number)
                self.assertEqual(len(out), len(expected))

    @harness.posix_only
    def test_an_option_s_text_is_one_write(self):
        for option in ("--version", "--help"):
            with self.subTest(option=option):
                answered = run(argv=harness.command() + [option])
                self.assertEqual(answered.returncode, 0)
                self.assertEqual(traced_writes([], [option]), (0, [answered.stdout]))
