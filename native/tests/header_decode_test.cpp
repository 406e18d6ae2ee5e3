/*
 * Pins down how header values are decoded, using tables of inputs and expected results.
 * percent_decode is tested alone, where an empty optional means refusal; read_header is then
 * tested on a map of headers, where a refusal also carries a reason. The two meet in the last
 * check, where a header that is present but badly encoded gets a different reason from a missing
 * one.
 */
#include "header_decode.h"

#include <gtest/gtest.h>

using namespace ambarlis;

TEST(HeaderDecode, PercentDecodingRules) {
  struct Case {
    std::string raw;
    std::optional<std::string> decoded;
  };
  const Case cases[] = {
      {"legacy.idb.foto", "legacy.idb.foto"},
      {"a%2", "a%2"},                 // fewer than two characters after % stay literal
      {"a%", "a%"},
      {"%25", "%"},
      {"Laporan%20Akhir%20%C3%A9.xlsx", "Laporan Akhir \xC3\xA9.xlsx"},
      {"%2Fhome%2Fx", "/home/x"},
      {"a%zz", std::nullopt},         // two non-hex characters
      {"a%2g", std::nullopt},
      {"%FF", std::nullopt},          // decodes to invalid UTF-8
      {"%C0%AF", std::nullopt},       // overlong
      {"%ED%A0%80", std::nullopt},    // surrogate
      {"%F0%9F%98%80", "\xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) EXPECT_EQ(percent_decode(c.raw), c.decoded) << c.raw;
}

TEST(HeaderDecode, HeaderMustBePresentAndPlainAscii) {
  const std::map<std::string, std::string> headers = {
      {"x-ns", "bim"}, {"x-tab", "a\tb"}, {"x-raw", "caf\xC3\xA9"}, {"x-ctl", "a\x01"},
      {"x-bad", "%zz"}};
  EXPECT_EQ(read_header(headers, "x-ns").value, "bim");
  EXPECT_EQ(read_header(headers, "x-tab").value, "a\tb");
  // x-key is absent from the map, while the other two are present but hold a non-ASCII byte or a
  // control character. All three report the same problem.
  for (const char* name : {"x-key", "x-raw", "x-ctl"}) {
    auto h = read_header(headers, name);
    EXPECT_FALSE(h.value) << name;
    EXPECT_EQ(h.problem, HeaderProblem::missing) << name;
  }
  EXPECT_EQ(read_header(headers, "x-bad").problem, HeaderProblem::bad_encoding);
}
