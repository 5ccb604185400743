#!/usr/bin/env python3
"""The presets run before their prerequisites are installed.

  check.py    every case of CASES, on the source tree that holds this file

For each case a Debian package's programs are hidden, as on a machine
without the package: in a mount namespace of the check's own, /dev/null, a
file that is no program, is bound over each of them. Configuring the
preset in a scratch folder then stops, naming the package and the line of
tools/prerequisites that installs it. With the programs back, the same
folder configures as a fresh folder does: the same cache, so the same
build. Outside a git checkout the source release says that it needs one.
Needs every package of tools/prerequisites ci. Hiding needs a mount
namespace of the check's own (root, or user namespaces) with unshare and
mount; where the machine gives none, as a chroot whose root is no mount
point does not, the check says so and skips the cases that hide.
"""

import concurrent.futures
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_ROOT = os.path.dirname(os.path.dirname(HERE))

# dpkg's record of the installed packages, and the machine's architecture.
STATUS = "/var/lib/dpkg/status"
ARCHITECTURE = subprocess.run(["dpkg", "--print-architecture"], capture_output=True, text=True,
                              check=True).stdout.strip()

# (preset, the files of the package that are hidden, or the name of a
#  package that dpkg is to know as not installed, as NAME for the
#  machine's architecture or NAME:ARCH, the packages that the message
#  names, the job of tools/prerequisites that it names)
CASES = [
    ("windows", ["/usr/bin/x86_64-w64-mingw32-*"], "package mingw-w64", "windows"),
    ("windows", ["/usr/bin/wine*"], "packages wine64 and wine", "windows"),
    ("windows", ["/usr/bin/wixl"], "package wixl", "windows"),
    ("windows", ["/usr/bin/msibuild"], "package msitools", "windows"),
    ("arm64", ["/usr/bin/aarch64-linux-gnu-*"], "package g++-aarch64-linux-gnu", "arm64"),
    ("arm64", ["/usr/bin/qemu-aarch64"], "package qemu-user", "arm64"),
    ("armhf", ["/usr/bin/arm-linux-gnueabihf-*"], "package g++-arm-linux-gnueabihf", "armhf"),
    ("armhf", ["/usr/bin/qemu-arm"], "package qemu-user", "armhf"),
    ("fuzz", ["/usr/bin/clang++*"], "package clang", "fuzz"),
    ("fuzz", ["/usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer*"],
     "packages clang and libclang-rt-14-dev", "fuzz"),
    ("web", ["/usr/bin/em++"], "package emscripten", "web"),
    ("web", ["/usr/bin/wasm-opt"], "package binaryen", "web"),
    ("web", ["/usr/bin/node"], "package nodejs", "web"),
    ("web", ["/usr/bin/npm"], "package npm", "web"),
    ("web", ["/usr/bin/llvm-dwarfdump-14"], "package llvm-14", "web"),
    ("web", ["/usr/bin/chromium"], "package chromium", "web"),
    ("default", ["/usr/bin/clang-format*"], "package clang-format", "test"),
    ("default", ["/usr/bin/cppcheck"], "package cppcheck", "test"),
    ("dist", ["/usr/bin/git"], "package git", "debian"),
    ("debian", ["/usr/bin/dpkg-buildpackage"], "package dpkg-dev", "debian"),
    ("debian", ["/usr/bin/dh"], "package debhelper", "debian"),
    ("debian", "pkgconf", "package pkgconf", "debian"),
    ("debian-arm64", ["/usr/bin/dh"], "package debhelper", "arm64"),
    ("debian-armhf", ["/usr/bin/dh"], "package debhelper", "armhf"),
    # A cross build needs the libraries of the packages' architecture, and
    # the tools of the machine's own.
    ("debian-arm64", "libdw-dev:arm64", "package libdw-dev:arm64", "arm64"),
    ("debian-armhf", "libdw-dev:armhf", "package libdw-dev:armhf", "armhf"),
    ("debian-armhf", "ninja-build", "package ninja-build", "armhf"),
]

# The message that a missing package stops the configure with.
MISSING = "is missing: install the Debian %s, or all that this build needs with " \
          "tools/prerequisites %s"


class Failure(Exception):
    pass


# The command that runs a command in a mount namespace of its own, whose
# mounts reach no other namespace.
NAMESPACE = ["unshare", "--mount"] + (["--map-root-user"] if os.geteuid() else [])


def why_nothing_can_be_hidden():
    """None where a mount namespace of the check's own can bind a file over
    another; otherwise why not."""
    missing = [program for program in ("unshare", "mount") if shutil.which(program) is None]
    if missing:
        return "%s not found (tools/prerequisites ci installs them)" % " and ".join(missing)
    tried = subprocess.run(NAMESPACE + ["mount", "--bind", "/dev/null", "/dev/null"],
                           capture_output=True, text=True, stdin=subprocess.DEVNULL)
    if tried.returncode != 0:
        return "no mount namespace of its own: %s" % words(tried.stderr)
    return None


def configure(preset, folder, binds=(), source=SOURCE_ROOT, options=()):
    """Configures PRESET of SOURCE in FOLDER, with the cmake OPTIONS, with
    each file of BINDS, pairs of (file, the file that it stands in for), in
    place of the other, and returns the finished process, its output and
    error text."""
    command = ["cmake", "--preset", preset, "-B", folder, *options]
    if binds:
        bind = ('while [ "$1" != -- ]; do '
                'mount --bind "$1" "$2" || exit 125; shift 2; done; shift; exec "$@"')
        command = (NAMESPACE + ["sh", "-c", bind, "sh"]
                   + [name for pair in binds for name in pair] + ["--"] + command)
    done = subprocess.run(command, cwd=source, capture_output=True, text=True,
                          stdin=subprocess.DEVNULL)
    if done.returncode == 125:
        raise Failure("could not bind %s:\n%s" % (binds, done.stderr))
    return done


def words(text):
    """TEXT with every run of white space one space, as CMake wraps its
    messages."""
    return " ".join(text.split())


def cache(folder):
    """The entries of FOLDER's CMakeCache.txt, with FOLDER's own path made
    one name."""
    with open(os.path.join(folder, "CMakeCache.txt")) as text:
        return sorted(line.replace(folder, "FOLDER") for line in text.read().splitlines()
                      if line and not line.startswith(("#", "//")))


# How many times a folder is configured before its cache is compared: a
# configure again writes entries that the first does not (a compiler that
# a preset names is kept as the preset names it, FindPython notes an empty
# reason of failure), and then none.
CONFIGURES = 2


def configure_again(preset, folder, what):
    """Configures PRESET in FOLDER CONFIGURES times, with nothing hidden,
    and returns its cache."""
    for _ in range(CONFIGURES):
        configured = configure(preset, folder)
        if configured.returncode != 0:
            raise Failure("%s: %s does not configure with every package installed:\n%s"
                          % (what, preset, configured.stderr))
    return cache(folder)


def fresh_cache(preset, scratch):
    """The cache that PRESET gives in a fresh folder."""
    return configure_again(preset, os.path.join(scratch, "fresh-" + preset), "a fresh folder")


def check_case(number, case, scratch, fresh):
    """Returns what the case found, as lines of text; raises Failure when
    the preset does not do as it should."""
    preset, patterns, packages, job = case
    folder = os.path.join(scratch, "%d-%s" % (number, preset))
    if isinstance(patterns, str):
        # A package that is no program: dpkg's record of what is installed
        # without it.
        name, _, architecture = patterns.partition(":")
        status = folder + ".status"
        with open(STATUS) as installed, open(status, "w") as without:
            without.write("\n\n".join(stanza for stanza in installed.read().split("\n\n")
                                      if not re.match(r"Package: %s\n(.*\n)*Architecture: %s\n"
                                                      % (re.escape(name),
                                                         architecture or ARCHITECTURE),
                                                      stanza + "\n")))
        binds = [(status, STATUS)]
        what = "%s without the package %s" % (preset, patterns)
    else:
        hidden = sorted(name for pattern in patterns for name in glob.glob(pattern))
        if not hidden:
            raise Failure("nothing to hide: %s" % " ".join(patterns))
        binds = [("/dev/null", name) for name in hidden]
        what = "%s without %s" % (preset, " ".join(patterns))
    stopped = configure(preset, folder, binds)
    expected = MISSING % (packages, job)
    faults = []
    if stopped.returncode == 0 or words(expected) not in words(stopped.stderr):
        faults.append("%s: the configure does not stop saying %r:\n%s"
                      % (what, expected, stopped.stderr))
    kept, fresh = configure_again(preset, folder, what + ", then with it"), fresh[preset]
    if kept != fresh:
        faults.append("%s: the folder's cache differs from a fresh folder's:\n"
                      "only in the folder: %s\nonly in a fresh one: %s"
                      % (what, sorted(set(kept) - set(fresh)), sorted(set(fresh) - set(kept))))
    if faults:
        raise Failure("\n".join(faults))
    return ["ok: %s stops, naming the %s and tools/prerequisites %s" % (what, packages, job),
            "ok: %s: the same folder then configures as a fresh one" % what]


def check_required_libdw(scratch):
    """A build without libdw-dev (its libdw.pc hidden) builds reports
    without source lines, saying so, unless QUIZ_REQUIRE_LIBDW asks for
    libdw: then it stops, naming the package of the build's architecture."""
    lines = []
    native = subprocess.run(["dpkg-architecture", "--query", "DEB_HOST_MULTIARCH"],
                            capture_output=True, text=True, check=True).stdout.strip()
    for preset, triplet, package, job in (("play", native, "libdw-dev", "test"),
                                          ("arm64", "aarch64-linux-gnu", "libdw-dev:arm64",
                                           "arm64")):
        binds = [("/dev/null", "/usr/lib/%s/pkgconfig/libdw.pc" % triplet)]
        folder = os.path.join(scratch, "libdw-" + preset)
        built = configure(preset, folder + "-optional", binds)
        if built.returncode != 0 or "libdw not found" not in built.stdout:
            raise Failure("%s without libdw-dev does not configure saying that libdw is not "
                          "found:\n%s%s" % (preset, built.stdout, built.stderr))
        lines.append("ok: %s without %s builds reports without source lines, saying so"
                     % (preset, package))
        stopped = configure(preset, folder, binds, options=["-DQUIZ_REQUIRE_LIBDW=ON"])
        expected = MISSING % ("package " + package, job)
        if stopped.returncode == 0 or words(expected) not in words(stopped.stderr):
            raise Failure("%s with QUIZ_REQUIRE_LIBDW and without libdw-dev does not stop "
                          "saying %r:\n%s" % (preset, expected, stopped.stderr))
        lines.append("ok: %s with QUIZ_REQUIRE_LIBDW and without %s stops, naming it"
                     % (preset, package))
    return lines


def check_outside_checkout(scratch):
    """The source release from a tree that is not a git checkout."""
    tree = os.path.join(scratch, "unpacked")
    os.mkdir(tree)
    archive = subprocess.run(["git", "-C", SOURCE_ROOT, "archive", "HEAD"], check=True,
                             capture_output=True).stdout
    subprocess.run(["tar", "--extract", "--directory", tree], input=archive, check=True)
    needed = "The source release is made from a git checkout"
    lines = []
    stopped = configure("dist", os.path.join(tree, "build", "dist"), source=tree)
    if stopped.returncode == 0 or words(needed) not in words(stopped.stderr):
        raise Failure("the dist preset outside a git checkout does not stop saying that it "
                      "needs one:\n" + stopped.stderr)
    lines.append("ok: the dist preset outside a git checkout says that it needs one")
    folder = os.path.join(tree, "build", "play")
    if configure("play", folder, source=tree).returncode != 0:
        raise Failure("the play preset does not configure outside a git checkout")
    for target in ("dist", "debian"):
        built = subprocess.run(["cmake", "--build", folder, "--target", target],
                               capture_output=True, text=True, stdin=subprocess.DEVNULL)
        if built.returncode == 0 or words(needed) not in words(built.stdout + built.stderr):
            raise Failure("the %s target outside a git checkout does not fail saying that it "
                          "needs one:\n%s%s" % (target, built.stdout, built.stderr))
        lines.append("ok: the %s target outside a git checkout says that it needs one" % target)
    return lines


def main():
    if len(sys.argv) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    failed = False
    refusal = why_nothing_can_be_hidden()
    cases = [] if refusal else CASES
    if refusal:
        print("SKIPPED: the %d cases that hide a package's programs, and those of a build "
              "that requires libdw: %s" % (len(CASES), refusal))
    with tempfile.TemporaryDirectory() as scratch:
        # The cases side by side; each in folders of its own.
        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            presets = sorted({case[0] for case in cases})
            try:
                fresh = dict(zip(presets, pool.map(fresh_cache, presets,
                                                   [scratch] * len(presets))))
            except Failure as failure:
                print("FAILED:", failure, file=sys.stderr)
                return 1
            checks = [pool.submit(check_case, number, case, scratch, fresh)
                      for number, case in enumerate(cases)]
            checks.append(pool.submit(check_outside_checkout, scratch))
            if not refusal:
                checks.append(pool.submit(check_required_libdw, scratch))
            for check in checks:
                try:
                    print("\n".join(check.result()))
                except Failure as failure:
                    print("FAILED:", failure, file=sys.stderr)
                    failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
