"""The quiz at a real terminal: a pseudo-terminal in its ordinary line mode."""

import os
import pty
import re
import termios
import unittest

import harness
from harness import expect_waiting, lines, read_until, running
from model import PERFECT

# Cursor controls that an emulator's console may send to the terminal.
CONTROL_SEQUENCE = re.compile(rb"\x1b\[[0-9;?]*[A-Za-z]")


def screen_text(received):
    """What the terminal shows of RECEIVED, as lines ended by CR LF."""
    return CONTROL_SEQUENCE.sub(b"", received).replace(b"\r\r\n", b"\r\n")


class Terminal(unittest.TestCase):

    def test_the_replay_prompt_stands_on_the_screen_before_the_reply_is_typed(self):
        controller, terminal = pty.openpty()
        if harness.LAUNCHER:
            # An emulated Windows console reads the terminal's bytes itself
            # and takes only a carriage return for Enter.
            settings = termios.tcgetattr(terminal)
            settings[0] &= ~termios.ICRNL
            termios.tcsetattr(terminal, termios.TCSANOW, settings)
        try:
            with running(stdin=terminal, stdout=terminal, stderr=terminal,
                         close_fds=True, start_new_session=True) as quiz:
                os.close(terminal)
                terminal = None
                # The answers are typed once the quiz is up; Enter sends a
                # carriage return, which the terminal passes on as the line's
                # end.
                screen = read_until(controller, b"D. length")
                os.write(controller, lines(PERFECT, b"\r"))
                screen += read_until(controller, b"Would you like to play again, yes/no?")
                self.assertTrue(screen_text(screen).endswith(
                    b"Congrats you have 30 out of 30\r\nWould you like to play again, yes/no?"))
                expect_waiting(self, quiz, "for the reply")
                os.write(controller, b"no\r")
                self.assertEqual(quiz.wait(harness.TIMEOUT), 0)
                rest = bytearray()
                try:
                    while chunk := os.read(controller, 65536):
                        rest += chunk
                except OSError:  # the terminal hangs up once the quiz has gone
                    pass
                self.assertEqual(screen_text(bytes(rest)), b"no\r\n" + b"\r\n" * 300)
        finally:
            if terminal is not None:
                os.close(terminal)
            os.close(controller)
