"""--version and --help: answered on standard output instead of a game;
every other argument is ignored."""

import os
import re
import unittest

import harness
from harness import check_dialogue, lines, run
from model import QUESTIONS, game
from test_report import SOURCE_ROOT, check_chain


def release_version():
    """The version of the latest release, as the heading of NEWS names it."""
    with open(os.path.join(SOURCE_ROOT, "NEWS")) as news:
        return re.match(r"progquiz (\S+) \(", news.readline())[1]


def copyright_line():
    with open(os.path.join(SOURCE_ROOT, "LICENSE")) as licence:
        return next(line.rstrip("\n") for line in licence if line.startswith("Copyright (c) "))


def version_lines():
    return [b"progquiz " + release_version().encode(), copyright_line().encode(),
            b"progquiz is free software under the MIT licence."]


def run_with(arguments, stdin_bytes=b"", **options):
    return run(stdin_bytes, argv=harness.command() + arguments, **options)


class Options(unittest.TestCase):

    def answered(self, arguments):
        """Runs the quiz with ARGUMENTS and a whole game waiting on its input,
        expects a clean exit with nothing on standard error and nothing read
        as an answer, and returns the lines of standard output."""
        finished = run_with(arguments, lines(game()))
        self.assertEqual((finished.returncode, finished.stderr), (0, b""), arguments)
        out = finished.stdout
        self.assertTrue(out.endswith(harness.LINE_BREAK), out)
        self.assertEqual(out.count(b"\n"), out.count(harness.LINE_BREAK), out)
        self.assertNotIn(b"Welcome", out)
        return out[:-len(harness.LINE_BREAK)].split(harness.LINE_BREAK)

    def test_the_first_argument_chooses_the_version_or_the_help(self):
        help_lines = self.answered(["--help"])
        for arguments, expected in ((["--version"], version_lines()),
                                    (["--version", "--help"], version_lines()),
                                    (["--version", "answers.txt"], version_lines()),
                                    (["--help", "--version"], help_lines)):
            with self.subTest(arguments=arguments):
                self.assertEqual(self.answered(arguments), expected)

    def test_the_help_tells_what_the_quiz_does_how_it_reads_and_ends_and_the_manual(self):
        text = self.answered(["--help"])
        self.assertEqual(text[0], b"Usage: progquiz [--help | --version]")
        joined = b" ".join(text)
        self.assertIn(b"%d multiple-choice questions" % len(QUESTIONS), joined)
        self.assertIn(b"Answers come one a line on standard input", joined)
        self.assertIn(b'every reply but "no" starts another game', joined)
        if harness.WINDOWS:
            ending, manual = b"Ctrl+Z, then Enter, at the start of an answer", b"README.txt"
        else:
            ending, manual = b"Ctrl-D at the start of an answer", b"man progquiz"
        self.assertIn(b"when the input ends: " + ending, joined)
        self.assertEqual(text[-1], b"The manual: " + manual + (b", beside progquiz.exe"
                                                               if harness.WINDOWS else b""))
        for option in (b"--help", b"--version"):
            self.assertTrue(any(line.startswith(b"  " + option + b" ") for line in text), option)
        self.assertTrue(all(len(line) < 80 for line in text), text)

    def test_every_other_argument_is_ignored(self):
        for arguments in (["--verbose"], ["-h"], ["-v"], ["--Version"], ["--version=1"],
                          ["--help "], ["--"], [""], ["answers.txt", "--version"]):
            with self.subTest(arguments=arguments):
                check_dialogue(self, lines(game()), game(), argv=harness.command() + arguments)

    def test_a_failed_write_is_reported_at_the_option_s_first_line(self):
        chains = {"--version": [("src/quiz/options.cpp", "WRITELINE(RELEASENAME);"),
                                ("src/quiz/options.cpp", "WRITEVERSION();"),
                                ("src/quiz/main.cpp", "ANSWEROPTION(")],
                  "--help": [("src/quiz/options.cpp", 'WRITELINE("Usage: progquiz'),
                             ("src/quiz/options.cpp", "WRITEHELP();"),
                             ("src/quiz/main.cpp", "ANSWEROPTION(")]}
        for option, chain in chains.items():
            with self.subTest(option=option), open("/dev/full", "wb") as full:
                check_chain(self, run_with([option], stdout=full), 101, chain)


if __name__ == "__main__":
    unittest.main()
