"""The quiz's page in headless Chromium, used as a pupil uses it: opened from
a file, typed at key by key, pasted into, ended and started again. What the
terminal shows is held, line by line, to what the model of the dialogue
says the quiz writes, with each typed answer echoed where it was typed."""

import json
import os
import re
import select
import subprocess
import sys
import time
import unittest

import browser
import model
import settings
from browser import CTRL

# How long any one wait may take: a load, the quiz's answer to one line, the
# end of a run. A page that hangs fails its test at the first wait.
TIMEOUT = 30

# What the terminal holds, as the lines of the dialogue: the rows from the
# top of its scrollback to the cursor's row, each row that the terminal
# wrapped joined to the one before it. A written blank at the end of a row
# is kept (it holds a character, where a cell never written holds none);
# a first row that goes on from a row which the scrollback has let go is
# left out.
SCREEN = """(() => {
  const buffer = %s.buffer.active;
  const lines = [];
  const last = buffer.baseY + buffer.cursorY;
  for (let row = 0; row <= last; row++) {
    const line = buffer.getLine(row);
    let end = line.length;
    while (end > 0 && line.getCell(end - 1).getChars() === '') end--;
    const text = line.translateToString(false, 0, end);
    if (line.isWrapped && lines.length) lines[lines.length - 1] += text;
    else if (!line.isWrapped) lines.push(text);
  }
  return lines;
})()"""

# Whether every character of the first row of the terminal that starts
# with a text is drawn in red (the terminal and the text, to fill in).
RED = """(() => {
  const buffer = %s.buffer.active;
  for (let row = 0; row < buffer.length; row++) {
    const line = buffer.getLine(row);
    if (!line.translateToString(true).startsWith(%s)) continue;
    let red = true;
    for (let column = 0; column < line.length; column++) {
      const cell = line.getCell(column);
      if (cell.getChars() !== '') red = red && cell.isFgPalette() && cell.getFgColor() === 1;
    }
    return red;
  }
  return false;
})()"""

# Put in the page before its own scripts run, with a count of writes to
# fill in: a WebAssembly system interface that rejects every write to
# standard output after that many, with WASI's EIO, as a full disk does.
FAILING_WRITES = """(() => {
  const instantiate = WebAssembly.instantiate;
  WebAssembly.instantiate = function (module, imports) {
    const system = imports.wasi_snapshot_preview1;
    const write = system.fd_write;
    let written = 0;
    system.fd_write = function (fd) {
      return fd === 1 && ++written > %d ? 29 : write.apply(this, arguments);
    };
    return instantiate.call(this, module, imports);
  };
})();"""


def echoed(typed):
    """The text that the terminal shows when the answers of TYPED have been
    typed: each group of answers at once (as a paste gives them), when the
    quiz waits for the first, each answer ended with Enter. What the quiz
    writes before it reads the group's first answer comes first, then the
    group as the terminal echoes it at once, then what the quiz writes as it
    reads the group's answers, and so on."""
    shown = b""
    written = b""
    answers = []
    for group in typed + [[]]:
        now = model.transcript(answers)
        assert now.startswith(written), "the quiz's output only grows"
        shown += now[len(written):]
        written = now
        shown += b"".join(answer + b"\n" for answer in group)
        answers += group
    return shown


def lines_of(text):
    """TEXT as the lines that a terminal shows: one per line break, the last
    the line that the cursor stands on."""
    return text.decode("ascii").split("\n")


def difference(shown, expected, erased=()):
    """Where SHOWN, the terminal's lines, is not the end of EXPECTED. A line
    matches its expected text exactly, blanks at its end included, but for
    blanks at its end where Backspace took back what was typed, which a
    terminal may leave there."""
    for back in range(1, len(shown) + 1):
        if back > len(expected):
            return ("line %d from the end: the terminal shows %r where the dialogue has"
                    " ended" % (back, shown[-back]))
        if shown[-back] != expected[-back] and not (
                shown[-back].rstrip(" ") == expected[-back]
                and expected[-back] in erased):
            return ("line %d from the end: the terminal shows %r, the dialogue has %r"
                    % (back, shown[-back], expected[-back]))
    return None


class Quiz(unittest.TestCase):
    """One browser for each class of tests, and the page loaded anew for
    each test; what the tests of both classes use."""

    @classmethod
    def setUpClass(cls):
        cls.work = os.path.join(settings.WORK, cls.__name__)
        os.makedirs(cls.work, exist_ok=True)
        cls.browser = browser.Browser(settings.CHROMIUM, os.path.join(cls.work, "profile"),
                                      os.path.join(cls.work, "chromium.log"))
        cls.page = browser.Page(cls.browser)

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()

    def setUp(self):
        self.address = "file://" + settings.PAGE
        self.open(self.address)

    def open(self, address):
        """Loads ADDRESS, with the requests made so far forgotten, and waits
        for the quiz's first question."""
        self.browser.events.clear()
        self.page.navigate(address, TIMEOUT)
        self.start()
        self.assertTrue(self.page.evaluate("%s.textarea === document.activeElement"
                                           % settings.TERMINAL),
                        "the terminal has the keyboard from the start")

    def start(self):
        """Waits for a run's first question."""
        self.typed = []
        self.erased = set()
        self.seen = 0
        self.expect_screen()

    # What the page shows.

    def state(self):
        return self.page.evaluate(settings.STATE)

    def shown(self):
        return self.page.evaluate(SCREEN % settings.TERMINAL)

    def dialogue(self, after=b""):
        """The terminal's text of the run so far, with AFTER at its end."""
        return echoed(self.typed) + after

    def expect_screen(self, after=b""):
        """Waits until the terminal shows the dialogue of the answers typed
        so far and then AFTER (typing not yet ended with Enter). The
        terminal may have let the oldest lines go from its scrollback, but
        must still hold every line that came since the last look."""
        self.expect_text(self.dialogue(after))

    def expect_text(self, text):
        """Waits until the terminal shows TEXT, as expect_screen tells."""
        expected = lines_of(text)
        new = len(expected) - self.seen
        problem = None
        deadline = time.monotonic() + TIMEOUT
        try:
            while True:
                shown = self.shown()
                problem = difference(shown, expected, self.erased)
                if problem is None and len(shown) < min(len(expected), new + 1):
                    problem = ("the terminal holds %d lines, fewer than the %d that came"
                               " since the last look" % (len(shown), new))
                if problem is None or time.monotonic() > deadline:
                    break
                time.sleep(0.02)
        except browser.Overdue as overdue:
            problem = str(overdue)
        self.assertIsNone(problem, "after the answers %r" % self.typed[-3:])
        self.seen = len(expected)

    def expect_ended(self, status, after=b""):
        """Waits until the page tells that the run has ended with STATUS,
        in its state, its title and the terminal, after AFTER (what was
        typed where the run ended)."""
        self.page.wait_for("(%s).ended" % settings.STATE, TIMEOUT, "the end of the run")
        self.assertEqual(self.state()["status"], status)
        self.assertEqual(self.page.evaluate("document.title"), settings.title(status))
        self.expect_screen(after=after + settings.ended(status))

    def expect_restart(self):
        """Waits for the quiz to start again from its banner, on a terminal
        cleared of the run before."""
        self.page.wait_for("!(%s).ended" % settings.STATE, TIMEOUT, "a new run")
        self.start()

    def expect_no_request_but_the_page(self):
        self.assertEqual(self.page.requests(), [self.address],
                         "the page loads nothing and sends nothing")

    def expect_nothing_stored(self):
        self.assertEqual(self.page.evaluate(
            """(async () => [document.cookie, localStorage.length, sessionStorage.length,
                            (await indexedDB.databases()).length,
                            (await caches.keys()).length])()"""), ["", 0, 0, 0, 0],
            "no cookie, web storage, database or cache")

    # Typing.

    def answer(self, *answers):
        """Types each of ANSWERS and Enter, and waits for the quiz's answer."""
        for text in answers:
            self.page.type(text.decode("ascii"))
            self.page.key("\r")
            self.typed.append([text])
            self.expect_screen()

    def answer_last(self, *answers, status=0):
        """Types ANSWERS as answer() does, the last of which ends the run,
        and waits for the end of the run with STATUS."""
        self.answer(*answers[:-1])
        self.page.type(answers[-1].decode("ascii"))
        self.page.key("\r")
        self.typed.append([answers[-1]])
        self.expect_ended(status)

    def paste(self, text):
        """Pastes TEXT into the terminal, as the browser's paste does: the
        focused element gets the paste event with the text on its
        clipboard."""
        self.page.evaluate("""(() => {
          const data = new DataTransfer();
          data.setData('text/plain', %s);
          document.activeElement.dispatchEvent(new ClipboardEvent(
              'paste', {clipboardData: data, bubbles: true, cancelable: true}));
        })()""" % json.dumps(text.decode("ascii")))


class FromFile(Quiz):
    """The page opened from a file, as from a USB stick or a download."""

    def test_typed_games_with_wrong_answers_are_the_dialogue(self):
        first = model.game({1: 1, 3: 2, 4: 3, 8: 4}, reply=b"yes")
        # Wrong answers that differ from a right one in case, blanks or
        # punctuation, and an empty line.
        first[0] = b"Length"
        first[3:5] = [b" A", b"FOR TO DO"]
        first[6:9] = [b"awesome:=ord('!')", b"", b"D "]
        second = model.game({10: 1}, reply=b"no")
        # The screen of the first game's score, kept in the build tree.
        self.answer(*first[:-1])
        self.page.screenshot(os.path.join(settings.WORK, "page.png"))
        self.answer_last(first[-1], *second)
        self.assertEqual(self.page.evaluate(settings.OUTPUT).encode("latin-1"),
                         model.transcript(first + second),
                         "standard output is the dialogue, byte for byte")
        self.expect_no_request_but_the_page()
        self.expect_nothing_stored()

    def test_backspace_and_ctrl_u_take_back_what_was_typed(self):
        # Backspace the last character, Ctrl+U (\x15) the whole line.
        for keys, answer in [("Dx\b", b"D"), ("lengthh\b", b"length"),
                             ("x\b\bC", b"C"), ("AB\b\b", b""), ("xyz\x15A", b"A"),
                             ("yes\x15", b"")]:
            with self.subTest(keys=keys):
                self.erased.add(answer.decode())
                self.page.type(keys)
                self.expect_screen(after=answer)
                self.page.key("\r")
                self.typed.append([answer])
                self.expect_screen()
        self.expect_no_request_but_the_page()

    def test_a_pasted_block_goes_in_line_by_line(self):
        for block in [b"x\nD\n", b"C\r\nA\r\n", b"d\nawesome:=ord(!)\nyes\n", b"B\n"]:
            with self.subTest(block=block):
                self.paste(block)
                self.typed.append(model.answers_in(block))
                self.expect_screen()
        self.expect_no_request_but_the_page()

    def test_ctrl_d_at_the_start_of_an_answer_ends_the_run_with_0(self):
        # The run starts again with Enter, and with the button under the
        # terminal.
        for answers, again in [([], lambda: self.page.key("\r")),
                               ([b"x", b"D", b"C"],
                                lambda: self.page.click(settings.AGAIN))]:
            with self.subTest(answers_before=answers):
                self.answer(*answers)
                self.page.key("d", CTRL)
                self.expect_ended(0)
                again()
                self.expect_restart()
        self.expect_no_request_but_the_page()

    def test_ctrl_c_ends_the_run_and_enter_starts_it_again(self):
        self.answer(b"D", b"x")
        self.page.type("C")
        self.page.key("c", CTRL)
        self.expect_ended(settings.INTERRUPTED, after=b"C" + settings.INTERRUPT)
        # Typing after the end reaches no quiz, and starts nothing but with
        # Enter.
        self.page.type("A")
        self.page.key("d", CTRL)
        self.expect_screen(after=b"C" + settings.INTERRUPT + settings.ended(130))
        self.assertTrue(self.state()["ended"])
        self.page.key("\r")
        self.expect_restart()
        self.answer_last(*model.game(reply=b"no"))
        self.expect_no_request_but_the_page()

    def test_at_any_zoom_the_terminal_fits_the_window(self):
        # Zooming in or out gives the page a window narrower or wider in
        # its own units: as a window of 1366 pixels at 400 % and at 25 %.
        for width, height in [(341, 192), (5464, 3072), (1024, 768)]:
            with self.subTest(window=(width, height)):
                self.page.call("Emulation.setDeviceMetricsOverride", width=width,
                               height=height, deviceScaleFactor=1, mobile=False)
                screen = ("(() => { const box = %s.element.querySelector('.xterm-screen')"
                          ".getBoundingClientRect(); return [box.left, box.top, box.right,"
                          " box.bottom]; })()" % settings.TERMINAL)
                deadline = time.monotonic() + TIMEOUT
                while True:
                    left, top, right, bottom = box = self.page.evaluate(screen)
                    if left >= 0 and top >= 0 and right <= width and bottom <= height:
                        break
                    if time.monotonic() > deadline:
                        self.fail("the terminal stands at %r (left, top, right, bottom), out of"
                                  " the window, %g s after it became %d by %d"
                                  % (box, TIMEOUT, width, height))
                    time.sleep(0.02)
                self.answer(b"x", model.PERFECT[len(self.typed) // 2])
        self.page.call("Emulation.clearDeviceMetricsOverride")

    def test_a_failure_report_is_shown_and_its_addresses_resolve(self):
        # Standard output takes the first question and then rejects every
        # write, as a full disk would: the answer's "correct" fails, three
        # calls deep. A pupil's screen shows the report, whose addresses the
        # README's lookup resolves against the debug file.
        if not settings.LOOKUP:
            self.skipTest("no debug file and lookup given")
        failing = self.page.call(
            "Page.addScriptToEvaluateOnNewDocument",
            source=FAILING_WRITES % len(model.writes([])))["identifier"]
        try:
            self.open(self.address)
        finally:
            self.page.call("Page.removeScriptToEvaluateOnNewDocument", identifier=failing)
        self.page.type("D")
        self.page.key("\r")
        self.page.wait_for("(%s).ended" % settings.STATE, TIMEOUT, "the end of the run")
        self.assertEqual(self.state()["status"], 101)
        errors = self.page.evaluate(settings.ERRORS).encode("latin-1")
        report = re.fullmatch(rb"Runtime error 101 at \$([0-9A-F]{16})\n"
                              rb"((?:  \$[0-9A-F]{16}\n){3,10})\n", errors)
        self.assertIsNotNone(report, errors)
        frames = re.findall(rb"\$([0-9A-F]{16})", report.group(2))
        self.assertEqual(frames[0], report.group(1))
        # The terminal shows it as it was written, in red, where the answer
        # was typed, and the page's word of the failure after it.
        self.seen = 0
        self.expect_text(echoed([]) + b"D\n" + errors + settings.ended(101))
        for line in lines_of(errors)[:-2]:
            self.assertIs(self.page.evaluate(RED % (settings.TERMINAL, json.dumps(line))), True,
                          "the report's line %r is written in red" % line)
        places = subprocess.run(settings.LOOKUP + [settings.DEBUG_FILE] +
                                ["0x" + frame.decode() for frame in frames],
                                capture_output=True, check=True, timeout=TIMEOUT).stdout
        self.assertRegex(places, rb"\A(src/[a-z/_]+\.cpp:[1-9][0-9]*\n){%d}\Z" % len(frames))
        self.assertIn(b"src/quiz/main.cpp:", places.splitlines()[-1],
                      "the call chain ends in main")
        # The page and the debug file are of one build, as the checksums
        # beside them tell; and Enter starts the quiz again.
        sums = subprocess.run(["sha256sum", "-c", "SHA256SUMS"],
                              cwd=os.path.dirname(settings.PAGE), capture_output=True,
                              timeout=TIMEOUT)
        self.assertEqual((sums.returncode, sorted(sums.stdout.splitlines())),
                         (0, sorted(b"%s: OK" % os.path.basename(name).encode()
                                    for name in [settings.PAGE, settings.DEBUG_FILE])))
        self.page.key("\r")
        self.expect_restart()
        self.expect_no_request_but_the_page()


class Served(Quiz):
    """The page as a school's static web server hands it out, with no
    special headers: the README's python3 -m http.server in the page's
    folder, on the loopback address and a port of its choosing."""

    def setUp(self):
        folder, self.name = os.path.split(settings.PAGE)
        self.server = subprocess.Popen(
            [sys.executable, "-u", "-m", "http.server", "--bind", "127.0.0.1", "0"],
            cwd=folder, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
            stderr=subprocess.PIPE)
        # It tells its port on its first line.
        deadline = time.monotonic() + TIMEOUT
        told = b""
        while not told.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.server.stdout], [], [], left)[0]:
                self.server.kill()
                self.fail("the server told no port in %d s: %r" % (TIMEOUT, told))
            part = os.read(self.server.stdout.fileno(), 1024)
            if not part:
                self.fail("the server ended: %r" % told)
            told += part
        port = re.search(rb" port (\d+) ", told)
        self.assertIsNotNone(port, told)
        self.address = "http://127.0.0.1:%s/%s" % (port.group(1).decode(), self.name)
        self.open(self.address)

    def stop(self):
        """Ends the server, and gives the request line of each request that
        it was sent."""
        self.server.terminate()
        _, log = self.server.communicate(timeout=TIMEOUT)
        return re.findall(rb'"([^"]*)" \d{3} ', log)

    def tearDown(self):
        if self.server.returncode is None:
            self.stop()

    def test_a_served_page_plays_a_game(self):
        self.answer_last(*model.game({2: 1}, reply=b"no"))
        self.expect_no_request_but_the_page()
        self.assertEqual(self.stop(), [b"GET /%s HTTP/1.1" % self.name.encode()],
                         "the server is asked for the page alone")
