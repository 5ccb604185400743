// What every table of cases shares: a case is a struct whose NAME names it,
// both as its test's name and when GoogleTest shows the case. A file brings
// both in with "using CASES::PrintTo;" and passes CASES::CASENAME to
// INSTANTIATE_TEST_SUITE_P.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace CASES {

// Shows a case by its name, in place of its bytes.
template <typename CASETYPE>
requires requires(const CASETYPE& SHOWN) { SHOWN.NAME; }
void PrintTo(const CASETYPE& SHOWN, std::ostream* STREAM) {
  *STREAM << SHOWN.NAME;
}

// The name of the test of a case: the case's own.
template <typename CASETYPE>
std::string CASENAME(const testing::TestParamInfo<CASETYPE>& INFO) {
  return INFO.param.NAME;
}

}  // namespace CASES
