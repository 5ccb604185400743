"""The dialogue of whole games, byte for byte."""

import unittest

import harness
from harness import check_dialogue, lines
from model import (CLEARING_LINES, INSTRUCTIONS, LAST_QUESTION, MAXIMUM, MOST_POINTS, QUESTIONS,
                   every_question, game, points_for, score_line)


class Dialogue(unittest.TestCase):

    def play(self, answers):
        return check_dialogue(self, lines(answers), answers)

    def test_every_question_right_at_the_first_try_scores_the_most(self):
        out = self.play(game())
        self.assertEqual(out.count(score_line(MAXIMUM)), 1)
        self.assertNotIn(b"WRONG", out)
        br = harness.LINE_BREAK
        self.assertIn(br.join([b"C. CASE OF dank", b"", b"D. CASE OF ", b"dank", b"correct"]),
                      out, "question 8 ends with its two-line option D")
        self.assertTrue(out.endswith(b"yes/no?" + br * CLEARING_LINES))

    def test_wrong_tries_on_every_question_lower_the_score(self):
        tries = {2: 1, 3: 2, 4: 3, 5: 4, 7: 1, 8: 2, 9: 3, LAST_QUESTION: 7}
        out = self.play(game(wrong=tries))
        lost = sum(MOST_POINTS - points_for(wrong) for wrong in tries.values())
        self.assertIn(score_line(MAXIMUM - lost), out)
        self.assertEqual(out.count(b"WRONG CHEEKIn!!"), sum(tries.values()))

    def test_every_question_at_the_fourth_try_scores_0(self):
        out = self.play(game(wrong=every_question(MOST_POINTS), wrong_answer=b""))
        self.assertIn(score_line(0), out)

    def test_every_reply_but_no_plays_again_without_the_banner(self):
        # "no" with a NUL after it is "no" to a comparison of C strings.
        replies = [b"yes", b"No", b"NO", b"n", b"no ", b" no", b"no\x00", b""]
        answers = []
        for reply in replies:
            answers += game(reply=reply)
        answers += game(wrong=every_question(1))
        out = self.play(answers)
        self.assertEqual(out.count(b"Welcome to the programming review test!"), 1)
        self.assertEqual(out.count(INSTRUCTIONS), len(replies) + 1)
        self.assertEqual(out.count(score_line(MAXIMUM)), len(replies))
        self.assertEqual(out.count(score_line(MAXIMUM - len(QUESTIONS))), 1)

    def test_score_starts_again_from_0_in_a_new_game(self):
        out = self.play(game(reply=b"yes") + game(wrong=every_question(MOST_POINTS)))
        self.assertEqual(out.count(score_line(MAXIMUM)), 1)
        self.assertEqual(out.count(score_line(0)), 1)

