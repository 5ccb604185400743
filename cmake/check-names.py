#!/usr/bin/env python3
"""Keeps the program's names apart from the platforms'.

The program's names are upper-case words run together and it defines no
macros, so an upper-case name in its sources is always its own function,
variable or type. No such name may also be a macro or a global name (a C
type such as FILE, a Windows macro such as ERROR or OUT) of a platform's
headers, where it would be replaced or hidden.

  check-names.py --ctags CTAGS --compiler CXX [--compiler CXX ...] SOURCE...

universal-ctags lists the names that the sources declare, and the few
declarations that it does not see (structured bindings, template parameters
inside a function) are found in the sources' text. Each compiler
then compiles one file that includes every system header the sources
include, and <windows.h>, where it has them, and tries each name as a
macro and as a global name of its own: the names that fail to compile
there clash.
"""

import argparse
import collections
import os
import re
import subprocess
import sys
import tempfile

OWN_NAME = re.compile(r"^[A-Z][A-Z0-9_]*$")
# What ctags misses: the names of a structured binding, "auto [A, B] =",
# and template parameters, "typename A" or "class A".
BINDING = re.compile(r"\bauto\s*&{0,2}\s*\[([^\]]*)\]\s*[=({]")
TEMPLATE_PARAMETER = re.compile(r"\b(?:typename|class)\s*\.{0,3}\s*([A-Z][A-Z0-9_]*)\b")
# Comments and literals, which declare nothing.
NOT_CODE = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)
SYSTEM_INCLUDE = re.compile(r"^\s*#\s*include\s*<([^>]+)>", re.M)
LOCAL_INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
# Headers whose names matter wherever the sources include them or not: the C
# library's, and those of Windows that the program's Windows file uses.
PLATFORM_HEADERS = ["stdio.h", "stdlib.h", "string.h", "errno.h", "signal.h", "time.h",
                    "windows.h", "io.h"]
# GoogleTest's and Google Benchmark's macros, which ctags takes for
# functions that the tests define.
FRAMEWORK_MACROS = {"TEST", "TEST_P", "TEST_F", "INSTANTIATE_TEST_SUITE_P", "BENCHMARK",
                    "BENCHMARK_MAIN"}
# Names that the quiz keeps although <windows.h> declares them too, as long
# as no file that declares them includes it, itself or through a header of
# the program's: only the Windows files do.
KEPT = {"POINTS": "the game's score; a point pair in <windows.h>"}


def declared_names(ctags, sources):
    """The upper-case names that SOURCES declare, each with where."""
    listing = subprocess.run(
        [ctags, "-x", "--language-force=C++", "--kinds-C++=+lpxzZ",
         "--_xformat=%N|%F:%n"] + sources,
        check=True, capture_output=True, text=True).stdout
    names = collections.defaultdict(list)
    for entry in listing.splitlines():
        name, place = entry.split("|", 1)
        if OWN_NAME.match(name):
            names[name].append(place)
    for source in sources:
        with open(source) as text:
            content = text.read()
        code = NOT_CODE.sub(lambda found: re.sub(r"[^\n]", " ", found.group()), content)
        for found in BINDING.finditer(code):
            line = code.count("\n", 0, found.start()) + 1
            for name in re.split(r"\s*,\s*", found.group(1).strip()):
                if OWN_NAME.match(name):
                    names[name].append("%s:%d" % (source, line))
        for found in TEMPLATE_PARAMETER.finditer(code):
            place = "%s:%d" % (source, code.count("\n", 0, found.start()) + 1)
            if place not in names[found.group(1)]:
                names[found.group(1)].append(place)
    return names


def clashing_names(compiler, headers, names):
    """The NAMES that are macros or global names where COMPILER's headers
    are included."""
    probe = ["#if __has_include(<%s>)\n#include <%s>\n#endif" % (h, h) for h in headers]
    first_line = sum(text.count("\n") + 1 for text in probe) + 1
    for name in names:
        probe.append("#ifdef %s\n#error macro\n#else\nusing %s = int;\n#endif" % (name, name))
    # Every error is wanted, however many there are.
    version = subprocess.run([compiler, "--version"], capture_output=True, text=True).stdout
    unlimited = "-ferror-limit=0" if "clang" in version else "-fmax-errors=0"
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "names.cpp")
        with open(path, "w") as out:
            out.write("\n".join(probe) + "\n")
        compiled = subprocess.run(
            [compiler, "-std=c++20", "-fsyntax-only", unlimited, path],
            capture_output=True, text=True)
    if compiled.returncode != 0 and not compiled.stderr:
        raise SystemExit("%s failed on the probe" % compiler)
    failing_lines = set()
    for line in compiled.stderr.splitlines():
        match = re.match(re.escape(path) + r":(\d+):\d+: error:", line)
        if match:
            failing_lines.add(int(match.group(1)))
    clashes = set()
    for index, name in enumerate(names):
        # Each name's probe is five lines: #ifdef, #error, #else, using, #endif.
        start = first_line + 5 * index
        if failing_lines & set(range(start, start + 5)):
            clashes.add(name)
    if compiled.returncode != 0 and not clashes:
        raise SystemExit("%s failed on the probe:\n%s" % (compiler, compiled.stderr))
    return clashes


def main():
    parser = argparse.ArgumentParser(
        description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--ctags", required=True, help="universal-ctags")
    parser.add_argument("--compiler", action="append", required=True,
                        help="a C++ compiler whose headers the names must not meet")
    parser.add_argument("sources", nargs="+")
    settings = parser.parse_args()

    names = declared_names(settings.ctags, settings.sources)
    headers = set(PLATFORM_HEADERS)
    includers = set()
    local_includes = {}
    for source in settings.sources:
        with open(source) as text:
            content = text.read()
        included = SYSTEM_INCLUDE.findall(content)
        headers.update(included)
        local_includes[source] = LOCAL_INCLUDE.findall(content)
        if "windows.h" in included:
            includers.add(source)
    # A file that includes a header which brings in <windows.h> has it too.
    grown = True
    while grown:
        grown = False
        for source, included in local_includes.items():
            if source not in includers and any(
                    header.endswith(os.sep + name) or header == name
                    for name in included for header in includers):
                includers.add(source)
                grown = True
    failed = False
    ordered = sorted(set(names) - FRAMEWORK_MACROS)
    for compiler in settings.compiler:
        for name in sorted(clashing_names(compiler, sorted(headers), ordered)):
            places = names[name]
            if name in KEPT and not {place.split(":")[0] for place in places} & includers:
                continue
            failed = True
            print("%s: %s is a macro or a global name of the platform (%s)"
                  % (", ".join(places), name, os.path.basename(compiler)))
    print("%d names checked against %s" % (len(ordered), ", ".join(settings.compiler)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
