#!/usr/bin/env python3
"""Holds the program's rooms to the rule that calls go down.

The rooms are given from the lowest up, each with the object files that the
build compiles for it:

  check-layers.py --nm NM --room platform OBJECT... --room console OBJECT...
                  --room quiz OBJECT... [--allow PREFIX SYMBOL ...]

An object may need (nm's U) what its own room defines, what the room just
below it defines, and what no room defines (the C++ runtime, the system).
A symbol that only a room above defines is a call going up; one that only a
room further down defines is a call that skips the room between: both fail
the check. --allow lets the objects whose file names start with PREFIX need
SYMBOL, wherever it is defined. Each argument may hold several objects
separated by semicolons, as CMake's $<TARGET_OBJECTS> gives them.
"""

import argparse
import os
import subprocess
import sys

# nm's kinds of symbol: those that an object needs from elsewhere (w and v
# are weak references), and those that it defines for others to use.
NEEDED = set("Uwv")
DEFINED = set("ABCDGIRSTVWiu")


def symbols(nm, path):
    """(name, kind, shown) for each symbol of the object at PATH, shown being
    its demangled name."""
    listing = []
    for options in (["-P", "-p"], ["-P", "-p", "-C"]):
        done = subprocess.run([nm, *options, path], capture_output=True, text=True, check=False)
        if done.returncode != 0:
            sys.exit("%s: %s cannot read it: %s" % (path, nm, done.stderr.strip()))
        listing.append(done.stdout.splitlines())
    found = []
    for line, demangled in zip(*listing):
        fields = line.split()
        if len(fields) < 2:
            continue
        name, kind = fields[0], fields[1]
        # What follows the name, its kind, value and size, reads the same in
        # both listings.
        shown = demangled[: len(demangled) - (len(line) - len(name))]
        found.append((name, kind, shown or name))
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--nm", required=True)
    parser.add_argument("--room", nargs="+", action="append", required=True,
                        metavar=("NAME", "OBJECT"))
    parser.add_argument("--allow", nargs=2, action="append", default=[],
                        metavar=("PREFIX", "SYMBOL"))
    arguments = parser.parse_args()

    rooms = []
    for name, *objects in arguments.room:
        paths = [path for given in objects for path in given.split(";") if path]
        if not paths:
            sys.exit("the room %s has no object files" % name)
        rooms.append((name, paths))

    # The rooms that define each symbol, and what each object needs.
    definers = {}
    needs = []
    for level, (_, paths) in enumerate(rooms):
        for path in paths:
            for symbol, kind, shown in symbols(arguments.nm, path):
                if kind in DEFINED:
                    definers.setdefault(symbol, set()).add(level)
                elif kind in NEEDED:
                    needs.append((level, path, symbol, shown))

    wrong = []
    for level, path, symbol, shown in needs:
        where = definers.get(symbol, set())
        if not where or where & {level, level - 1}:
            continue
        objectname = os.path.basename(path)
        if any(objectname.startswith(prefix) and symbol == allowed
               for prefix, allowed in arguments.allow):
            continue
        owner = min(where)
        if owner > level:
            way = "the %s, a room above it, defines" % rooms[owner][0]
        else:
            way = "the %s defines, past the %s" % (rooms[owner][0], rooms[level - 1][0])
        wrong.append("%s of the %s needs %s, which only %s"
                     % (objectname, rooms[level][0], shown, way))
    for line in sorted(set(wrong)):
        print(line)
    if wrong:
        sys.exit("calls go down only, each to the room just below")
    print("%d objects in %d rooms, every call going down" %
          (sum(len(paths) for _, paths in rooms), len(rooms)))


if __name__ == "__main__":
    main()
