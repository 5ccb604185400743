"""Runs the built quiz as a separate process, as a test sees it."""

import contextlib
import functools
import os
import select
import signal
import subprocess
import time

# Set by run.py from its command line.
PROGRAM = None
LAUNCHER = []
WINDOWS = False
LINE_BREAK = b"\n"
SOURCE_LINES = True
SANITIZED = False
ADDR2LINE = "addr2line"
TIMEOUT = 60


def command():
    return LAUNCHER + [PROGRAM]


def posix_only(test):
    """Marks a test that needs what only a POSIX build of the quiz has."""
    @functools.wraps(test)
    def skip_or_run(self, *args, **kwargs):
        if WINDOWS:
            self.skipTest("a POSIX build only")
        return test(self, *args, **kwargs)

    return skip_or_run


def read_error_code(posix_errno):
    """The code of a rejected read: the POSIX error number, or None for
    whatever error Windows (or the emulator) gives."""
    return None if WINDOWS else posix_errno


def keep_file_size_signal_off():
    """Under an emulator the quiz's writes are the emulator's own, and a file
    at its size limit must fail them as it does the quiz's: Windows has no
    such signal."""
    if LAUNCHER:
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)


def lines(answers, ending=b"\n"):
    """ANSWERS as the bytes of input lines."""
    return b"".join(answer + ending for answer in answers)


def run(stdin_bytes=b"", **options):
    """Runs the quiz with STDIN_BYTES on a pipe as its input and returns the
    finished process with its output and error bytes."""
    options.setdefault("stdout", subprocess.PIPE)
    options.setdefault("stderr", subprocess.PIPE)
    if "stdin" in options:
        return subprocess.run(command(), timeout=TIMEOUT, **options)
    return subprocess.run(command(), input=stdin_bytes, timeout=TIMEOUT, **options)


def start(**options):
    """Starts the quiz with pipes for all three streams unless told otherwise."""
    for stream in ("stdin", "stdout", "stderr"):
        options.setdefault(stream, subprocess.PIPE)
    return subprocess.Popen(command(), **options)


@contextlib.contextmanager
def running(**options):
    """Starts the quiz as start() does and makes sure that it has gone, and
    its pipes are closed, when the block is left."""
    quiz = start(**options)
    try:
        yield quiz
    finally:
        if quiz.poll() is None:
            quiz.kill()
        quiz.wait()
        for stream in (quiz.stdin, quiz.stdout, quiz.stderr):
            if stream is not None and not stream.closed:
                stream.close()


def read_until(stream_fd, marker, deadline_seconds=TIMEOUT):
    """Reads from the file descriptor until MARKER has arrived and returns all
    that was read; fails when it does not arrive in time or the stream ends."""
    received = bytearray()
    deadline = time.monotonic() + deadline_seconds
    while marker not in received:
        remaining = deadline - time.monotonic()
        if remaining <= 0:
            raise AssertionError("%r did not arrive; got %r" % (marker, bytes(received[-200:])))
        ready, _, _ = select.select([stream_fd], [], [], remaining)
        if ready:
            try:
                chunk = os.read(stream_fd, 65536)
            except OSError:  # a terminal whose other side has gone
                chunk = b""
            if not chunk:
                raise AssertionError("stream ended before %r; got %r" % (marker, bytes(received[-200:])))
            received += chunk
    return bytes(received)
