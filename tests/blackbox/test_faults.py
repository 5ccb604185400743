"""Console failures end the run with a report on standard error and the
failure's code as exit status."""

import errno
import os
import subprocess
import tempfile
import unittest

import harness
from harness import check_dialogue, check_report, lines, read_until, run, running
from model import LAST_QUESTION, game, question_lines

class Faults(unittest.TestCase):

    def test_output_that_cannot_be_written_fails_with_101(self):
        with open(os.devnull, "rb") as nothing:
            with open("/dev/full", "wb") as full:
                check_report(self, run(stdin=nothing, stdout=full), 101)
        check_report(self, run(lines(game()), preexec_fn=lambda: os.close(1)), 101)

    def test_a_reader_gone_before_the_run_fails_the_first_line_with_101(self):
        read_end, write_end = os.pipe()
        os.close(read_end)
        try:
            finished = run(lines(game()), stdout=write_end)
        finally:
            os.close(write_end)
        check_report(self, finished, 101)

    def test_a_reader_gone_during_the_run_fails_with_101(self):
        with running() as quiz:
            read_until(quiz.stdout.fileno(), question_lines(1)[-1])
            quiz.stdout.close()
            _, err = quiz.communicate(lines(game()), timeout=harness.TIMEOUT)
        check_report(self, subprocess.CompletedProcess(quiz.args, quiz.returncode, b"", err), 101)

    def test_input_that_cannot_be_read_fails_with_the_error_number(self):
        check_report(self, run(preexec_fn=lambda: os.close(0), stdin=None),
                          harness.read_error_code(errno.EBADF))
        with tempfile.TemporaryDirectory() as folder:
            directory = os.open(folder, os.O_RDONLY)
            try:
                check_report(self, run(stdin=directory), harness.read_error_code(errno.EISDIR))
            finally:
                os.close(directory)

    @harness.posix_only
    def test_a_line_that_outgrows_memory_fails_with_203(self):
        if harness.SANITIZED:
            self.skipTest("AddressSanitizer ends the process itself when memory runs out")

        with open("/dev/zero", "rb") as zeros:
            if harness.WEB:
                # The module's memory is bounded by its own maximum, 2 GiB;
                # node, which reserves more address space for itself, runs
                # under no limit.
                finished = run(stdin=zeros, stdout=subprocess.DEVNULL)
            else:
                finished = harness.limited({"as": 256 << 20}, stdin=zeros,
                                           stdout=subprocess.DEVNULL)
        check_report(self, finished, 203)

    @harness.posix_only
    def test_a_call_that_gives_up_reports_its_own_error_and_never_0(self):
        if not harness.FAULT_SHIM:
            self.skipTest("the library that makes calls fail is not built")
        # (fault, code): a read that fails without an error number; one
        # that fails with an error number larger than the exit status holds,
        # which then exits with 255; a read that would block, and then the
        # wait for input fails; the same for a write, which fails as any
        # write does; the first again, with a report that must still arrive
        # whole through writes of one byte.
        for fault, code in [("read-fails-without-errno", errno.EIO),
                            ("read-fails-with-a-large-errno", 300),
                            ("read-would-block-and-poll-fails", errno.ENOMEM),
                            ("write-would-block-and-poll-fails", 101),
                            ("read-fails-without-errno,write-one-byte", errno.EIO)]:
            with self.subTest(fault=fault):
                check_report(self, run(lines(game()), env=harness.with_fault(fault)), code)

    @harness.posix_only
    def test_calls_that_take_part_or_are_turned_back_are_carried_on(self):
        if not harness.FAULT_SHIM:
            self.skipTest("the library that makes calls fail is not built")
        # Writes that take a few bytes, or one, at a time; reads that give
        # one byte, so that each CR comes in a read before its LF; every
        # read and write first interrupted by a signal, or first told that a
        # stream that blocks would block, and both, with the wait that
        # follows interrupted too.
        answers = game(wrong={1: 1, 3: 2, LAST_QUESTION: 1}, reply=b"yes") + game()
        for fault in ["write-a-few-bytes", "write-one-byte", "read-one-byte",
                      "interrupt-every-call", "would-block-every-call",
                      "would-block-every-call,interrupt-every-call"]:
            with self.subTest(fault=fault):
                check_dialogue(self, lines(answers, b"\r\n"), answers,
                               env=harness.with_fault(fault))

    def test_with_standard_error_closed_the_exit_status_is_still_the_code(self):
        with open("/dev/full", "wb") as full:
            finished = run(lines(game()), stdout=full, stderr=None,
                           preexec_fn=lambda: os.close(2))
        self.assertEqual(finished.returncode, 101)

