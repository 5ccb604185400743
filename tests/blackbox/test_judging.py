"""Which answers each question takes as right: byte for byte, nothing trimmed
or folded. Each question is answered with every near miss of each answer
that it takes, and then with that answer; the whole dialogue must be the
model's, so each answer is judged by the question that it follows."""

import os
import re
import unittest

import harness
from harness import check_dialogue, lines
from model import PERFECT, QUESTIONS, answers_in


def near_misses(right):
    """Lines that come close to the answer RIGHT: with a blank, a tab or a
    NUL before or after it, in another case, cut short at either end,
    extended at either end, and cut by a CR, which ends a line."""
    return [b" " + right, right + b" ", b"\t" + right, right + b"\t",
            b"\0" + right, right + b"\0",
            right.swapcase(), right.upper(), right.lower(), right.capitalize(), right.title(),
            right[:-1], right[1:], right + right[-1:], right[:1] + right,
            right + b".", right[:1] + b"\r" + right[1:]]


# Answers that a reader might take for right, by question.
MEANT_ALIKE = {2: [b"cabinet-like"], 6: [b"two"], 9: [b"all of the above"]}


def others(number):
    """Lines that belong elsewhere: the options of question NUMBER as they
    are shown, with and without their letters, what means the same, and the
    answers that the other questions take."""
    _, options, _ = QUESTIONS[number - 1]
    shown = [option[0] for option in options]
    return (shown + [text.partition(b". ")[2] for text in shown] + MEANT_ALIKE.get(number, [])
            + [answer for _, _, accepted in QUESTIONS for answer in accepted])


def wrong_only(candidates, accepted):
    """CANDIDATES, once each, without any that holds an answer in ACCEPTED
    once the quiz has split it into lines."""
    kept = []
    for candidate in candidates:
        if candidate not in kept and not set(answers_in(candidate + b"\n")) & set(accepted):
            kept.append(candidate)
    return kept


class Judging(unittest.TestCase):

    def test_each_question_takes_its_answers_exactly_and_nothing_near(self):
        # One run for each question: a game for each answer that it takes,
        # which comes after all the near misses of that answer (and, in the
        # first game, after the lines that belong elsewhere).
        for number, (_, _, accepted) in enumerate(QUESTIONS, 1):
            with self.subTest(question=number):
                answers = []
                for game_number, right in enumerate(accepted):
                    misses = near_misses(right) + (others(number) if game_number == 0 else [])
                    answers += (PERFECT[:number - 1] + wrong_only(misses, accepted) + [right]
                                + PERFECT[number:] + [b"yes"])
                answers[-1] = b"no"
                stdin_bytes = lines(answers)
                check_dialogue(self, stdin_bytes, answers_in(stdin_bytes))


class AnswerKey(unittest.TestCase):
    """The teacher's answer key that the build writes from the bank lists,
    for each question in asking order, its prompt, the option whose letter
    it takes and every answer that it takes as right: exactly those that
    the model (and so the quiz) takes, no more and no fewer."""

    @harness.needs(lambda: harness.TEXTS, "the build's texts are not given")
    def test_the_key_lists_exactly_the_answers_that_each_question_takes(self):
        with open(os.path.join(harness.TEXTS, "answer-key.txt"), "rb") as text:
            key = text.read()
        self.assertTrue(key.endswith(harness.LINE_BREAK))
        self.assertEqual(key.count(b"\n"), key.count(harness.LINE_BREAK), "one kind of line end")
        blocks = re.split(rb"^Question (\d+): ", key.replace(harness.LINE_BREAK, b"\n"),
                          flags=re.M)[1:]
        numbers = [int(number) for number in blocks[0::2]]
        self.assertEqual(numbers, list(range(1, len(QUESTIONS) + 1)))
        for number, block, (prompt, options, accepted) in zip(numbers, blocks[1::2], QUESTIONS):
            with self.subTest(question=number):
                shown = block.rstrip(b"\n").split(b"\n")
                self.assertEqual(shown[0], prompt)
                taken = shown.index(b"  Taken as right:")
                right = [option for option in options
                         if {option[0][:1], option[0][:1].lower()} & set(accepted)]
                self.assertEqual(len(right), 1, "the question takes one option's letter")
                self.assertEqual([line.strip() for line in shown[1:taken]],
                                 [b"Right option: " + right[0][0]] + right[0][1:])
                listed = [line[4:] for line in shown[taken + 1:]]
                self.assertTrue(all(line.startswith(b"    ") for line in shown[taken + 1:]),
                                shown)
                self.assertEqual(sorted(listed), sorted(accepted))
