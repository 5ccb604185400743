# Copies the compile commands at IN to OUT without the options of GCC's that
# clang does not know, for clang-tidy: cmake -DIN=... -DOUT=... -P this file.
file(READ ${IN} COMMANDS)
string(REPLACE " -fno-reorder-blocks-and-partition" "" COMMANDS "${COMMANDS}")
file(WRITE ${OUT} "${COMMANDS}")
