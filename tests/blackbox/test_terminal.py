"""The quiz at a real terminal: a pseudo-terminal in its ordinary line mode."""

import os
import termios
import unittest

import harness
from harness import expect_waiting, lines, on_terminal, read_until, rest_of, screen_text
from model import CLEARING_LINES, MAXIMUM, PERFECT, question_lines, score_line


class Terminal(unittest.TestCase):

    def test_the_replay_prompt_stands_on_the_screen_before_the_reply_is_typed(self):
        # An emulated Windows console reads the terminal's bytes itself and
        # takes only a carriage return for Enter.
        with on_terminal(input_flags_off=termios.ICRNL if harness.WINDOWS else 0) as (
                quiz, controller):
            # The answers are typed once the quiz is up; Enter sends a
            # carriage return, which the terminal passes on as the line's end.
            screen = read_until(controller, question_lines(1)[-1])
            os.write(controller, lines(PERFECT, b"\r"))
            screen += read_until(controller, b"Would you like to play again, yes/no?")
            self.assertTrue(screen_text(screen).endswith(
                score_line(MAXIMUM) + b"\r\nWould you like to play again, yes/no?"))
            expect_waiting(self, quiz, "for the reply")
            os.write(controller, b"no\r")
            self.assertEqual(quiz.wait(harness.TIMEOUT), 0)
            self.assertEqual(screen_text(rest_of(controller)), b"no\r\n" + b"\r\n" * CLEARING_LINES)
