// The project file itself: layout, identification, copy and summary.
#include <filesystem>
#include <fstream>
#include <functional>

#include "project_file.h"
#include "test_support.h"

namespace fs = std::filesystem;
using namespace ambarlis;
using ambarlis::testing::sql;
using ambarlis::testing::sql_value;
using ambarlis::testing::TempDir;

namespace {

// Returns the refusal message, or an empty string when the file opens. The handle from a
// successful open is dropped at once, so callers can open the file again. Exceptions other than
// ProjectError pass through and fail the test.
std::string open_error(const fs::path& file) {
  try {
    open_project(file, false);
  } catch (const ProjectError& error) {
    return error.what();
  }
  return "";
}

// A database with the project layout and the given meta rows (SQL VALUES list).
void plant_project(const fs::path& file, const std::string& meta_rows, bool with_kv = true) {
  // No application_id is set here, yet files planted this way are expected to open, so recognition
  // has to rest on the meta rows.
  std::string statements = "CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);";
  if (with_kv) {
    statements +=
        "CREATE TABLE kv(ns TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL, updated "
        "INTEGER NOT NULL, PRIMARY KEY(ns,key)) WITHOUT ROWID;";
  }
  // With no rows the INSERT is left out, since VALUES followed by nothing is not valid SQL.
  if (!meta_rows.empty()) statements += "INSERT INTO meta VALUES " + meta_rows + ";";
  sql(file, statements);
}

}  // namespace

TEST(ProjectFile, CreateWritesHeaderTablesAndMetadataInOrder) {
  TempDir dir;
  // Neither sub nor sub/dir exists yet, so create_project has to make the parent folders.
  const fs::path file = dir / "sub/dir/baru.ambarlissda";
  auto project = create_project(file);
  EXPECT_TRUE(project->untitled());
  // Closes the project first, so the checks below read what is in the file and not the state of a
  // live handle.
  project.reset();

  // 1095582291 is 0x414D4253, the bytes 41 4D 42 53, which spell the "AMBS" checked at the end of
  // this test.
  EXPECT_EQ(sql_value(file, "PRAGMA application_id"), "1095582291");
  EXPECT_EQ(sql_value(file, "PRAGMA user_version"), "1");
  EXPECT_EQ(sql_value(file, "PRAGMA journal_mode"), "delete");
  // Sorting by rowid gives the order in which the rows were inserted; sorting by key would hide a
  // change in that order.
  EXPECT_EQ(sql_value(file, "SELECT group_concat(key, ',') FROM (SELECT key FROM meta ORDER BY rowid)"),
            "format,format_version,created,updated,app_version,title");
  EXPECT_EQ(sql_value(file, "SELECT value FROM meta WHERE key='format'"), "ambarlis-sda-project");
  EXPECT_EQ(sql_value(file, "SELECT value FROM meta WHERE key='app_version'"), "2.1.0");
  // The timestamps differ from run to run, so they are compared with each other: SQLite returns 1
  // when they are equal.
  EXPECT_EQ(sql_value(file, "SELECT (SELECT value FROM meta WHERE key='created') = "
                            "(SELECT value FROM meta WHERE key='updated')"),
            "1");
  // The type filter leaves out the automatic index that SQLite makes for the text primary key of
  // meta.
  EXPECT_EQ(sql_value(file, "SELECT group_concat(name) FROM (SELECT name FROM sqlite_master "
                            "WHERE type='table' ORDER BY rowid)"),
            "meta,kv,blobs");
  // The header is big-endian "AMBS" at offset 68.
  std::ifstream in(file, std::ios::binary);
  // 72 bytes is just enough: offset 68 plus the four bytes of the id.
  char header[72];
  in.read(header, sizeof header);
  EXPECT_EQ(std::string(header + 68, 4), "AMBS");
}

TEST(ProjectFile, CreateRefusesAPathHoldingAnotherDatabase) {
  TempDir dir;
  const fs::path file = dir / "lain.ambarlissda";
  sql(file, "CREATE TABLE milik_orang(x); INSERT INTO milik_orang VALUES (42);");
  try {
    create_project(file);
    FAIL() << "create accepted an occupied path";
  } catch (const ProjectError& error) {
    EXPECT_STREQ(error.what(), "Lokasi tujuan sudah berisi data lain.");
  }
  EXPECT_EQ(sql_value(file, "SELECT x FROM milik_orang"), "42");
  // A count of 1 means that only milik_orang is in the schema, so the refused create added no
  // tables before it gave up.
  EXPECT_EQ(sql_value(file, "SELECT count(*) FROM sqlite_master"), "1");
}

TEST(ProjectFile, OpenRefusesWhatIsNotThisEditionsProject) {
  TempDir dir;
  const std::string not_project =
      "File ini bukan file proyek Ambarlis Redido Zori Air (.ambarlissda).";
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> plant;
    std::string message;
  };
  // An unrecognised or absent format gets the general message, while the two sibling formats get
  // one that names the right application. The last case has the right format but version 2, and
  // that number appears in the message.
  const Case cases[] = {
      {"text file", [](const fs::path& f) { ambarlis::testing::write_text(f, "bukan database, hanya teks biasa yang cukup panjang untuk sebuah header"); }, not_project},
      {"no meta table", [](const fs::path& f) { sql(f, "CREATE TABLE t(x);"); }, not_project},
      {"meta without format", [](const fs::path& f) { plant_project(f, "('title','x')"); }, not_project},
      {"foreign format", [](const fs::path& f) { plant_project(f, "('format','lain')"); }, not_project},
      {"building edition", [](const fs::path& f) { plant_project(f, "('format','ambarlis-project')"); },
       "File ini adalah proyek Ambarlis Cipta Karya (.ambarlis). Database AHSP-nya berbeda, jadi "
       "tidak bisa dibuka di Ambarlis Redido Zori Air. Buka dengan aplikasi Ambarlis Cipta Karya."},
      {"road edition", [](const fs::path& f) { plant_project(f, "('format','ambarlis-bm-project')"); },
       "File ini adalah proyek Ambarlis Bina Marga (.ambarlisbm). Database AHSP-nya berbeda, jadi "
       "tidak bisa dibuka di Ambarlis Redido Zori Air. Buka dengan aplikasi Ambarlis Bina Marga."},
      {"newer format", [](const fs::path& f) { plant_project(f, "('format','ambarlis-sda-project'),('format_version','2')"); },
       "File proyek dibuat dengan versi aplikasi yang lebih baru (format 2). Perbarui aplikasi "
       "Ambarlis Redido Zori Air."},
  };
  int n = 0;
  for (const auto& c : cases) {
    // Each case gets its own file, kasus0, kasus1 and so on, so no plant meets tables left by an
    // earlier one.
    const fs::path file = dir / ("kasus" + std::to_string(n++) + ".ambarlissda");
    c.plant(file);
    EXPECT_EQ(open_error(file), c.message) << c.name;
  }
  EXPECT_EQ(open_error(dir / "tidak-ada.ambarlissda"),
            "File tidak ditemukan: " + (dir / "tidak-ada.ambarlissda").string());
}

TEST(ProjectFile, OpenAcceptsOldOrOddFormatVersionsAndAddsMissingTables) {
  TempDir dir;
  int n = 0;
  // Version 1, a lower one, an unparsable one and an absent row must all open. Together with the
  // version 2 case above, this means that only a higher number is refused.
  for (const std::string version_row : {"('format_version','1')", "('format_version','0')",
                                        "('format_version','abc')", ""}) {
    const fs::path file = dir / ("v" + std::to_string(n++) + ".ambarlissda");
    std::string rows = "('format','ambarlis-sda-project'),('created','abc')";
    if (!version_row.empty()) rows += "," + version_row;
    // Leaves out kv, and plant_project never creates blobs, so both tables counted at the end must
    // have been added by opening the file.
    plant_project(file, rows, /*with_kv=*/false);
    EXPECT_EQ(open_error(file), "") << version_row;
    auto project = open_project(file, false);
    ProjectInfo info = project_info(*project);
    EXPECT_EQ(info.created, 0) << "unparsable created reads as 0";
    EXPECT_EQ(info.entries, 0);
    EXPECT_EQ(info.title, "");
    project.reset();
    EXPECT_EQ(sql_value(file, "SELECT count(*) FROM kv"), "0");
    EXPECT_EQ(sql_value(file, "SELECT count(*) FROM blobs"), "0");
  }
}

TEST(ProjectFile, InfoMembersComeInTheirFixedOrder) {
  TempDir dir;
  auto project = create_project(dir / "a.ambarlissda");
  // The order is checked in the dumped text, because parsing it back into a json object could
  // reorder the members. The quotes in the search strings matter: without them, title would also
  // match inside untitled.
  std::string text = project_info(*project).to_json().dump();
  const char* order[] = {"\"path\"", "\"title\"", "\"untitled\"", "\"created\"",
                         "\"updated\"", "\"app_version\"", "\"entries\""};
  size_t last = 0;
  for (const char* member : order) {
    size_t at = text.find(member);
    ASSERT_NE(at, std::string::npos) << member;
    // The + 1 lets the first member pass even at position 0, as last starts at 0. Distinct members
    // cannot share a position, so for the others this still means strictly later.
    EXPECT_GT(at + 1, last) << member;
    last = at;
  }
}

TEST(ProjectFile, CopyGoesThroughTheTemporaryFileAndKeepsTheSource) {
  TempDir dir;
  auto source = create_project(dir / "asal.ambarlissda");
  source->db().exec("INSERT INTO kv VALUES ('legacy.ls','k','v',1)");

  // A stale temporary file from an earlier failed copy is replaced, not trusted.
  ambarlis::testing::write_text(dir / "tujuan/Bendung.ambarlis-tmp", "");
  fs::create_directories(dir / "tujuan");
  ambarlis::testing::write_text(dir / "tujuan/Bendung.ambarlis-tmp", "sisa lama");
  // The temporary name swaps the extension, Bendung.ambarlissda to Bendung.ambarlis-tmp, so the
  // copy has to get past the stale file planted above.
  auto copy = copy_project_to(*source, dir / "tujuan/Bendung.ambarlissda");
  // The source is still untitled, as create_project left it, but a copy saved to a chosen place is
  // not.
  EXPECT_FALSE(copy->untitled());
  EXPECT_EQ(project_info(*copy).entries, 1);
  EXPECT_FALSE(fs::exists(dir / "tujuan/Bendung.ambarlis-tmp"));
  EXPECT_EQ(project_info(*source).entries, 1);

  // Without an extension the temporary name gains one.
  ambarlis::testing::write_text(dir / "Catatan.ambarlis-tmp", "sisa");
  auto bare = copy_project_to(*source, dir / "Catatan");
  EXPECT_TRUE(fs::exists(dir / "Catatan"));
  EXPECT_FALSE(fs::exists(dir / "Catatan.ambarlis-tmp"));
}

TEST(ProjectFile, CopyOntoItselfReturnsASecondHandleAndCopiesNothing) {
  TempDir dir;
  const fs::path file = dir / "sama.ambarlissda";
  auto source = create_project(file);
  source->db().exec("INSERT INTO kv VALUES ('a','k','v',1)");
  // The extra "." makes the path text differ while it names the same file, so comparing the two
  // paths as plain strings would miss the match.
  auto again = copy_project_to(*source, dir / "." / "sama.ambarlissda");
  EXPECT_FALSE(again->untitled());
  EXPECT_EQ(project_info(*again).entries, 1);
  EXPECT_FALSE(fs::exists(dir / "sama.ambarlis-tmp"));
}
