// How an invoke call on the app:// scheme maps onto the dispatcher and back.
//
// Nothing here touches GTK or WebKit, so the mapping can be reasoned about (and
// reused by another platform's web view) apart from the scheme plumbing.
// Thread rules: every function is pure and may be called from any thread.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "dispatcher.h"

namespace ambarlis {

inline constexpr std::string_view invoke_prefix = "/invoke/";

// Bodies above this size are refused before anything is read.
inline constexpr std::size_t max_invoke_body = std::size_t{1} << 30;

// What goes back over the scheme: a status, its content type and the bytes.
struct WireReply {
  int status = 200;
  std::string content_type;
  std::string body;
};

// The command named by "/invoke/<command>", or nothing when the path is not an
// invoke path or the name holds anything but lower-case letters, digits and "_".
std::optional<std::string> invoke_command(std::string_view path);

// The value of "x-body-length" when present and a plain decimal number;
// std::nullopt when absent; a malformed value gives an error sentence.
std::variant<std::optional<std::size_t>, std::string> declared_body_length(
    const std::map<std::string, std::string>& headers);

// Builds the dispatcher's request: a JSON body when the content type says
// application/json, the raw bytes otherwise. A JSON body that does not parse
// gives an error sentence instead.
std::variant<Request, std::string> build_request(std::string command,
                                                 std::map<std::string, std::string> headers,
                                                 std::string body);

WireReply to_wire(Reply reply);

// A failure of the transport itself (bad request, missing asset, ...).
WireReply wire_error(int status, std::string message);

}  // namespace ambarlis
