"""What the quiz must write for a given input, worked out from its rules.

The texts are typed in here on their own, apart from the program's, so that a
mistyped text in either shows up as a difference.
"""

import re

BANNER = b"Welcome to the programming review test!"
INSTRUCTIONS = (b"If you get a question right first, you get 3 points, second try"
                b" is 2, and so on. There are ten questions, good luck!")
REPLAY_PROMPT = b"Would you like to play again, yes/no?"
RIGHT = b"correct"
WRONG = b"WRONG CHEEKIn!!"
# The empty lines of each clearing of the screen.
CLEARING_LINES = 300
# The most frames of the call chain that a failure report shows.
REPORT_FRAMES = 10
# The longest source path that a failure report shows for every one of its
# frames.
REPORT_PATH_LENGTH = 512

# (prompt, options with their lines, accepted answers)
QUESTIONS = [
    (b"What answer here is a valid string function? (enter letter or word, module 3E)",
     [[b"A. cat"], [b"B. thicc"], [b"C. width"], [b"D. length"]],
     [b"length", b"d", b"D"]),
    (b"Where can an array be used effectively (4C)?",
     [[b"A. when you need an accumulator variable"],
      [b"B. There is almost always something better to use than an array variable"],
      [b"C. when you need to file information in a filing cabinet-like way i.e. 25 names"],
      [b"D. I have no idea"]],
     [b"cabinet style", b"c", b"C", b"25 names"]),
    (b"What loop function checks the breaker variable at the end of the loop (module 4A)?",
     [[b"A. REPEAT UNTIL loop"], [b"B. REPEATER loop"], [b"C. FOR TO DO loop"],
      [b"D. WHILE DO loop"]],
     [b"for to do", b"a", b"A"]),
    (b'What string of code here would result in a type mismatch if "awesome" is a string variable (module 3D)?',
     [[b"A. awesome:=awesome"], [b"B. awesome:=(pred(succ(pred(x))))"],
      [b"C. awesome:=(chr(ord(chr(ord(Z)))))"], [b"D. awesome:=ord('!')"]],
     [b"d", b"awesome:=ord(!)", b"D"]),
    (b"Can a space be used in both string and char functions (3A)?",
     [[b"A. yes"], [b"B. no, only in string functions"],
      [b"C. no, only in char functions"], [b"D. no, neither work"]],
     [b"yes", b"a", b"A"]),
    (b"What is the minimum number of arrays required to complete a King Of The Hill that puts an entire array of integers in descending order (module 5D)?",
     [[b"A. 1"], [b"B. 2"], [b"C. 3"], [b"D. You do not need loops"]],
     [b"b", b"B", b"2"]),
    (b"What does BiT mean in the context of binary numbers (module 5C)?",
     [[b"A. big digit"], [b"B. big dumbo"], [b"C. binary designation"],
      [b"D. binary digit"]],
     [b"d", b"binary digit", b"D"]),
    (b'What CASE statement would not get an error message, if "dank" is the variable (module 6B)',
     [[b"A. CASE dank OF"], [b"B. dank CASE OF"], [b"C. CASE OF dank"],
      [b"D. CASE OF ", b"dank"]],
     [b"a", b"CASE dank OF", b"A"]),
    (b"What is a function (mod 6D)?",
     [[b"A. A process which does stuff"],
      [b"B. A process which gathers inputs and can give multiple outputs"],
      [b"C. A process which gathers inputs and can give a single output"],
      [b"D. All of the above are valid"]],
     [b"d", b"D"]),
    (b"What loop is used to make a factorial effectively (mod 5E)?",
     [[b"A. FOR TO DO"], [b"B. REPEAT UNTIL"], [b"C. WHILE DO"],
      [b"D. Factorials cannot be done on Pascal"]],
     [b"a", b"A"]),
]

# The upper-case letters that answer every question at the first try.
PERFECT = [b"D", b"C", b"A", b"D", b"A", b"B", b"D", b"A", b"D", b"A"]

# The number of the last question, which no clearing follows.
LAST_QUESTION = len(QUESTIONS)

# The points of a question answered at the first try, and of a whole game
# answered so.
MOST_POINTS = 3
MAXIMUM = MOST_POINTS * len(QUESTIONS)

# The instructions name the count of questions in words.
COUNTS = (b"no one two three four five six seven eight nine ten eleven twelve thirteen"
          b" fourteen fifteen sixteen seventeen eighteen nineteen twenty").split()

assert len(PERFECT) == len(QUESTIONS) and all(
    letter in accepted for letter, (_, _, accepted) in zip(PERFECT, QUESTIONS)), \
    "PERFECT answers each question right"
assert b" There are %s questions," % COUNTS[len(QUESTIONS)] in INSTRUCTIONS, \
    "the instructions tell how many questions a game has"


def question_lines(number):
    """The lines that show question NUMBER (1 to LAST_QUESTION) once."""
    prompt, options, _ = QUESTIONS[number - 1]
    lines = [prompt]
    for index, option in enumerate(options):
        if index:
            lines.append(b"")
        lines.extend(option)
    return lines


def points_for(wrong_tries):
    return max(MOST_POINTS - wrong_tries, 0)


def score_line(points):
    """The line that tells a game's score of POINTS."""
    return b"Congrats you have %d out of %d" % (points, MAXIMUM)


def answers_in(data):
    """The answers that the quiz takes from the input DATA: LF, CR LF or a
    lone CR ends each, the last may have no line break, and byte 26 ends the
    input."""
    answers = re.split(rb"\r\n|\r|\n", data.partition(b"\x1a")[0])
    return answers[:-1] if answers[-1] == b"" else answers


def writes(answers, line_break=b"\n"):
    """What the quiz writes when the input holds ANSWERS, one per line, and
    then ends: the bytes of each console operation in turn, a line or the
    replay prompt, as the one write that it makes."""
    out = []

    def line(text=b""):
        out.append(text + line_break)

    def clear():
        for _ in range(CLEARING_LINES):
            line()

    pending = iter(answers)
    line(BANNER)
    while True:
        line(INSTRUCTIONS)
        points = 0
        for number in range(1, len(QUESTIONS) + 1):
            wrong = 0
            while True:
                for text in question_lines(number):
                    line(text)
                answer = next(pending, None)
                if answer is None:
                    return out
                if answer in QUESTIONS[number - 1][2]:
                    line(RIGHT)
                    points += points_for(wrong)
                    break
                line(WRONG)
                wrong += 1
            if number < len(QUESTIONS):
                clear()
        line()
        line(score_line(points))
        out.append(REPLAY_PROMPT)
        reply = next(pending, None)
        if reply is None:
            return out
        clear()
        if reply == b"no":
            return out


def transcript(answers, line_break=b"\n"):
    """Everything the quiz writes when the input holds ANSWERS, one per line,
    and then ends."""
    return b"".join(writes(answers, line_break))


def every_question(tries):
    """TRIES wrong tries on every question, as game() takes them."""
    return dict.fromkeys(range(1, LAST_QUESTION + 1), tries)


def game(wrong=None, reply=b"no", wrong_answer=b"x"):
    """The answers of one game, then the reply to the replay prompt. WRONG
    maps a question's number to the wrong tries before its right answer
    ({3: 2}: question 3 answered wrong twice); every other question is
    answered right at the first try."""
    wrong = wrong or {}
    assert set(wrong) <= set(range(1, LAST_QUESTION + 1)), "no such question: %s" % wrong
    answers = []
    for number, right in enumerate(PERFECT, 1):
        answers += [wrong_answer] * wrong.get(number, 0) + [right]
    return answers + [reply]
