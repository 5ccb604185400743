// A DLL of the report's address arithmetic, which fileaddress_win32_test.cpp
// loads from two files: the second copy cannot have the base of the first and
// is relocated, as the program itself never is under wine.
#include <cstdint>

#include "platform.h"

// The address of this function in this DLL's file, as a report gives it.
extern "C" __declspec(dllexport) std::uintptr_t FILEADDRESSOFENTRY() {
  PREPAREFILEADDRESSES();
  return FILEADDRESS(reinterpret_cast<std::uintptr_t>(&FILEADDRESSOFENTRY));
}
