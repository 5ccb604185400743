#!/usr/bin/env python3
"""What the WebAssembly build needs of its module files.

  wasmfile.py strip DEBUG OUT      OUT is DEBUG without its custom sections
                                   (debug information, names), its code
                                   where DEBUG has it
  wasmfile.py -e FILE ADDRESS...
                                   the source path and line (PATH:LINE) of
                                   each ADDRESS, an offset in the module
                                   file as a failure report shows it, read
                                   from FILE's DWARF line table with
                                   llvm-dwarfdump; ??:0 where none is known

A report's addresses are offsets in the page's module file; DWARF's, in
the code section's contents. llvm-symbolizer-14 finds an address's
compilation unit by the address ranges of the units, where wasm-ld 14
(emscripten 3.1.6) leaves the code that it discards (unused functions, the
copies of a template function that other files hold too) at small
addresses, over the program's own code, and so takes the wrong unit; the
line table, which wasm-opt wrote anew for the code that it kept, holds the
program's code alone, and -e reads that.
"""

import os
import re
import subprocess
import sys

MAGIC = b"\0asm\1\0\0\0"
CUSTOM = 0
CODE = 10


def leb(data, at):
    """The unsigned LEB128 number at AT and the offset after it."""
    value = shift = 0
    while True:
        byte = data[at]
        at += 1
        value |= (byte & 0x7F) << shift
        shift += 7
        if byte < 0x80:
            return value, at


def sections(data):
    """Each section of a module as (id, start, contents' start, end)."""
    if data[:8] != MAGIC:
        raise SystemExit("not a WebAssembly module")
    at = 8
    while at < len(data):
        size, contents = leb(data, at + 1)
        yield data[at], at, contents, contents + size
        at = contents + size


def code_section(data):
    for kind, _, contents, end in sections(data):
        if kind == CODE:
            return contents, end
    raise SystemExit("no code section")


def strip(debug, out):
    with open(debug, "rb") as module:
        data = module.read()
    kept = [data[:8]]
    code_seen = False
    for kind, start, _, end in sections(data):
        code_seen = code_seen or kind == CODE
        # A custom section before the code would move it when dropped.
        if kind != CUSTOM or not code_seen:
            kept.append(data[start:end])
    with open(out, "wb") as stripped:
        stripped.write(b"".join(kept))


ROW = re.compile(r"^0x([0-9a-f]{16})\s+(\d+)\s+\d+\s+(\d+)\s.*?(end_sequence)?\s*$")


def line_tables(path):
    """Each line sequence of FILE's DWARF as (start, end, rows, files):
    rows of (address, line, file index); files by index: their paths."""
    dump = subprocess.run(["llvm-dwarfdump-14", "--debug-line", path], check=True,
                          capture_output=True, text=True).stdout
    sequences = []
    directories, files, rows = {}, {}, []
    name = None
    for text in dump.splitlines():
        if text.startswith("debug_line["):
            directories, files, rows = {}, {}, []
            continue
        found = re.match(r'^include_directories\[\s*(\d+)\] = "(.*)"$', text)
        if found:
            directories[int(found[1])] = found[2]
            continue
        found = re.match(r"^file_names\[\s*(\d+)\]:$", text)
        if found:
            index = int(found[1])
            continue
        found = re.match(r'^\s+name: "(.*)"$', text)
        if found:
            name = found[1]
            continue
        found = re.match(r"^\s+dir_index: (\d+)$", text)
        if found:
            files[index] = os.path.join(directories.get(int(found[1]), ""), name)
            continue
        found = ROW.match(text)
        if found:
            rows.append((int(found[1], 16), int(found[2]), int(found[3])))
            if found[4]:
                sequences.append((rows[0][0], rows[-1][0], rows, files))
                rows = []
    return sequences


def lines(path, addresses):
    with open(path, "rb") as module:
        data = module.read()
    code_start, _ = code_section(data)
    sequences = line_tables(path)
    places = []
    for address in addresses:
        offset = address - code_start
        place = "??:0"
        for start, end, rows, files in sequences:
            if start <= offset < end:
                row = max((row for row in rows if row[0] <= offset), key=lambda row: row[0])
                place = "%s:%d" % (files.get(row[2], "??"), row[1])
                break
        places.append(place)
    return places


def main(arguments):
    if arguments[:1] == ["strip"] and len(arguments) == 3:
        strip(arguments[1], arguments[2])
    elif arguments[:1] == ["-e"] and len(arguments) >= 2:
        # As binutils' addr2line takes them.
        for place in lines(arguments[1], [int(address, 16) for address in arguments[2:]]):
            print(place)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
