"""Which answers each question takes as right: byte for byte, nothing trimmed
or folded."""

import unittest

from harness import lines, run
from model import PERFECT

# (question, answer, right?)
CASES = [
    (1, b"length", True), (1, b"d", True), (1, b"D", True),
    (1, b"D. length", False), (1, b"Length", False), (1, b"LENGTH", False),
    (1, b" D", False), (1, b"D ", False), (1, b"", False), (1, b"D\t", False),
    (2, b"cabinet style", True), (2, b"c", True), (2, b"C", True), (2, b"25 names", True),
    (2, b"cabinet-like", False),
    (3, b"for to do", True), (3, b"a", True), (3, b"A", True),
    (3, b"c", False), (3, b"C", False), (3, b"FOR TO DO", False), (3, b"A.", False),
    (4, b"awesome:=ord(!)", True), (4, b"d", True), (4, b"D", True),
    (4, b"awesome:=ord('!')", False),
    (5, b"yes", True), (5, b"a", True), (5, b"Yes", False),
    (6, b"2", True), (6, b"b", True), (6, b"B. 2", False), (6, b"two", False),
    (7, b"binary digit", True), (7, b"d", True), (7, b"Binary digit", False),
    (8, b"CASE dank OF", True), (8, b"a", True), (8, b"case dank of", False),
    (9, b"d", True), (9, b"D", True), (9, b"All of the above are valid", False),
    (9, b"all of the above", False),
    (10, b"a", True), (10, b"A", True), (10, b"FOR TO DO", False),
    (10, b"for to do", False),
]


class Judging(unittest.TestCase):

    def test_each_answer_is_judged_exactly(self):
        for number, answer, right in CASES:
            with self.subTest(question=number, answer=answer):
                answers = PERFECT[:number - 1] + [answer]
                if not right:
                    answers.append(PERFECT[number - 1])
                answers += PERFECT[number:] + [b"no"]
                finished = run(lines(answers))
                self.assertEqual(finished.returncode, 0)
                self.assertEqual(finished.stdout.count(b"WRONG CHEEKIn!!"), 0 if right else 1)
                self.assertEqual(finished.stdout.count(b"correct"), 10)
                score = b"30" if right else b"29"
                self.assertIn(b"Congrats you have " + score + b" out of 30", finished.stdout)

