"""The quiz at a real terminal: a pseudo-terminal in its ordinary line mode."""

import os
import pty
import subprocess
import unittest

import harness
from harness import lines, read_until
from model import PERFECT


class Terminal(unittest.TestCase):

    def test_the_replay_prompt_stands_on_the_screen_before_the_reply_is_typed(self):
        controller, terminal = pty.openpty()
        quiz = subprocess.Popen(harness.command(), stdin=terminal, stdout=terminal,
                                stderr=terminal, close_fds=True, start_new_session=True)
        os.close(terminal)
        try:
            os.write(controller, lines(PERFECT))
            screen = read_until(controller, b"Would you like to play again, yes/no?")
            self.assertTrue(screen.endswith(b"Congrats you have 30 out of 30\r\n"
                                            b"Would you like to play again, yes/no?"))
            self.assertIsNone(quiz.poll(), "the quiz waits for the reply")
            os.write(controller, b"no\n")
            self.assertEqual(quiz.wait(harness.TIMEOUT), 0)
            rest = bytearray()
            try:
                while chunk := os.read(controller, 65536):
                    rest += chunk
            except OSError:  # the terminal hangs up once the quiz has gone
                pass
            self.assertEqual(bytes(rest), b"no\r\n" + b"\r\n" * 300)
        finally:
            if quiz.poll() is None:
                quiz.kill()
            quiz.wait()
            os.close(controller)


if __name__ == "__main__":
    unittest.main()
