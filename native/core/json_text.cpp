/*
 * Builds a JSON string literal by copying runs of plain text whole and breaking off just for bytes
 * that need an escape or a replacement. plain_start marks the first byte not yet copied, so a
 * break must flush up to i and then move the mark past the handled byte.
 */
#include "json_text.h"

#include "utf8.h"

namespace ambarlis {
void append_json_string(std::string& out, std::string_view text) {
  static const char hex[] = "0123456789abcdef";
  out += '"';
  size_t plain_start = 0;
  auto flush = [&](size_t end) { out.append(text.data() + plain_start, end - plain_start); };
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\' && c < 0x80) {
      ++i;
      continue;
    }
    if (c >= 0x80) {
      if (size_t length = utf8_sequence_length(text, i)) {
        i += length;
        continue;
      }
      flush(i);
      out += "\xEF\xBF\xBD";
      plain_start = ++i;
      continue;
    }
    flush(i);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        out += "\\u00";
        out += hex[c >> 4];
        out += hex[c & 15];
    }
    plain_start = ++i;
  }
  flush(text.size());
  out += '"';
}

}  // namespace ambarlis
