"""The Windows program on standard handles that only Windows programs can
make: message-mode named pipes, pipes in PIPE_NOWAIT mode, and pipes and
files opened for overlapped I/O, which winlaunch.cpp sets up."""

import os
import termios
import types
import unittest
from concurrent.futures import ThreadPoolExecutor

import harness
from harness import (check_dialogue, check_report, lines, on_terminal, read_until, receive_until,
                     rest_of, run, screen_text)
from model import (LAST_QUESTION, MAXIMUM, PERFECT, game, question_lines, score_line,
                   transcript)


def launched(mode):
    """The options of run() that start the quiz through the launcher in MODE,
    which passes the input on. The launcher is started where the quiz is, and
    names it without a folder: a Windows path it can pass on."""
    folder, name = os.path.split(harness.PROGRAM)
    return {"argv": harness.LAUNCHER + [harness.WINDOWS_LAUNCHER, mode, name], "cwd": folder}


class Pipes(unittest.TestCase):

    def check_dialogue(self, mode, answers):
        check_dialogue(self, lines(answers), answers, **launched(mode))

    @harness.windows_only
    def test_answers_as_messages_make_a_whole_game(self):
        self.check_dialogue("messages", game(wrong={1: 1, 3: 2, LAST_QUESTION: 1}))

    @harness.windows_only
    def test_a_message_longer_than_a_read_is_read_whole(self):
        # 70,000 bytes in one message: ReadFile gives its first 64 KiB with
        # ERROR_MORE_DATA.
        self.check_dialogue("messages", [b"D" * 70_000] + game())

    @harness.windows_only
    def test_every_kind_of_handle_carries_whole_games(self):
        # winlaunch's modes, each a kind of standard handle that two whole
        # games must pass through:
        modes = [
            # a message of no bytes before each answer, which ends no input;
            "empty-messages",
            # pipes opened for overlapped I/O;
            "overlapped",
            # the same, associated with a completion port by the parent (the
            # launcher exits with 121 if its port received a completion);
            "completion-port",
            # an input end that GetNamedPipeInfo refuses, read as a pipe,
            # with a message of no bytes after each answer;
            "read-data-only",
            # a non-blocking message pipe of 16 bytes, every line longer,
            # whose reader waits in a read of 64 KiB whenever it has passed
            # the last one on;
            "nowait-output-read",
            # a disk file opened for overlapped I/O as input, beginning with
            # a wrong answer that the handle's position is past;
            "overlapped-file-input",
            # a disk file opened for overlapped I/O as output.
            "overlapped-file-output",
        ]
        for mode in modes:
            with self.subTest(mode=mode):
                self.check_dialogue(mode, game(reply=b"yes") + game())

    @harness.windows_only
    def test_a_reader_that_takes_nothing_for_six_seconds_still_gets_every_byte(self):
        # The launcher reads the first line, then nothing for six seconds,
        # longer than a pipe that might never take a line is waited for;
        # a byte pipe takes what fits once the reader makes room, and a
        # message pipe whose buffer size is 0 grows as needed: each is
        # waited for however long the reader takes. The two run at once.
        answers = game()
        modes = ["nowait-byte-output-slow-reader", "nowait-growing-output-slow-reader"]
        with ThreadPoolExecutor(len(modes)) as pool:
            runs = {mode: pool.submit(run, lines(answers), **launched(mode)) for mode in modes}
        for mode, finished in runs.items():
            with self.subTest(mode=mode):
                self.assertEqual(finished.result().returncode, 0)
                self.assertEqual(finished.result().stderr, b"")
                self.assertEqual(finished.result().stdout,
                                 transcript(answers, harness.LINE_BREAK))

    @harness.windows_only
    def test_a_server_end_that_disconnects_ends_the_input(self):
        # The second game waits for its first answer when the pipe goes.
        self.check_dialogue("disconnect", game(reply=b"yes"))

    @harness.windows_only
    def test_a_non_blocking_pipe_end_that_may_only_write_data_fails_in_the_end(self):
        # Its buffer size cannot be learnt: the first line, which never
        # fits, is tried for five seconds, then fails.
        finished = run(lines(game()), **launched("write-data-only-nowait-output"))
        self.assertEqual(finished.stdout, b"")
        check_report(self, finished, 101)

    @harness.windows_only
    def test_a_non_blocking_message_pipe_that_nothing_reads_fails_with_101(self):
        # The pipe holds 16 bytes and the banner is longer, and nothing reads
        # the pipe while the quiz runs: the first line is tried for five
        # seconds, then fails.
        finished = run(lines(game()), **launched("nowait-output"))
        self.assertEqual(finished.stdout, b"")
        check_report(self, finished, 101)


# What winlaunch's output file holds before the quiz starts in the modes that
# say so, and what it writes over the file's start in those with a header.
EARLIER = b"#" * 16384
HEADER = b"Answers:\r\n"


def written_over(earlier, written):
    """EARLIER with WRITTEN written over it from its start."""
    return written + earlier[len(written):]


class Files(unittest.TestCase):

    @harness.windows_only
    def test_an_overlapped_output_file_is_written_from_the_handles_position(self):
        # As a handle opened for synchronous I/O would be: over what the file
        # holds from its start, after it from its end, after the header
        # that the parent wrote; and a handle that may only append appends.
        answers = game(reply=b"yes") + game()
        output = transcript(answers, harness.LINE_BREAK)
        expected = {
            "overlapped-file-output-at-start": written_over(EARLIER, output),
            "overlapped-file-output-at-end": EARLIER + output,
            "overlapped-file-output-after-header": written_over(EARLIER, HEADER + output),
            "overlapped-file-output-appending": EARLIER + output,
        }
        for mode, content in expected.items():
            with self.subTest(mode=mode):
                finished = run(lines(answers), **launched(mode))
                self.assertEqual(finished.returncode, 0)
                self.assertEqual(finished.stderr, b"")
                self.assertEqual(finished.stdout, content)

    @harness.windows_only
    def test_output_and_error_on_one_overlapped_file_never_write_over_each_other(self):
        # The quiz shows the first question, then cannot read its input
        # (ERROR_ACCESS_DENIED, 5) and writes its report through the second
        # handle: after the question, where output stopped.
        finished = run(b"", **launched("overlapped-file-output-and-error"))
        shown = HEADER + transcript([], harness.LINE_BREAK)
        self.assertEqual(finished.stderr, b"")
        self.assertTrue(finished.stdout.startswith(shown), finished.stdout[:200])
        report = finished.stdout[len(shown):].rstrip(EARLIER[:1])
        self.assertEqual(finished.stdout, written_over(EARLIER, shown + report))
        check_report(self, types.SimpleNamespace(stderr=report, returncode=finished.returncode), 5)


def at_console(argv):
    """Runs ARGV, the launcher's command line, with wine's console on a
    pseudo-terminal as its standard streams, in a UTF-8 locale: the console
    then takes the terminal's bytes as UTF-8 and the ANSI code page is 1252.
    wine's console takes only a carriage return for Enter, and reads Ctrl+Z
    itself: the terminal passes both on as they are typed. Yields the process
    and the terminal's controlling end."""
    return on_terminal(argv, input_flags_off=termios.ICRNL, local_flags_off=termios.ISIG,
                       cwd=os.path.dirname(harness.PROGRAM),
                       env=dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8"))


class Screen:
    """What a terminal has received, taken in order: each wait starts where
    the last one's text ended, so that nothing that came in the same read
    is missed."""

    def __init__(self, controller):
        self.controller = controller
        self.received = bytearray()
        self.seen = 0

    def wait_for(self, marker):
        """Waits until MARKER has come after what was waited for before, and
        returns what came from there up to its end."""
        found = receive_until(self.controller, self.received, marker, self.seen)
        start, self.seen = self.seen, found + len(marker)
        return bytes(self.received[start:self.seen])


FULLWIDTH_D = "\uff24".encode()


class Console(unittest.TestCase):

    def launcher(self, *arguments):
        return harness.LAUNCHER + [harness.WINDOWS_LAUNCHER] + list(arguments)

    def finish_after_one_wrong_answer(self, quiz, controller, screen):
        """Answers the first question again and the rest right at the first
        try once the first stands again, and declines another game: the score
        is one short of the most, and the quiz ends with status 0."""
        screen.wait_for(question_lines(1)[-1])
        os.write(controller, lines(PERFECT, b"\r"))
        screen.wait_for(score_line(MAXIMUM - 1))
        screen.wait_for(b"yes/no?")
        os.write(controller, b"no\r")
        self.assertEqual(quiz.wait(harness.TIMEOUT), 0)
        rest_of(controller)

    def check_typed_fullwidth_d_is_wrong(self, argv, shown_first):
        with at_console(argv) as (quiz, controller):
            screen = Screen(controller)
            self.assertIn(shown_first, screen_text(screen.wait_for(question_lines(1)[-1])))
            os.write(controller, FULLWIDTH_D + b"\r")
            answered = b""
            while b"correct" not in answered and b"WRONG" not in answered:
                answered += screen.wait_for(b"\n")
            self.assertIn(b"WRONG CHEEKIn!!\r\n", screen_text(answered))
            self.assertNotIn(b"correct", answered)
            # The first question stands again.
            self.finish_after_one_wrong_answer(quiz, controller, screen)

    @harness.windows_only
    def test_the_console_gives_a_typed_fullwidth_d_to_the_program(self):
        # What the tests below count on: wine's console reads U+FF24 from the
        # terminal, and the ANSI code page is 1252, where best fit would make
        # it a D.
        with at_console(self.launcher("console-probe")) as (probe, controller):
            shown = read_until(controller, b"ACP")
            os.write(controller, FULLWIDTH_D + b"\r")
            self.assertEqual(probe.wait(harness.TIMEOUT), 0)
            shown = screen_text(shown + rest_of(controller))
        self.assertIn(b"ACP 1252\r\n", shown)
        self.assertIn(b"UNITS FF24 000D 000A\r\n", shown)

    @harness.windows_only
    def test_a_fullwidth_d_typed_at_the_console_is_a_wrong_answer(self):
        # The console's input code page, 437, is not the ANSI code page.
        self.check_typed_fullwidth_d_is_wrong(
            harness.command(), b"Welcome to the programming review test!")

    @harness.windows_only
    def test_a_fullwidth_d_typed_at_a_console_in_the_ansi_code_page_is_wrong(self):
        self.check_typed_fullwidth_d_is_wrong(
            self.launcher("console-ansi", os.path.basename(harness.PROGRAM)),
            b"CP 1252\r\n")

    def check_control_z_then_enter_ends_the_input(self, argv):
        with at_console(argv) as (quiz, controller):
            screen = Screen(controller)
            screen.wait_for(question_lines(1)[-1])
            # The answer before Ctrl+Z counts; then the input has ended.
            os.write(controller, b"D\x1a\r")
            self.assertEqual(quiz.wait(harness.TIMEOUT), 0)
            rest = screen_text(bytes(screen.received[screen.seen:]) + rest_of(controller))
        self.assertIn(b"correct\r\n", rest)
        # The second question, and then nothing more.
        self.assertTrue(rest.rstrip().endswith(question_lines(2)[-1]), rest[-200:])

    @harness.windows_only
    def test_control_c_at_wines_console_lets_the_quiz_play_on(self):
        # wine's behaviour, not Windows': on Windows the default handler
        # ends the quiz with 0xC000013A, as README.txt says, while the quiz
        # pauses after the read that Ctrl+C ended (the unit tests script
        # that read).
        # wine's console ends the read with no characters and no error, and
        # does not end the process: the quiz takes that read for no end of
        # input, and reads on. What is typed while the quiz is not reading
        # waits in the terminal, and would reach the console together with
        # the Ctrl+C, which drops it: each key is typed once the console has
        # shown the last. It echoes the "x" once the quiz reads, and moves
        # the cursor past it for the Ctrl+C.
        with at_console(harness.command()) as (quiz, controller):
            screen = Screen(controller)
            screen.wait_for(question_lines(1)[-1])
            os.write(controller, b"x")
            screen.wait_for(b"\x1b[?25lx")
            os.write(controller, b"\x03")
            screen.wait_for(b"C")
            # The quiz reads on: the line, "x" or empty, is a wrong answer.
            os.write(controller, b"\r")
            screen.wait_for(b"WRONG CHEEKIn!!")
            self.finish_after_one_wrong_answer(quiz, controller, screen)

    @harness.windows_only
    def test_control_z_then_enter_at_the_console_ends_the_input(self):
        self.check_control_z_then_enter_ends_the_input(harness.command())

    @harness.windows_only
    def test_control_z_then_enter_at_a_console_in_the_ansi_code_page_ends_it(self):
        self.check_control_z_then_enter_ends_the_input(
            self.launcher("console-ansi", os.path.basename(harness.PROGRAM)))
