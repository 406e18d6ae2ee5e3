// Project-file benchmarks, each printed as a ratio to a baseline measured in the same run:
//   project_put of 10,000 entries      vs a plain SQLite insert of the same rows in one transaction
//   project_entries of 10,000 entries  vs a plain SELECT of the same rows
//   project_save_as of a 200 MB project vs cp of the file
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "dispatcher.h"
#include "test_support.h"

namespace fs = std::filesystem;
using ambarlis::Dispatcher;
using ambarlis::Request;
using nlohmann::json;

namespace {

constexpr int entry_count = 10000;
// Odd on purpose of the median: the sorted times then have one middle element.
constexpr int repeats = 5;

double seconds(const std::function<void()>& work) {
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Median of several runs; `prepare` runs untimed before each.
double median(const std::function<void()>& prepare, const std::function<void()>& work) {
  std::vector<double> times;
  for (int i = 0; i < repeats; ++i) {
    prepare();
    times.push_back(seconds(work));
  }
  std::sort(times.begin(), times.end());
  // With 5 runs the index is 5 / 2 = 2: times of 9, 5, 7, 30 and 6 ms sort to 5, 6, 7, 9, 30 and
  // give 7, so one slow run does not move the result.
  return times[times.size() / 2];
}

// The command as a transport runs it: the reply text is what the page receives.
std::string dispatch(Dispatcher& dispatcher, const std::string& command, const json& args) {
  Request request;
  request.command = command;
  request.args = args;
  auto reply = dispatcher.dispatch(request);
  // A failed command ends the benchmark with status 1, so no ratio is printed for work that was
  // not done.
  if (reply.kind == ambarlis::Reply::Kind::error) {
    std::cerr << command << ": " << reply.body << "\n";
    std::exit(1);
  }
  return reply.body;
}

// For commands that reply with JSON; parsing throws on other text. Inside a timed lambda the parse
// counts towards the time, while the put and the listing are timed through dispatch and leave it
// out.
json call(Dispatcher& dispatcher, const std::string& command, const json& args) {
  return json::parse(dispatch(dispatcher, command, args));
}

std::string value_of(int i) {
  std::string value = "{\"k\":\"A.2.3.1." + std::to_string(i) + "\",\"v\":";
  // The text so far is 21 bytes for i = 0 and 24 for i = 9999; padding brings each value to
  // exactly 200. The result is not complete JSON and is handled here as plain text.
  value.resize(200, 'x');
  return value;
}

// Must yield the same namespace, keys and values as plain_insert, or the two timings would cover
// different data.
json entries_json() {
  json entries = json::array();
  for (int i = 0; i < entry_count; ++i) {
    entries.push_back({{"ns", "legacy.ls"}, {"key", "k" + std::to_string(i)}, {"value", value_of(i)}});
  }
  return entries;
}

sqlite3* open_plain(const fs::path& file) {
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  sqlite3_exec(db,
               "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;"
               "CREATE TABLE IF NOT EXISTS kv(ns TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL,"
               " updated INTEGER NOT NULL, PRIMARY KEY(ns,key)) WITHOUT ROWID;",
               nullptr, nullptr, nullptr);
  return db;
}

void plain_insert(sqlite3* db) {
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO kv(ns,key,value,updated) VALUES(?1,?2,?3,?4)", -1, &insert, nullptr);
  // One transaction around the loop means one synced commit for 10,000 rows; without it each
  // insert would commit by itself.
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  for (int i = 0; i < entry_count; ++i) {
    std::string key = "k" + std::to_string(i), value = value_of(i);
    sqlite3_bind_text(insert, 1, "legacy.ls", -1, SQLITE_STATIC);
    sqlite3_bind_text(insert, 2, key.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 3, value.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(insert, 4, 1);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_finalize(insert);
}

size_t plain_select(sqlite3* db) {
  sqlite3_stmt* select = nullptr;
  // The order is that of the primary key in a WITHOUT ROWID table, so SQLite can walk the table
  // without a separate sort.
  sqlite3_prepare_v2(db, "SELECT ns,key,value FROM kv ORDER BY ns,key", -1, &select, nullptr);
  size_t bytes = 0;
  while (sqlite3_step(select) == SQLITE_ROW) bytes += static_cast<size_t>(sqlite3_column_bytes(select, 2));
  sqlite3_finalize(select);
  return bytes;
}

void report(const std::string& name, double ours, double baseline, const std::string& against) {
  std::printf("%s: %.2f x %s (%.1f ms vs %.1f ms)\n", name.c_str(), ours / baseline, against.c_str(),
              ours * 1000, baseline * 1000);
}

}  // namespace

int main() {
  ambarlis::testing::TempDir dir;
  Dispatcher dispatcher({dir / "data", {}});
  const json info = call(dispatcher, "project_new", json::object());
  const json entries = entries_json();

  // The put's arguments are built once, as a transport would hand them over after parsing.
  const double put = median([&] { call(dispatcher, "project_replace_ns", {{"ns", "legacy.ls"}, {"entries", json::array()}}); },
                            [&] { dispatch(dispatcher, "project_put", {{"entries", entries}}); });
  sqlite3* plain = open_plain(dir / "plain.sqlite");
  // Emptied outside the clock, since the primary key would refuse the same keys a second time. The
  // last run leaves its rows in place for plain_select.
  const double raw_insert = median([&] { sqlite3_exec(plain, "DELETE FROM kv", nullptr, nullptr, nullptr); },
                                   [&] { plain_insert(plain); });
  report("project_put 10k entries", put, raw_insert, "raw sqlite insert");

  const double list = median([] {}, [&] { dispatch(dispatcher, "project_entries", {{"prefix", ""}}); });
  const double raw_select = median([] {}, [&] { plain_select(plain); });
  sqlite3_close(plain);
  report("project_entries 10k entries", list, raw_select, "plain SELECT");

  // A 200 MB project: blobs of 1 MiB each.
  {
    // One request object serves all 200 puts: the 1 MiB body stays and only the headers naming the
    // entry change. 200 x 1,048,576 is 209,715,200 bytes.
    Request blob;
    blob.command = "project_put_blob";
    blob.body = Request::Body::raw;
    blob.raw.assign(1 << 20, 'b');
    for (int i = 0; i < 200; ++i) {
      blob.headers = {{"x-ns", "bim"}, {"x-key", "ifc" + std::to_string(i)}};
      dispatcher.dispatch(blob);
    }
  }
  const std::string source = info["path"];
  int copies = 0;
  // The counter gives each run its own target, salin0 to salin4, so no run writes over an earlier
  // copy.
  const double save_as = median([] {}, [&] {
    call(dispatcher, "project_save_as", {{"path", (dir / ("salin" + std::to_string(copies++) + ".ambarlissda")).string()}});
  });
  const std::string saved = call(dispatcher, "project_info", json::object())["path"];
  int cp_runs = 0;
  const double cp = median([] {}, [&] {
    // Without sync, cp could return with data still in the page cache, and the baseline would
    // leave out disk writes.
    const std::string command = "cp '" + saved + "' '" + (dir / ("cp" + std::to_string(cp_runs++))).string() + "' && sync";
    if (std::system(command.c_str()) != 0) std::exit(1);
  });
  report("project_save_as 200 MB", save_as, cp, "cp + sync of the file");
  (void)source;
  return 0;
}
