"""Runs the built quiz as a separate process, as a test sees it."""

import contextlib
import errno
import fcntl
import functools
import os
import pty
import re
import select
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time
import unittest

from model import REPORT_FRAMES, transcript

# fcntl's F_GETPIPE_SZ, which Python names only from 3.10 on.
F_GETPIPE_SZ = getattr(fcntl, "F_GETPIPE_SZ", 1032)

# Set by run.py from its command line.
PROGRAM = None
LAUNCHER = []
WINDOWS = False
WEB = False  # the WebAssembly build, under node
LINE_BREAK = b"\n"
SOURCE_LINES = True
SANITIZED = False
ADDR2LINE = "addr2line"  # None for a program file without debug information
DEBUG_FILE = None  # the file that holds the program's debug information, if not the program
FAULT_SHIM = None
FAKE_LIBDW = None
WINDOWS_LAUNCHER = None
TEXTS = None  # the folder of the texts that the build writes, if they are to be checked

# How long, in seconds, any one run of the quiz or wait for its output or its
# end may take before the test fails, naming what it waited for: a quiz that
# hangs fails its test in seconds, not ctest's minutes. The slowest waits of
# a sound quiz, a non-blocking game of thirty under wine or a lookup of
# source lines that runs out its time (10 seconds), take a quarter of this.
TIMEOUT = 40


class Overdue(AssertionError):
    """A wait that ran out its deadline."""


# The failures of a wait that ran out its deadline: a test ends at the first
# (run.py), since each of its later cases would wait as long for a quiz that
# hangs.
OVERDUE = (Overdue, subprocess.TimeoutExpired)


def command():
    return LAUNCHER + [PROGRAM]


def needs(available, reason):
    """Marks a test that needs what AVAILABLE(), asked when the test runs,
    says the build has; the test is skipped for REASON where it has not."""
    def mark(test):
        @functools.wraps(test)
        def skip_or_run(self, *args, **kwargs):
            if not available():
                self.skipTest(reason)
            return test(self, *args, **kwargs)

        return skip_or_run

    return mark


# A test that needs what only a POSIX build of the quiz has; one that needs
# the Windows build and its launcher.
posix_only = needs(lambda: not WINDOWS, "a POSIX build only")
windows_only = needs(lambda: WINDOWS_LAUNCHER, "a Windows build with its launcher only")

# What the harness takes from Linux, the system that runs the tests: a
# process's state and maps in /proc, prlimit, the size of a pipe
# (F_GETPIPE_SZ), the processors that this process may use
# (sched_getaffinity) and LD_PRELOAD. Only the helpers marked linux_facility
# use them; where the tests run on another system, a test that calls one is
# skipped.
LINUX_HOST = sys.platform.startswith("linux")


def linux_facility(helper):
    """Marks a HELPER that uses what only Linux has: on another system the
    test that calls it is skipped."""
    @functools.wraps(helper)
    def gated(*args, **kwargs):
        if not LINUX_HOST:
            raise unittest.SkipTest("%s needs Linux to run the tests on" % helper.__name__)
        return helper(*args, **kwargs)

    return gated


# The error numbers of WebAssembly's system interface (WASI), in order from
# 0, by the names of POSIX's.
WASI_ERRORS = (
    "SUCCESS E2BIG EACCES EADDRINUSE EADDRNOTAVAIL EAFNOSUPPORT EAGAIN EALREADY EBADF EBADMSG"
    " EBUSY ECANCELED ECHILD ECONNABORTED ECONNREFUSED ECONNRESET EDEADLK EDESTADDRREQ EDOM"
    " EDQUOT EEXIST EFAULT EFBIG EHOSTUNREACH EIDRM EILSEQ EINPROGRESS EINTR EINVAL EIO"
    " EISCONN EISDIR ELOOP EMFILE EMLINK EMSGSIZE EMULTIHOP ENAMETOOLONG ENETDOWN ENETRESET"
    " ENETUNREACH ENFILE ENOBUFS ENODEV ENOENT ENOEXEC ENOLCK ENOLINK ENOMEM ENOMSG"
    " ENOPROTOOPT ENOSPC ENOSYS ENOTCONN ENOTDIR ENOTEMPTY ENOTRECOVERABLE ENOTSOCK ENOTSUP"
    " ENOTTY ENXIO EOVERFLOW EOWNERDEAD EPERM EPIPE EPROTO EPROTONOSUPPORT EPROTOTYPE ERANGE"
    " EROFS ESPIPE ESRCH ESTALE ETIMEDOUT ETXTBSY EXDEV ENOTCAPABLE").split()


def read_error_code(posix_errno):
    """The code of a rejected read: the POSIX error number, WASI's number of
    that error for the WebAssembly build, or None for whatever error Windows
    (or the emulator) gives."""
    if WEB:
        return WASI_ERRORS.index(errno.errorcode[posix_errno])
    return None if WINDOWS else posix_errno


def called_at(address):
    """The address of the call that a report's frame at ADDRESS names: a
    return address less one, since it lies after its call; in the
    WebAssembly build the address itself, since the engine's stack trace
    names the place of the call."""
    return address if WEB else address - 1


def environment(sanitizer_option, **variables):
    """This process's environment with VARIABLES added, and, when the
    program runs under AddressSanitizer, SANITIZER_OPTION added to its
    options."""
    changed = dict(os.environ, **variables)
    if SANITIZED:
        changed["ASAN_OPTIONS"] = ":".join(
            filter(None, [changed.get("ASAN_OPTIONS"), sanitizer_option]))
    return changed


@linux_facility
def with_fault(fault):
    """The environment in which the program's system calls fail as FAULT
    (see faultshim.cpp) says; None where the shim is not built. The
    sanitizer's runtime would insist on being preloaded first."""
    if not FAULT_SHIM:
        return None
    if LAUNCHER:
        # The emulator is a program of the build machine's, which cannot
        # preload a library built for the quiz's: qemu-user hands
        # LD_PRELOAD to the emulated program alone. (It splits its list at
        # commas, which FAULT may hold; the emulated program gets the rest
        # of the environment as it is.)
        return environment("", QEMU_SET_ENV="LD_PRELOAD=" + FAULT_SHIM, FAULTSHIM=fault)
    return environment("verify_asan_link_order=0", LD_PRELOAD=FAULT_SHIM, FAULTSHIM=fault)


def address_space_bounded():
    """Whether the quiz's address space can be bounded below all that its
    architecture gives a program. qemu-arm cannot: it maps the ARM kernel's
    helper page at the top of the 32-bit address space, and fails an
    assertion when told to reserve less for the emulated program than all
    of it (QEMU_RESERVED_VA below 0xffff1000)."""
    return not (LAUNCHER and not WINDOWS and os.path.basename(LAUNCHER[0]) == "qemu-arm")


def leave_room(output):
    """Leaves room at the start of OUTPUT, a file that is to take the quiz's
    output under a limit on the file's size, and returns the room's size,
    by which the limit must stand beyond the output's end. Under qemu-user
    the files of /proc that libdw reads for a report, such as the process's
    maps, are written by the emulator into files of its own, which the
    limit binds as well."""
    room = 1 << 20
    output.truncate(room)
    output.seek(room)
    return room


def lines(answers, ending=b"\n"):
    """ANSWERS as the bytes of input lines."""
    return b"".join(answer + ending for answer in answers)


def run(stdin_bytes=b"", argv=None, **options):
    """Runs the quiz (or ARGV, a command line that runs it) with
    STDIN_BYTES on a pipe as its input and returns the finished process with
    its output and error bytes; it may take TIMEOUT seconds unless told
    (timeout=)."""
    options.setdefault("stdout", subprocess.PIPE)
    options.setdefault("stderr", subprocess.PIPE)
    options.setdefault("timeout", TIMEOUT)
    if "stdin" not in options:
        options["input"] = stdin_bytes
    return subprocess.run(argv or command(), **options)


@linux_facility
def limited(limits, stdin_bytes=b"", **options):
    """Runs the quiz as run() does, under the resource LIMITS: prlimit's
    names for them ("as", "stack", "fsize") and their values. prlimit sets
    them and then runs the quiz, so that tests may run many at once from
    threads. Under qemu-user, whose own memory a limit on the address space
    would bind, that limit is the emulator's on the emulated program's
    (QEMU_RESERVED_VA); where that cannot be bounded
    (address_space_bounded()), a 32-bit program's 4 GiB bind instead. Under
    an emulator the quiz's writes are the emulator's own, and a file at its
    size limit must fail them as it does the quiz's, with no signal: Windows
    has none."""
    limits = dict(limits)
    argv = []
    if not address_space_bounded():
        limits.pop("as", None)
    if LAUNCHER and not WINDOWS and "as" in limits:
        options["env"] = dict(options.get("env") or os.environ,
                              QEMU_RESERVED_VA=str(limits.pop("as")))
    if LAUNCHER and "fsize" in limits:
        argv = ["env", "--ignore-signal=XFSZ"]
    argv += ["prlimit"] + ["--%s=%d" % limit for limit in limits.items()] + ["--"] + command()
    return run(stdin_bytes, argv=argv, **options)


def fail_output_at(answers, marker, limits=None, env=None, timeout=TIMEOUT):
    """Runs the quiz on ANSWERS, under LIMITS and in ENV as limited() takes
    them, with its output into a file that cannot grow past MARKER: a byte
    offset in the output, or the text that would start there; the run may
    take TIMEOUT seconds. Returns the finished run, with what the file holds
    as its stdout, and what the file must hold: the output up to MARKER,
    after the room left for the emulator."""
    expected = transcript(answers, LINE_BREAK)
    offset = marker if isinstance(marker, int) else expected.index(marker)
    with tempfile.TemporaryFile() as output:
        room = leave_room(output)
        finished = limited(dict(limits or {}, fsize=room + offset), lines(answers),
                           stdout=output, env=env, timeout=timeout)
        output.seek(0)
        finished.stdout = output.read()
    return finished, bytes(room) + expected[:offset]


def start(argv=None, **options):
    """Starts the quiz (or ARGV, a command line that runs it) with pipes for
    all three streams unless told otherwise."""
    for stream in ("stdin", "stdout", "stderr"):
        options.setdefault(stream, subprocess.PIPE)
    return subprocess.Popen(argv or command(), **options)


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
        quiz.wait(TIMEOUT)
        for stream in (quiz.stdin, quiz.stdout, quiz.stderr):
            if stream is not None and not stream.closed:
                stream.close()


@linux_facility
def wait_until_blocked(process):
    """Waits until PROCESS sleeps in a system call, as Linux shows in its
    state, and returns True; returns False when it ends first. Under qemu-user
    that is the state of the thread that runs the quiz's code and makes its
    system calls; under wine, whose server and threads of its own take part
    in each call, the state tells nothing, and the tests do not ask."""
    assert not WINDOWS, "a process's state tells nothing under wine"
    deadline = time.monotonic() + TIMEOUT
    while time.monotonic() < deadline:
        try:
            with open("/proc/%d/stat" % process.pid) as status:
                state = status.read().rpartition(")")[2].split()[0]
        except FileNotFoundError:
            return False
        if state == "S":
            return True
        if state in ("Z", "X"):
            return False
        time.sleep(0.001)
    raise Overdue("the program never waited")


@contextlib.contextmanager
@linux_facility
def held(process):
    """Stops PROCESS, which is waiting in a system call, and waits until
    Linux shows it stopped; it goes on when the block is left. What it
    waited for, such as room in a pipe, finds it still waiting then: the
    system call is made again."""
    os.kill(process.pid, signal.SIGSTOP)
    try:
        deadline = time.monotonic() + TIMEOUT
        while True:
            with open("/proc/%d/stat" % process.pid) as status:
                if status.read().rpartition(")")[2].split()[0] in ("T", "t"):
                    break
            if time.monotonic() > deadline:
                raise Overdue("the program never stopped")
            time.sleep(0.001)
        yield
    finally:
        os.kill(process.pid, signal.SIGCONT)


@linux_facility
def ends_soon(pid, seconds=TIMEOUT):
    """Whether the process PID, which the test did not start, ends (is gone,
    or is a zombie that waits for its parent) within SECONDS. It is ended in
    any case, so that a quiz that leaves it running leaves nothing behind
    once the test is over."""
    deadline = time.monotonic() + seconds
    try:
        while time.monotonic() < deadline:
            try:
                with open("/proc/%d/stat" % pid, "rb") as stat:
                    if stat.read().rsplit(b")", 1)[1].split()[0] in (b"Z", b"X"):
                        return True
            except FileNotFoundError:
                return True
            time.sleep(0.01)
        return False
    finally:
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass


@linux_facility
def loaded_files(process):
    """The names, without their folders, of the files that PROCESS has
    mapped into its memory: its program and libraries."""
    with open("/proc/%d/maps" % process.pid) as maps:
        return sorted({os.path.basename(mapping.split()[-1]) for mapping in maps if "/" in mapping})


@linux_facility
def usable_processors():
    """How many processors this process may run on."""
    return len(os.sched_getaffinity(0))


def expect_waiting(test, process, what):
    """Expects PROCESS to be waiting, for WHAT, in a system call; where its
    state cannot be seen (under wine), says that this goes unchecked."""
    if WINDOWS:
        print("(unchecked under wine: %s)" % what, end=" ", flush=True)
        return
    test.assertTrue(wait_until_blocked(process), "the quiz waits " + what)


@linux_facility
def wait_until_full(pipe_fd):
    """Waits until the pipe whose reading end is PIPE_FD has no room for
    another line of the quiz's."""
    capacity = fcntl.fcntl(pipe_fd, F_GETPIPE_SZ)
    deadline = time.monotonic() + TIMEOUT
    while time.monotonic() < deadline:
        pending = struct.unpack("i", fcntl.ioctl(pipe_fd, termios.FIONREAD, b"\0" * 4))[0]
        if capacity - pending < select.PIPE_BUF:
            return
        time.sleep(0.001)
    raise Overdue("the pipe never filled up")


def take_what_is_there(stream_fd):
    """All that the file descriptor holds now, without waiting for more."""
    os.set_blocking(stream_fd, False)
    received = bytearray()
    try:
        while chunk := os.read(stream_fd, 65536):
            received += chunk
    except BlockingIOError:
        pass
    finally:
        os.set_blocking(stream_fd, True)
    return bytes(received)


def receive(stream_fd, received, arrived, what, deadline_seconds=None, until_end=False):
    """Reads from the file descriptor into RECEIVED, a bytearray, until
    ARRIVED() holds, or with UNTIL_END until the stream ends; fails, naming
    WHAT, when that does not come in time (TIMEOUT unless told) or the
    stream ends first."""
    deadline = time.monotonic() + (TIMEOUT if deadline_seconds is None else deadline_seconds)
    while until_end or not arrived():
        remaining = deadline - time.monotonic()
        if remaining <= 0:
            raise Overdue("%s did not arrive in time; got %r" % (what, bytes(received[-200:])))
        ready, _, _ = select.select([stream_fd], [], [], remaining)
        if ready:
            try:
                chunk = os.read(stream_fd, 65536)
            except OSError:  # a terminal whose other side has gone
                chunk = b""
            if not chunk:
                if until_end:
                    return
                raise AssertionError("stream ended before %s; got %r" % (what, bytes(received[-200:])))
            received += chunk


def receive_until(stream_fd, received, marker, start=0, deadline_seconds=None):
    """Reads from the file descriptor into RECEIVED, a bytearray, until
    MARKER stands in it at START or later, and returns where it starts there;
    fails as receive() does."""
    receive(stream_fd, received, lambda: received.find(marker, start) >= 0, repr(marker),
            deadline_seconds)
    return received.find(marker, start)


def read_until(stream_fd, marker, deadline_seconds=None):
    """Reads from the file descriptor until MARKER has arrived and returns all
    that was read; fails as receive_until() does."""
    received = bytearray()
    receive_until(stream_fd, received, marker, deadline_seconds=deadline_seconds)
    return bytes(received)


def read_to_end(stream_fd, what="the end of the stream"):
    """All that the file descriptor still gives until its stream ends (a
    terminal's end: until it hangs up); fails, naming WHAT, when it does not
    end within TIMEOUT."""
    received = bytearray()
    receive(stream_fd, received, None, what, until_end=True)
    return bytes(received)


def check_dialogue(test, stdin_bytes, answers, through_file=False, **options):
    """Runs the quiz (with OPTIONS, as run() takes them) on STDIN_BYTES, on a
    pipe or, with THROUGH_FILE, from a file, and expects the whole dialogue of
    ANSWERS byte for byte, a clean exit and a silent standard error; returns
    the output."""
    if through_file:
        with tempfile.TemporaryFile() as stdin:
            stdin.write(stdin_bytes)
            stdin.seek(0)
            finished = run(stdin=stdin, **options)
    else:
        finished = run(stdin_bytes, **options)
    test.assertEqual(finished.returncode, 0)
    test.assertEqual(finished.stderr, b"")
    test.assertEqual(finished.stdout, transcript(answers, LINE_BREAK))
    return finished.stdout


ADDRESS = rb"\$[0-9A-F]{16}"
QUIZ_FRAME = re.compile(rb"\A  " + ADDRESS + rb" line [1-9]\d* of src/quiz/\w+\.cpp\Z")
ADDRESS_FRAME = re.compile(rb"\A  " + ADDRESS + rb"\Z")


def report_pattern(line_break):
    br = re.escape(line_break)
    return re.compile(
        rb"Runtime error (?P<code>\d+) at (?P<place>" + ADDRESS + rb")" + br
        + rb"(?P<frames>(?:  " + ADDRESS + rb"(?: line \d+ of [^\r\n]+)?" + br
        + rb"){1,%d})" % REPORT_FRAMES + br + rb"\Z")


def check_report(test, finished, code):
    """Expects the run to have ended with CODE (None: any code but 0) and a
    well-formed report that names the failing place first; returns the lines
    of the report's call chain."""
    report = report_pattern(LINE_BREAK).match(finished.stderr)
    test.assertIsNotNone(report, finished.stderr)
    if code is None:
        code = int(report["code"])
        test.assertNotEqual(code, 0)
    test.assertEqual(int(report["code"]), code)
    test.assertEqual(finished.returncode, code if WINDOWS else min(code, 255))
    frames = report["frames"].split(LINE_BREAK)[:-1]
    test.assertTrue(frames[0].startswith(b"  " + report["place"]))
    # Every frame, from the failing call out to main, is the quiz's own, with
    # its source line; or, where the build or the installed files cannot tell
    # lines, an address alone.
    for frame in frames:
        test.assertRegex(frame, QUIZ_FRAME if SOURCE_LINES else ADDRESS_FRAME)
    return frames


@contextlib.contextmanager
def on_terminal(argv=None, input_flags_off=0, local_flags_off=0, **options):
    """Runs the quiz (or ARGV) with a pseudo-terminal, in its ordinary line
    mode less the termios flags given, as its three standard streams, and
    yields the process and the terminal's controlling end; both are gone
    when the block is left."""
    controller, terminal = pty.openpty()
    settings = termios.tcgetattr(terminal)
    settings[0] &= ~input_flags_off
    settings[3] &= ~local_flags_off
    termios.tcsetattr(terminal, termios.TCSANOW, settings)
    try:
        with running(argv=argv, stdin=terminal, stdout=terminal, stderr=terminal,
                     close_fds=True, start_new_session=True, **options) as started:
            os.close(terminal)
            terminal = None
            yield started, controller
    finally:
        if terminal is not None:
            os.close(terminal)
        os.close(controller)


def rest_of(controller):
    """All that the terminal still receives, once the process on it has
    gone: it then hangs up."""
    return read_to_end(controller, "the terminal's hang-up")


# Cursor controls that an emulator's console may send to the terminal.
CONTROL_SEQUENCE = re.compile(rb"\x1b\[[0-9;?]*[A-Za-z]")


def screen_text(received):
    """What the terminal shows of RECEIVED, as lines ended by CR LF."""
    return CONTROL_SEQUENCE.sub(b"", received).replace(b"\r\r\n", b"\r\n")
