// Shared fixtures: a fresh temporary folder per test and a dispatcher to talk to.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "dispatcher.h"

namespace ambarlis::testing {

// A temporary folder removed when the test ends.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// The outcome of one command, as the page would see it.
struct Outcome {
  Reply reply;
  bool ok() const { return reply.kind != Reply::Kind::error; }
  nlohmann::json json() const { return nlohmann::json::parse(reply.body); }
  const std::string& message() const { return reply.body; }
};

class CommandTest : public ::testing::Test {
 protected:
  CommandTest();

  Outcome call(const std::string& command, nlohmann::json args = nlohmann::json::object());
  Outcome call_raw(const std::string& command, const std::string& body,
                   std::map<std::string, std::string> headers);
  // A call that must succeed; returns its JSON result.
  nlohmann::json must(const std::string& command, nlohmann::json args = nlohmann::json::object());

  std::filesystem::path recovery_dir() const { return data_dir_ / "belum-disimpan"; }
  void restart(std::vector<std::string> args = {});

  TempDir temp_;
  std::filesystem::path data_dir_;
  std::unique_ptr<Dispatcher> dispatcher_;
};

// Runs raw SQL against a file outside the program (to plant or inspect data).
void sql(const std::filesystem::path& file, const std::string& statements);
std::string sql_value(const std::filesystem::path& file, const std::string& query);

void write_text(const std::filesystem::path& file, const std::string& text);

}  // namespace ambarlis::testing
