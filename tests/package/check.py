#!/usr/bin/env python3
"""Checks of the packages as their users get them.

  check.py deb DIR        the Debian packages that DIR holds: lintian, then,
                          installed for real (as root), the program stripped
                          and hardened, a game, failure reports with addresses
                          only and then, with the debug package installed too,
                          with source lines; both packages removed again
  check.py zip DIR        the Windows zips that DIR holds: what they hold, the
                          program stripped and run under wine, and a failure
                          report's address resolved with the debug file
  check.py same DIR DIR   the packages that two builds made are byte-identical
"""

import glob
import hashlib
import os
import re
import shlex
import struct
import subprocess
import sys
import tempfile
import zipfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_ROOT = os.path.dirname(os.path.dirname(HERE))
BLACKBOX = os.path.join(SOURCE_ROOT, "tests", "blackbox")
sys.path.insert(0, BLACKBOX)
import model  # noqa: E402
from harness import lines  # noqa: E402

# Scores of 30 and of 2 + 3 + 1 + 3 * 7 = 27, then a reply of "no".
ANSWERS = model.game((1, 0, 2, 0, 0, 0, 0, 0, 0, 0), reply=b"yes") + model.game()
WINE_ENVIRONMENT = {"WINEDEBUG": "-all", "WINEDLLOVERRIDES": "mscoree,mshtml="}


class Failure(Exception):
    pass


def expect(condition, what, detail=""):
    if not condition:
        raise Failure(what + (":\n" + detail if detail else ""))
    print("ok:", what)


def passed(what):
    """Says that a command that fails when its check does has passed."""
    print("ok:", what)


def run(command, **options):
    """Runs COMMAND and returns its standard output as text; fails when it
    fails."""
    done = subprocess.run(command, capture_output=True, text=True, **options)
    if done.returncode != 0:
        raise Failure("%s ended with %d:\n%s%s" % (shlex.join(command), done.returncode,
                                                   done.stdout, done.stderr))
    return done.stdout


def only(pattern):
    found = glob.glob(pattern)
    if len(found) != 1:
        raise Failure("not exactly one %s: %s" % (pattern, found))
    return found[0]


def play(command, line_break, **options):
    """Plays the games of ANSWERS and expects the model's whole transcript."""
    done = subprocess.run(command, input=lines(ANSWERS, line_break), capture_output=True,
                          timeout=120, **options)
    expect(done.returncode == 0 and done.stderr == b""
           and done.stdout == model.transcript(ANSWERS, line_break),
           "%s plays two games as the model says" % command[-1],
           "status %d, error %r, output ends %r" % (done.returncode, done.stderr,
                                                    done.stdout[-300:]))


def failure_report(command, line_break, **options):
    """Runs COMMAND with its output on /dev/full and returns the call chain
    of the failure report that it must write."""
    with open(os.devnull, "rb") as nothing, open("/dev/full", "wb") as full:
        done = subprocess.run(command, stdin=nothing, stdout=full, stderr=subprocess.PIPE,
                              timeout=120, **options)
    report = done.stderr.decode("ascii", "replace").split(line_break.decode())
    well_formed = (done.returncode == 101 and len(report) >= 4 and report[-2:] == ["", ""]
                   and re.fullmatch(r"Runtime error 101 at \$[0-9A-F]+", report[0]))
    expect(well_formed, "a failed write ends %s with 101 and a report" % command[-1],
           "status %d, error %r" % (done.returncode, done.stderr))
    return report[1:-2]


def blackbox(program, *options):
    """The black-box tests of failure reports on PROGRAM."""
    run([sys.executable, os.path.join(BLACKBOX, "run.py"), "--program", program, *options,
         "test_report", "test_faults"])
    passed("the black-box report tests pass on %s %s" % (program, " ".join(options)))


# The Debian packages.

def check_deb(directory):
    main = only(os.path.join(directory, "progquiz_*.deb"))
    debug = only(os.path.join(directory, "progquiz-dbgsym_*.deb"))
    run(["lintian", "--fail-on", "error,warning", main, debug])
    passed("lintian finds no error or warning")
    print(run(["lintian", "--pedantic", "--display-info", "--tag-display-limit", "0", main, debug]),
          end="")

    contents = run(["dpkg-deb", "--contents", main])
    for path in ("usr/games/progquiz", "usr/share/man/man6/progquiz.6.gz",
                 "usr/share/doc/progquiz/copyright", "usr/share/doc/progquiz/changelog.gz"):
        expect(re.search(r" \./%s$" % re.escape(path), contents, re.M),
               "%s holds /%s" % (os.path.basename(main), path), contents)
    build_id = run(["dpkg-deb", "--field", debug, "Build-Ids"]).strip()
    debug_file = "usr/lib/debug/.build-id/%s/%s.debug" % (build_id[:2], build_id[2:])
    expect(re.search(r" \./%s$" % re.escape(debug_file), run(["dpkg-deb", "--contents", debug]),
                     re.M),
           "%s holds /%s" % (os.path.basename(debug), debug_file))

    program = "/usr/games/progquiz"
    try:
        run(["dpkg", "--install", main])
        sections = run(["readelf", "--wide", "--section-headers", program])
        expect(".gnu_debuglink" in sections and ".debug_info" not in sections
               and ".symtab" not in sections,
               "the installed program is stripped, with a debuglink", sections)
        expect(build_id in run(["readelf", "--notes", program]),
               "the program's build ID names the debug file")
        segments = run(["readelf", "--wide", "--program-headers", "--dynamic", program])
        expect("GNU_RELRO" in segments and "BIND_NOW" in segments,
               "the program's relocations are read-only and bound at start", segments)
        expect("__stack_chk_fail" in run(["readelf", "--wide", "--dyn-syms", program]),
               "the program's stack is protected")
        play([program], b"\n")

        for frame in failure_report([program], b"\n"):
            expect(re.fullmatch(r"  \$[0-9A-F]+", frame),
                   "without the debug package the report shows an address only: %r" % frame)
        blackbox(program, "--no-source-lines", "--no-debug-info")

        run(["dpkg", "--install", debug])
        for frame in failure_report([program], b"\n"):
            expect(re.fullmatch(r"  \$[0-9A-F]+ line [1-9][0-9]* of src/quiz/\w+\.cpp", frame),
                   "with the debug package the report names the source line: %r" % frame)
        blackbox(program)
    finally:
        run(["dpkg", "--remove", "progquiz-dbgsym", "progquiz"])
    for package in ("progquiz", "progquiz-dbgsym"):
        status = subprocess.run(["dpkg-query", "--show", "--showformat=${Status}", package],
                                capture_output=True, text=True).stdout
        expect("installed" not in status.split(), "%s is removed again" % package, status)
    expect(not os.path.exists(program), "%s is gone" % program)


# The Windows zips.

def pe_header(data):
    """The time stamp and the number of symbols of a PE image, and its
    preferred base address."""
    start = struct.unpack_from("<I", data, 0x3C)[0]
    expect(data[start:start + 4] == b"PE\0\0", "the program is a PE image")
    # The symbol table's place stays: the names of long sections follow it.
    stamp, _, symbols = struct.unpack_from("<III", data, start + 8)
    optional = start + 24
    expect(struct.unpack_from("<H", data, optional)[0] == 0x20B, "the program is PE32+")
    image_base = struct.unpack_from("<Q", data, optional + 24)[0]
    return stamp, symbols, image_base


def check_zip(directory):
    program_zip = only(os.path.join(directory, "progquiz-*-windows-x64.zip"))
    debug_zip = only(os.path.join(directory, "progquiz-*-windows-x64-debug.zip"))
    folder = os.path.basename(program_zip)[:-len(".zip")]
    with open(os.path.join(SOURCE_ROOT, "LICENSE"), "rb") as text:
        licence = text.read().replace(b"\n", b"\r\n")

    with tempfile.TemporaryDirectory() as unpacked:
        for name, files in ((program_zip, ["LICENSE.txt", "README.txt", "progquiz.exe"]),
                            (debug_zip, ["LICENSE.txt", "progquiz.debug"])):
            with zipfile.ZipFile(name) as archive:
                names = sorted(archive.namelist())
                expect(names == [folder + "/" + file for file in files],
                       "%s holds %s in %s/" % (os.path.basename(name), ", ".join(files), folder),
                       "\n".join(names))
                archive.extractall(unpacked)
        place = os.path.join(unpacked, folder)

        with open(os.path.join(place, "README.txt"), "rb") as text:
            readme = text.read()
        expect(readme.endswith(b"\r\n") and readme.count(b"\n") == readme.count(b"\r\n")
               and readme.count(b"\r") == readme.count(b"\r\n"),
               "README.txt has CR LF line ends only")
        for topic in (b"progquiz < answers.txt", b"Ctrl-Z", b"Exit status", b"101",
                      b"Runtime error", b"LICENSE.txt"):
            expect(topic in readme, "README.txt tells of %s" % topic.decode())
        with open(os.path.join(place, "LICENSE.txt"), "rb") as text:
            expect(text.read() == licence, "LICENSE.txt is LICENSE with CR LF line ends")

        exe = os.path.join(place, "progquiz.exe")
        debug = os.path.join(place, "progquiz.debug")
        with open(exe, "rb") as image:
            data = image.read()
        stamp, symbols, image_base = pe_header(data)
        expect(stamp == 0, "the PE header has no time stamp")
        expect(symbols == 0, "progquiz.exe has no symbols")
        sections = run(["x86_64-w64-mingw32-objdump", "--section-headers", exe])
        expect(".debug_" not in sections and ".gnu_debuglink" in sections,
               "progquiz.exe is stripped, with a debuglink", sections)
        expect(".debug_info" in run(["x86_64-w64-mingw32-objdump", "--section-headers", debug]),
               "progquiz.debug holds the debug information")
        link = os.path.join(unpacked, "debuglink")
        run(["x86_64-w64-mingw32-objcopy", "--dump-section", ".gnu_debuglink=" + link, exe,
             os.path.join(unpacked, "scratch.exe")])
        with open(link, "rb") as section, open(debug, "rb") as debug_data:
            named = section.read()
            crc = zlib.crc32(debug_data.read())
        expect(named[:named.index(b"\0")] == b"progquiz.debug"
               and struct.unpack("<I", named[-4:])[0] == crc,
               "the debuglink names progquiz.debug and its checksum")

        wine = [os.environ.get("WINE", "wine")]
        # A wine prefix of the check's own, so that no server that another
        # use of wine left running serves it, and wine's services, which
        # would hold this check's pipes while such a server lives, end with
        # the runs. wine makes it on first use, with messages on standard
        # error.
        environment = dict(os.environ, WINEPREFIX=os.path.join(unpacked, "wine"),
                           **WINE_ENVIRONMENT)
        run(wine + ["wineboot", "--init"], env=environment)
        play(wine + [exe], b"\r\n", env=environment)
        frames = failure_report(wine + [exe], b"\r\n", env=environment)
        # The first frame is the banner's line in main: its address, one of
        # the program file's (from the image base that the file asks for),
        # resolves in the debug file to that line.
        address = int(frames[0].strip().lstrip("$"), 16)
        expect(address >= image_base, "the report's address lies in the program file's image",
               "%#x below the image base %#x" % (address, image_base))
        place_of_call = run(["x86_64-w64-mingw32-addr2line", "-e", debug,
                             "%#x" % (address - 1)]).strip()
        path, _, number = place_of_call.rpartition(":")
        path = path[2:] if path.startswith("./") else path
        cited = ""
        if path == "src/quiz/main.cpp" and number.isdigit():
            with open(os.path.join(SOURCE_ROOT, path)) as source:
                cited = source.read().splitlines()[int(number) - 1]
        expect('WRITELINE("Welcome' in cited,
               "the report's first address resolves to the banner's line in main",
               "%s: %r" % (place_of_call, cited))
        run([sys.executable, os.path.join(BLACKBOX, "run.py"), "--program", exe,
             "--launcher", shlex.join(wine), "--target", "windows", "--no-source-lines",
             "test_dialogue", "test_faults"], env=environment)
        passed("the black-box dialogue and fault tests pass on the zip's progquiz.exe")
        # The prefix goes with the folder: wine first saves it and ends.
        subprocess.run(["wineserver", "--wait"], env=environment, check=False,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)


# Two builds.

def packages(directory):
    found = sorted(glob.glob(os.path.join(directory, "*.deb"))
                   + glob.glob(os.path.join(directory, "*.zip")))
    if not found:
        raise Failure("no packages in " + directory)
    sums = {}
    for name in found:
        with open(name, "rb") as package:
            sums[os.path.basename(name)] = hashlib.sha256(package.read()).hexdigest()
    return sums


def check_same(first, second):
    one, other = packages(first), packages(second)
    for name in sorted(set(one) | set(other)):
        print("%s  %s/%s" % (one.get(name, "-" * 64), first, name))
        print("%s  %s/%s" % (other.get(name, "-" * 64), second, name))
    expect(one == other, "the packages in %s and %s are byte-identical" % (first, second))


def main(arguments):
    checks = {"deb": (check_deb, 1), "zip": (check_zip, 1), "same": (check_same, 2)}
    if not arguments or arguments[0] not in checks or len(arguments) != checks[arguments[0]][1] + 1:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        checks[arguments[0]][0](*arguments[1:])
    except (Failure, subprocess.TimeoutExpired) as failure:
        print("FAILED:", failure, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
