"""How the quiz takes its input: line endings, pieces, the end of input, and
any bytes at all."""

import os
import unittest

import harness
from harness import (check_dialogue, expect_waiting, lines, read_to_end, read_until, receive,
                     running, wait_until_full)
from model import PERFECT, answers_in, game, question_lines, transcript

# The quiz reads its input in blocks of this many bytes.
BLOCK = 64 * 1024

# Input that starts with lines at the first block's end: (what the case is,
# the input up to there and a little past).
AT_THE_BLOCKS_END = [
    ("a line of one block, its LF the block's last byte", b"x" * (BLOCK - 1) + b"\n"),
    ("a line of one block, its LF the next block's first", b"x" * BLOCK + b"\n"),
    ("a line of one block and one byte", b"x" * (BLOCK + 1) + b"\n"),
    ("an answer that ends the block", b"x" * (BLOCK - 2) + b"\nD\n"),
    ("CR the block's last byte, LF the next block's first", b"x" * (BLOCK - 1) + b"\r\nD\n"),
    ("CR the block's last byte, an answer next", b"x" * (BLOCK - 1) + b"\rD\n"),
]


class Input(unittest.TestCase):

    def check(self, stdin_bytes, answers):
        check_dialogue(self, stdin_bytes, answers)

    def test_lf_cr_lf_and_a_lone_cr_each_end_a_line(self):
        answers = game(wrong={1: 1, 3: 2, 6: 1, 9: 1})
        for ending in (b"\n", b"\r\n", b"\r"):
            with self.subTest(ending=ending):
                self.check(lines(answers, ending), answers)
        endings = [b"\n", b"\r\n", b"\r"] * len(answers)
        self.check(b"".join(a + e for a, e in zip(answers, endings)), answers)

    def test_the_end_of_input_ends_the_run_quietly(self):
        for answers in ([], [b"D"], [b"D", b"x", b"x"], game(reply=b"yes")):
            with self.subTest(answers=answers):
                self.check(lines(answers), answers)

    def test_a_last_line_without_a_line_break_is_answered(self):
        self.check(lines(PERFECT) + b"no", game())
        self.check(lines(PERFECT[:3]) + b"D", PERFECT[:4])

    def test_control_z_ends_the_input_after_the_text_before_it(self):
        self.check(b"D\nC\x1aA\nD\n", [b"D", b"C"])
        self.check(b"D\n\x1aC\n", [b"D"])

    def test_answers_may_hold_any_byte_but_the_line_endings(self):
        odd = bytes(b for b in range(256) if b not in (10, 13, 26))
        answers = [odd, b"\x00D", b"D\x00", b"D"] + game()[1:]
        self.check(lines(answers), answers)

    def test_a_long_answer_is_read_whole(self):
        long_answer = b"D" * 5_000_000
        answers = [long_answer, b"D" * 70_000, b"D"] + game()[1:]
        self.check(lines(answers), answers)

    def test_lines_at_the_end_of_a_read_block_are_read_whole(self):
        # From a file the quiz's reads are whole blocks; a pipe gives what
        # its writer has written so far.
        for case, start in AT_THE_BLOCKS_END:
            for through_file in (False, True):
                with self.subTest(case=case, through_file=through_file):
                    stdin_bytes = start + lines(game())
                    check_dialogue(self, stdin_bytes, answers_in(stdin_bytes),
                                   through_file=through_file)

    def test_a_line_ended_by_cr_is_answered_without_waiting_for_more(self):
        with running() as quiz:
            quiz.stdin.write(b"D\r")
            quiz.stdin.flush()
            read_until(quiz.stdout.fileno(), b"correct")
            quiz.stdin.write(b"\nC\n")  # the LF belongs to the CR before it
            quiz.stdin.flush()
            seen = read_until(quiz.stdout.fileno(), b"correct")
            self.assertNotIn(b"WRONG", seen)
            quiz.stdin.close()
            self.assertEqual(quiz.wait(harness.TIMEOUT), 0)

    def test_the_replay_prompt_reaches_a_pipe_before_the_reply(self):
        with running() as quiz:
            quiz.stdin.write(lines(PERFECT))
            quiz.stdin.flush()
            seen = read_until(quiz.stdout.fileno(), b"Would you like to play again, yes/no?")
            self.assertTrue(seen.endswith(b"yes/no?"))
            expect_waiting(self, quiz, "for the reply")
            quiz.stdin.write(b"no\n")
            quiz.stdin.close()
            self.assertEqual(quiz.wait(harness.TIMEOUT), 0)

    def test_non_blocking_streams_are_waited_out(self):
        # Thirty games write far more than a pipe holds.
        answers = game(reply=b"yes") * 29 + game()
        quiz_in_r, quiz_in_w = os.pipe()
        quiz_out_r, quiz_out_w = os.pipe()
        os.set_blocking(quiz_in_r, False)
        os.set_blocking(quiz_out_w, False)
        with running(stdin=quiz_in_r, stdout=quiz_out_w) as quiz:
            os.close(quiz_in_r)
            os.close(quiz_out_w)
            with os.fdopen(quiz_in_w, "wb") as to_quiz, os.fdopen(quiz_out_r, "rb") as from_quiz:
                # The first question is out, and the quiz has found no
                # answer yet: it waits for one.
                seen = read_until(from_quiz.fileno(), question_lines(1)[-1])
                expect_waiting(self, quiz, "for input")
                to_quiz.write(lines(answers))
                to_quiz.close()
                # Nothing is read until the output pipe is full and the quiz
                # waits to write its next line.
                wait_until_full(from_quiz.fileno())
                expect_waiting(self, quiz, "to write")
                out = seen + read_to_end(from_quiz.fileno(), "the end of the output")
            self.assertEqual(quiz.wait(harness.TIMEOUT), 0)
            self.assertEqual(read_to_end(quiz.stderr.fileno()), b"")
        self.assertEqual(out, transcript(answers, harness.LINE_BREAK))

    def test_a_non_blocking_input_that_stays_open_is_waited_for_answer_by_answer(self):
        # Each answer comes only once the quiz has written all that comes
        # before it and waits, and the input never ends: only the arrival of
        # an answer may wake the quiz.
        answers = game(wrong={1: 1, 3: 2, 10: 1}, reply=b"yes") + game()
        quiz_in_r, quiz_in_w = os.pipe()
        os.set_blocking(quiz_in_r, False)
        with running(stdin=quiz_in_r) as quiz:
            os.close(quiz_in_r)
            with os.fdopen(quiz_in_w, "wb", buffering=0) as to_quiz:
                received = bytearray()
                for number, answer in enumerate(answers):
                    before = transcript(answers[:number], harness.LINE_BREAK)
                    receive(quiz.stdout.fileno(), received, lambda: len(received) >= len(before),
                            "the output before answer %d" % (number + 1))
                    self.assertEqual(bytes(received), before)
                    expect_waiting(self, quiz, "for answer %d" % (number + 1))
                    to_quiz.write(answer + b"\n")
                # The last reply, no, ends the quiz with its input still open.
                self.assertEqual(quiz.wait(harness.TIMEOUT), 0)
            received += read_to_end(quiz.stdout.fileno())
            self.assertEqual(read_to_end(quiz.stderr.fileno()), b"")
        self.assertEqual(bytes(received), transcript(answers, harness.LINE_BREAK))
