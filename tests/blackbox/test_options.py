"""--version and --help: answered on standard output instead of a game;
every other argument is ignored."""

import fcntl
import os
import re
import shutil
import subprocess
import unittest

import harness
from harness import check_dialogue, lines, run
from model import QUESTIONS, game
from test_report import SOURCE_ROOT, check_chain


def release_version():
    """The version of the latest release, as the heading of NEWS names it."""
    with open(os.path.join(SOURCE_ROOT, "NEWS")) as news:
        return re.match(r"progquiz (\S+) \(", news.readline())[1]


def release_name():
    """What --version calls the program: "progquiz VERSION" built from the
    release's tarball, and from a git checkout its commit too, by the first
    seven digits of its hash. The program was built from the source tree
    that holds these tests."""
    name = "progquiz " + release_version()
    if os.path.exists(os.path.join(SOURCE_ROOT, ".git")) and shutil.which("git"):
        # SOURCE_ROOT's own commit, whatever repository the environment
        # names (git sets GIT_DIR for a command of rebase --exec).
        own = {name: value for name, value in os.environ.items()
               if name not in ("GIT_DIR", "GIT_WORK_TREE", "GIT_INDEX_FILE", "GIT_COMMON_DIR",
                               "GIT_OBJECT_DIRECTORY")}
        commit = subprocess.run(["git", "-C", SOURCE_ROOT, "rev-parse", "--verify", "HEAD"],
                                check=True, capture_output=True, text=True, env=own).stdout
        name += " (%s)" % commit[:7]
    return name


def copyright_line():
    with open(os.path.join(SOURCE_ROOT, "LICENSE")) as licence:
        return next(line.rstrip("\n") for line in licence if line.startswith("Copyright (c) "))


def version_lines():
    return [release_name().encode(), copyright_line().encode(),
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

    def test_a_failed_write_is_reported_at_the_option_s_text(self):
        # A full disk, and a reader that has gone before the text is
        # written, as "progquiz --help | true" may find it.
        chains = {"--version": [("src/quiz/options.cpp", "WRITELINES("),
                                ("src/quiz/options.cpp", "WRITEVERSION();"),
                                ("src/quiz/main.cpp", "ANSWEROPTION(")],
                  "--help": [("src/quiz/options.cpp", "WRITELINES("),
                             ("src/quiz/options.cpp", "WRITEHELP();"),
                             ("src/quiz/main.cpp", "ANSWEROPTION(")]}
        for option, chain in chains.items():
            with self.subTest(option=option, output="/dev/full"), open("/dev/full", "wb") as full:
                check_chain(self, run_with([option], stdout=full), 101, chain)
            with self.subTest(option=option, output="a pipe without its reader"):
                read_end, write_end = os.pipe()
                os.close(read_end)
                try:
                    check_chain(self, run_with([option], stdout=write_end), 101, chain)
                finally:
                    os.close(write_end)

    @harness.posix_only
    def test_a_reader_that_takes_the_first_line_and_goes_finds_the_text_written(self):
        # As "progquiz --version | head -1" reads. The pipe has room for the
        # first line alone, so the quiz cannot write all of its text before
        # the reader takes some; whenever the quiz waits, it is held still
        # while the reader takes what has come, and once the first line is
        # in, the reader closes its end before the quiz goes on. A text
        # written in more than one write then finds the reader gone.
        for option, first in (("--version", version_lines()[0]),
                              ("--help", b"Usage: progquiz [--help | --version]")):
            with self.subTest(option=option):
                line = first + harness.LINE_BREAK
                read_end, write_end = os.pipe()
                filler = fcntl.fcntl(read_end, harness.F_GETPIPE_SZ) - len(line)
                self.assertEqual(os.write(write_end, bytes(filler)), filler)
                received = bytearray()
                try:
                    with harness.running(argv=harness.command() + [option],
                                         stdout=write_end) as quiz:
                        os.close(write_end)
                        write_end = None
                        while harness.wait_until_blocked(quiz):
                            with harness.held(quiz):
                                received += harness.take_what_is_there(read_end)
                                if harness.LINE_BREAK in received[filler:]:
                                    os.close(read_end)
                                    read_end = None
                                    break
                        self.assertEqual(quiz.wait(harness.TIMEOUT), 0)
                        self.assertEqual(quiz.stderr.read(), b"")
                    if read_end is not None:
                        received += harness.read_to_end(read_end)
                finally:
                    for end in (read_end, write_end):
                        if end is not None:
                            os.close(end)
                self.assertEqual(bytes(received[:filler]), bytes(filler))
                self.assertTrue(received[filler:].startswith(line), received[filler:])


if __name__ == "__main__":
    unittest.main()
