"""Randomized games, each checked byte for byte against the model: answers
right and wrong in every form, replays, every line ending, and input that
ends anywhere, from a pipe or a file. The games are drawn from a fixed seed,
so that every run plays the same ones."""

import random
import tempfile
import unittest
from concurrent.futures import ThreadPoolExecutor

import harness
from model import QUESTIONS, answers_in, transcript

SEED = 20261219
SESSIONS = 120
ENDINGS = [b"\n", b"\r\n", b"\r"]


def wrong_answer(draw, accepted):
    """An answer that QUESTION's ACCEPTED answers do not hold: a near miss of
    one of them, another letter, or bytes of any value but a line's end."""
    near = draw.choice(accepted)
    candidates = [
        near.swapcase(), near + b" ", b" " + near, near[:-1], near + near[-1:], b"",
        draw.choice([b"a", b"b", b"c", b"d", b"A", b"B", b"C", b"D", b"e", b"no", b"yes"]),
        bytes(draw.choice([byte for byte in range(256) if byte not in (10, 13, 26)])
              for _ in range(draw.randrange(1, 12))),
    ]
    return draw.choice([candidate for candidate in candidates if candidate not in accepted])


def session(draw):
    """The input bytes of one session: one to three games, each question
    answered after some wrong tries, each reply drawn, each line ended in one
    of the three ways; now and then cut short anywhere, or ended by byte
    26."""
    answers = []
    for game in range(draw.randrange(1, 4)):
        for _, _, accepted in QUESTIONS:
            for _ in range(draw.choice([0, 0, 0, 1, 1, 2, 3, 5])):
                answers.append(wrong_answer(draw, accepted))
            answers.append(draw.choice(accepted))
        answers.append(b"no" if game == 2 else draw.choice([b"no", b"yes", b"", b"No", b"no "]))
        if answers[-1] == b"no":
            break
    data = b"".join(answer + draw.choice(ENDINGS) for answer in answers)
    ending = draw.random()
    if ending < 0.2:
        data = data[:draw.randrange(len(data))]
    elif ending < 0.25:
        cut = draw.randrange(len(data))
        data = data[:cut] + b"\x1a" + data[cut:]
    return data


class RandomGames(unittest.TestCase):

    def test_randomized_games_give_the_model_s_dialogue(self):
        draw = random.Random(SEED)
        inputs = [(session(draw), draw.random() < 0.5) for _ in range(SESSIONS)]

        def play(given):
            data, through_file = given
            if not through_file:
                return harness.run(data)
            with tempfile.TemporaryFile() as stdin:
                stdin.write(data)
                stdin.seek(0)
                return harness.run(stdin=stdin)

        with ThreadPoolExecutor(harness.usable_processors()) as pool:
            finished = list(pool.map(play, inputs))
        for number, ((data, through_file), run) in enumerate(zip(inputs, finished), 1):
            with self.subTest(session=number, through_file=through_file):
                self.assertEqual(run.returncode, 0, data)
                self.assertEqual(run.stderr, b"")
                self.assertEqual(run.stdout, transcript(answers_in(data), harness.LINE_BREAK),
                                 data)
