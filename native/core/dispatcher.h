// The native command set behind one entry point.
//
// Both transports (the desktop window's app:// scheme and serve mode) build a
// Request and hand it to Dispatcher::dispatch; whatever comes back is sent to
// the page unchanged. The command table lives in dispatcher.cpp and nowhere else.
//
// Thread rules: dispatch() may be called from any thread, from several at once.
// Project commands serialise on the session lock; export_write and
// read_file_bytes take no lock.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "session.h"

namespace ambarlis {

struct Request {
  enum class Body { json, raw };

  std::string command;
  Body body = Body::json;
  // For Body::json: the parsed JSON body (an object of named arguments, or null).
  nlohmann::json args = nlohmann::json::object();
  // For Body::raw: the payload bytes.
  std::string raw;
  // Request headers with lower-case names, values exactly as received.
  std::map<std::string, std::string> headers;
};

struct Reply {
  enum class Kind { json, bytes, error };

  Kind kind = Kind::json;
  // JSON text, raw bytes, or one Indonesian sentence for the user.
  std::string body;

  static Reply json(const nlohmann::ordered_json& value);
  static Reply json_text(std::string text);  // already serialised
  static Reply bytes(std::string data);
  static Reply error(std::string message);
};

struct StartupContext {
  // Application data folder (recent list, recovery folder).
  std::filesystem::path data_dir;
  // Command-line arguments after the program name, scanned for a project file.
  std::vector<std::string> args;
};

class Dispatcher {
 public:
  explicit Dispatcher(StartupContext context);

  // Runs one command. Never throws: every failure becomes Reply::error.
  Reply dispatch(const Request& request);

  static bool is_command(const std::string& name);

  const StartupContext& context() const { return context_; }

 private:
  StartupContext context_;
  Session session_;
};

}  // namespace ambarlis
