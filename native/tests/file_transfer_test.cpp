// Export and import of outside files.
#include <filesystem>
#include <fstream>

#include "test_support.h"

namespace fs = std::filesystem;
using ambarlis::Reply;
using ambarlis::testing::CommandTest;
using ambarlis::testing::Outcome;
using ambarlis::testing::write_text;

namespace {

// Reads in binary mode so comparisons are byte for byte. A file that cannot be opened gives an
// empty string, so an empty result does not prove that the file exists.
std::string read_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

class Transfer : public CommandTest {};

}  // namespace

TEST_F(Transfer, ExportReplacesTheTargetWhole) {
  // The target already holds other text, so reading back exactly "baru" rules out both an append
  // and a write that was skipped.
  write_text(temp_ / "Laporan.xlsx", "lama");
  auto outcome = call_raw("export_write", "baru", {{"x-path", (temp_ / "Laporan.xlsx").string()}});
  ASSERT_TRUE(outcome.ok()) << outcome.message();
  EXPECT_EQ(outcome.reply.body, "null");
  EXPECT_EQ(read_text(temp_ / "Laporan.xlsx"), "baru");
  // The temporary file takes the target's name with its extension swapped, here Laporan.xlsx to
  // Laporan.ambarlissda-part, and must be gone after a successful export.
  EXPECT_FALSE(fs::exists(temp_ / "Laporan.ambarlissda-part"));
}

TEST_F(Transfer, ExportDecodesNonAsciiNamesAndHandlesNoExtension) {
  // The header carries the name percent-encoded: %20 becomes a space and %C3%89 the two UTF-8
  // bytes C3 89.
  const std::string encoded = (temp_ / "Rekap%20Bendung%20%C3%89.csv").string();
  ASSERT_TRUE(call_raw("export_write", "a;b", {{"x-path", encoded}}).ok());
  EXPECT_EQ(read_text(temp_ / "Rekap Bendung \xC3\x89.csv"), "a;b");
  ASSERT_TRUE(call_raw("export_write", "", {{"x-path", (temp_ / "Catatan").string()}}).ok());
  // An empty export still has to create the file. Existence is checked separately because
  // read_text returns the same empty string for a missing file.
  EXPECT_TRUE(fs::exists(temp_ / "Catatan"));
  EXPECT_EQ(fs::file_size(temp_ / "Catatan"), 0u);
}

TEST_F(Transfer, ExportRefusesBadInputWithItsMessages) {
  const std::string dir = temp_.path().string();
  struct Case {
    std::map<std::string, std::string> headers;
    std::string message;
  };
  // The cases follow the stages of checking. An absent header and one with raw non-ASCII bytes
  // both count as missing; %zz and %FF fail decoding; the last three decode well but are refused
  // as locations, for having no file name, being relative, or climbing out through "..".
  const Case cases[] = {
      {{}, "Lokasi file tidak ada."},
      {{{"x-path", dir + "/caf\xC3\xA9.csv"}}, "Lokasi file tidak ada."},
      {{{"x-path", dir + "/a%zz.csv"}}, "Nama file tidak valid."},
      {{{"x-path", dir + "/a%FF.csv"}}, "Nama file tidak valid."},
      {{{"x-path", dir + "/"}}, "Lokasi file tidak valid."},
      {{{"x-path", "relatif.csv"}}, "Lokasi file tidak valid."},
      {{{"x-path", dir + "/../luar.csv"}}, "Lokasi file tidak valid."},
  };
  for (const auto& c : cases) EXPECT_EQ(call_raw("export_write", "x", c.headers).message(), c.message);
  EXPECT_EQ(call("export_write", {{"x", 1}}).message(), "Data ekspor tidak valid.");
  // The ".." case would have resolved to the parent of the temporary folder, so that is where a
  // stray file would show.
  EXPECT_FALSE(fs::exists(temp_.path().parent_path() / "luar.csv"));
}

TEST_F(Transfer, FailedExportLeavesNoTemporaryFile) {
  // The target is an existing folder: the bytes are written, the rename fails.
  fs::create_directories(temp_ / "Laporan.xlsx" / "isi");
  auto outcome = call_raw("export_write", "data", {{"x-path", (temp_ / "Laporan.xlsx").string()}});
  EXPECT_FALSE(outcome.ok());
  EXPECT_FALSE(fs::exists(temp_ / "Laporan.ambarlissda-part"));
  // The target's folder is missing: nothing is created.
  outcome = call_raw("export_write", "data", {{"x-path", (temp_ / "tidak/ada.csv").string()}});
  EXPECT_FALSE(outcome.ok());
  EXPECT_FALSE(fs::exists(temp_ / "tidak"));
}

TEST_F(Transfer, ReadFileBytesLimitsAndKinds) {
  const fs::path limit = temp_ / "pas.bin";
  const fs::path over = temp_ / "lebih.bin";
  // resize_file needs an existing file, so the comma expression first creates an empty one and
  // then yields its path. The size is 400 * 1024 * 1024 = 419430400 bytes, the largest accepted;
  // the next file is one byte longer and must be refused.
  fs::resize_file((write_text(limit, ""), limit), 419430400);
  fs::resize_file((write_text(over, ""), over), 419430401);
  write_text(temp_ / "kosong.txt", "");
  write_text(temp_ / "isi.txt", "abc");

  Outcome whole = call("read_file_bytes", {{"path", limit.string()}});
  ASSERT_TRUE(whole.ok()) << whole.message();
  EXPECT_EQ(whole.reply.kind, Reply::Kind::bytes);
  EXPECT_EQ(whole.reply.body.size(), 419430400u);
  // Drops the 400 MB body before the remaining calls run.
  whole = {};

  EXPECT_EQ(call("read_file_bytes", {{"path", over.string()}}).message(),
            "File terlalu besar (maksimal 400 MB).");
  EXPECT_EQ(call("read_file_bytes", {{"path", temp_.path().string()}}).message(), "Bukan file.");
  EXPECT_EQ(call("read_file_bytes", {{"path", (temp_ / "kosong.txt").string()}}).reply.body, "");
  EXPECT_EQ(call("read_file_bytes", {{"path", (temp_ / "isi.txt").string()}}).reply.body, "abc");
  Outcome missing = call("read_file_bytes", {{"path", (temp_ / "hilang").string()}});
  EXPECT_FALSE(missing.ok());
  EXPECT_FALSE(missing.message().empty());
}
