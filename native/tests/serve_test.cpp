// Serve mode end to end: the real executable on a free loopback port.
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <regex>

#include "test_support.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Works on bytes, not characters: a space (0x20) becomes %20, and é becomes %C3%A9. The loop
// variable is unsigned because isalnum must not get a negative value and the shift must give an
// index from 0 to 15. Slashes stay as they are.
std::string percent_encode(const std::string& text) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

class Serve : public ::testing::Test {
 protected:
  // Starts the server as a child process with its standard output on a pipe. Port 0 lets the
  // system pick a free port, so the port and token are known only from the first line printed, and
  // reading that line also waits until the server has announced itself.
  void SetUp() override {
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    child_ = fork();
    ASSERT_GE(child_, 0);
    if (child_ == 0) {
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      const std::string data = (temp_ / "data").string();
      execl(AMBARLIS_BIN, AMBARLIS_BIN, "--serve", "--port", "0", "--data-dir", data.c_str(),
            static_cast<char*>(nullptr));
      // Reached only if execl fails. _exit skips the exit handlers and stream buffers copied from
      // the test process; the pipe then closes and the parent reports that no address was printed.
      _exit(127);
    }
    // The parent must close its own write end, or fgets would block forever when the child dies
    // without printing.
    close(out[1]);
    FILE* stream = fdopen(out[0], "r");
    char line[512] = {};
    ASSERT_NE(fgets(line, sizeof line, stream), nullptr) << "no address printed";
    fclose(stream);
    std::smatch match;
    std::string text(line);
    // fgets keeps the newline, which the trailing \s* absorbs. The two groups capture the port and
    // the token.
    ASSERT_TRUE(std::regex_search(text, match, std::regex(R"(^AMBARLIS_URL=http://127\.0\.0\.1:(\d+)/__auth\?token=([0-9a-f]{32,})\s*$)")))
        << text;
    port_ = std::stoi(match[1]);
    token_ = match[2];
  }

  void TearDown() override {
    // The guard matters: kill with -1 would signal every process the user may signal. Waiting for
    // the child also ensures that it has ended before temp_ removes its data folder.
    if (child_ > 0) {
      kill(child_, SIGTERM);
      waitpid(child_, nullptr, 0);
    }
  }

  // Makes a new client for each request, so no connection or header carries over from one to the
  // next.
  httplib::Client client() { return httplib::Client("127.0.0.1", port_); }

  httplib::Result invoke(const std::string& command, const std::string& body,
                         const std::string& type = "application/json",
                         httplib::Headers headers = {}) {
    headers.emplace("x-ambarlis-token", token_);
    return client().Post(("/invoke/" + command).c_str(), headers, body, type.c_str());
  }

  ambarlis::testing::TempDir temp_;
  pid_t child_ = -1;
  int port_ = 0;
  std::string token_;
};

}  // namespace

TEST_F(Serve, CommandsRoundTripWithJsonBytesAndErrors) {
  auto startup = invoke("app_startup", "{}");
  ASSERT_TRUE(startup);
  EXPECT_EQ(startup->status, 200);
  EXPECT_EQ(startup->get_header_value("Content-Type"), "application/json");
  // Searching backwards from position 0 is a prefix test, so the members after recent are left
  // open.
  EXPECT_EQ(startup->body.rfind("{\"version\":\"2.1.0\",\"recent\":[]", 0), 0u) << startup->body;

  // This must come before project_new, as it relies on no project being open. A failing command
  // answers 500 with its message as plain text.
  auto none = invoke("project_entries", R"({"prefix":""})");
  EXPECT_EQ(none->status, 500);
  EXPECT_EQ(none->get_header_value("Content-Type"), "text/plain; charset=utf-8");
  EXPECT_EQ(none->body, "Belum ada file proyek yang dibuka.");

  ASSERT_EQ(invoke("project_new", "{}")->status, 200);
  // The length is given explicitly because the data starts with a zero byte, which would otherwise
  // end the string. The key is percent-encoded in the header but plain UTF-8 in the JSON of the
  // later read, and both must name the same blob.
  auto put = invoke("project_put_blob", std::string("\x00\xff", 2), "application/octet-stream",
                    {{"x-ns", "legacy.idb.foto"}, {"x-key", "foto%20%C3%A9"}});
  EXPECT_EQ(put->status, 200);
  EXPECT_EQ(put->body, "null");
  auto get = invoke("project_get_blob", R"({"ns":"legacy.idb.foto","key":"foto é"})");
  EXPECT_EQ(get->get_header_value("Content-Type"), "application/octet-stream");
  EXPECT_EQ(get->body, std::string("\x00\xff", 2));
  // A JSON null in place of raw bytes is accepted too, and afterwards the blob reads back as
  // empty.
  EXPECT_EQ(invoke("project_put_blob", "null", "application/json",
                   {{"x-ns", "legacy.idb.foto"}, {"x-key", "foto%20%C3%A9"}})->status, 200);
  EXPECT_EQ(invoke("project_get_blob", R"({"ns":"legacy.idb.foto","key":"foto é"})")->body, "");

  const std::string target = (temp_ / "Laporan Akhir.csv").string();
  auto exported = invoke("export_write", "a;b", "application/octet-stream",
                         {{"x-path", percent_encode(target)}});
  EXPECT_EQ(exported->status, 200) << exported->body;
  EXPECT_TRUE(fs::exists(target));

  EXPECT_EQ(invoke("tidak_ada", "{}")->status, 404);
  auto bad_json = invoke("project_put", "{bukan json");
  EXPECT_EQ(bad_json->status, 400);
  EXPECT_FALSE(bad_json->body.empty());
}

TEST_F(Serve, TokenHostAndOriginAreChecked) {
  auto no_token = client().Post("/invoke/app_startup", "{}", "application/json");
  EXPECT_EQ(no_token->status, 401);
  auto wrong = client().Post("/invoke/app_startup", {{"x-ambarlis-token", std::string(64, '0')}}, "{}",
                             "application/json");
  EXPECT_EQ(wrong->status, 401);

  // The token is correct here and in the Origin check below, so the 403 can come only from the
  // foreign header.
  auto foreign_host = client().Post("/invoke/app_startup", {{"x-ambarlis-token", token_}, {"Host", "evil.example:80"}},
                                    "{}", "application/json");
  EXPECT_EQ(foreign_host->status, 403);
  auto foreign_origin = invoke("app_startup", "{}", "application/json", {{"Origin", "http://evil.example"}});
  EXPECT_EQ(foreign_origin->status, 403);

  // The auth page sets an HttpOnly cookie that then works on its own.
  auto bad_auth = client().Get("/__auth?token=salah");
  EXPECT_EQ(bad_auth->status, 401);
  auto auth = client().Get(("/__auth?token=" + token_).c_str());
  EXPECT_EQ(auth->status, 302);
  EXPECT_EQ(auth->get_header_value("Location"), "/index.html");
  std::string cookie;
  // A response may carry several Set-Cookie headers, so the right one is picked by its name
  // prefix.
  for (const auto& [name, value] : auth->headers) {
    if (name == "Set-Cookie" && value.rfind("ambarlis-token=", 0) == 0) cookie = value;
  }
  EXPECT_NE(cookie.find("HttpOnly"), std::string::npos);
  EXPECT_NE(cookie.find("SameSite=Strict"), std::string::npos);
  // Cuts the cookie at the first semicolon, since a client sends back only name=value and not the
  // attributes. No token header is sent, so the cookie alone must be enough.
  auto with_cookie = client().Post("/invoke/app_startup", {{"Cookie", cookie.substr(0, cookie.find(';'))}},
                                   "{}", "application/json");
  EXPECT_EQ(with_cookie->status, 200);
}

TEST_F(Serve, PageRootIsServedFromTheEmbeddedAssets) {
  // The query string must not take part in the asset lookup.
  auto page = client().Get("/index.html?g=3");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
  EXPECT_NE(page->body.find("Ambarlis Redido Zori Air"), std::string::npos);
  EXPECT_EQ(client().Get("/tidak-ada.js")->status, 404);
}
