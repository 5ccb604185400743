"""Under any limit of memory or stack at which the quiz runs at all, a failure
ends with its report: the header, at most the frames that a report shows and
an empty line, never an abort, a crash or another program's message. Source
lines are a best effort where memory is short, and must be there whatever the
stack limit."""

import os
import re
import subprocess
import unittest
from concurrent.futures import ThreadPoolExecutor

import harness
from harness import check_report, fail_output_at, limited, lines
from model import game, question_lines, transcript

KIB = 1024
MIB = 1024 * KIB


def under_qemu():
    """Whether the POSIX program runs under qemu-user."""
    return bool(harness.LAUNCHER) and not harness.WINDOWS


def least(works, low, high, step):
    """The least multiple of STEP in (LOW, HIGH] at which WORKS(limit) holds,
    for a WORKS that fails at LOW and holds from some point on."""
    assert works(high), "the quiz does not even run at %d bytes" % high
    while high - low > step:
        middle = (low + high) // 2 // step * step
        if works(middle):
            high = middle
        else:
            low = middle
    return high


def in_parallel(run_one, limits, threads=None):
    """RUN_ONE(limit) for every limit, on THREADS threads, or unless told on
    as many as there are processors that this process may use; the results
    in the order of LIMITS. The first that fails, as a run that never ends
    does at its deadline, fails the whole at once: the runs not yet started
    are left."""
    pool = ThreadPoolExecutor(threads or harness.usable_processors())
    try:
        return list(pool.map(run_one, limits))
    finally:
        pool.shutdown(cancel_futures=True)


def check_well_formed_report(test, finished, code):
    """Expects the run to have ended with CODE and a report of at most the
    model's REPORT_FRAMES frames ended by an empty line, with or without
    source lines; returns the lines of its frames."""
    report = harness.report_pattern(harness.LINE_BREAK).fullmatch(finished.stderr)
    test.assertIsNotNone(report, "status %d: %r" % (finished.returncode, finished.stderr))
    test.assertEqual((finished.returncode, int(report["code"])), (code, code))
    return report["frames"].split(harness.LINE_BREAK)[:-1]


# A test whose limits must bind the quiz itself: not the sanitizer's runtime,
# which needs terabytes of address space for its shadow memory, nor wine,
# whose own failures would be its own. Under qemu-user the address-space
# limit is the emulator's own on the program.
native_only = harness.needs(lambda: not (harness.SANITIZED or harness.WINDOWS or harness.WEB),
                            "the limits would bind the sanitizer, wine or node (which reserves"
                            " more address space and stack for itself than they leave)")
bounded_address_space = harness.needs(harness.address_space_bounded,
                                      "qemu-arm gives the emulated program all of the "
                                      "32-bit address space, whatever it is told")
# qemu-user takes its own stack from the stack limit that it starts with,
# and gives the emulated program one of at least 128 KiB whatever it is
# told (QEMU_STACK_SIZE), so the least stack on which the quiz plays cannot
# be found under it.
own_stack = harness.needs(lambda: not under_qemu(),
                          "qemu-user gives the emulated program a stack of 128 KiB at least, "
                          "and a small stack limit would bind qemu's own")
under_wine = harness.needs(lambda: harness.WINDOWS and harness.LAUNCHER,
                           "the Windows build under wine only")


def before_the_answer():
    """What the quiz writes before it reads its first answer."""
    return transcript([], harness.LINE_BREAK)


def starts_in(address_space):
    """Whether the quiz starts and plays until its input ends in an address
    space of ADDRESS_SPACE bytes."""
    finished = limited({"as": address_space}, stdin=subprocess.DEVNULL)
    return finished.returncode == 0 and finished.stdout == before_the_answer()


def endless_answer_in(address_space):
    """The quiz's run in an address space of ADDRESS_SPACE bytes on an answer
    that never ends, as /dev/zero gives, which outgrows any limit."""
    with open("/dev/zero", "rb") as zeros:
        return limited({"as": address_space}, stdin=zeros)


class Limits(unittest.TestCase):

    @native_only
    @bounded_address_space
    def test_memory_running_out_at_any_limit_gives_the_report(self):
        # The least address space in which the quiz starts and plays until
        # its input ends, to the page; then every 16 KiB from there for
        # 6 MiB, through the limits at which the report has too little
        # memory left for source lines and on to those where it has enough.
        start = least(starts_in, 0, 256 * MIB, 4 * KIB)
        limits = range(start, start + 6 * MIB + 1, 16 * KIB)
        for limit, finished in zip(limits, in_parallel(endless_answer_in, limits)):
            with self.subTest(memory_kib=limit // KIB):
                # The whole chain, from the answer's reading out to main.
                self.assertEqual(len(check_well_formed_report(self, finished, 203)), 3)
                self.assertEqual(finished.stdout, before_the_answer())

    @native_only
    @harness.needs(lambda: harness.SOURCE_LINES, "a build with source lines only")
    @harness.needs(lambda: not under_qemu(),
                   "under qemu-user the report has its lines at the least limit at which the quiz "
                   "starts, the answer given back or not")
    def test_memory_running_out_leaves_the_lookup_the_room_of_any_other_report(self):
        # The answer that outgrew memory is given back before the report's
        # lookup of source lines, so the least address space in which a
        # report of memory running out has its lines is that of a report of
        # the first line's failed write, within a few pages; the answer,
        # kept, would cost the lookup its size, some MiB.
        start = least(starts_in, 0, 256 * MIB, 4 * KIB)

        def has_lines(finished):
            return bool(re.search(rb" line \d+ of ", finished.stderr))

        def write_failure_in(address_space):
            with open(os.devnull, "rb") as nothing, open("/dev/full", "wb") as full:
                return limited({"as": address_space}, stdin=nothing, stdout=full)

        with_lines = [least(lambda limit: has_lines(run_in(limit)), start, start + 64 * MIB, 4 * KIB)
                      for run_in in (write_failure_in, endless_answer_in)]
        self.assertLess(with_lines[1] - with_lines[0], MIB,
                        "KiB above the least limit: %r" % [(limit - start) // KIB for limit in with_lines])

    @under_wine
    def test_memory_running_out_under_wine_gives_the_report(self):
        # wine sets the Windows program's memory aside in large reservations
        # of its own at start, so the program's limit cannot be found to the
        # page as above; an answer that outgrows memory runs until the limit
        # binds wine's next reservation. A few limits from the least at
        # which wine starts the quiz on: each a report with the whole chain.
        start = least(starts_in, 0, 16 * 1024 * MIB, 64 * KIB)
        limits = [start, start + MIB, start + 16 * MIB, start + 64 * MIB]
        for limit, finished in zip(limits, in_parallel(endless_answer_in, limits)):
            with self.subTest(memory_kib=limit // KIB):
                self.assertEqual(len(check_report(self, finished, 203)), 3)
                self.assertEqual(finished.stdout, before_the_answer())

    @native_only
    @own_stack
    def test_a_write_failure_at_any_stack_limit_gives_the_report(self):
        # The least stack on which a whole game plays, to the KiB; then,
        # from 16 KiB above it (by up to 8 KiB the system places the start
        # of the stack differently in each run), every 4 KiB to 512 KiB and
        # every 256 KiB to 8 MiB. At each the first line fails (/dev/full),
        # and so does a line four calls deep: the second question's first,
        # in a file that cannot grow past the bytes before it.
        answers = game()
        expected = transcript(answers, harness.LINE_BREAK)

        def plays(limit):
            finished = limited({"stack": limit}, lines(answers))
            return finished.returncode == 0 and finished.stdout == expected

        start = least(plays, 0, 8 * MIB, KIB) + 16 * KIB
        self.assertLess(start, 256 * KIB, "the quiz needs more stack than it should")
        limits = list(range(start, 512 * KIB, 4 * KIB)) + list(range(512 * KIB, 8 * MIB + 1, 256 * KIB))

        def run_one(limit):
            with open(os.devnull, "rb") as nothing, open("/dev/full", "wb") as full:
                at_first = limited({"stack": limit}, stdin=nothing, stdout=full)
            return (at_first,) + fail_output_at(answers, question_lines(2)[0], {"stack": limit})

        for limit, (at_first, deep, due) in zip(limits, in_parallel(run_one, limits)):
            with self.subTest(stack_kib=limit // KIB):
                self.assertEqual(len(check_report(self, at_first, 101)), 1)
                self.assertEqual(len(check_report(self, deep, 101)), 4)
                self.assertEqual(deep.stdout, due)

    @native_only
    @own_stack
    def test_at_the_least_stack_limits_a_failure_is_reported_wherever_play_gets_to_it(self):
        # Around the least stack limit at which a game plays, the system's
        # random placement of the stack's start decides, run by run, whether
        # the quiz gets far: from the least limit at which any of RUNS games
        # plays, every KiB for 12 KiB, RUNS runs fail a line four calls deep.
        # Whatever the placement, a run that wrote all the output before
        # that line has played as far as the failure, and its report
        # needs no more stack than play did: the report follows, every time.
        runs = 40
        answers = game()
        expected = transcript(answers, harness.LINE_BREAK)

        def plays_once(limit):
            return any(finished.returncode == 0 and finished.stdout == expected
                       for finished in in_parallel(lambda _: limited({"stack": limit}, lines(answers)),
                                                   range(runs)))

        start = least(plays_once, 0, 256 * KIB, KIB)
        limits = [limit for limit in range(start, start + 12 * KIB + 1, KIB) for _ in range(runs)]
        reached = {}
        failures = in_parallel(lambda limit: fail_output_at(answers, question_lines(2)[0],
                                                            {"stack": limit}), limits)
        for limit, (deep, due) in zip(limits, failures):
            if deep.stdout != due:
                continue  # the stack ran out in play, before the failure
            reached[limit // KIB] = reached.get(limit // KIB, 0) + 1
            with self.subTest(stack_kib=limit // KIB, run=reached[limit // KIB]):
                self.assertEqual(len(check_report(self, deep, 101)), 4)
        # Play got as far as the failure in every run from some limit on,
        # and in some runs near the least limit, where the stack is tightest
        # (at the least limit itself, perhaps in none: it may be that of one
        # lucky placement).
        self.assertEqual(reached.get((start + 12 * KIB) // KIB), runs, reached)
        self.assertLessEqual(min(reached), start // KIB + 4, reached)
