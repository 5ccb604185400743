// The file addresses of a failure report on Windows: the program file's own
// PE header, read at the start, and the loaded image that holds an address
// (RtlPcToFileHeader).
#include <windows.h>

#include <array>
#include <cstring>

#include "platform.h"

namespace {

// The image base that the program file at MODULE asks for, or 0 when it
// cannot be read. In memory the loader writes the base that it chose over the
// header's, so the header is read from the file.
std::uintptr_t PREFERREDBASE(HMODULE MODULE) noexcept {
  static std::array<wchar_t, 32768> PATH{};
  const DWORD LENGTH = GetModuleFileNameW(MODULE, PATH.data(), PATH.size());
  if (LENGTH == 0 || LENGTH >= PATH.size()) {
    return 0;
  }
  HANDLE PROGRAMFILE =
      CreateFileW(PATH.data(), GENERIC_READ,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (PROGRAMFILE == INVALID_HANDLE_VALUE) {
    return 0;
  }
  std::array<char, 4096> HEADERS{};
  DWORD RECEIVED = 0;
  const bool READ = ReadFile(PROGRAMFILE, HEADERS.data(), HEADERS.size(),
                             &RECEIVED, nullptr) != FALSE;
  CloseHandle(PROGRAMFILE);
  IMAGE_DOS_HEADER DOSHEADER{};
  if (!READ || RECEIVED < sizeof DOSHEADER) {
    return 0;
  }
  std::memcpy(&DOSHEADER, HEADERS.data(), sizeof DOSHEADER);
  IMAGE_NT_HEADERS64 NTHEADERS{};
  const auto OFFSET = static_cast<std::size_t>(DOSHEADER.e_lfanew);
  if (DOSHEADER.e_magic != IMAGE_DOS_SIGNATURE || DOSHEADER.e_lfanew < 0 ||
      OFFSET > RECEIVED || RECEIVED - OFFSET < sizeof NTHEADERS) {
    return 0;
  }
  std::memcpy(&NTHEADERS, HEADERS.data() + OFFSET, sizeof NTHEADERS);
  if (NTHEADERS.Signature != IMAGE_NT_SIGNATURE ||
      NTHEADERS.OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR64_MAGIC) {
    return 0;
  }
  return NTHEADERS.OptionalHeader.ImageBase;
}

// The program as loaded, and the image base that its file asks for: 0 when
// the file could not be read.
HMODULE PROGRAMIMAGE = nullptr;
std::uintptr_t PROGRAMFILEBASE = 0;

}  // namespace

void PREPAREFILEADDRESSES() noexcept {
  // The program file is read now: opening it takes memory of the system's
  // (the path that CreateFileW converts), which a report written for want of
  // memory may not find. The module is the one that holds this code: the
  // program, into which the console is linked (or, in a test, a DLL of this
  // file).
  HMODULE HOLDER = nullptr;
  PROGRAMIMAGE =
      GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                             GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&PREPAREFILEADDRESSES),
                         &HOLDER) != FALSE
          ? HOLDER
          : nullptr;
  PROGRAMFILEBASE = PROGRAMIMAGE == nullptr ? 0 : PREFERREDBASE(PROGRAMIMAGE);
}

std::uintptr_t FILEADDRESS(std::uintptr_t RUNNINGADDRESS) noexcept {
  // Every frame of a report lies in the program itself, whose file was read
  // at the start; an address anywhere else is left as it is.
  void* BASE = nullptr;
  // The address is only looked up, never followed.
  void* const CODE =
      reinterpret_cast<void*>(RUNNINGADDRESS);  // NOLINT(*-no-int-to-ptr)
  if (PROGRAMFILEBASE == 0 || RtlPcToFileHeader(CODE, &BASE) == nullptr ||
      BASE != PROGRAMIMAGE) {
    return RUNNINGADDRESS;
  }
  return RUNNINGADDRESS - reinterpret_cast<std::uintptr_t>(BASE) +
         PROGRAMFILEBASE;
}
