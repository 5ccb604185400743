"""The failure report points at the quiz's own failing call and the chain of
its callers out to main, with source lines where the build knows them."""

import errno
import os
import re
import subprocess
import unittest

import harness
from harness import check_report, run
from model import CLEARING_LINES, REPLAY_PROMPT, WRONG, game, question_lines

SOURCE_ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
FRAME = re.compile(rb"  \$(?P<address>[0-9A-F]{16})(?: line (?P<line>\d+) of (?P<path>.+))?")

MAIN = ("src/quiz/main.cpp", "PLAYGAME();")
IN_PLAYGAME = ("src/quiz/main.cpp", "ASKQUESTION(ASKED);")
IN_ASKQUESTION = ("src/quiz/question.cpp", "SHOWQUESTION(ASKED);")

# (failing place, answers, where the output stops: a byte offset or the text
#  that would start there, the chain of calls that the report must show:
#  the source file and the text of each call). None for the place of a failed
#  read.
PLACES = [
    ("banner", game(), 0, [("src/quiz/main.cpp", 'WRITELINE("Welcome')]),
    ("question prompt", game(), question_lines(1)[0],
     [("src/quiz/question.cpp", "WRITELINE(ASKED.PROMPT);"), IN_ASKQUESTION, IN_PLAYGAME, MAIN]),
    ("empty line between options", game(), harness.LINE_BREAK + b"B. thicc",
     [("src/quiz/question.cpp", "WRITELINE();"), IN_ASKQUESTION, IN_PLAYGAME, MAIN]),
    ("wrong answer", [b"x"] + game(), WRONG,
     [("src/quiz/question.cpp", 'WRITELINE("WRONG CHEEKIn!!");'), IN_PLAYGAME, MAIN]),
    ("clearing between questions", game(), harness.LINE_BREAK * CLEARING_LINES + question_lines(2)[0],
     [("src/quiz/main.cpp", "CLEARSCREEN();"), MAIN]),
    ("replay prompt", game(), REPLAY_PROMPT,
     [("src/quiz/main.cpp", "WRITEPROMPT("), MAIN]),
    ("answer read", None, None,
     [("src/quiz/question.cpp", "READANSWER();"), IN_PLAYGAME, MAIN]),
]


class Report(unittest.TestCase):

    def failing_run(self, answers, marker, env=None):
        if answers is None:
            return run(stdin=None, preexec_fn=lambda: os.close(0), env=env)
        finished, due = harness.fail_output_at(answers, marker, env=env)
        self.assertEqual(finished.stdout, due)
        return finished

    def test_the_chain_starts_at_the_failing_call_and_ends_at_main(self):
        for name, answers, marker, chain in PLACES:
            with self.subTest(place=name):
                finished = self.failing_run(answers, marker)
                code = 101 if answers else harness.read_error_code(errno.EBADF)
                check_chain(self, finished, code, chain)
                # The addresses are those of the program file: the same in
                # every run.
                self.assertEqual(self.failing_run(answers, marker).stderr, finished.stderr)

    @harness.posix_only
    def test_a_chain_that_cannot_be_walked_still_names_the_failing_call(self):
        if not harness.FAULT_SHIM:
            self.skipTest("the library that makes calls fail is not built")
        # The unwinder finds no frame, as in a program without unwind
        # information: the report names the failing call alone.
        env = harness.with_fault("unwinder-finds-no-frame")
        for name, answers, marker, chain in PLACES:
            with self.subTest(place=name):
                finished = self.failing_run(answers, marker, env)
                code = 101 if answers else harness.read_error_code(errno.EBADF)
                check_chain(self, finished, code, chain[:1])


def check_chain(test, finished, code, chain):
    """Expects the run to have ended with CODE and a report whose frames are
    the calls of CHAIN (the source file and the text of each call), by their
    source lines where the build shows them and by the addresses of their
    calls (harness.called_at) where the build's addr2line can resolve them."""
    frames = check_report(test, finished, code)
    test.assertEqual(len(frames), len(chain), finished.stderr)
    matches = [FRAME.fullmatch(frame) for frame in frames]
    if harness.SOURCE_LINES:
        for match, (path, call) in zip(matches, chain):
            test.assertEqual(match["path"], path.encode(), match.group(0))
            test.assertIn(call, cited_line(path, int(match["line"])), match.group(0))
    if not harness.ADDR2LINE:
        return
    resolved = resolve([harness.called_at(int(match["address"], 16)) for match in matches])
    for match, (path, number), (expected_path, call) in zip(matches, resolved, chain):
        test.assertEqual(path, expected_path, match.group(0))
        test.assertIn(call, cited_line(path, number), match.group(0))
        if harness.SOURCE_LINES:
            test.assertEqual(match["line"], b"%d" % number, match.group(0))


def resolve(addresses):
    """The source path, from the source tree's root, and the line of each
    address, as the build's addr2line reads them from the program file or
    its debug file."""
    looked_up = subprocess.run(
        [harness.ADDR2LINE, "-e", harness.DEBUG_FILE or harness.PROGRAM] + ["%x" % address for address in addresses],
        check=True, capture_output=True, text=True)
    places = []
    for answer in looked_up.stdout.splitlines():
        path, _, number = answer.split(" ")[0].rpartition(":")
        path = os.path.normpath(path).replace(os.sep, "/")
        places.append((path[path.index("src/"):] if "src/" in path else path, int(number)))
    return places


def cited_line(path, number):
    with open(os.path.join(SOURCE_ROOT, path)) as text:
        return text.read().splitlines()[number - 1]

