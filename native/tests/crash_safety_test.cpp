// A writer killed with SIGKILL at random moments never leaves a damaged file
// and never loses a write it had reported as done.
//
// The child applies a deterministic sequence of commands (from a seed) and
// reports each acknowledged one on a pipe. After the kill, the file must equal
// the model after the acknowledged commands, or after one more (the command in
// flight may have committed before its acknowledgement was written).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <random>
#include <thread>

#include "project_file.h"
#include "test_support.h"

namespace fs = std::filesystem;
using namespace ambarlis;
using nlohmann::json;

namespace {

constexpr int kills = 200;

using Model = std::map<std::pair<std::string, std::string>, std::string>;  // (table:ns, key) -> value

struct Step {
  Request request;
  std::function<void(Model&)> apply;
};

// The n-th command of the sequence for a seed: the same on both sides of the fork.
Step make_step(std::uint64_t seed, int n) {
  std::mt19937_64 rng(seed * 1000003u + static_cast<std::uint64_t>(n));
  const std::string ns = "ns" + std::to_string(rng() % 3);
  const std::string value = "v" + std::to_string(n) + std::string(rng() % 300, 'x');
  Step step;
  switch (rng() % 3) {
    case 0: {
      json entries = json::array();
      std::vector<std::pair<std::string, std::optional<std::string>>> changes;
      for (int i = 0, count = 1 + static_cast<int>(rng() % 20); i < count; ++i) {
        std::string key = "k" + std::to_string(rng() % 40);
        bool erase = rng() % 5 == 0;
        entries.push_back({{"ns", ns}, {"key", key}, {"value", erase ? json(nullptr) : json(value + key)}});
        changes.emplace_back(key, erase ? std::nullopt : std::optional<std::string>(value + key));
      }
      step.request.command = "project_put";
      step.request.args = {{"entries", entries}};
      step.apply = [ns, changes](Model& model) {
        for (const auto& [key, v] : changes) {
          if (v) model[{"kv:" + ns, key}] = *v; else model.erase({"kv:" + ns, key});
        }
      };
      break;
    }
    case 1: {
      json entries = json::array();
      std::vector<std::pair<std::string, std::string>> rows;
      for (int i = 0, count = static_cast<int>(rng() % 10); i < count; ++i) {
        std::string key = "r" + std::to_string(i);
        entries.push_back({key, value + key});
        rows.emplace_back(key, value + key);
      }
      step.request.command = "project_replace_ns";
      step.request.args = {{"ns", ns}, {"entries", entries}};
      step.apply = [ns, rows](Model& model) {
        std::erase_if(model, [&](const auto& item) { return item.first.first == "kv:" + ns; });
        for (const auto& [key, v] : rows) model[{"kv:" + ns, key}] = v;
      };
      break;
    }
    default: {
      std::string key = "b" + std::to_string(rng() % 5);
      std::string data(static_cast<size_t>(rng() % 20000), static_cast<char>('a' + n % 26));
      step.request.command = "project_put_blob";
      step.request.body = Request::Body::raw;
      step.request.raw = data;
      step.request.headers = {{"x-ns", ns}, {"x-key", key}};
      step.apply = [ns, key, data](Model& model) { model[{"blob:" + ns, key}] = data; };
    }
  }
  return step;
}

Model model_after(std::uint64_t seed, int steps) {
  Model model;
  for (int n = 0; n < steps; ++n) make_step(seed, n).apply(model);
  return model;
}

Model read_file(Project& project) {
  Model model;
  auto rows = project.db().prepare("SELECT ns,key,value FROM kv");
  while (rows->step()) model[{"kv:" + rows->column_text(0), rows->column_text(1)}] = rows->column_text(2);
  auto blobs = project.db().prepare("SELECT ns,key,data FROM blobs");
  while (blobs->step()) model[{"blob:" + blobs->column_text(0), blobs->column_text(1)}] = blobs->column_blob(2);
  return model;
}

[[noreturn]] void run_child(const fs::path& data_dir, const fs::path& file, std::uint64_t seed, int ack_fd) {
  Dispatcher dispatcher({data_dir, {}});
  Request open;
  open.command = "project_open";
  open.args = {{"path", file.string()}};
  if (dispatcher.dispatch(open).kind == Reply::Kind::error) _exit(3);
  for (int n = 0;; ++n) {
    if (dispatcher.dispatch(make_step(seed, n).request).kind == Reply::Kind::error) _exit(4);
    int done = n + 1;
    if (write(ack_fd, &done, sizeof done) != sizeof done) _exit(5);
  }
}

}  // namespace

TEST(CrashSafety, KilledWritersNeverDamageOrLoseAcknowledgedWrites) {
  ambarlis::testing::TempDir dir;
  std::mt19937 rng(20261215);
  int total_acknowledged = 0;
  for (int round = 0; round < kills; ++round) {
    const fs::path file = dir / ("proyek-" + std::to_string(round) + ".ambarlissda");
    create_project(file);
    const std::uint64_t seed = rng();
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipe_fds[0]);
      run_child(dir / "data", file, seed, pipe_fds[1]);
    }
    close(pipe_fds[1]);
    std::this_thread::sleep_for(std::chrono::microseconds(2000 + rng() % 60000));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child ended on its own with " << WEXITSTATUS(status);
    int acknowledged = 0, done = 0;
    while (read(pipe_fds[0], &done, sizeof done) == sizeof done) acknowledged = done;
    close(pipe_fds[0]);
    total_acknowledged += acknowledged;

    // Opening read-write rolls back a hot journal left by the killed writer, as any
    // later open by the program would; only then is the file's content defined.
    auto project = open_project(file, false);
    auto check = project->db().prepare("PRAGMA integrity_check");
    ASSERT_TRUE(check->step());
    EXPECT_EQ(check->column_text(0), "ok") << "round " << round;
    check.reset();
    Model on_disk = read_file(*project);
    bool matches = on_disk == model_after(seed, acknowledged) ||
                   on_disk == model_after(seed, acknowledged + 1);
    EXPECT_TRUE(matches) << "round " << round << ": file differs from the acknowledged writes ("
                         << acknowledged << " acknowledged)";
    project.reset();
    fs::remove(file);
  }
  std::cout << "[ crash    ] " << kills << " kills, " << total_acknowledged
            << " acknowledged commands checked\n";
}
