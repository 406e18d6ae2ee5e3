/*
 * Turns the path, headers and body of an invoke call into a dispatcher Request, and the
 * dispatcher's Reply into a status, content type and bytes. A call goes through invoke_command,
 * declared_body_length and build_request in that order; to_wire covers the way back. Bad input
 * comes back as an empty optional or as an error sentence in the variant, which the caller must
 * test first. Header lookups expect lower-case names.
 */
#include "window_request.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <utility>

namespace ambarlis {

namespace {

constexpr const char* text_type = "text/plain; charset=utf-8";

bool is_command_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// "Application/JSON; charset=utf-8" names JSON too: compare the media type only.
bool is_json_type(std::string_view content_type) {
  // Without a ';' the whole value is kept. "Application/JSON ; charset=utf-8" is cut to
  // "Application/JSON " and then loses its trailing space.
  auto media = content_type.substr(0, content_type.find(';'));
  while (!media.empty() && media.back() == ' ') media.remove_suffix(1);
  constexpr std::string_view json = "application/json";
  // Sizes are compared first because this form of std::equal reads as many characters from json as
  // media has.
  return media.size() == json.size() &&
         std::equal(media.begin(), media.end(), json.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == b;
         });
}

}  // namespace

std::optional<std::string> invoke_command(std::string_view path) {
  if (!path.starts_with(invoke_prefix)) return std::nullopt;
  auto name = path.substr(invoke_prefix.size());
  if (name.empty() || !std::all_of(name.begin(), name.end(), is_command_char)) return std::nullopt;
  return std::string(name);
}

std::variant<std::optional<std::size_t>, std::string> declared_body_length(
    const std::map<std::string, std::string>& headers) {
  auto it = headers.find("x-body-length");
  if (it == headers.end()) return std::optional<std::size_t>{};
  const std::string& text = it->second;
  std::size_t value = 0;
  // from_chars accepts no sign or leading space and reports overflow through ec. The end check
  // refuses trailing text: "12x" fails although 12 was read.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size())
    return std::string("Panjang data permintaan tidak valid.");
  return std::optional<std::size_t>{value};
}

std::variant<Request, std::string> build_request(std::string command,
                                                 std::map<std::string, std::string> headers,
                                                 std::string body) {
  Request request;
  request.command = std::move(command);
  auto type = headers.find("content-type");
  if (type != headers.end() && is_json_type(type->second)) {
    request.body = Request::Body::json;
    // An empty JSON body becomes null arguments, enough for commands that take none; argument() in
    // the dispatcher refuses null for the others.
    if (body.empty()) {
      request.args = nullptr;
    } else {
      request.args = nlohmann::json::parse(body, nullptr, false);
      if (request.args.is_discarded()) return std::string("Argumen perintah bukan JSON yang sah.");
    }
  } else {
    request.body = Request::Body::raw;
    request.raw = std::move(body);
  }
  // Moved last, because type points into this map.
  request.headers = std::move(headers);
  return request;
}

WireReply to_wire(Reply reply) {
  switch (reply.kind) {
    case Reply::Kind::json:
      return {200, "application/json", std::move(reply.body)};
    case Reply::Kind::bytes:
      return {200, "application/octet-stream", std::move(reply.body)};
    case Reply::Kind::error:
      break;
  }
  return wire_error(500, std::move(reply.body));
}

WireReply wire_error(int status, std::string message) {
  return {status, text_type, std::move(message)};
}

}  // namespace ambarlis
