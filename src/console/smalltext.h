// Small texts of a fixed room, composed in place with no memory of their
// own: a line being written, a number's digits, an address, the failure
// report. Nothing here allocates or fails.
#pragma once

#include <algorithm>
#include <array>
#include <charconv>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

// Up to CAPACITY bytes, of which the first LENGTH are the text. Only those
// are ever read, so a line's storage is left as it comes rather than
// zero-filled for every line written; a text that is returned, and so
// copied, is initialised.
template <std::size_t CAPACITY>
struct SMALLTEXT {  // NOLINT(cppcoreguidelines-pro-type-member-init)
  std::array<char, CAPACITY> BYTES;
  std::size_t LENGTH = 0;
};

// The text composed so far.
template <std::size_t CAPACITY>
std::string_view VIEW(const SMALLTEXT<CAPACITY>& COMPOSED) noexcept {
  return {COMPOSED.BYTES.data(), COMPOSED.LENGTH};
}

// How many more bytes the text holds.
template <std::size_t CAPACITY>
std::size_t ROOMLEFT(const SMALLTEXT<CAPACITY>& COMPOSED) noexcept {
  return CAPACITY - COMPOSED.LENGTH;
}

// Appends as much of ADDED as fits, and drops the rest.
template <std::size_t CAPACITY>
void PUT(SMALLTEXT<CAPACITY>& COMPOSED, std::string_view ADDED) noexcept {
  const std::size_t TAKEN = std::min(ADDED.size(), ROOMLEFT(COMPOSED));
  std::memcpy(COMPOSED.BYTES.data() + COMPOSED.LENGTH, ADDED.data(), TAKEN);
  COMPOSED.LENGTH += TAKEN;
}

// The most digits of a 32-bit number in decimal.
inline constexpr std::size_t DECIMALDIGITS =
    std::numeric_limits<std::uint32_t>::digits10 + 1;

// The digits of an address as the failure report shows it (TOHEX).
inline constexpr std::size_t ADDRESSDIGITS = 16;

// A number in decimal, with a minus sign when negative: a score, a failure's
// code or a line number. Every value fits, so no digit is ever lost.
template <typename INTEGER>
requires std::same_as<INTEGER, std::int32_t> ||
    std::same_as<INTEGER, std::uint32_t>
auto TODECIMAL(INTEGER VALUE) noexcept {
  SMALLTEXT<DECIMALDIGITS + 1> NUMERAL{};  // and a minus sign
  const std::to_chars_result CONVERTED = std::to_chars(
      NUMERAL.BYTES.data(), NUMERAL.BYTES.data() + NUMERAL.BYTES.size(), VALUE);
  NUMERAL.LENGTH =
      static_cast<std::size_t>(CONVERTED.ptr - NUMERAL.BYTES.data());
  return NUMERAL;
}

// An address as the failure report shows it: ADDRESSDIGITS upper-case
// hexadecimal digits, leading zeros included.
inline SMALLTEXT<ADDRESSDIGITS> TOHEX(std::uintptr_t ADDRESS) noexcept {
  SMALLTEXT<ADDRESSDIGITS> DIGITS;
  for (std::size_t POSITION = DIGITS.BYTES.size(); POSITION-- > 0;) {
    DIGITS.BYTES[POSITION] = "0123456789ABCDEF"[ADDRESS % 16];
    ADDRESS /= 16;
  }
  DIGITS.LENGTH = DIGITS.BYTES.size();
  return DIGITS;
}
