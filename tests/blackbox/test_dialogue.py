"""The dialogue of whole games, byte for byte."""

import unittest

import harness
from harness import check_dialogue, lines
from model import game


class Dialogue(unittest.TestCase):

    def play(self, answers):
        return check_dialogue(self, lines(answers), answers)

    def test_every_question_right_at_the_first_try_scores_30(self):
        out = self.play(game())
        self.assertEqual(out.count(b"Congrats you have 30 out of 30"), 1)
        self.assertNotIn(b"WRONG", out)
        br = harness.LINE_BREAK
        self.assertIn(br.join([b"C. CASE OF dank", b"", b"D. CASE OF ", b"dank", b"correct"]),
                      out, "question 8 ends with its two-line option D")
        self.assertTrue(out.endswith(b"yes/no?" + br * 300))

    def test_wrong_tries_on_every_question_lower_the_score(self):
        # 3 + 2 + 1 + 0 + 0 + 3 + 2 + 1 + 0 + 0
        out = self.play(game(wrong_tries=(0, 1, 2, 3, 4, 0, 1, 2, 3, 7)))
        self.assertIn(b"Congrats you have 12 out of 30", out)
        self.assertEqual(out.count(b"WRONG CHEEKIn!!"), 23)

    def test_every_question_at_the_fourth_try_scores_0(self):
        out = self.play(game(wrong_tries=(3,) * 10, wrong_answer=b""))
        self.assertIn(b"Congrats you have 0 out of 30", out)

    def test_every_reply_but_no_plays_again_without_the_banner(self):
        replies = [b"yes", b"No", b"NO", b"n", b"no ", b" no", b""]
        answers = []
        for reply in replies:
            answers += game(reply=reply)
        answers += game(wrong_tries=(1,) * 10)
        out = self.play(answers)
        self.assertEqual(out.count(b"Welcome to the programming review test!"), 1)
        self.assertEqual(out.count(b"There are ten questions, good luck!"), len(replies) + 1)
        self.assertEqual(out.count(b"Congrats you have 30 out of 30"), len(replies))
        self.assertEqual(out.count(b"Congrats you have 20 out of 30"), 1)

    def test_score_starts_again_from_0_in_a_new_game(self):
        out = self.play(game(reply=b"yes") + game(wrong_tries=(3,) * 10))
        self.assertEqual(out.count(b"Congrats you have 30 out of 30"), 1)
        self.assertEqual(out.count(b"Congrats you have 0 out of 30"), 1)

