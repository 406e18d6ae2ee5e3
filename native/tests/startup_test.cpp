// Start-up state: the recent list, the recovery folder and the command line.
#include <filesystem>
#include <fstream>

#include "project_file.h"
#include "test_support.h"

namespace fs = std::filesystem;
using ambarlis::testing::CommandTest;
using ambarlis::testing::sql;
using ambarlis::testing::write_text;
using nlohmann::json;

namespace {

// Adds helpers that plant project files by calling create_project directly, past the dispatcher. A
// planted file therefore only becomes known to the program through a command or a folder scan.
class Startup : public CommandTest {
 protected:
  // A saved project file made outside the program.
  fs::path saved_project(const std::string& name) {
    const fs::path file = temp_ / name;
    ambarlis::create_project(file);
    return file;
  }
  // An unsaved project in the recovery folder with `entries` entries.
  fs::path recovery_project(const std::string& name, int entries, std::int64_t updated) {
    const fs::path file = recovery_dir() / name;
    ambarlis::create_project(file);
    for (int i = 0; i < entries; ++i) {
      // The loop index makes the keys k0, k1 and so on, so no two rows share a key.
      sql(file, "INSERT INTO kv VALUES ('legacy.ls','k" + std::to_string(i) + "','v',1)");
    }
    // Runs after the inserts and fixes the time that recovery sorts by. An UPDATE that matches no
    // row still succeeds in SQLite, so this relies on create_project having written the 'updated'
    // key.
    sql(file, "UPDATE meta SET value='" + std::to_string(updated) + "' WHERE key='updated'");
    return file;
  }
};

}  // namespace

TEST_F(Startup, RecentListKeepsTwelveNewestFirst) {
  // Thirteen opens are one more than the list holds: p0 drops out, p12 lands at index 0 and p1 at
  // index 11.
  for (int i = 0; i < 13; ++i) {
    must("project_open", {{"path", saved_project("p" + std::to_string(i) + ".ambarlissda").string()}});
  }
  json recent = must("app_startup")["recent"];
  ASSERT_EQ(recent.size(), 12u);
  EXPECT_EQ(recent[0]["path"], (temp_ / "p12.ambarlissda").string());
  EXPECT_EQ(recent[11]["path"], (temp_ / "p1.ambarlissda").string());
  EXPECT_TRUE(recent[0]["exists"].get<bool>());

  // The file is pretty-printed with two spaces and members in order.
  std::ifstream in(data_dir_ / "recent.json");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text.substr(0, 14), "[\n  {\n    \"pat");
}

TEST_F(Startup, ReopeningByAnotherSpellingMovesTheEntryToTheFront) {
  const fs::path a = saved_project("a.ambarlissda");
  const fs::path b = saved_project("b.ambarlissda");
  must("project_open", {{"path", a.string()}});
  must("project_open", {{"path", b.string()}});
  // The path keeps its "." component, so the string differs from the first one but names the same
  // file. The list must stay at two entries and show the newest spelling.
  must("project_open", {{"path", (temp_ / "." / "a.ambarlissda").string()}});
  json recent = must("app_startup")["recent"];
  ASSERT_EQ(recent.size(), 2u);
  EXPECT_EQ(recent[0]["path"], (temp_ / "." / "a.ambarlissda").string());
  EXPECT_EQ(recent[1]["path"], b.string());
}

TEST_F(Startup, RecentRemoveComparesBytesAndMissingFilesAreFlagged) {
  const fs::path a = saved_project("Proyek.ambarlissda");
  must("project_open", {{"path", a.string()}});
  must("project_close", {{"discard", false}});
  // Differs from the listed path only in the case of one letter, so the entry must survive, even
  // where the file system ignores case.
  must("recent_remove", {{"path", (temp_ / "proyek.ambarlissda").string()}});
  EXPECT_EQ(must("app_startup")["recent"].size(), 1u);

  // Deleted behind the dispatcher's back, so the flag has to reflect the disk and not the state at
  // opening.
  fs::remove(a);
  json recent = must("app_startup")["recent"];
  ASSERT_EQ(recent.size(), 1u) << "missing files stay listed";
  EXPECT_FALSE(recent[0]["exists"].get<bool>());

  must("recent_remove", {{"path", a.string()}});
  EXPECT_EQ(must("app_startup")["recent"].size(), 0u);
}

TEST_F(Startup, DamagedRecentListReadsAsEmpty) {
  fs::create_directories(data_dir_);
  // The closing bracket is missing, so this is not valid JSON. Start-up must still succeed,
  // because must() records a failure on an error reply.
  write_text(data_dir_ / "recent.json", "[{\"path\": 1}");
  EXPECT_EQ(must("app_startup")["recent"].size(), 0u);
}

TEST_F(Startup, RecoveryListsProjectsWithDataNewestFirstAndCleansEmptyOnes) {
  fs::create_directories(recovery_dir());
  const fs::path old_one = recovery_project("proyek-1.ambarlissda", 2, 1000);
  const fs::path new_one = recovery_project("proyek-2.ambarlissda", 1, 5000);
  // Has the newest time but no entries, so it would head the list if only time counted.
  const fs::path empty = recovery_project("proyek-3.ambarlissda", 0, 9000);
  write_text(recovery_dir() / "x.AMBARLISSDA", "huruf besar");
  write_text(recovery_dir() / "rusak.ambarlissda", "bukan database sama sekali, hanya teks");
  const fs::path road = recovery_dir() / "jalan.ambarlissda";
  // A readable database with a meta table but no kv table, unlike the plain text files above.
  sql(road, "CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);"
            "INSERT INTO meta VALUES ('format','ambarlis-bm-project');");

  json recovery = must("app_startup")["recovery"];
  ASSERT_EQ(recovery.size(), 2u);
  EXPECT_EQ(recovery[0]["path"], new_one.string());
  EXPECT_EQ(recovery[1]["path"], old_one.string());
  EXPECT_TRUE(recovery[0]["untitled"].get<bool>());
  EXPECT_FALSE(fs::exists(empty));
  EXPECT_TRUE(fs::exists(recovery_dir() / "x.AMBARLISSDA"));
  // Files that cannot be read may be someone's work: kept, not listed.
  EXPECT_TRUE(fs::exists(recovery_dir() / "rusak.ambarlissda"));
  EXPECT_TRUE(fs::exists(road));
}

TEST_F(Startup, TheOpenProjectIsNotOfferedForRecovery) {
  json info = must("project_new");
  // Empty projects are left out of recovery anyway, so one entry is needed for the zero below to
  // show that being open is what excludes it.
  must("project_put", {{"entries", json::array({{{"ns", "a"}, {"key", "k"}, {"value", "v"}}})}});
  EXPECT_EQ(must("app_startup")["recovery"].size(), 0u);
  EXPECT_TRUE(fs::exists(info["path"].get<std::string>()));
}

TEST_F(Startup, OpenPathIsTheFirstExistingProjectArgument) {
  const fs::path upper = saved_project("Bendung.AMBARLISSDA");
  // A flag, a missing file, then two existing projects: the third argument must win, which also
  // shows that an upper-case extension is accepted.
  restart({"--tidak-dipakai", (temp_ / "hilang.ambarlissda").string(), upper.string(),
           saved_project("kedua.ambarlissda").string()});
  json startup = must("app_startup");
  EXPECT_EQ(startup["open_path"], upper.string());
  EXPECT_EQ(startup["version"], "2.1.0");
  restart({(temp_ / "hilang.ambarlissda").string()});
  EXPECT_TRUE(must("app_startup")["open_path"].is_null());
}

TEST_F(Startup, RecoveryDiscardOnlyInsideTheRecoveryFolder) {
  json info = must("project_new");
  // Closing without discarding leaves the file in the recovery folder, where the last steps need
  // it.
  must("project_close", {{"discard", false}});
  const fs::path saved = saved_project("simpan.ambarlissda");
  auto refused = call("recovery_discard", {{"path", saved.string()}});
  EXPECT_EQ(refused.message(), "Hanya file pemulihan yang bisa dibuang dari sini.");
  EXPECT_TRUE(fs::exists(saved));
  // The recovery folder lies two levels below temp_, so the two ".." steps lead back to
  // simpan.ambarlissda. A check on the path's leading text alone would let this through.
  auto sneaky = call("recovery_discard", {{"path", (recovery_dir() / ".." / ".." / "simpan.ambarlissda").string()}});
  EXPECT_EQ(sneaky.message(), "Hanya file pemulihan yang bisa dibuang dari sini.");
  EXPECT_TRUE(fs::exists(saved));

  must("recovery_discard", {{"path", info["path"]}});
  EXPECT_FALSE(fs::exists(info["path"].get<std::string>()));
  EXPECT_FALSE(call("recovery_discard", {{"path", info["path"]}}).ok()) << "already gone";
}
