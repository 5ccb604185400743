#!/usr/bin/env python3
"""Checks of the release and the packages as their users get them.

  check.py dist DIR       the source release in DIR: one folder of the
                          committed tree, reproducible, its SHA256SUMS; then,
                          unpacked in an empty folder, the README's Quick
                          start lines run there, and the program that they
                          built named by its release alone
  check.py deb DIR        the Debian packages that DIR holds: lintian on the
                          .changes, which is to find nothing, then,
                          installed for real (as root), the program
                          stripped and hardened, a game, failure
                          reports with addresses only and then, with the
                          debug package installed too, with source lines,
                          and the autopkgtest's scripts in both settings;
                          both packages removed again. Packages of
                          another architecture (arm64, armhf) are unpacked
                          instead, and their program run under its emulator
  check.py autopkgtest DIR [SUITE]
                          the autopkgtest of the Debian packages that DIR
                          holds, run by autopkgtest on a fresh testbed of
                          SUITE (bookworm unless given), with neither libdw
                          nor the program's debug file, with libdw, with
                          both and with the debug file alone
  check.py zip DIR        the Windows zips that DIR holds: their SHA256SUMS
                          (which lists the installer package too),
                          what they hold, the program's version resource, the
                          program stripped and run under wine, and its
                          failure reports' addresses resolved with the debug
                          file
  check.py msi DIR        the Windows Installer package that DIR holds: its
                          SHA256SUMS line, what it states and holds (the
                          program zip's files), then under wine installed
                          silently, the installed program played, its
                          failure report read as README.txt says, replaced
                          by a later version and removed silently, leaving
                          nothing behind
  check.py web DIR        the WebAssembly build in DIR: its SHA256SUMS of
                          the page and the debug file; the page holds the
                          module that the node launcher runs, byte for
                          byte, and that module is the debug file less its
                          custom sections, every other section where the
                          debug file has it
  check.py same DIR DIR   what two builds made is byte-identical
  check.py untouched STAMP
                          nothing in the home folder of whoever runs the
                          checks (nor in its XDG folders there) is newer
                          than the file STAMP, made before they ran: no
                          test or check wrote outside its own folders
  check.py install DIR BINDIR MANDIR DOCDIR
                          the README's Installing for the build in DIR:
                          its lines that install it into a folder of one's
                          own and remove it again, followed into folders of
                          the check's own, where the build installs into
                          BINDIR, MANDIR and DOCDIR; what it says of
                          install_manifest.txt, PATH and man

The games and failure reports are those of the black-box tests: the checks
run the harness's check_dialogue and check_report, and run.py's modules, on
the installed or unzipped program.
"""

import base64
import calendar
import contextlib
import glob
import hashlib
import os
import re
import shlex
import shutil
import struct
import subprocess
import sys
import tarfile
import tempfile
import time
import unittest
import uuid
import zipfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_ROOT = os.path.dirname(os.path.dirname(HERE))
BLACKBOX = os.path.join(SOURCE_ROOT, "tests", "blackbox")
sys.path.insert(0, BLACKBOX)
import harness  # noqa: E402
import model  # noqa: E402

# A game of wrong tries, on the first question and twice on the third, a
# replay, a perfect game and a reply of "no".
ANSWERS = model.game({1: 1, 3: 2}, reply=b"yes") + model.game()


class Failure(Exception):
    pass


# The harness's checks assert as a test case does; here a failed assertion
# fails the whole check.
CASE = unittest.TestCase()
CASE.failureException = Failure
CASE.maxDiff = 2000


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


def sha256(name):
    with open(name, "rb") as data:
        return hashlib.sha256(data.read()).hexdigest()


def expect_sums(directory, names):
    """Expects DIRECTORY's SHA256SUMS to list exactly NAMES, with their
    sums."""
    with open(os.path.join(directory, "SHA256SUMS")) as listing:
        listed = dict(reversed(line.rstrip("\n").split("  ", 1)) for line in listing)
    expect(listed == {os.path.basename(name): sha256(name) for name in names},
           "SHA256SUMS lists %s with their sums" % ", ".join(map(os.path.basename, names)),
           str(listed))


def play(line_break):
    """The harness's program plays the games of ANSWERS as the model says."""
    harness.check_dialogue(CASE, harness.lines(ANSWERS, line_break), ANSWERS)
    passed("%s plays two games as the model says" % harness.PROGRAM)


def failure_report(**options):
    """Runs the harness's program with its output on /dev/full and checks the
    report of its failed write as the black-box tests do: address-only
    frames unless harness.SOURCE_LINES. Returns the frames."""
    with open(os.devnull, "rb") as nothing, open("/dev/full", "wb") as full:
        finished = harness.run(stdin=nothing, stdout=full, **options)
    frames = harness.check_report(CASE, finished, 101)
    passed("a failed write ends %s with 101 and a report %s" % (
        harness.PROGRAM, "with source lines" if harness.SOURCE_LINES else "of addresses only"))
    return frames


def blackbox(program, *options, modules=("test_report", "test_faults"), **settings):
    """Black-box test modules on PROGRAM."""
    run([sys.executable, "-B", os.path.join(BLACKBOX, "run.py"), "--program", program,
         *options, *modules], **settings)
    passed("the black-box tests %s pass on %s %s" % (" ".join(modules), program,
                                                      " ".join(options)))


# The source release.

def readme_lines(readme, heading="Quick start"):
    """The command lines of the README's section HEADING."""
    section = readme.split("\n## %s\n" % heading, 1)[1].split("\n## ", 1)[0]
    block = re.search(r"^```sh\n(.*?)^```$", section, re.M | re.S)
    return block[1].splitlines()


def check_dist(directory):
    tarball = only(os.path.join(directory, "progquiz-*.tar.gz"))
    expect_sums(directory, [tarball])
    folder = os.path.basename(tarball)[:-len(".tar.gz")]
    with open(tarball, "rb") as data:
        header = data.read(10)
    expect(header[4:8] == b"\0\0\0\0", "the gzip header holds no time")
    with tarfile.open(tarball) as archive:
        members = archive.getmembers()
    names = [member.name for member in members]
    expect(names == sorted(names, key=lambda name: name.split("/")),
           "the tarball's names are sorted, folder by folder")
    expect(all(name == folder or name.startswith(folder + "/") for name in names),
           "every file lies in %s/" % folder, "\n".join(names))
    times = {member.mtime for member in members}
    owners = {(member.uid, member.gid, member.uname, member.gname) for member in members}
    modes = {member.mode for member in members}
    expect(len(times) == 1 and owners == {(0, 0, "", "")} and modes <= {0o644, 0o755},
           "every file has one time, owner root and mode 644 or 755",
           "%s %s %s" % (times, owners, sorted(map(oct, modes))))
    files = sorted(name[len(folder) + 1:] for name, member in zip(names, members)
                   if member.isfile() or member.issym())
    committed = sorted(run(["git", "-C", SOURCE_ROOT, "ls-tree", "-r", "--name-only", "HEAD"])
                       .splitlines())
    expect(files == committed, "the tarball holds the committed tree and nothing else",
           "only in the tarball: %s; only committed: %s" % (
               sorted(set(files) - set(committed)), sorted(set(committed) - set(files))))

    # As make distcheck does: the release builds and passes its tests on its
    # own, in a folder that nothing else is in, by the README's own lines.
    with tempfile.TemporaryDirectory() as empty:
        with tarfile.open(tarball) as archive:
            archive.extractall(empty)
        place = os.path.join(empty, folder)
        with open(os.path.join(place, "README.md")) as text:
            lines = readme_lines(text.read())
        expect(len(lines) == 2, "the README's Quick start has two lines", "\n".join(lines))
        for line in lines:
            print("+", line, flush=True)
            done = subprocess.run(["bash", "-euo", "pipefail", "-c", line], cwd=place,
                                  stdin=subprocess.DEVNULL)
            expect(done.returncode == 0, "the Quick start line passes in the unpacked tarball: "
                   + line)
        expect(os.path.isfile(os.path.join(place, "build", "play", "answer-key.txt")),
               "the Quick start's first line writes build/play/answer-key.txt")
        # The README's Installing, for the build of the first line.
        check_install(os.path.join(place, "build", "play"), "bin", os.path.join("share", "man"),
                      os.path.join("share", "doc", "progquiz"))
        # Built from the tarball, which holds no git checkout, the program
        # names its release alone, as NEWS does.
        version = folder.split("-", 1)[1]
        named = run([os.path.join(place, "build", "play", "progquiz"), "--version"]).splitlines()[0]
        expect(named == "progquiz " + version, "the program built from the tarball calls itself "
               "progquiz %s" % version, named)


# Installing.

def installed_files(prefix):
    return sorted(os.path.relpath(os.path.join(folder, name), prefix)
                  for folder, _, names in os.walk(prefix) for name in names)


def installing_text():
    """The README's Installing section, its lines run together."""
    with open(os.path.join(SOURCE_ROOT, "README.md")) as text:
        readme = text.read()
    return readme, " ".join(readme.split("\n## Installing\n", 1)[1].split("\n## ", 1)[0].split())


def check_install(build, bindir, mandir, docdir):
    """Follows the README's Installing for the build in BUILD, in place of
    build/play or build/default, which installs into the folders BINDIR,
    MANDIR and DOCDIR of a prefix: its two lines install into a prefix of
    the check's own and remove the install again; a second install of the
    same build into another prefix leaves install_manifest.txt listing the
    second alone; its PATH line makes the shell find the installed program,
    and man its page; its man -l reads the page in the build. The build's
    own install_manifest.txt is put back afterwards, so that an install of
    the user's can still be removed by it."""
    build = os.path.abspath(build)
    readme, words = installing_text()
    lines = readme_lines(readme, "Installing")
    expect(len(lines) == 2 and all("build/play" in line for line in lines)
           and "--prefix ~/.local" in lines[0],
           "the README installs build/play into ~/.local and removes it again", str(lines))
    expect("after the Quick start's first line, `build/default` after the second" in words
           and "For the other build, `build/default` in place of `build/play` in both lines."
           in words, "the README names the build of each Quick start line")
    manifest = os.path.join(build, "install_manifest.txt")
    kept = None
    if os.path.exists(manifest):
        with open(manifest, "rb") as listing:
            kept = listing.read()
    program = os.path.join(bindir, "progquiz")
    page = os.path.join(mandir, "man6", "progquiz.6")
    expected = sorted([program, page, os.path.join(docdir, "LICENSE"),
                       os.path.join(docdir, "changelog"), os.path.join(docdir, "answer-key.txt")])

    def followed(line, prefix):
        return (line.replace("~/.local", shlex.quote(prefix))
                .replace("build/play", shlex.quote(build)))

    def listed(prefix):
        with open(manifest) as listing:
            return sorted(os.path.relpath(name, prefix) for name in listing.read().split())

    try:
        with tempfile.TemporaryDirectory() as prefix, tempfile.TemporaryDirectory() as other:
            install, remove = (followed(line, prefix) for line in lines)
            run(["bash", "-euo", "pipefail", "-c", install], cwd=SOURCE_ROOT)
            expect(installed_files(prefix) == expected,
                   "the install puts %s in the prefix" % ", ".join(expected),
                   str(installed_files(prefix)))
            expect(listed(prefix) == expected, "install_manifest.txt lists what was installed",
                   str(listed(prefix)))
            # The manual names the answer key where the build installs it,
            # under the prefix that the build was configured for.
            with open(os.path.join(prefix, page)) as text:
                named = re.findall(r"^\.I (\S*answer\\-key\.txt)$", text.read(), re.M)
            key = os.path.join(docdir, "answer-key.txt")
            expect(len(named) == 1 and named[0].replace("\\-", "-").endswith("/" + key),
                   "the manual names the answer key installed in %s" % key, str(named))

            # On PATH as the README puts ~/.local/bin there, the shell finds
            # the program, and man its page.
            path_line = re.search(r'`(export PATH="\$HOME/\.local/bin:\$PATH")`', words)
            expect(path_line and "`~/.local/bin`" in words, "the README puts ~/.local/bin on PATH",
                   words)
            on_path = path_line[1].replace("$HOME/.local/bin",
                                           shlex.quote(os.path.join(prefix, bindir)))
            found = run(["bash", "-euo", "pipefail", "-c",
                         on_path + "; command -v progquiz; progquiz --version"])
            expect(found.splitlines()[0] == os.path.join(prefix, program)
                   and found.splitlines()[1].startswith("progquiz "),
                   "with the README's PATH the shell starts the installed progquiz", found)
            if shutil.which("man"):
                shown = run(["bash", "-euo", "pipefail", "-c", on_path + "; man -w progquiz"],
                            env={name: value for name, value in os.environ.items()
                                 if name != "MANPATH"})
                expect(shown.strip() == os.path.join(prefix, page),
                       "with the README's PATH, man finds the installed page", shown)
            else:
                print("skipped: man is not installed, to find the installed page")
            local = re.search(r"`man -l (build/play/\S+)`", words)
            expect(local and os.path.isfile(local[1].replace("build/play", build)),
                   "the README's man -l names the page in the build", words)

            # A second install of the same build: the list holds it alone,
            # and removes it alone.
            run(["bash", "-euo", "pipefail", "-c", followed(lines[0], other)], cwd=SOURCE_ROOT)
            expect(listed(other) == expected and installed_files(prefix) == expected,
                   "a second install leaves install_manifest.txt listing it alone",
                   str(listed(other)))
            run(["bash", "-euo", "pipefail", "-c", followed(lines[1], other)], cwd=SOURCE_ROOT)
            expect(installed_files(other) == [] and installed_files(prefix) == expected,
                   "the README's second line then removes the second install alone",
                   str(installed_files(other)))
            for name in expected:
                os.remove(os.path.join(prefix, name))
            run(["bash", "-euo", "pipefail", "-c", install], cwd=SOURCE_ROOT)
            run(["bash", "-euo", "pipefail", "-c", remove], cwd=SOURCE_ROOT)
            expect(installed_files(prefix) == [], "the README's second line removes every file",
                   str(installed_files(prefix)))
    finally:
        if kept is None:
            os.remove(manifest)
        else:
            with open(manifest, "wb") as listing:
                listing.write(kept)


# The Debian packages.

def autopkgtests():
    """The names of the tests that debian/tests/control lists."""
    with open(os.path.join(SOURCE_ROOT, "packaging", "debian", "tests", "control")) as control:
        return [name for line in control if line.startswith("Tests:")
                for name in line.split(":", 1)[1].split()]


def check_deb(directory):
    changes = only(os.path.join(directory, "progquiz_*.changes"))
    main = only(os.path.join(directory, "progquiz_*.deb"))
    debug = only(os.path.join(directory, "progquiz-dbgsym_*.deb"))
    # Its notes and experimental tags too: the one of a 32-bit program
    # without large-file support is both.
    print(run(["lintian", "--pedantic", "--display-info", "--display-experimental",
               "--fail-on", "error,warning,info,pedantic,experimental", changes]), end="")
    passed("lintian finds nothing in %s, not even a pedantic, informational or experimental "
           "tag" % os.path.basename(changes))

    contents = run(["dpkg-deb", "--contents", main])
    for path in ("usr/games/progquiz", "usr/share/man/man6/progquiz.6.gz",
                 "usr/share/doc/progquiz/copyright", "usr/share/doc/progquiz/changelog.gz",
                 "usr/share/doc/progquiz/answer-key.txt",
                 "usr/share/doc/progquiz/changelog.Debian.gz"):
        expect(re.search(r" \./%s$" % re.escape(path), contents, re.M),
               "%s holds /%s" % (os.path.basename(main), path), contents)
    build_id = run(["dpkg-deb", "--field", debug, "Build-Ids"]).strip()
    debug_file = "usr/lib/debug/.build-id/%s/%s.debug" % (build_id[:2], build_id[2:])
    expect(re.search(r" \./%s$" % re.escape(debug_file), run(["dpkg-deb", "--contents", debug]),
                     re.M),
           "%s holds /%s" % (os.path.basename(debug), debug_file))
    expect(run(["dpkg-deb", "--field", main, "Section"]).strip() == "games",
           "progquiz is in section games")
    # libdw is loaded when a report is written, not at start, and gives
    # source lines only with the debug package from the debug archive: the
    # package suggests it, and neither depends on it nor recommends it.
    fields = {field: run(["dpkg-deb", "--field", main, field])
              for field in ("Depends", "Recommends", "Suggests")}
    expect("libdw" not in fields["Depends"] + fields["Recommends"]
           and re.search(r"(^|[ ,])libdw1\b", fields["Suggests"]),
           "progquiz suggests libdw1, and neither depends on it nor recommends it",
           "".join("%s: %s" % item for item in fields.items()))

    architecture = run(["dpkg-deb", "--field", main, "Architecture"]).strip()
    if architecture == run(["dpkg", "--print-architecture"]).strip():
        check_installed(main, debug, build_id, only(os.path.join(directory, "progquiz_*.dsc")))
    else:
        check_emulated(main, debug, debug_file, build_id, architecture)


def check_program_file(program, build_id, machine=None):
    """Checks the program file as its package has it: for MACHINE, as
    readelf names it, where that is given."""
    if machine:
        header = run(["readelf", "--file-header", program])
        expect(re.search(r"Machine:\s+%s$" % re.escape(machine), header, re.M),
               "the program is a program for %s" % machine, header)
    sections = run(["readelf", "--wide", "--section-headers", program])
    expect(".gnu_debuglink" in sections and ".debug_info" not in sections
           and ".symtab" not in sections,
           "the packaged program is stripped, with a debuglink", sections)
    expect(build_id in run(["readelf", "--notes", program]),
           "the program's build ID names the debug file")
    segments = run(["readelf", "--wide", "--program-headers", "--dynamic", program])
    expect("GNU_RELRO" in segments and "BIND_NOW" in segments,
           "the program's relocations are read-only and bound at start", segments)
    symbols = run(["readelf", "--wide", "--dyn-syms", program])
    expect("__stack_chk_fail" in symbols, "the program's stack is protected")
    if re.search(r"Class:\s+ELF32$", run(["readelf", "--file-header", program]), re.M):
        # A 32-bit program calls glibc's 64-bit forms of the calls that take
        # a time or a file offset, and none of their 32-bit ones.
        imported = {line.split()[7].split("@")[0] for line in symbols.splitlines()
                    if len(line.split()) >= 8 and line.split()[6] == "UND"}
        narrow = imported & NARROW_CALLS
        expect(not narrow and "__clock_gettime64" in imported and "open64" in imported,
               "the 32-bit program counts time and file offsets in 64 bits",
               "32-bit forms: %s; imported: %s" % (sorted(narrow), sorted(imported)))


# The calls of glibc whose 32-bit forms take a 32-bit time_t or off_t, and
# which a 32-bit program built with 64-bit time and file offsets calls by
# another name (__clock_gettime64, open64, setrlimit64...).
NARROW_CALLS = {"clock_gettime", "clock_nanosleep", "nanosleep", "time", "gettimeofday",
                "ppoll", "pselect", "select", "stat", "fstat", "lstat", "fstatat", "open",
                "openat", "creat", "lseek", "mmap", "pread", "pwrite", "truncate", "ftruncate",
                "setrlimit", "getrlimit", "prlimit", "fopen", "freopen", "fseeko", "ftello",
                "localtime", "localtime_r", "gmtime", "gmtime_r", "mktime", "difftime",
                "futimens", "utimensat", "sendfile", "fcntl"}


def run_autopkgtests(setting, tree):
    """The autopkgtest's scripts, run as autopkgtest runs them: from the
    source package's TREE, unpacked, which is no git checkout, on the
    installed package; SETTING says what is installed beside it."""
    for test in autopkgtests():
        with tempfile.TemporaryDirectory() as scratch:
            run([os.path.join(tree, "debian", "tests", test)],
                cwd=tree, env=dict(os.environ, AUTOPKGTEST_TMP=scratch))
        passed("the autopkgtest %s passes %s" % (test, setting))


def check_installed(main, debug, build_id, source_package):
    """The packages of the machine's own architecture, installed for real,
    and the autopkgtest's scripts of SOURCE_PACKAGE (its .dsc) run on
    them."""
    program = "/usr/games/progquiz"
    harness.PROGRAM = program
    unpacked = tempfile.TemporaryDirectory()
    tree = os.path.join(unpacked.name, "source")
    run(["dpkg-source", "--extract", source_package, tree])
    try:
        run(["dpkg", "--install", main])
        check_program_file(program, build_id)
        libraries = run(["ldd", program])
        expect("libdw" not in libraries, "the installed program loads no libdw at start",
               libraries)

        run_autopkgtests("without the debug package", tree)
        play(b"\n")
        harness.SOURCE_LINES = False
        failure_report()
        blackbox(program, "--no-source-lines", "--no-debug-info")

        run(["dpkg", "--install", debug])
        harness.SOURCE_LINES = True
        failure_report()
        blackbox(program)
        run_autopkgtests("with the debug package", tree)
    finally:
        run(["dpkg", "--remove", "progquiz-dbgsym", "progquiz"])
        unpacked.cleanup()
    for package in ("progquiz", "progquiz-dbgsym"):
        status = subprocess.run(["dpkg-query", "--show", "--showformat=${Status}", package],
                                capture_output=True, text=True).stdout
        expect("installed" not in status.split(), "%s is removed again" % package, status)
    expect(not os.path.exists(program), "%s is gone" % program)


# The suite of the fresh testbeds that the autopkgtest runs on unless told
# another (unstable, trixie).
TESTBED_SUITE = "bookworm"
FILES_THERE = os.path.join(SOURCE_ROOT, "packaging", "debian", "tests", "installed.py")


def check_autopkgtest(directory, suite=TESTBED_SUITE):
    """The autopkgtest of the packages that DIRECTORY holds, run by
    autopkgtest itself on a fresh testbed: a minimal system of SUITE that
    mmdebstrap makes in a user namespace of its own and discards afterwards,
    in which autopkgtest runs with its null virtualisation. It runs four
    times, with what the reports' source lines need there or not, whichever
    package brings it: with neither libdw nor the debug file of the
    program; with libdw alone, which the stand-ins test's libdw-dev brings;
    with both; and with the debug file alone. Each time its log says what
    the blackbox test found, and the tests expect of the reports."""
    changes = only(os.path.join(directory, "progquiz_*.changes"))
    main = only(os.path.join(directory, "progquiz_*.deb"))
    debug = only(os.path.join(directory, "progquiz-dbgsym_*.deb"))
    build_id = run(["dpkg-deb", "--field", debug, "Build-Ids"]).strip()
    debug_file = "/usr/lib/debug/.build-id/%s/%s.debug" % (build_id[:2], build_id[2:])
    with tempfile.TemporaryDirectory() as unpacked:
        run(["dpkg-deb", "--extract", main, unpacked])
        soname = run([sys.executable, FILES_THERE, "soname",
                      os.path.join(unpacked, "usr", "games", "progquiz")]).strip()
    inside = "/srv/progquiz"

    def chroot(*command):
        return 'chroot "$1" ' + shlex.join(command)

    def there(libdw, debug_file_there):
        """A shell test that libdw loads in the testbed, or not, and that the
        program's debug file is there, or not."""
        loads = chroot("python3", "-c", "import ctypes, sys; ctypes.CDLL(sys.argv[1])", soname)
        return "%s%s >/dev/null 2>&1 && %stest -e \"$1\"%s" % (
            "" if libdw else "! ", loads, "" if debug_file_there else "! ", debug_file)

    runs = 0

    def autopkgtest(libdw, debug_file_there, *options):
        """The autopkgtest, with OPTIONS; its log is to say that libdw loads
        or not, and that the debug file is there or not."""
        nonlocal runs
        runs += 1
        output = "%s/run%d" % (inside, runs)
        found = "%s %s, and %s %s" % (debug_file, "is there" if debug_file_there else "is missing",
                                      soname, "loads" if libdw else "does not load")
        return " && ".join([
            there(libdw, debug_file_there),
            chroot("autopkgtest", "--output-dir", output, *options,
                   os.path.join(inside, os.path.basename(changes)), "--", "null"),
            'grep --quiet --fixed-strings %s "$1"%s/log' % (shlex.quote(found), output)])

    install = chroot("env", "DEBIAN_FRONTEND=noninteractive", "apt-get", "install", "--yes",
                     "--quiet", os.path.join(inside, os.path.basename(debug)))
    # The package that holds the libdw that loads, as the suite names it.
    remove_libdw = chroot("sh", "-c", 'DEBIAN_FRONTEND=noninteractive apt-get remove --yes '
                          '--quiet "$(dpkg-query --search "*/$0" | sed "s/: .*//" | sort -u)"',
                          soname)
    with tempfile.TemporaryDirectory() as packages:
        for name in glob.glob(os.path.join(directory, "progquiz*")):
            if os.path.isfile(name):
                os.link(name, os.path.join(packages, os.path.basename(name)))
        hooks = [
            'mkdir "$1"%s' % inside,
            'sync-in %s %s' % (shlex.quote(packages), inside),
            autopkgtest(False, False),
            autopkgtest(True, False, "--test-name=blackbox"),
            install,
            autopkgtest(True, True),
            remove_libdw,
            autopkgtest(False, True, "--test-name=blackbox"),
        ]
        done = subprocess.run(
            ["mmdebstrap", "--mode=unshare", "--variant=apt", "--include=autopkgtest"]
            + ["--customize-hook=" + hook for hook in hooks] + [suite, "/dev/null"],
            stdin=subprocess.DEVNULL)
    expect(done.returncode == 0, "the autopkgtest passes on a fresh %s testbed, with neither "
           "libdw nor the debug file, with libdw, with both and with the debug file" % suite)


# The emulator that runs the programs of each architecture whose packages are
# checked on a machine of another, the architecture's name in readelf's
# header, and the prefix of its binutils.
EMULATED = {"arm64": ("qemu-aarch64", "AArch64", "aarch64-linux-gnu-"),
            "armhf": ("qemu-arm", "ARM", "arm-linux-gnueabihf-")}


def check_emulated(main, debug, debug_file, build_id, architecture):
    """The packages of another architecture, unpacked in a folder of their
    own and run under the emulator; nothing is installed. qemu-user looks for
    every file that the program opens in that folder first and then in the
    machine's, so the program finds its debug file where libdw looks, under
    /usr/lib/debug, once the debug package is unpacked there too, and the
    libraries of the architecture where Debian's multiarch installs them."""
    if architecture not in EMULATED:
        raise Failure("no emulator for the packages of %s" % architecture)
    emulator, machine, binutils = EMULATED[architecture]
    with tempfile.TemporaryDirectory() as root:
        run(["dpkg-deb", "--extract", main, root])
        program = os.path.join(root, "usr", "games", "progquiz")
        check_program_file(program, build_id, machine)
        needed = run(["readelf", "--dynamic", program])
        expect("libdw" not in needed, "the program needs no libdw at start", needed)
        launcher = [emulator, "-L", root]
        harness.PROGRAM = program
        harness.LAUNCHER = launcher
        options = ("--launcher", shlex.join(launcher), "--addr2line", binutils + "addr2line")
        # The autopkgtest's modules among them: the test itself runs the
        # installed program.
        modules = ("test_dialogue", "test_report", "test_faults")

        play(b"\n")
        harness.SOURCE_LINES = False
        failure_report()
        blackbox(program, *options, "--no-source-lines", "--no-debug-info", modules=modules)

        run(["dpkg-deb", "--extract", debug, root])
        harness.SOURCE_LINES = True
        failure_report()
        blackbox(program, *options, "--debug-file", os.path.join(root, debug_file),
                 modules=modules)
        harness.LAUNCHER = []
    for package in ("progquiz", "progquiz-dbgsym"):
        status = subprocess.run(["dpkg-query", "--show", "--showformat=${Status}",
                                 "%s:%s" % (package, architecture)],
                                capture_output=True, text=True).stdout
        expect("installed" not in status.split(),
               "%s:%s is not installed on this machine" % (package, architecture), status)


# The Windows zips.

def pe_header(data):
    """The time stamp and the number of symbols of a PE image."""
    start = struct.unpack_from("<I", data, 0x3C)[0]
    expect(data[start:start + 4] == b"PE\0\0", "the program is a PE image")
    # The symbol table's place stays: the names of long sections follow it.
    stamp, _, symbols = struct.unpack_from("<III", data, start + 8)
    expect(struct.unpack_from("<H", data, start + 24)[0] == 0x20B, "the program is PE32+")
    return stamp, symbols


def wine_environment(prefix):
    """The environment that the Windows build's tests run wine in
    (cmake/wine.env), with a prefix of PREFIX and a home and XDG folders
    in PREFIX-home, beside it: nothing of wine's lands in the home of whoever
    runs the check."""
    with open(os.path.join(SOURCE_ROOT, "cmake", "wine.env")) as settings:
        variables = dict(line.strip().split("=", 1) for line in settings if line.strip())
    home = prefix + "-home"
    return dict(os.environ, WINEPREFIX=prefix, HOME=home,
                XDG_CONFIG_HOME=os.path.join(home, ".config"),
                XDG_DATA_HOME=os.path.join(home, ".local", "share"),
                XDG_CACHE_HOME=os.path.join(home, ".cache"), **variables)


@contextlib.contextmanager
def wine_prefix(prefix):
    """A wine prefix of the check's own in PREFIX, an empty folder's name, so
    that no server that another use of wine left running serves it; yields
    the environment that wine runs in there and the command that starts a
    Windows program in it. As the Windows build's tests do, one server serves
    every run, so that none inherits the limits that a test sets on the
    program it starts; it and wine's services run on in the background and
    must hold none of this check's pipes. The server ends however the check
    does; the prefix goes with its folder."""
    environment = wine_environment(prefix)
    os.mkdir(prefix)
    os.mkdir(environment["HOME"])
    # Without address-space randomisation, as the toolchain file runs wine:
    # with it, wine now and then finds the place of Windows' shared user
    # data taken and ends at once, saying nothing.
    wine = ["setarch", "--addr-no-randomize", os.environ.get("WINE", "wine")]
    quiet = dict(env=environment, check=True, stdin=subprocess.DEVNULL,
                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.run(["wineserver", "--persistent"], **quiet)
    try:
        subprocess.run(wine + ["wineboot", "--init"], **quiet)
        yield environment, ["env"] + ["%s=%s" % item for item in environment.items()
                                      if os.environ.get(item[0]) != item[1]] + wine
    finally:
        subprocess.run(["wineserver", "--kill"], **dict(quiet, check=False))


def run_under_wine(exe, launcher):
    """Makes EXE, started by LAUNCHER, the harness's program."""
    harness.PROGRAM, harness.LAUNCHER = exe, launcher
    harness.WINDOWS, harness.LINE_BREAK, harness.SOURCE_LINES = True, b"\r\n", False


def check_zip(directory):
    program_zip = only(os.path.join(directory, "progquiz-*-windows-x64.zip"))
    debug_zip = only(os.path.join(directory, "progquiz-*-windows-x64-debug.zip"))
    expect_sums(directory, [program_zip, debug_zip,
                            only(os.path.join(directory, "progquiz-*-windows-x64.msi"))])
    folder = os.path.basename(program_zip)[:-len(".zip")]
    version = folder.split("-")[1]
    with open(os.path.join(SOURCE_ROOT, "LICENSE"), "rb") as text:
        licence = text.read().replace(b"\n", b"\r\n")

    with tempfile.TemporaryDirectory() as unpacked:
        for name, files in ((program_zip, ["LICENSE.txt", "README.txt", "answer-key.txt",
                                           "progquiz.exe"]),
                            (debug_zip, ["LICENSE.txt", "progquiz.debug"])):
            with zipfile.ZipFile(name) as archive:
                names = sorted(archive.namelist())
                expect(names == [folder + "/" + file for file in files],
                       "%s holds %s in %s/" % (os.path.basename(name), ", ".join(files), folder),
                       "\n".join(names))
        with zipfile.ZipFile(program_zip) as archive:
            archive.extractall(unpacked)
        place = os.path.join(unpacked, folder)

        with open(os.path.join(place, "README.txt"), "rb") as text:
            readme = text.read()
        # The debug zip unzipped where the README says, and nowhere else.
        words = " ".join(readme.decode().split())
        where = re.search(r"unzip (\S+) into the folder that holds this folder, where this zip "
                          r"was unzipped: it holds the same folder, (\S+), with progquiz\.debug "
                          r"in it, which then lies beside progquiz\.exe\.", words)
        expect(where and where.groups() == (os.path.basename(debug_zip), folder),
               "README.txt says to unzip %s into the folder that holds %s" % (
                   os.path.basename(debug_zip), folder), where and str(where.groups()))
        with zipfile.ZipFile(debug_zip) as archive, zipfile.ZipFile(program_zip) as program:
            licence_name = folder + "/LICENSE.txt"
            expect(archive.read(licence_name) == program.read(licence_name)
                   and "It holds LICENSE.txt too, the same file as this folder's: let it "
                   "replace this one when asked." in words,
                   "the debug zip's LICENSE.txt, which replaces the program zip's, is the same, "
                   "as README.txt says")
            archive.extractall(os.path.dirname(place))
        for text in ("README.txt", "answer-key.txt"):
            with open(os.path.join(place, text), "rb") as data:
                held = data.read()
            expect(held.endswith(b"\r\n") and held.count(b"\n") == held.count(b"\r\n")
                   and held.count(b"\r") == held.count(b"\r\n"),
                   "%s has CR LF line ends only" % text)
        wide = [line for line in readme.decode().split("\r\n") if len(line) > 79]
        expect(not wide, "README.txt's lines fit 79 columns", "\n".join(wide))
        for topic in (b".\\progquiz", b"Get-Content answers.txt | .\\progquiz",
                      b'cmd /c "progquiz < answers.txt"', b"Ctrl+Z",
                      b"Exit status", b"101", b"Runtime error", b"addr2line -e progquiz.debug",
                      b"LICENSE.txt"):
            expect(topic in readme, "README.txt tells of %s" % topic.decode())
        with open(os.path.join(place, "LICENSE.txt"), "rb") as text:
            expect(text.read() == licence, "LICENSE.txt is LICENSE with CR LF line ends")

        exe = os.path.join(place, "progquiz.exe")
        debug = os.path.join(place, "progquiz.debug")
        with open(exe, "rb") as image:
            data = image.read()
        stamp, symbols = pe_header(data)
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

        # The version resource, as windres reads it back from the file.
        resource = run(["x86_64-w64-mingw32-windres", "--input", exe, "--output-format", "rc"])
        numbers = r",\s*".join(version.split(".") + ["0"])
        for field in ("FILEVERSION", "PRODUCTVERSION"):
            expect(re.search(r"^\s*%s\s+%s\s*$" % (field, numbers), resource, re.M),
                   "the version resource's %s is %s.0" % (field, version), resource)
        for field, value in (("FileVersion", re.escape(version)),
                             ("ProductVersion", re.escape(version)),
                             ("ProductName", "progquiz"), ("OriginalFilename", r"progquiz\.exe"),
                             ("FileDescription", r"progquiz, a [^\"]*quiz[^\"]*"),
                             ("LegalCopyright", r"Copyright \(c\) [^\"]*MIT licence[^\"]*")):
            expect(re.search(r'^\s*VALUE "%s", "%s"\s*$' % (field, value), resource, re.M),
                   "the version resource's %s is as it should be" % field, resource)

        with wine_prefix(os.path.join(unpacked, "wine")) as (_, launcher):
            run_under_wine(exe, launcher)
            play(b"\r\n")
            follow_readme(readme.decode(), place, failure_report())
            blackbox(exe, "--launcher", shlex.join(launcher), "--target", "windows",
                     "--no-source-lines", "--debug-file", debug,
                     "--addr2line", "x86_64-w64-mingw32-addr2line",
                     modules=("test_dialogue", "test_report", "test_faults", "test_options"))


def follow_readme(readme, place, frames):
    """Follows the Windows README's reading of a failure report in PLACE, the
    folder that it lies in: its example must be the report of FRAMES, the
    program's own when its first line cannot be written; its addr2line and gdb
    commands, run as it gives them on that report's address less one, must
    name the line that it says."""
    example = re.search(r"reports:\r\n\r\n((?:    .*\r\n)+)", readme)
    real = ["Runtime error 101 at " + frames[0].decode().strip()] + [
        frame.decode() for frame in frames]
    expect(example and [line[4:] for line in example[1].splitlines()] == real,
           "README.txt's example is the report of its own progquiz.exe",
           "README.txt: %s\nreal: %s" % (example and example[1], real))
    call = "0x%X" % (int(frames[0].decode().strip()[1:], 16) - 1)
    commands = re.findall(r"^    ((?:addr2line|gdb) .*)\r$", readme, re.M)
    expect(len(commands) == 2, "README.txt gives an addr2line and a gdb command", str(commands))
    shown = re.search(r"^    addr2line .*\r\n(?:.*\r\n)+?    (\./src/\S+):(\d+)\r$", readme, re.M)
    expect(shown, "README.txt shows what addr2line prints")
    for command in commands:
        words = shlex.split(command)
        expect(call in " ".join(words), "README.txt's %s takes the report's address less one, %s"
               % (words[0], call), command)
        if words[0] == "addr2line":
            # A GNU addr2line for 64-bit Windows, as the README asks for.
            printed = run(["x86_64-w64-mingw32-addr2line"] + words[1:], cwd=place)
            expect(printed == "%s:%s\n" % shown.groups(),
                   "addr2line in %s prints %s:%s" % ((place,) + shown.groups()), printed)
        else:
            printed = run(words, cwd=place)
            said = 'Line %s of "%s"' % (shown[2], shown[1][2:])
            expect(printed.startswith(said), "gdb in %s says %s" % (place, said), printed)


# The WebAssembly build.

def check_web(directory):
    sys.path.insert(0, os.path.join(SOURCE_ROOT, "web"))
    import wasmfile
    [page] = glob.glob(os.path.join(directory, "progquiz-*-web.html"))
    [debug] = glob.glob(os.path.join(directory, "progquiz-*-web-debug.wasm"))
    expect_sums(directory, [page, debug])
    with open(os.path.join(directory, "progquiz.wasm"), "rb") as module:
        launched = module.read()
    with open(page, encoding="utf-8") as html:
        inlined = re.findall(r'atob\("([A-Za-z0-9+/=]*)"\)', html.read())
    expect(len(inlined) == 1 and base64.b64decode(inlined[0]) == launched,
           "the page holds the module that the launcher runs, byte for byte")
    with open(debug, "rb") as module:
        debugged = module.read()
    sections = list(wasmfile.sections(debugged))
    kept = [(start, end) for kind, start, _, end in sections if kind != wasmfile.CUSTOM]
    expect(any(kind == wasmfile.CUSTOM for kind, _, _, _ in sections)
           and all(debugged[start:end] == launched[start:end] for start, end in kept)
           and len(launched) == kept[-1][1],
           "the module is the debug file less its custom sections, its code where the"
           " debug file has it")


# Two builds.

def made(directory):
    found = sorted(name for pattern in ("*.deb", "*.zip", "*.msi", "*.tar.*", "*.dsc",
                                        "*-web.html", "*-web-debug.wasm", "SHA256SUMS")
                   for name in glob.glob(os.path.join(directory, pattern)))
    if not found:
        raise Failure("nothing made in " + directory)
    return {os.path.basename(name): sha256(name) for name in found}


def check_same(first, second):
    one, other = made(first), made(second)
    for name in sorted(set(one) | set(other)):
        print("%s  %s/%s" % (one.get(name, "-" * 64), first, name))
        print("%s  %s/%s" % (other.get(name, "-" * 64), second, name))
    expect(one == other, "what %s and %s hold is byte-identical" % (first, second))


# Outside the build tree.

def check_untouched(stamp):
    """Nothing in the home folder is newer than STAMP: neither a file or
    folder made or changed since, nor a folder whose entries changed."""
    since = os.stat(stamp).st_mtime_ns
    home = os.path.expanduser("~")
    changed = []
    for folder, folders, files in os.walk(home):
        for name in [folder] + [os.path.join(folder, entry) for entry in folders + files]:
            try:
                if os.lstat(name).st_mtime_ns > since:
                    changed.append(name)
            except FileNotFoundError:
                pass
    expect(not changed, "nothing in %s changed while the checks ran" % home,
           "\n".join(sorted(set(changed))))


# The Windows Installer package.

# The package's upgrade code: the same in every release, so that Windows
# Installer takes a later version for a replacement of an earlier one.
UPGRADE_CODE = "{89FC48D6-3CE6-46C7-AC62-99262F8AC58A}"
INSTALLED = r"C:\Program Files\progquiz"


def product_code(version):
    """The product code of VERSION, as the build makes it: each version has
    its own, or a later version's package would not replace an earlier
    one."""
    return "{%s}" % str(uuid.uuid5(uuid.UUID(UPGRADE_CODE), "product " + version)).upper()


def msi_rows(package, table):
    """The rows of TABLE in PACKAGE, as msiinfo exports them: a dict of
    each, by column."""
    lines = run(["msiinfo", "export", package, table]).splitlines()
    columns = lines[0].split("\t")
    return [dict(zip(columns, line.split("\t"))) for line in lines[3:] if line]


def msi_summary(package):
    """PACKAGE's summary information as msiinfo shows it, times in UTC."""
    shown = run(["msiinfo", "suminfo", package], env=dict(os.environ, TZ="UTC"))
    return dict(line.split(": ", 1) for line in shown.splitlines())


def release_epoch():
    """The time stamp of what the build makes: SOURCE_DATE_EPOCH, or the
    start of the day of NEWS's latest entry."""
    if "SOURCE_DATE_EPOCH" in os.environ:
        return int(os.environ["SOURCE_DATE_EPOCH"])
    with open(os.path.join(SOURCE_ROOT, "NEWS")) as news:
        date = re.match(r"progquiz \S+ \((\d{4}-\d\d-\d\d)\)$", news.readline())[1]
    return calendar.timegm(time.strptime(date, "%Y-%m-%d"))


def shell_link(data):
    """The target, working folder and arguments of a shell link (.lnk):
    its header, the target's list of items, which it skips, the link
    information with the target's local path, then the strings that its
    flags say it has."""
    flags = struct.unpack_from("<I", data, 0x14)[0]
    place = 0x4C
    if flags & 0x1:
        place += 2 + struct.unpack_from("<H", data, place)[0]
    target = None
    if flags & 0x2:
        size, _, info_flags, _, base = struct.unpack_from("<5I", data, place)
        if info_flags & 0x1:
            start = place + base
            target = data[start:data.index(b"\0", start)].decode("latin-1")
        place += size
    strings = {}
    width = 2 if flags & 0x80 else 1
    # Its name, relative path, working folder, arguments and icon.
    for bit in (0x4, 0x8, 0x10, 0x20, 0x40):
        if flags & bit:
            count = struct.unpack_from("<H", data, place)[0]
            text = data[place + 2:place + 2 + count * width]
            # wine counts the string's closing NUL too.
            strings[bit] = text.decode("utf-16-le" if width == 2 else "latin-1").rstrip("\0")
            place += 2 + count * width
    return target, strings.get(0x10), strings.get(0x20)


def drive_tree(prefix):
    """Every folder and file in the places of the wine prefix's drive C:
    where an install may leave something: the program folders, the Start
    menus and Windows Installer's folder. wine's services write elsewhere as
    they please."""
    drive = os.path.join(prefix, "drive_c")
    start_menu = os.path.join("Microsoft", "Windows", "Start Menu")
    places = ["Program Files", "Program Files (x86)", os.path.join("ProgramData", start_menu),
              os.path.join("windows", "Installer")]
    places += [os.path.join("users", user, "AppData", "Roaming", start_menu)
               for user in os.listdir(os.path.join(drive, "users"))]
    return {os.path.relpath(os.path.join(folder, name), drive)
            for place in places
            for folder, folders, files in os.walk(os.path.join(drive, place))
            for name in folders + files}


def later_version(package, version, scratch):
    """A copy of PACKAGE made as the build makes the next version's: its
    version one higher, a product code and a package code of its own, and
    the versions of its upgrade table with it. Returns its name, product code
    and version."""
    numbers = version.split(".")
    later = ".".join(numbers[:-1] + [str(int(numbers[-1]) + 1)])
    name = os.path.join(scratch, os.path.basename(package).replace(version, later))
    with open(package, "rb") as source, open(name, "wb") as copy:
        copy.write(source.read())
    code = product_code(later)
    changed = {"ProductVersion": later, "ProductCode": code}
    tables = {}
    for table in ("Property", "Upgrade"):
        # Three lines of columns, types and keys, then the rows.
        lines = run(["msiinfo", "export", package, table]).splitlines()
        rows = [line.split("\t") for line in lines[3:]]
        if table == "Property":
            rows = [[row[0], changed.get(row[0], row[1])] for row in rows]
        else:
            rows = [[later if field == version else field for field in row] for row in rows]
        tables[table] = lines[:3] + ["\t".join(row) for row in rows]
    tables["_SummaryInformation"] = [
        "PropertyId\tValue", "i2\tl255", "_SummaryInformation\tPropertyId",
        "9\t{%s}" % str(uuid.uuid5(uuid.UUID(UPGRADE_CODE), "package " + later)).upper()]
    command = ["msibuild", name]
    for table, lines in tables.items():
        idt = os.path.join(scratch, table + ".idt")
        with open(idt, "w", newline="") as listing:
            listing.write("".join(line + "\r\n" for line in lines))
        command += ["-i", idt]
    run(command)
    properties = {row["Property"]: row["Value"] for row in msi_rows(name, "Property")}
    upgrades = {(row["VersionMin"], row["VersionMax"]) for row in msi_rows(name, "Upgrade")}
    expect(properties["ProductVersion"] == later and properties["ProductCode"] == code
           and version not in str(upgrades),
           "a version %s of the package is made to replace it" % later, str(upgrades))
    return name, code, later


def check_msi(directory):
    package = only(os.path.join(directory, "progquiz-*-windows-x64.msi"))
    version = os.path.basename(package).split("-")[1]
    with open(os.path.join(directory, "SHA256SUMS")) as listing:
        expect("%s  %s\n" % (sha256(package), os.path.basename(package)) in listing.read(),
               "SHA256SUMS lists %s with its sum" % os.path.basename(package))

    summary = msi_summary(package)
    stamp = time.strftime("%a %b %e %H:%M:%S %Y", time.gmtime(release_epoch()))
    expect(summary.get("Template") == "x64;1033", "the package is one for 64-bit Windows",
           str(summary))
    expect(summary.get("Created") == summary.get("Last saved") == stamp,
           "the package's times are the release's, %s" % stamp, str(summary))
    expect(re.fullmatch(r"\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\}",
                        summary.get("Revision number (UUID)", "")),
           "the package has a package code", str(summary))
    properties = {row["Property"]: row["Value"] for row in msi_rows(package, "Property")}
    expect(properties.get("UpgradeCode") == UPGRADE_CODE,
           "the package's upgrade code is progquiz's, " + UPGRADE_CODE, str(properties))
    expect(properties.get("ProductCode") == product_code(version),
           "the package's product code is the one of version %s" % version, str(properties))
    expect(properties.get("ProductVersion") == version and properties.get("ALLUSERS") == "1",
           "the package installs version %s for every user of the machine" % version,
           str(properties))
    components = msi_rows(package, "Component")
    expect(components and all(int(row["Attributes"]) & 0x100 for row in components),
           "every component is a 64-bit one", str(components))

    with tempfile.TemporaryDirectory() as scratch:
        # What it holds is what the program's zip holds, in the folder that
        # it installs them in.
        held = os.path.join(scratch, "held")
        os.mkdir(held)
        run(["msiextract", "--directory", held, os.path.abspath(package)])
        zipped = os.path.join(scratch, "zipped")
        with zipfile.ZipFile(only(os.path.join(directory, "progquiz-*-windows-x64.zip"))) as archive:
            archive.extractall(zipped)
        zipped = os.path.join(zipped, os.path.basename(package)[:-len(".msi")])
        files = sorted(os.listdir(zipped))

        def contents(place):
            return {os.path.relpath(os.path.join(folder, name), place):
                    sha256(os.path.join(folder, name))
                    for folder, _, names in os.walk(place) for name in names}

        expect(contents(held) == {os.path.join("progquiz", name): sum
                                  for name, sum in contents(zipped).items()},
               "the package holds the program zip's files, %s, in progquiz\\" % ", ".join(files),
               str(contents(held)))

        # The README's commands for a deployment tool, and the product code
        # that it gives for finding the program installed.
        with open(os.path.join(zipped, "README.txt"), newline="") as text:
            readme = text.read()
        commands = re.findall(r"^    (msiexec /[ix] \S+ /qn)\r$", readme, re.M)
        install, remove = ["msiexec /%s %s /qn" % (option, os.path.basename(package))
                           for option in "ix"]
        expect(commands == [install, remove],
               "README.txt gives the commands that install and remove the package silently",
               str(commands))
        install, remove = install.split(), remove.split()
        expect(re.search(r"product code[^{]*%s" % re.escape(properties["ProductCode"]), readme),
               "README.txt gives the package's product code")

        prefix = os.path.join(scratch, "wine")
        with wine_prefix(prefix) as (_, launcher):
            drive = os.path.join(prefix, "drive_c")
            folder = os.path.join(drive, "Program Files", "progquiz")
            uninstall = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall"

            def msiexec(command, name, works=True):
                # msiexec reads a leading / as an option: the package is
                # named relative to its folder, as the README's commands
                # name it.
                done = subprocess.run(launcher + command, capture_output=True,
                                      cwd=os.path.dirname(os.path.abspath(name)))
                expect((done.returncode == 0) == works, "%s %s" % (
                    " ".join(command), "works" if works else "is refused"), str(done))

            def registered(code):
                return subprocess.run(launcher + ["reg", "query", uninstall + "\\" + code],
                                      capture_output=True).returncode == 0

            def installed(code, version):
                expect(contents(folder) == contents(zipped),
                       "%s holds %s of version %s" % (INSTALLED, ", ".join(files), version))
                expect(registered(code), "Windows lists progquiz %s as installed" % version)
                # Where an install for every user puts it on Windows, or, as
                # wine does, where the user's own are.
                links = [name for name in drive_tree(prefix)
                         if os.path.basename(name) == "progquiz.lnk"]
                expect(len(links) == 1 and os.path.dirname(links[0]).endswith(
                    os.path.join("Start Menu", "Programs")),
                       "one Start menu entry, progquiz", str(links))
                with open(os.path.join(drive, links[0]), "rb") as link:
                    target, working, arguments = shell_link(link.read())
                expect(target == INSTALLED + "\\progquiz.exe"
                       and (working or "").rstrip("\\") == INSTALLED and not arguments,
                       "the Start menu entry starts %s\\progquiz.exe in its folder" % INSTALLED,
                       "%r %r %r" % (target, working, arguments))

            def nothing_left(*codes):
                # Windows Installer's own folder stays, as on Windows, and
                # holds no copy of the package.
                left = drive_tree(prefix) - before - {os.path.join("windows", "Installer")}
                expect(not left and not os.listdir(os.path.join(drive, "windows", "Installer")),
                       "the removal leaves nothing in the program folders, the Start menus "
                       "or Windows Installer's folder that was not there before",
                       "\n".join(sorted(left)))
                expect(not any(map(registered, codes)), "Windows lists no progquiz as installed")

            before = drive_tree(prefix)
            code = properties["ProductCode"]
            msiexec(install, package)
            installed(code, version)
            run_under_wine(os.path.join(folder, "progquiz.exe"), launcher)
            play(b"\r\n")
            # The README's reading of a report, for the installed copy: its
            # command copies progquiz.debug from the unzipped debug zip into
            # the program's folder, where its addr2line and gdb then run.
            unzipped = os.path.join(scratch, "debug")
            with zipfile.ZipFile(only(os.path.join(directory,
                                                   "progquiz-*-windows-x64-debug.zip"))) as archive:
                archive.extractall(unzipped)
            copy = re.findall(r'^    (copy \S+ "%ProgramFiles%\\progquiz")\r$', readme, re.M)
            expect(len(copy) == 1, "README.txt gives the command that copies progquiz.debug "
                   "beside the installed progquiz.exe", str(copy))
            # From a batch file, as typed: wine quotes a command line that
            # it is given as one argument anew, and cmd then misreads it.
            with open(os.path.join(unzipped, "readme.cmd"), "w", newline="") as batch:
                batch.write(copy[0] + "\r\n")
            copied = subprocess.run(launcher + ["cmd", "/c", "readme.cmd"], capture_output=True,
                                    cwd=unzipped)
            expect(copied.returncode == 0 and os.path.exists(os.path.join(folder, "progquiz.debug")),
                   "README.txt's copy puts progquiz.debug in %s" % INSTALLED, str(copied))
            follow_readme(readme, folder, failure_report())
            # As the README says, deleted again before the package is removed.
            os.remove(os.path.join(folder, "progquiz.debug"))
            msiexec(remove, package)
            nothing_left(code)

            # A later version replaces it, and it does not replace a later
            # one. (Windows refuses it with 1603, wine with another code.)
            msiexec(install, package)
            later, later_code, later_number = later_version(package, version, scratch)
            msiexec(["msiexec", "/i", os.path.basename(later), "/qn"], later)
            installed(later_code, later_number)
            expect(not registered(code), "version %s replaced version %s" % (later_number, version))
            msiexec(install, package, works=False)
            installed(later_code, later_number)
            msiexec(["msiexec", "/x", os.path.basename(later), "/qn"], later)
            nothing_left(code, later_code)


def main(arguments):
    # (check, how many arguments it takes, how many of them it may leave)
    checks = {"dist": (check_dist, 1, 0), "deb": (check_deb, 1, 0),
              "autopkgtest": (check_autopkgtest, 2, 1), "zip": (check_zip, 1, 0),
              "msi": (check_msi, 1, 0), "web": (check_web, 1, 0), "same": (check_same, 2, 0),
              "install": (check_install, 4, 0), "untouched": (check_untouched, 1, 0)}
    if (not arguments or arguments[0] not in checks
            or not 0 <= checks[arguments[0]][1] - (len(arguments) - 1) <= checks[arguments[0]][2]):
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
