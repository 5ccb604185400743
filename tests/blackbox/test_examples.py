"""The texts that people read and follow hold to the program that they come
with: the example reports of the README and the manual page name the source
lines that a real report names, the Windows README's example is this
build's own report and source line, and every text sends a report where one
can go."""

import errno
import os
import re
import subprocess
import tempfile
import unittest

import harness
from harness import check_dialogue, check_report, run
from model import RIGHT, WRONG, answers_in, game, question_lines, transcript
from test_report import SOURCE_ROOT, cited_line, resolve

HEADER = re.compile(r"^\s*Runtime error (?P<code>\d+) at \$(?P<address>[0-9A-F]{16})$")
FRAME = re.compile(r"^\s*\$(?P<address>[0-9A-F]{16})(?: line (?P<line>\d+) of (?P<path>\S+))?$")
BANNER = 'WRITELINE("Welcome'


def example_reports(text):
    """The example reports in TEXT, in order: each the code, the address of
    its first line and its frames, (address, line, path), line and path None
    where a frame shows an address alone."""
    reports, current = [], None
    for line in text.splitlines():
        if header := HEADER.match(line):
            current = (int(header["code"]), header["address"], [])
            reports.append(current)
        elif current and (frame := FRAME.match(line)):
            current[2].append((frame["address"], frame["line"] and int(frame["line"]),
                               frame["path"]))
        else:
            current = None
    return reports


def read(path):
    with open(path, encoding="utf-8") as text:
        return text.read()


def contact():
    """QUIZ_CONTACT as CMakeLists.txt sets it: empty while it is not set."""
    return re.search(r'^set\(QUIZ_CONTACT "([^"]*)"\)$', read(os.path.join(SOURCE_ROOT, "CMakeLists.txt")),
                     re.M)[1]


def source_lines(test, finished, code):
    """The (line, path) of each frame of the run's report, as the report
    shows them or, where it shows addresses alone, as the build's addr2line
    reads them."""
    frames = [FRAME.match(frame.decode()) for frame in check_report(test, finished, code)]
    if harness.SOURCE_LINES:
        return [(int(frame["line"]), frame["path"]) for frame in frames]
    if not harness.ADDR2LINE:
        test.skipTest("the build can tell no source lines")
    return [(number, path) for path, number in
            resolve([harness.called_at(int(frame["address"], 16)) for frame in frames])]


def first_line_failure():
    """The run whose first write fails: output to /dev/full."""
    with open(os.devnull, "rb") as nothing, open("/dev/full", "wb") as full:
        return run(stdin=nothing, stdout=full)


needs_texts = harness.needs(lambda: harness.TEXTS, "the build's texts are not given")
windows = harness.needs(lambda: harness.WINDOWS, "a Windows build only")


class Manual(unittest.TestCase):
    """The README and the manual page: their reports have the form of this
    build's and name its source lines; the addresses show the form."""

    def setUp(self):
        self.readme = read(os.path.join(SOURCE_ROOT, "README.md"))

    def manual(self):
        return read(os.path.join(harness.TEXTS, "doc", "progquiz.6"))

    def check_form(self, report):
        code, address, frames = report
        self.assertEqual(code, 101, report)
        self.assertEqual(frames[0][0], address, report)

    @harness.posix_only
    @needs_texts
    def test_the_first_question_s_report_names_the_lines_that_a_real_one_does(self):
        finished, due = harness.fail_output_at(game(), question_lines(1)[0])
        self.assertEqual(finished.stdout, due)
        real = source_lines(self, finished, 101)
        for name, text in (("README.md", self.readme), ("the manual page", self.manual())):
            with self.subTest(text=name):
                report = next(report for report in example_reports(text) if report[2][0][1])
                self.check_form(report)
                self.assertEqual([(line, path) for _, line, path in report[2]], real, name)

    @harness.posix_only
    @needs_texts
    def test_the_manual_s_failed_first_line_and_its_addr2line_are_a_real_failure_s(self):
        manual = self.manual()
        failed = first_line_failure()
        [(line, path)] = source_lines(self, failed, 101)
        self.assertIn(BANNER, cited_line(path, line))
        reports = [report for report in example_reports(manual) if not report[2][0][1]]
        self.assertEqual(len(reports), 1, reports)
        self.check_form(reports[0])
        self.assertEqual(len(reports[0][2]), len(check_report(self, failed, 101)))
        call = "0x%X" % (int(reports[0][1], 16) - 1)
        build_id = re.search(r"Build ID: ([0-9a-f]{40})$", manual, re.M)[1]
        debug_file = r"/usr/lib/debug/\.build\\-id/%s/%s\.debug" % (build_id[:2], build_id[2:])
        lookup = re.search(r"^\$ addr2line \\-e %s (\S+)\n\\&\./(\S+):(\d+)$" % debug_file,
                           manual, re.M)
        self.assertIsNotNone(lookup, "addr2line on the debug file that the build ID names")
        self.assertEqual(lookup.groups(), (call, path, str(line)))
        self.assertIn("Line %d of\n.I %s\nis the call that writes the quiz's first line" % (line, path),
                      manual)
        self.assertIn(r".B addr2line \-e /usr/games/progquiz %s" % call, manual)

    @harness.posix_only
    @needs_texts
    def test_the_examples_addresses_are_those_of_one_program(self):
        # One build returns to one address from one call only, and main's
        # calls, the last frame of each report, lie in the order of their
        # lines. A frame that shows its address alone takes the line that
        # the manual's addr2line gives for it.
        manual = self.manual()
        looked_up = {int(call, 16) + 1: (path, int(line)) for call, path, line in re.findall(
            r"^\$ addr2line \\-e \S+ 0x([0-9A-F]+)\n\\&\./(\S+):(\d+)$", manual, re.M)}
        places, mains = {}, set()
        for name, text in (("README.md", self.readme), ("the manual page", manual)):
            for _, _, frames in example_reports(text):
                for address, line, path in frames:
                    address = int(address, 16)
                    place = (path, line) if line else looked_up.get(address)
                    self.assertIsNotNone(place, "%s: $%016X has no line" % (name, address))
                    self.assertEqual(places.setdefault(address, place), place,
                                     "%s: $%016X is two calls" % (name, address))
                mains.add((address, place))
        self.assertEqual(len(places), len(set(places.values())), places)
        self.assertGreater(len(mains), 1, mains)
        by_address = [place for _, place in sorted(mains)]
        self.assertEqual(by_address, sorted(by_address), "main's calls by address")


    @harness.posix_only
    @needs_texts
    def test_the_manual_page_tells_of_no_windows(self):
        # It is installed only where the build is not for Windows, whose
        # copies have README.txt, which tells of Windows' own.
        manual = self.manual()
        for windows_only in ("Windows", "ReadConsoleW", "0xC000013A", "Ctrl-Z", "ERROR_"):
            self.assertNotIn(windows_only, manual)


class WindowsReadme(unittest.TestCase):
    """The Windows README's example is the report of this build's program, and
    its addr2line names the line that this build's does."""

    @windows
    @needs_texts
    def test_the_example_is_this_build_s_report_and_source_line(self):
        with open(os.path.join(harness.TEXTS, "README.txt"), "rb") as text:
            readme = text.read().decode()
        failed = first_line_failure()
        check_report(self, failed, 101)
        real = failed.stderr.decode().split("\r\n")[:-2]
        shown = re.search(r"reports:\r\n\r\n((?:    .*\r\n)+)", readme)[1]
        self.assertEqual([line[4:] for line in shown.splitlines()], real)
        address = int(example_reports(readme)[0][1], 16)
        lookup = re.search(r"^    addr2line -e progquiz\.debug (\S+)\r\n(?:.*\r\n)+?"
                           r"    (\./\S+):(\d+)\r\n", readme, re.M)
        self.assertEqual(lookup[1], "0x%X" % (address - 1))
        looked_up = subprocess.run([harness.ADDR2LINE, "-e", harness.DEBUG_FILE or harness.PROGRAM,
                                    lookup[1]], check=True, capture_output=True, text=True)
        self.assertEqual(looked_up.stdout, "%s:%s\n" % (lookup[2], lookup[3]))
        self.assertIn(BANNER, cited_line(lookup[2], int(lookup[3])))
        self.assertIn('    gdb -batch -ex "info line *%s" progquiz.exe\r\n' % lookup[1], readme)

    @windows
    @needs_texts
    def test_the_powershell_answers_file_makes_a_whole_game(self):
        # Set-Content writes each answer on a line of its own, ended by CR
        # LF, in ASCII.
        with open(os.path.join(harness.TEXTS, "README.txt"), "rb") as text:
            readme = text.read()
        saved = re.search(rb"^    Set-Content -Encoding ascii answers\.txt (\S+)\r$", readme, re.M)
        self.assertIsNotNone(saved, "README.txt saves an answers file in PowerShell")
        answers = saved[1].split(b",")
        self.assertEqual(answers, game())
        check_dialogue(self, harness.lines(answers, b"\r\n"), answers, through_file=True)


    @windows
    @needs_texts
    def test_an_answers_file_in_another_encoding_goes_as_the_readme_says(self):
        # The answers of a whole game, each ended by CR LF, as Set-Content
        # writes them: with a UTF-8 byte order mark before the first, and in
        # UTF-16 with its byte order mark, as PowerShell 5.1's Out-File.
        with open(os.path.join(harness.TEXTS, "README.txt"), "rb") as text:
            words = b" ".join(text.read().split())
        answers = game()
        marked = [b"\xef\xbb\xbf" + answers[0]] + answers[1:]
        out = check_dialogue(self, harness.lines(marked, b"\r\n"), marked, through_file=True)
        self.assertTrue(out.startswith(transcript([], b"\r\n") + WRONG + b"\r\n"),
                        "the first answer is wrong")
        self.assertNotEqual(out, transcript(answers, b"\r\n"))
        self.assertIn(b"In one in UTF-8 with a byte order mark, as its \"-Encoding UTF8\" and "
                      b"Notepad's \"UTF-8 with BOM\" write, the mark spoils the first answer, and "
                      b"the answers after it fall out of step with the questions.", words)
        wide = harness.lines(answers, b"\r\n").decode().encode("utf-16")
        out = check_dialogue(self, wide, answers_in(wide), through_file=True)
        self.assertNotIn(RIGHT, out)
        self.assertIn(b"A file in UTF-16, as Windows PowerShell 5.1 writes with \">\" and "
                      b"Out-File, gets every answer wrong.", words)


class ReportRoute(unittest.TestCase):
    """Every text that says where a report goes names the contact, once there
    is one; until then, whoever built or handed out the copy, and no address
    that does not exist."""

    def texts(self):
        found = {"README.md": read(os.path.join(SOURCE_ROOT, "README.md"))}
        if harness.TEXTS:
            for name in ("README.txt", os.path.join("doc", "progquiz.6")):
                if os.path.exists(os.path.join(harness.TEXTS, name)):
                    found[name] = read(os.path.join(harness.TEXTS, name))
        return found

    @needs_texts
    def test_a_report_goes_to_the_contact_or_whoever_built_the_copy(self):
        contact_set = contact()
        texts = self.texts()
        self.assertGreater(len(texts), 1, "the build's texts are in %s" % harness.TEXTS)
        for name, text in texts.items():
            with self.subTest(text=name):
                flat = " ".join(text.split())
                placeholder = re.search(r"\S*example\.(org|com|net)\S*", flat)
                self.assertIsNone(placeholder and placeholder[0], name)
                for mention in re.finditer(r"reportbug", flat):
                    self.assertIn("Debian's own archive", flat[mention.start() - 80:mention.end() + 80],
                                  name)
                if name == "README.md":
                    continue
                if contact_set:
                    route = ("Send the whole report, every line as the quiz wrote it, to %s,"
                             if name == "README.txt"
                             else "Send it to %s.") % contact_set
                else:
                    route = "whoever built your copy of progquiz or handed it out to you"
                for needed in (route, "--version" if name == "README.txt" else r"\-\-version"):
                    self.assertTrue(needed in flat, "%s does not say %r" % (name, needed))


web = harness.needs(lambda: harness.WEB, "the WebAssembly build only")


class WebTexts(unittest.TestCase):
    """What the README and the manual page tell of the WebAssembly build:
    its error numbers, and the lookup of a report's lines with its debug
    file."""

    @web
    @needs_texts
    def test_the_error_numbers_told_are_the_build_s(self):
        readme = read(os.path.join(SOURCE_ROOT, "README.md"))
        manual = read(os.path.join(harness.TEXTS, "doc", "progquiz.6"))
        def told_in(text, pattern):
            # The words of PATTERN, wherever the text's lines break.
            return re.search(r"\s+".join(pattern.split()), text)

        told = {
            "README.md": told_in(readme, r"(\d+) \(`EBADF`\) for a closed standard input,"
                                         r" (\d+) \(`EISDIR`\) for a directory, (\d+) \(`EIO`\)"),
            "the manual page": told_in(manual, r"(\d+) \(EBADF\) for a closed standard input,"
                                               r" (\d+) \(EISDIR\) for a directory, and that of"
                                               r" EIO, (\d+),"),
        }
        closed = run(preexec_fn=lambda: os.close(0), stdin=None)
        with tempfile.TemporaryDirectory() as folder:
            directory = os.open(folder, os.O_RDONLY)
            try:
                on_directory = run(stdin=directory)
            finally:
                os.close(directory)
        for name, numbers in told.items():
            with self.subTest(text=name):
                self.assertIsNotNone(numbers, "the WASI error numbers are told")
                bad, directory_read, io = map(int, numbers.groups())
                check_report(self, closed, bad)
                check_report(self, on_directory, directory_read)
                # A read that tells no code of its own, which only the fault
                # library could make, takes WASI's EIO.
                self.assertEqual(io, harness.read_error_code(errno.EIO))

    @web
    def test_the_readme_s_lookup_names_the_lines_of_a_real_report(self):
        readme = read(os.path.join(SOURCE_ROOT, "README.md"))
        lookup = re.search(r"`web/wasmfile\.py\s+-e\s+(\S+)\s+ADDRESS\.\.\.`", readme)
        self.assertIsNotNone(lookup, "the README tells how to name a report's lines")
        self.assertEqual(os.path.basename(lookup[1]), os.path.basename(harness.DEBUG_FILE))
        finished, due = harness.fail_output_at(game(), question_lines(1)[0])
        self.assertEqual(finished.stdout, due)
        addresses = [FRAME.match(frame.decode())["address"]
                     for frame in check_report(self, finished, 101)]
        # As the README gives it: the report's addresses as they stand.
        looked_up = subprocess.run([os.path.join(SOURCE_ROOT, "web", "wasmfile.py"), "-e",
                                    harness.DEBUG_FILE] + addresses,
                                   check=True, capture_output=True, text=True).stdout
        calls = ["WRITELINE(ASKED.PROMPT);", "SHOWQUESTION(ASKED);", "ASKQUESTION(ASKED);",
                 "PLAYGAME();"]
        places = [place.rpartition(":") for place in looked_up.splitlines()]
        self.assertEqual(len(places), len(calls), looked_up)
        for (path, _, number), call in zip(places, calls):
            self.assertIn(call, cited_line(path, int(number)), looked_up)


class WebLauncher(unittest.TestCase):
    """The node launcher runs the build however it is started: by its path,
    or handed to the shell by name in its own folder."""

    @web
    def test_the_launcher_handed_to_the_shell_by_name_runs_the_build(self):
        by_path = run(argv=[harness.PROGRAM, "--version"])
        self.assertEqual(by_path.returncode, 0, by_path.stderr)
        folder, name = os.path.split(harness.PROGRAM)
        by_name = run(argv=["sh", name, "--version"], cwd=folder)
        self.assertEqual((by_name.returncode, by_name.stdout, by_name.stderr),
                         (0, by_path.stdout, b""))


if __name__ == "__main__":
    unittest.main()
