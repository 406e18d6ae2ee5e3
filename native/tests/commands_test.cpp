// The project commands as the page calls them, through the dispatcher.
#include <filesystem>

#include "test_support.h"

namespace fs = std::filesystem;
using ambarlis::Reply;
using ambarlis::testing::CommandTest;
using ambarlis::testing::sql_value;
using nlohmann::json;

namespace {

// Passing nullptr as the value gives a JSON null, which project_put takes as a request to delete
// the key.
json entry(const std::string& ns, const std::string& key, json value) {
  return {{"ns", ns}, {"key", key}, {"value", value}};
}

class Commands : public CommandTest {
 protected:
  json open_new() { return must("project_new"); }
  json entries(const std::string& prefix) { return must("project_entries", {{"prefix", prefix}}); }
  // Reads the stamp from the database file itself, so the tests compare what was stored and not
  // what a reply claims.
  std::string updated(const std::string& path) {
    return sql_value(path, "SELECT value FROM meta WHERE key='updated'");
  }
};

}  // namespace

TEST_F(Commands, NewProjectLivesInTheRecoveryFolder) {
  json info = open_new();
  EXPECT_TRUE(info["untitled"].get<bool>());
  fs::path path = info["path"].get<std::string>();
  EXPECT_EQ(path.parent_path(), recovery_dir());
  // rfind with position 0 can match only at the start, so this is a prefix test; the rest of the
  // name is left open.
  EXPECT_EQ(path.filename().string().rfind("proyek-", 0), 0u);
  EXPECT_EQ(path.extension(), ".ambarlissda");
  EXPECT_EQ(info["app_version"], "2.1.0");
  // The reply to project_new and a later project_info must agree in every member, which holds only
  // while nothing has changed in between.
  EXPECT_EQ(must("project_info"), info);
}

TEST_F(Commands, PutAppliesEntriesInOrderInOneTransaction) {
  json info = open_new();
  const std::string path = info["path"];
  // Order decides the result: "k" is written and then deleted, "j" is written as "2" and then
  // overwritten with "3", and deleting a key that was never there is no error. Only j = "3"
  // remains.
  must("project_put", {{"entries", json::array({entry("a", "k", "1"), entry("a", "k", nullptr),
                                                entry("a", "j", "2"), entry("a", "j", "3"),
                                                entry("b", "absent", nullptr)})}});
  EXPECT_EQ(entries("a"), json::parse(R"([{"ns":"a","key":"j","value":"3"}])"));
  EXPECT_EQ(sql_value(path, "SELECT count(DISTINCT updated) FROM kv"), "1");
  // The row and meta.updated must carry the same time, so one put has to use a single clock
  // reading for both.
  EXPECT_EQ(sql_value(path, "SELECT updated FROM kv"), updated(path));

  const std::string before = updated(path);
  must("project_put", {{"entries", json::array()}});
  EXPECT_EQ(updated(path), before) << "an empty put changes nothing, not even updated";
}

TEST_F(Commands, EntriesPrefixMatchesWholeNamespaceLevels) {
  open_new();
  // "bimx" shares its first letters with "bim" but is a different namespace, while "bim.el" is a
  // level below it. The pair tells a match on whole levels from a plain string prefix.
  must("project_put", {{"entries", json::array({entry("bim", "1", "a"), entry("bim.el", "2", "b"),
                                                entry("bimx", "3", "c"), entry("legacy.ls", "4", "d")})}});
  auto keys = [&](const std::string& prefix) {
    std::string out;
    for (const auto& e : entries(prefix)) out += e["ns"].get<std::string>() + "/" + e["key"].get<std::string>() + " ";
    return out;
  };
  EXPECT_EQ(keys("bim"), "bim/1 bim.el/2 ");
  EXPECT_EQ(keys(""), "bim/1 bim.el/2 bimx/3 legacy.ls/4 ");
  EXPECT_EQ(keys("legacy"), "legacy.ls/4 ");
  // "bim.e" is neither a stored namespace nor a full level above "bim.el", so it finds nothing.
  EXPECT_EQ(keys("bim.e"), "");
}

TEST_F(Commands, ReplaceNamespaceTouchesOnlyThatNamespace) {
  open_new();
  // Two namespaces under "legacy" are filled so that a replace reaching beyond "legacy.ls" would
  // show up as a lost entry in the other.
  must("project_put", {{"entries", json::array({entry("legacy.ls", "a", "1"), entry("legacy.ls", "b", "2"),
                                                entry("legacy.idb.ver", "v1", "{}")})}});
  // Replacing with an empty list is how a namespace is cleared.
  must("project_replace_ns", {{"ns", "legacy.ls"}, {"entries", json::array()}});
  EXPECT_EQ(entries("legacy.ls").size(), 0u);
  EXPECT_EQ(entries("legacy.idb.ver").size(), 1u);

  // Entries here are [key, value] pairs, unlike the objects that project_put takes, because the
  // namespace is given once for all of them.
  must("project_replace_ns", {{"ns", "legacy.ls"}, {"entries", json::parse(R"([["x","1"],["y","2"]])")}});
  // The key "z" comes twice, so the call fails as a whole. The old rows x and y must come back and
  // no z may stay, which needs the removal and the inserts to share one transaction.
  auto failed = call("project_replace_ns", {{"ns", "legacy.ls"}, {"entries", json::parse(R"([["z","1"],["z","2"]])")}});
  EXPECT_FALSE(failed.ok());
  // Only the fixed start of the message is compared; the text after it depends on the cause.
  EXPECT_EQ(failed.message().rfind("Gagal membaca/menulis file proyek: ", 0), 0u) << failed.message();
  EXPECT_EQ(entries("legacy.ls"), json::parse(R"([{"ns":"legacy.ls","key":"x","value":"1"},{"ns":"legacy.ls","key":"y","value":"2"}])"))
      << "a failed replace leaves the namespace as it was";
}

TEST_F(Commands, BlobsRoundTripIncludingEmptyAndDelete) {
  json info = open_new();
  const std::string path = info["path"];
  auto get = [&](const std::string& ns, const std::string& key) {
    return call("project_get_blob", {{"ns", ns}, {"key", key}}).reply;
  };
  // A blob that does not exist is answered with zero bytes and not with an error.
  Reply absent = get("foto", "1");
  EXPECT_EQ(absent.kind, Reply::Kind::bytes);
  EXPECT_EQ(absent.body, "");

  // The length is given because the payload starts with a zero byte, which would otherwise end the
  // string at once: 3 raw bytes plus the 7 of " binary" make 10.
  const std::string payload("\x00\x01\xff binary", 10);
  // Header values arrive percent-encoded, so "gambar%201" is stored under "gambar 1". The JSON
  // arguments of project_get_blob are used as they are.
  EXPECT_TRUE(call_raw("project_put_blob", payload, {{"x-ns", "legacy.idb.foto"}, {"x-key", "gambar%201"}}).ok());
  EXPECT_EQ(get("legacy.idb.foto", "gambar 1").body, payload);

  EXPECT_TRUE(call_raw("project_put_blob", "", {{"x-ns", "foto"}, {"x-key", "kosong"}}).ok());
  EXPECT_EQ(get("foto", "kosong").body, "");
  // Reading cannot tell an empty blob from an absent one, since both give zero bytes, so the row
  // is counted in the database.
  EXPECT_EQ(sql_value(path, "SELECT count(*) FROM blobs WHERE key='kosong'"), "1");

  // "%2" is cut off before its second digit and stays as literal text, whereas the next test shows
  // "%zz" being refused.
  EXPECT_TRUE(call_raw("project_put_blob", "x", {{"x-ns", "a%2"}, {"x-key", "k"}}).ok());
  EXPECT_EQ(get("a%2", "k").body, "x");

  // A JSON body deletes.
  ambarlis::Request remove;
  remove.command = "project_put_blob";
  // The JSON null in args, in place of raw bytes, is what makes this request a delete; the
  // namespace and key still come from the headers.
  remove.args = nullptr;
  remove.headers = {{"x-ns", "foto"}, {"x-key", "kosong"}};
  EXPECT_EQ(dispatcher_->dispatch(remove).kind, Reply::Kind::json);
  EXPECT_EQ(sql_value(path, "SELECT count(*) FROM blobs WHERE key='kosong'"), "0");
}

TEST_F(Commands, BadHeadersAndArgumentsAreRefusedAndChangeNothing) {
  json info = open_new();
  const std::string path = info["path"];
  // Kept for the end of the test, where an unchanged stamp shows that none of the refused calls
  // wrote anything.
  const std::string before = updated(path);
  struct Case {
    std::map<std::string, std::string> headers;
    std::string message;
  };
  // A header with raw non-ASCII bytes counts as absent, hence the same message as for a missing
  // one. "%FF" decodes to a byte that cannot start a UTF-8 sequence, so it is refused after
  // decoding.
  const Case header_cases[] = {
      {{{"x-key", "k"}}, "Header x-ns tidak ada."},
      {{{"x-ns", "a"}}, "Header x-key tidak ada."},
      {{{"x-ns", "a%zz"}, {"x-key", "k"}}, "Nama file tidak valid."},
      {{{"x-ns", "caf\xC3\xA9"}, {"x-key", "k"}}, "Header x-ns tidak ada."},
      {{{"x-ns", "%FF"}, {"x-key", "k"}}, "Nama file tidak valid."},
  };
  for (const auto& c : header_cases) {
    auto outcome = call_raw("project_put_blob", "data", c.headers);
    EXPECT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.message(), c.message);
  }

  // Among these calls, the put with a good entry followed by 7 matters most: the good entry must
  // not be stored. A null value, which deletes in project_put, is refused in a project_replace_ns
  // pair.
  const std::pair<std::string, json> bad_calls[] = {
      {"project_open", json::object()},
      {"project_open", {{"path", 42}}},
      {"project_close", {{"discard", "ya"}}},
      {"project_entries", json::array()},
      {"project_put", {{"entries", "bukan daftar"}}},
      {"project_put", {{"entries", json::array({{{"ns", "a"}, {"key", 1}, {"value", "x"}}})}}},
      {"project_put", {{"entries", json::array({{{"ns", "a"}, {"key", "k"}, {"value", 5}}})}}},
      {"project_put", {{"entries", json::array({entry("a", "ok", "1"), 7})}}},
      {"project_replace_ns", {{"ns", "a"}, {"entries", json::parse(R"([["k"]])")}}},
      {"project_replace_ns", {{"ns", "a"}, {"entries", json::parse(R"([["k", null]])")}}},
      {"project_set_title", {{"title", nullptr}}},
      {"project_get_blob", {{"ns", "a"}}},
      {"tidak_ada", json::object()},
  };
  for (const auto& [command, args] : bad_calls) {
    auto outcome = call(command, args);
    EXPECT_FALSE(outcome.ok()) << command << " " << args.dump();
    // The wording is left open here; a refusal only has to say something.
    EXPECT_FALSE(outcome.message().empty());
  }
  // A raw body where JSON is expected is refused the same way.
  EXPECT_FALSE(call_raw("project_put", "[]", {}).ok());
  // An empty prefix lists every namespace, so zero rows means that no entry slipped in, not even
  // "ok" from the half-valid list.
  EXPECT_EQ(call("project_entries", {{"prefix", ""}}).json().size(), 0u);
  EXPECT_EQ(updated(path), before);
  EXPECT_EQ(call("tidak_ada").message(), "Perintah tidak dikenal: tidak_ada");
}

TEST_F(Commands, CommandsWithoutAProjectSayNoneIsOpen) {
  // Asking for information is not an error without a project; the answer is null. The commands
  // below need one and refuse.
  EXPECT_TRUE(must("project_info").is_null());
  // The arguments are well formed, so the missing project is the only reason left to refuse. An
  // empty put is refused too, although it would change nothing.
  const std::pair<std::string, json> calls[] = {
      {"project_entries", {{"prefix", ""}}},
      {"project_put", {{"entries", json::array()}}},
      {"project_replace_ns", {{"ns", "a"}, {"entries", json::array()}}},
      {"project_set_title", {{"title", "x"}}},
      {"project_get_blob", {{"ns", "a"}, {"key", "b"}}},
      {"project_save_as", {{"path", (temp_ / "x").string()}}},
  };
  for (const auto& [command, args] : calls) {
    EXPECT_EQ(call(command, args).message(), "Belum ada file proyek yang dibuka.") << command;
  }
  EXPECT_EQ(call_raw("project_put_blob", "x", {{"x-ns", "a"}, {"x-key", "b"}}).message(),
            "Belum ada file proyek yang dibuka.");
  EXPECT_TRUE(call("project_close", {{"discard", true}}).ok()) << "closing nothing succeeds";
}

TEST_F(Commands, SaveAsFromUnsavedDeletesTheRecoveryFileAndAddsTheExtension) {
  json unsaved = open_new();
  must("project_put", {{"entries", json::array({entry("legacy.ls", "rab-sda-v1", "{}")})}});
  // The name has no extension, so the project extension is added and the reply carries the path
  // actually used.
  json saved = must("project_save_as", {{"path", (temp_ / "proyek/Bendung").string()}});
  EXPECT_EQ(saved["path"], (temp_ / "proyek/Bendung.ambarlissda").string());
  EXPECT_FALSE(saved["untitled"].get<bool>());
  EXPECT_EQ(saved["entries"], 1);
  // Once the copy is the open project, the recovery file has served its purpose and must be gone,
  // or the next start would offer it as unsaved work.
  EXPECT_FALSE(fs::exists(unsaved["path"].get<std::string>()));
  EXPECT_EQ(must("project_info")["path"], saved["path"]);

  // From a saved project the old file stays; another extension is kept as given.
  json other = must("project_save_as", {{"path", (temp_ / "Bendung.txt").string()}});
  EXPECT_EQ(other["path"], (temp_ / "Bendung.txt").string());
  EXPECT_TRUE(fs::exists(temp_ / "proyek/Bendung.ambarlissda"));

  json recent = must("app_startup")["recent"];
  // ASSERT stops the test here if the size is wrong, before the list is indexed. Two saved files
  // make two entries; the unsaved project is not among them.
  ASSERT_EQ(recent.size(), 2u);
  EXPECT_EQ(recent[0]["path"], other["path"]);
}

TEST_F(Commands, FailedSaveAsKeepsTheOpenProject) {
  json unsaved = open_new();
  must("project_put", {{"entries", json::array({entry("a", "k", "v")})}});
  // "berkas" is an ordinary file, so a path below it cannot be created. That makes the save fail
  // without relying on folder permissions.
  ambarlis::testing::write_text(temp_ / "berkas", "bukan folder");
  auto outcome = call("project_save_as", {{"path", (temp_ / "berkas/x.ambarlissda").string()}});
  EXPECT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.message().rfind("Gagal mengakses file: ", 0), 0u) << outcome.message();
  // The session must still hold the recovery file with its entry, so the switch to the copy may
  // happen only after the save has succeeded.
  EXPECT_EQ(must("project_info")["path"], unsaved["path"]);
  EXPECT_EQ(entries("a").size(), 1u);
}

TEST_F(Commands, CloseDiscardDeletesOnlyUnsavedFiles) {
  json unsaved = open_new();
  must("project_close", {{"discard", true}});
  EXPECT_FALSE(fs::exists(unsaved["path"].get<std::string>()));
  EXPECT_TRUE(must("project_info").is_null());

  open_new();
  json saved = must("project_save_as", {{"path", (temp_ / "tetap.ambarlissda").string()}});
  // The same discard flag is sent for a saved project, where it must close the project and leave
  // the file alone.
  must("project_close", {{"discard", true}});
  EXPECT_TRUE(fs::exists(temp_ / "tetap.ambarlissda"));

  json kept = open_new();
  // Without discard, even an unsaved file stays on disk, so it can be offered for recovery later.
  must("project_close", {{"discard", false}});
  EXPECT_TRUE(fs::exists(kept["path"].get<std::string>()));
}

TEST_F(Commands, OpeningARecoveryFileKeepsItUnsavedAndUnremembered) {
  json unsaved = open_new();
  must("project_put", {{"entries", json::array({entry("a", "k", "v")})}});
  must("project_close", {{"discard", false}});
  // project_open gets only a path, so the unsaved state has to follow from the file's place in the
  // recovery folder.
  json reopened = must("project_open", {{"path", unsaved["path"]}});
  EXPECT_TRUE(reopened["untitled"].get<bool>());
  // remember_project returns early for untitled projects, so the recent list stays empty.
  EXPECT_EQ(must("app_startup")["recent"].size(), 0u);
}

TEST_F(Commands, TitleUpdatesRecentEntriesOfTheSameFile) {
  open_new();
  const fs::path file = temp_ / "judul.ambarlissda";
  must("project_save_as", {{"path", file.string()}});
  // Taken before the title changes: a new title must not count as a change to the project's data,
  // so the stamp has to stay the same.
  const std::string before = sql_value(file, "SELECT value FROM meta WHERE key='updated'");
  must("project_set_title", {{"title", "Bendung Katulampa"}});
  EXPECT_EQ(must("project_info")["title"], "Bendung Katulampa");
  EXPECT_EQ(sql_value(file, "SELECT value FROM meta WHERE key='updated'"), before);
  // Saving put the file on the recent list under its earlier title; the entry must follow the new
  // one without the project being reopened.
  EXPECT_EQ(must("app_startup")["recent"][0]["title"], "Bendung Katulampa");
}

TEST_F(Commands, EntriesStayReadableJsonWhateverTheStoredText) {
  json info = open_new();
  // Written by another program: control characters, quotes and bytes that are not UTF-8.
  ambarlis::testing::sql(info["path"].get<std::string>(),
                         "INSERT INTO kv VALUES ('a','k\"1', 'baris\n\t\"kutip\" \\ ' || "
                         "CAST(x'FF41' AS TEXT) || ' é', 1)");
  // One bad byte in a stored value must not make the whole listing fail, since JSON text has to be
  // valid UTF-8.
  auto outcome = call("project_entries", {{"prefix", "a"}});
  ASSERT_TRUE(outcome.ok()) << outcome.message();
  json rows = outcome.json();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["key"], "k\"1");
  // The byte FF becomes U+FFFD, written EF BF BD, while the 41 after it survives as "A". The
  // literal is split there because "\xBDA" would be read as one longer hex escape.
  EXPECT_EQ(rows[0]["value"], "baris\n\t\"kutip\" \\ \xEF\xBF\xBD" "A é");
}
