/*
 * Decodes percent-encoded header values. read_header looks the name up exactly as given, screens
 * the raw characters, then lets percent_decode turn escapes into bytes and check the result.
 */
#include "header_decode.h"

#include "utf8.h"

namespace ambarlis {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool is_header_text(const std::string& value) {
  for (unsigned char c : value) {
    if (c != '\t' && (c < 0x20 || c > 0x7e)) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> percent_decode(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%' || i + 2 >= text.size()) {  // a lone trailing escape stays literal
      out.push_back(text[i]);
      continue;
    }
    int high = hex_value(text[i + 1]);
    int low = hex_value(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    // "%41" gives 4 * 16 + 1 = 65, the letter A.
    out.push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  // Checked on the whole result, since one character may span several escapes, as in "%C3%A9".
  if (!is_valid_utf8(out)) return std::nullopt;
  return out;
}

HeaderValue read_header(const std::map<std::string, std::string>& headers,
                        const std::string& name) {
  auto it = headers.find(name);
  if (it == headers.end() || !is_header_text(it->second)) return {};
  auto decoded = percent_decode(it->second);
  if (!decoded) return {std::nullopt, HeaderProblem::bad_encoding};
  // The problem field carries no meaning once a value is set.
  return {std::move(decoded), HeaderProblem::missing};
}

}  // namespace ambarlis
