#!/usr/bin/python3
"""What the installed program's failure reports can show here, told from the
files that are there, not from the names of the packages that bring them
(libdw1 is libdw1t64 from trixie on, and a system may have either).

  installed.py soname PROGRAM   prints the soname of the libdw that PROGRAM
                                loads for source lines
  installed.py lines PROGRAM    says whether PROGRAM's reports name source
                                lines here, and exits 0 where they do: its
                                debug file, named by its build ID under
                                /usr/lib/debug/.build-id, is there, and the
                                libdw that it loads loads
"""

import ctypes
import os
import re
import struct
import sys

DEBUG_ROOT = "/usr/lib/debug/.build-id"


def soname(data):
    """The one soname of libdw that the program file DATA names."""
    found = set(re.findall(rb"libdw\.so\.[0-9]+", data))
    if len(found) != 1:
        sys.exit("the program names not exactly one soname of libdw: %s" % sorted(found))
    return found.pop().decode()


def build_id(data):
    """The build ID of the ELF file DATA, in hexadecimal, from its GNU build
    ID note, which a program segment of notes holds."""
    if data[:4] != b"\x7fELF":
        sys.exit("the program is no ELF file")
    wide, order = data[4] == 2, "<" if data[5] == 1 else ">"
    if wide:
        table, size, count = struct.unpack_from(order + "Q14xHH", data, 0x20)
        layout, fields = order + "I4xQ16xQ8xQ", ("type", "offset", "filesz", "align")
    else:
        table, size, count = struct.unpack_from(order + "I10xHH", data, 0x1C)
        layout, fields = order + "II8xI8xI", ("type", "offset", "filesz", "align")
    for index in range(count):
        segment = dict(zip(fields, struct.unpack_from(layout, data, table + index * size)))
        if segment["type"] != 4:  # PT_NOTE
            continue
        # Notes of a segment aligned to 8 are padded to 8, others to 4.
        align = 8 if segment["align"] == 8 else 4
        place, end = segment["offset"], segment["offset"] + segment["filesz"]
        while place + 12 <= end:
            name_size, desc_size, kind = struct.unpack_from(order + "III", data, place)
            name_start = place + 12
            desc_start = name_start + -(-name_size // align) * align
            if kind == 3 and data[name_start:name_start + name_size] == b"GNU\0":
                return data[desc_start:desc_start + desc_size].hex()
            place = desc_start + -(-desc_size // align) * align
    sys.exit("the program has no build ID")


def loads(name):
    try:
        ctypes.CDLL(name)
    except OSError:
        return False
    return True


def main(arguments):
    if len(arguments) != 2 or arguments[0] not in ("soname", "lines"):
        sys.exit(__doc__)
    with open(arguments[1], "rb") as program:
        data = program.read()
    library = soname(data)
    if arguments[0] == "soname":
        print(library)
        return 0
    identity = build_id(data)
    debug_file = os.path.join(DEBUG_ROOT, identity[:2], identity[2:] + ".debug")
    debug = os.path.exists(debug_file)
    dw = loads(library)
    print("%s %s, and %s %s: reports %s" % (
        debug_file, "is there" if debug else "is missing",
        library, "loads" if dw else "does not load",
        "name source lines" if debug and dw else "show addresses only"))
    return 0 if debug and dw else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
