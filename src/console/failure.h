// How the console ends a run that has failed: the codes of its own failures,
// and the failure report on standard error, its bounds and its writing.
#pragma once

#include <cstddef>
#include <cstdint>

// The code of a write to standard output that could not deliver all of its
// bytes, whatever the reason.
inline constexpr std::uint32_t WRITEFAILED = 101;

// The code of memory running out while an answer is stored.
inline constexpr std::uint32_t OUTOFMEMORY = 203;

// A failure report shows at most this many frames of the call chain, from the
// failing place outward.
inline constexpr std::size_t REPORTFRAMES = 10;

// The report's room in bytes: its header, its frames (REPORTFRAMES at most)
// and the empty line always fit, and so does the source line of every frame
// whose path is at most REPORTPATHLENGTH bytes; a longer path is shown where
// the rest of the report still fits.
inline constexpr std::size_t REPORTCAPACITY = 8192;

// The longest source path that the report's room holds for every frame.
inline constexpr std::size_t REPORTPATHLENGTH = 512;

// Reports the failure CODE of the console operation called at PLACE on
// standard error and ends the process with CODE. The report names PLACE and
// the call chain from there outward to main; where the chain cannot be
// walked, PLACE alone. It takes no memory and little stack: its storage is
// held from the start.
[[noreturn]] void FAILRUN(std::uint32_t CODE, const void* PLACE) noexcept;
