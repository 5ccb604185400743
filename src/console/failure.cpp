// The failure report, the same on every platform: its form, its room and its
// storage, and the end of the run. The platform walks the call chain, tells
// file addresses and looks up source lines.
#include "failure.h"

#include <array>
#include <numeric>
#include <span>
#include <string_view>

#include "platform.h"
#include "smalltext.h"

namespace {

// The report's texts around its numbers and source paths.
constexpr std::string_view HEADING = "Runtime error ";
constexpr std::string_view HEADINGPLACE = " at $";
constexpr std::string_view FRAMESTART = "  $";
constexpr std::string_view SOURCENUMBER = " line ";
constexpr std::string_view SOURCEPATH = " of ";

// The longest line break of the platforms, CR LF; a report's longest lines
// follow from it.
constexpr std::size_t LONGESTBREAK = 2;
constexpr std::size_t LONGESTHEADER = HEADING.size() + DECIMALDIGITS +
                                      HEADINGPLACE.size() + ADDRESSDIGITS +
                                      LONGESTBREAK;
constexpr std::size_t LONGESTFRAME =
    FRAMESTART.size() + ADDRESSDIGITS + SOURCENUMBER.size() + DECIMALDIGITS +
    SOURCEPATH.size() + REPORTPATHLENGTH + LONGESTBREAK;
static_assert(REPORTCAPACITY >=
                  LONGESTHEADER + REPORTFRAMES * LONGESTFRAME + LONGESTBREAK,
              "every frame of a report shows a source path of "
              "REPORTPATHLENGTH bytes");

// The report's storage, held from the start: when memory has run out, none
// may be had, and the stack may be short too.
std::array<std::uintptr_t, REPORTFRAMES> REPORTEDFRAMES{};
std::array<SOURCELINE, REPORTFRAMES> REPORTEDLINES{};
SMALLTEXT<REPORTCAPACITY> REPORT;

// The bytes of all the PIECES together.
template <std::size_t COUNT>
std::size_t TOTALSIZE(
    const std::array<std::string_view, COUNT>& PIECES) noexcept {
  return std::accumulate(PIECES.begin(), PIECES.end(), std::size_t{0},
                         [](std::size_t TOTAL, std::string_view PIECE) {
                           return TOTAL + PIECE.size();
                         });
}

}  // namespace

void FAILRUN(std::uint32_t CODE, const void* PLACE) noexcept {
  const std::uintptr_t ADDRESS =
      CODEADDRESS(reinterpret_cast<std::uintptr_t>(PLACE));
  std::size_t FRAMECOUNT = CALLCHAIN(ADDRESS, REPORTEDFRAMES);
  // A chain that cannot be walked still shows the failing place.
  if (FRAMECOUNT == 0) {
    REPORTEDFRAMES[0] = ADDRESS;
    FRAMECOUNT = 1;
  }
  const auto FRAMES = std::span(REPORTEDFRAMES).first(FRAMECOUNT);
  const auto LINES = std::span(REPORTEDLINES).first(FRAMECOUNT);
  FINDSOURCELINES(FRAMES, LINES);

  PUT(REPORT, HEADING);
  PUT(REPORT, VIEW(TODECIMAL(CODE)));
  PUT(REPORT, HEADINGPLACE);
  PUT(REPORT, VIEW(TOHEX(FILEADDRESS(ADDRESS))));
  PUT(REPORT, LINEBREAKBYTES);
  // A frame's line without its source: what each frame still to come needs
  // of the report's room, whatever the paths of the sources before it.
  const std::size_t FRAMELINE =
      FRAMESTART.size() + ADDRESSDIGITS + LINEBREAKBYTES.size();
  for (std::size_t FRAME = 0; FRAME < FRAMECOUNT; ++FRAME) {
    PUT(REPORT, FRAMESTART);
    PUT(REPORT, VIEW(TOHEX(FILEADDRESS(FRAMES[FRAME]))));
    const SOURCELINE& SOURCE = LINES[FRAME];
    const auto LINENUMERAL = TODECIMAL(SOURCE.NUMBER);
    const std::array<std::string_view, 4> SOURCETEXT{
        SOURCENUMBER, VIEW(LINENUMERAL), SOURCEPATH, SOURCE.PATH};
    // This frame's line break, the frames still to come and the empty line.
    const std::size_t STILLNEEDED =
        (FRAMECOUNT - FRAME - 1) * FRAMELINE + 2 * LINEBREAKBYTES.size();
    // A source that would leave the report no room for its form is left out.
    if (SOURCE.NUMBER != 0 &&
        TOTALSIZE(SOURCETEXT) + STILLNEEDED <= ROOMLEFT(REPORT)) {
      for (const std::string_view PIECE : SOURCETEXT) {
        PUT(REPORT, PIECE);
      }
    }
    PUT(REPORT, LINEBREAKBYTES);
  }
  PUT(REPORT, LINEBREAKBYTES);
  WRITEERROR(VIEW(REPORT));
  ENDPROCESS(CODE);
}
