// A report's addresses are those of the module's file, wherever the loader
// put the module: two copies of one DLL, loaded at two bases, give the same
// address for the same code.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <string>

namespace {

using ASKER = std::uintptr_t (*)();

TEST(FILEADDRESS, IsTheSameForTwoCopiesOfOneModuleAtTwoBases) {
  std::wstring FOLDER(MAX_PATH, L'\0');
  FOLDER.resize(GetModuleFileNameW(nullptr, FOLDER.data(), MAX_PATH));
  FOLDER.erase(FOLDER.find_last_of(L'\\') + 1);
  const std::wstring FIRST = FOLDER + L"relocatable.dll";
  const std::wstring SECOND = FOLDER + L"relocatable-" +
                              std::to_wstring(GetCurrentProcessId()) + L".dll";
  ASSERT_NE(CopyFileW(FIRST.c_str(), SECOND.c_str(), FALSE), FALSE);
  HMODULE ONE = LoadLibraryW(FIRST.c_str());
  HMODULE TWO = LoadLibraryW(SECOND.c_str());
  ASSERT_NE(ONE, nullptr);
  ASSERT_NE(TWO, nullptr);
  EXPECT_NE(ONE, TWO) << "the second copy was not loaded elsewhere";
  const auto ASKONE =
      reinterpret_cast<ASKER>(GetProcAddress(ONE, "FILEADDRESSOFENTRY"));
  const auto ASKTWO =
      reinterpret_cast<ASKER>(GetProcAddress(TWO, "FILEADDRESSOFENTRY"));
  ASSERT_NE(ASKONE, nullptr);
  ASSERT_NE(ASKTWO, nullptr);
  EXPECT_EQ(ASKONE(), ASKTWO());
  FreeLibrary(TWO);
  FreeLibrary(ONE);
  DeleteFileW(SECOND.c_str());
}

}  // namespace
