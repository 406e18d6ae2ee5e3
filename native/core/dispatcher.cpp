/*
 * Maps a command name to a handler, runs it and turns its result or exception into a Reply.
 * dispatch finds the name in command_table, makes a ProjectCommands over the shared session and
 * calls the handler, which reads typed arguments from the request through the helper functions.
 * These throw ArgumentError on bad input, before the handler calls the command itself. dispatch
 * takes no lock of its own, although the transport's pool may run several calls at once.
 */
#include "dispatcher.h"

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <unordered_map>

#include "file_transfer.h"
#include "header_decode.h"
#include "project_commands.h"
#include "recent_list.h"
#include "startup.h"
#include "user_error.h"

namespace ambarlis {
namespace {

using nlohmann::json;

// A missing or mistyped argument, refused before the command runs.
struct ArgumentError : UserError {
  using UserError::UserError;
};

constexpr const char* broken_message = "Status aplikasi rusak, mulai ulang aplikasi.";
constexpr const char* internal_message = "Terjadi kesalahan internal pada aplikasi.";

// Returns a reference into request.args, valid as long as the request is. A raw body and the null
// left by an empty JSON body are both refused, as neither is an object. Arguments the command does
// not ask for are ignored.
const json& argument(const Request& request, const char* name) {
  if (request.body != Request::Body::json || !request.args.is_object()) {
    throw ArgumentError("Argumen perintah " + request.command + " harus berupa objek JSON.");
  }
  auto it = request.args.find(name);
  if (it == request.args.end()) {
    throw ArgumentError("Argumen " + std::string(name) + " tidak ada.");
  }
  return *it;
}

std::string string_argument(const Request& request, const char* name) {
  const json& value = argument(request, name);
  if (!value.is_string()) throw ArgumentError("Argumen " + std::string(name) + " harus berupa teks.");
  return value.get<std::string>();
}

// Nothing is converted: 1 or "true" is refused.
bool bool_argument(const Request& request, const char* name) {
  const json& value = argument(request, name);
  if (!value.is_boolean()) {
    throw ArgumentError("Argumen " + std::string(name) + " harus berupa true atau false.");
  }
  return value.get<bool>();
}

// Checks and copies the whole list before project_put passes it on, so one bad entry refuses them
// all. An entry with "value": null comes out without a value, while one that leaves "value" out is
// an error, so a forgotten field is not taken for null.
std::vector<PutEntry> put_entries(const Request& request) {
  const json& list = argument(request, "entries");
  if (!list.is_array()) throw ArgumentError("Argumen entries harus berupa daftar.");
  std::vector<PutEntry> entries;
  entries.reserve(list.size());
  for (const json& item : list) {
    // contains has to come before the index, because operator[] on a const json object requires
    // the key to exist.
    if (!item.is_object() || !item.contains("ns") || !item["ns"].is_string() ||
        !item.contains("key") || !item["key"].is_string()) {
      throw ArgumentError("Setiap entri harus memiliki ns dan key berupa teks.");
    }
    PutEntry entry{item["ns"].get_ref<const std::string&>(),
                   item["key"].get_ref<const std::string&>(), std::nullopt};
    auto value = item.find("value");
    if (value != item.end() && value->is_string()) {
      entry.value = value->get_ref<const std::string&>();
    } else if (value == item.end() || !value->is_null()) {
      throw ArgumentError("Nilai entri harus berupa teks atau null.");
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

// Each entry is an array of exactly two strings, such as ["k", "v"]. Order and repeated keys are
// passed on as sent.
std::vector<KeyValue> pair_entries(const Request& request) {
  const json& list = argument(request, "entries");
  if (!list.is_array()) throw ArgumentError("Argumen entries harus berupa daftar.");
  std::vector<KeyValue> entries;
  entries.reserve(list.size());
  for (const json& item : list) {
    if (!item.is_array() || item.size() != 2 || !item[0].is_string() || !item[1].is_string()) {
      throw ArgumentError("Setiap entri harus berupa pasangan [kunci, nilai] berupa teks.");
    }
    entries.emplace_back(item[0].get_ref<const std::string&>(), item[1].get_ref<const std::string&>());
  }
  return entries;
}

// Used for blobs, whose body is taken up by the raw bytes, so ns and key travel in headers. Bad
// encoding gets its own message; any other failure is reported as a missing header.
std::string blob_header(const Request& request, const char* name) {
  HeaderValue header = read_header(request.headers, name);
  if (header.value) return *header.value;
  if (header.problem == HeaderProblem::bad_encoding) throw ArgumentError("Nama file tidak valid.");
  throw ArgumentError("Header " + std::string(name) + " tidak ada.");
}

using Handler = std::function<Reply(const Request&, ProjectCommands&, const StartupContext&,
                                    Session&)>;

struct Command {
  Handler run;
  // Which message a broken session gives: data commands name the problem.
  bool data_command;
};

Reply null_reply() { return Reply::json(nullptr); }

// The table is built on the first call, and C++ makes threads that arrive together wait for that
// one initialisation. Afterwards it is only read. The handlers capture nothing and get their state
// as parameters.
const std::unordered_map<std::string, Command>& command_table() {
  static const std::unordered_map<std::string, Command> table = {
      {"app_startup",
       {[](const Request&, ProjectCommands&, const StartupContext& context, Session& session) {
          return Reply::json(app_startup(context.data_dir, context.args, session));
        },
        false}},
      {"project_new",
       {[](const Request&, ProjectCommands& commands, const StartupContext&, Session&) {
          return Reply::json(commands.project_new().to_json());
        },
        false}},
      {"project_open",
       {[](const Request& request, ProjectCommands& commands, const StartupContext&, Session&) {
          return Reply::json(commands.project_open(string_argument(request, "path")).to_json());
        },
        false}},
      {"project_save_as",
       {[](const Request& request, ProjectCommands& commands, const StartupContext&, Session&) {
          return Reply::json(commands.project_save_as(string_argument(request, "path")).to_json());
        },
        false}},
      {"project_close",
       {[](const Request& request, ProjectCommands& commands, const StartupContext&, Session&) {
          commands.project_close(bool_argument(request, "discard"));
          return null_reply();
        },
        false}},
      {"project_info",
       {[](const Request&, ProjectCommands& commands, const StartupContext&, Session&) {
          // Having no info is a normal answer, sent as JSON null and not as an error.
          auto info = commands.info();
          return info ? Reply::json(info->to_json()) : null_reply();
        },
        false}},
      {"project_entries",
       {[](const Request& request, ProjectCommands& commands, const StartupContext&, Session&) {
          // entries_json returns text that goes out as it is, without another parse and dump.
          return Reply::json_text(commands.entries_json(string_argument(request, "prefix")));
        },
        true}},
      {"project_put",
       {[](const Request& request, ProjectCommands& commands, const StartupContext&, Session&) {
          commands.put(put_entries(request));
          return null_reply();
        },
        true}},
      {"project_replace_ns",
       {[](const Request& request, ProjectCommands& commands, const StartupContext&, Session&) {
          // Read in its own statement so that ns is checked before entries. As two arguments of
          // one call their order would be unspecified, and so would the error shown when both are
          // bad.
          std::string ns = string_argument(request, "ns");
          commands.replace_ns(ns, pair_entries(request));
          return null_reply();
        },
        true}},
      {"project_set_title",
       {[](const Request& request, ProjectCommands& commands, const StartupContext&, Session&) {
          commands.set_title(string_argument(request, "title"));
          return null_reply();
        },
        true}},
      {"recovery_discard",
       {[](const Request& request, ProjectCommands&, const StartupContext& context, Session&) {
          recovery_discard(context.data_dir, string_argument(request, "path"));
          return null_reply();
        },
        false}},
      {"recent_remove",
       {[](const Request& request, ProjectCommands&, const StartupContext& context, Session&) {
          remove_recent(context.data_dir, string_argument(request, "path"));
          return null_reply();
        },
        false}},
      {"project_put_blob",
       {[](const Request& request, ProjectCommands& commands, const StartupContext&, Session&) {
          std::string ns = blob_header(request, "x-ns");
          std::string key = blob_header(request, "x-key");
          std::optional<std::string> data;
          // An empty raw body gives an empty string, while a JSON body leaves data unset, so
          // put_blob can tell the two apart.
          if (request.body == Request::Body::raw) data = request.raw;
          commands.put_blob(ns, key, data);
          return null_reply();
        },
        true}},
      {"project_get_blob",
       {[](const Request& request, ProjectCommands& commands, const StartupContext&, Session&) {
          // Read first for the same reason as in project_replace_ns.
          std::string ns = string_argument(request, "ns");
          return Reply::bytes(commands.get_blob(ns, string_argument(request, "key")));
        },
        true}},
      {"read_file_bytes",
       {[](const Request& request, ProjectCommands&, const StartupContext&, Session&) {
          return Reply::bytes(read_file_bytes(string_argument(request, "path")));
        },
        false}},
      {"export_write",
       {[](const Request& request, ProjectCommands&, const StartupContext&, Session&) {
          // build_request leaves raw unfilled for a JSON body, so without this check such a call
          // would export empty data.
          if (request.body != Request::Body::raw) throw ArgumentError("Data ekspor tidak valid.");
          export_write(request.raw, request.headers);
          return null_reply();
        },
        false}},
  };
  return table;
}

}  // namespace

// dump throws on text that is not valid UTF-8. Handlers call this inside dispatch's try block, so
// the page then gets the internal error message.
Reply Reply::json(const nlohmann::ordered_json& value) { return {Kind::json, value.dump()}; }
Reply Reply::json_text(std::string text) { return {Kind::json, std::move(text)}; }
Reply Reply::bytes(std::string data) { return {Kind::bytes, std::move(data)}; }
Reply Reply::error(std::string message) { return {Kind::error, std::move(message)}; }

Dispatcher::Dispatcher(StartupContext context) : context_(std::move(context)) {}

bool Dispatcher::is_command(const std::string& name) { return command_table().count(name) > 0; }

Reply Dispatcher::dispatch(const Request& request) {
  const auto& table = command_table();
  auto it = table.find(request.command);
  // invoke_command checks only how a name is spelled, so an unknown one such as "foo" gets this
  // far and leaves through to_wire with status 500.
  if (it == table.end()) return Reply::error("Perintah tidak dikenal: " + request.command);
  const Command& command = it->second;
  // Made anew for each call; session_ is what lasts between commands.
  ProjectCommands commands(session_, context_.data_dir);
  try {
    return command.run(request, commands, context_, session_);
  } catch (const SessionBroken&) {
    // On a broken session project_put gives broken_message, while project_open, marked false in
    // the table, gives internal_message.
    return Reply::error(command.data_command ? broken_message : internal_message);
  } catch (const std::filesystem::filesystem_error& error) {
    // Sends only the system's text for the code, such as "Permission denied"; what() may also
    // contain the paths.
    return Reply::error(error.code().message());
  } catch (const std::bad_alloc&) {
    return Reply::error("Memori tidak cukup untuk menjalankan perintah ini.");
  } catch (const UserError& error) {
    return Reply::error(error.what());
  } catch (...) {
    // Catches whatever else a handler throws. run_job has no catch of its own, so an exception
    // passing this point would escape from a pool thread.
    return Reply::error(internal_message);
  }
}

}  // namespace ambarlis
