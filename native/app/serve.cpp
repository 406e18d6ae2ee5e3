/*
 * Runs the program for a browser on loopback. Each start makes a random token and prints a URL
 * containing it; opening that URL trades the token for a cookie, which later command calls
 * present. Requests pass a Host check, then go to sign-in, to a command on the dispatcher, or to
 * the embedded assets. Handlers run concurrently on connection threads, and the state they share
 * in the handler object is fixed at construction. SIGINT or SIGTERM ends the run through a waiting
 * thread.
 */
#include "serve.h"

#include <signal.h>

#include <algorithm>
#include <iostream>
#include <random>
#include <regex>
#include <stdexcept>
#include <thread>

#include "assets.h"
#include "http_server.h"

namespace ambarlis {
namespace {

constexpr const char* token_cookie = "ambarlis-token";
// 512 x 1,048,576 = 536,870,912 bytes; larger bodies get a 413 from the server.
constexpr std::size_t max_body_bytes = 512u << 20;

std::string random_token() {
  std::random_device device;  // getrandom() on Linux
  static const char hex[] = "0123456789abcdef";
  std::string token;
  for (int i = 0; i < 8; ++i) {
    std::uint32_t word = device();
    // Eight words of eight hex digits give 64 characters. The lowest four bits come first, so
    // 0x1234abcd becomes "dcba4321".
    for (int k = 0; k < 8; ++k) token += hex[(word >> (k * 4)) & 0xf];
  }
  return token;  // 256 bits
}

// Looks at every byte even after a difference, so the time taken does not tell how much of the
// token matched. Only a wrong length returns early.
bool constant_time_equal(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

std::string cookie_value(const HttpRequest& req, const std::string& name) {
  const std::string cookies = req.header("cookie");
  size_t pos = 0;
  while (pos < cookies.size()) {
    size_t end = cookies.find(';', pos);
    if (end == std::string::npos) end = cookies.size();
    std::string part = cookies.substr(pos, end - pos);
    size_t start = part.find_first_not_of(' ');
    if (start != std::string::npos) part = part.substr(start);
    // The "=" is part of the match, so a cookie whose name merely starts with this one is not
    // taken. In "a=1; ambarlis-token=xyz" the second part loses its leading space and yields
    // "xyz".
    if (part.rfind(name + "=", 0) == 0) return part.substr(name.size() + 1);
    pos = end + 1;
  }
  return {};
}

Request to_command_request(const HttpRequest& req, const std::string& command) {
  Request request;
  request.command = command;
  for (const auto& [name, value] : req.headers) request.headers.emplace(name, value);
  // A prefix test, so parameters after the type are accepted. Anything else is parsed as JSON,
  // with an empty body standing for {}; malformed text throws, and invoke() turns that into a 400.
  if (req.header("content-type").rfind("application/octet-stream", 0) == 0) {
    request.body = Request::Body::raw;
    request.raw = req.body;
  } else {
    request.body = Request::Body::json;
    request.args = req.body.empty() ? nlohmann::json::object() : nlohmann::json::parse(req.body);
  }
  return request;
}

class ServeHandler {
 public:
  // Needs the port actually bound, not the requested one, which may be 0: Host and Origin are
  // compared as whole strings including the port.
  ServeHandler(Dispatcher& dispatcher, int port, std::string token)
      : dispatcher_(dispatcher), token_(std::move(token)) {
    const std::string suffix = ":" + std::to_string(port);
    hosts_ = {"127.0.0.1" + suffix, "localhost" + suffix};
    origins_ = {"http://" + hosts_[0], "http://" + hosts_[1]};
  }

  void operator()(const HttpRequest& req, HttpResponse& res) {
    // Comes before routing, so it covers sign-in, commands and assets alike.
    if (!contains(hosts_, req.header("host"))) return res.text(403, "Akses ditolak.");
    if (req.method == "GET" && req.path == "/__auth") return authenticate(req, res);
    if (req.method == "POST" && req.path.rfind("/invoke/", 0) == 0) return invoke(req, res);
    if (req.method == "GET" || req.method == "HEAD") return asset(req, res);
    res.text(405, "Metode tidak didukung.");
  }

 private:
  static bool contains(const std::vector<std::string>& list, const std::string& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
  }

  void authenticate(const HttpRequest& req, HttpResponse& res) {
    if (!constant_time_equal(req.query_param("token"), token_)) {
      return res.text(401, "Token tidak valid.");
    }
    // The redirect moves the browser to an address without the token. HttpOnly keeps the token
    // cookie out of reach of page scripts.
    res.status = 302;
    res.headers.emplace_back("Set-Cookie", std::string(token_cookie) + "=" + token_ +
                                               "; Path=/; HttpOnly; SameSite=Strict");
    // Readable by the page: tells it that the native core serves it.
    res.headers.emplace_back("Set-Cookie", "ambarlis-serve=1; Path=/; SameSite=Strict");
    res.headers.emplace_back("Location", "/index.html");
  }

  void invoke(const HttpRequest& req, HttpResponse& res) {
    // A token header that is present decides alone, even when empty; the cookie is read only
    // without it.
    const std::string presented = req.has_header("x-ambarlis-token")
                                      ? req.header("x-ambarlis-token")
                                      : cookie_value(req, token_cookie);
    if (!constant_time_equal(presented, token_)) return res.text(401, "Token tidak valid.");
    const std::string origin = req.header("origin");
    // Clients that send no Origin pass on the token alone; one that is sent must be this server's
    // own.
    if (!origin.empty() && !contains(origins_, origin)) return res.text(403, "Akses ditolak.");

    const std::string command = req.path.substr(std::string("/invoke/").size());
    Request request;
    try {
      request = to_command_request(req, command);
    } catch (const nlohmann::json::exception&) {
      return res.text(400, "Argumen perintah bukan JSON yang valid.");
    }
    Reply reply = dispatcher_.dispatch(request);
    switch (reply.kind) {
      case Reply::Kind::json:
        return res.content(std::move(reply.body), "application/json");
      case Reply::Kind::bytes:
        return res.content(std::move(reply.body), "application/octet-stream");
      case Reply::Kind::error:
        // A known command that failed gives 500, an unknown name 404.
        return res.text(Dispatcher::is_command(command) ? 500 : 404, reply.body);
    }
  }

  void asset(const HttpRequest& req, HttpResponse& res) {
    auto found = find_asset(req.path);
    if (!found) return res.text(404, "Tidak ditemukan.");
    res.headers.emplace_back("Cache-Control", "no-store");
    // HEAD does the same lookup as GET, so status and type agree, but carries no body.
    res.content(req.method == "HEAD" ? std::string() : std::move(found->content), found->content_type);
  }

  Dispatcher& dispatcher_;
  std::string token_;
  std::vector<std::string> hosts_;
  std::vector<std::string> origins_;
};

}  // namespace

int run_serve(Dispatcher& dispatcher, const ServeOptions& options) {
  // Blocked before any thread exists, so every thread inherits it and the stopper gets them.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  const std::string token = random_token();
  // Filled in only after binding, because it needs the real port. The server's callback reads it
  // through a reference, so it must be set before serve() starts accepting.
  std::unique_ptr<ServeHandler> handler;
  HttpServer server([&](const HttpRequest& req, HttpResponse& res) { (*handler)(req, res); },
                    max_body_bytes);
  const int port = server.bind_loopback(options.port);
  handler = std::make_unique<ServeHandler>(dispatcher, port, token);

  std::thread stopper([&] {
    int signal_number = 0;
    // Takes the blocked signal as a plain return value, so stop() runs in an ordinary thread and
    // not inside a signal handler.
    sigwait(&stop_signals, &signal_number);
    server.stop();
  });
  stopper.detach();

  // Printed once the port is listening, and endl flushes it, so a program reading this output
  // through a pipe gets the URL at once.
  std::cout << "AMBARLIS_URL=http://127.0.0.1:" << port << "/__auth?token=" << token << std::endl;
  server.serve();
  return 0;
}

}  // namespace ambarlis
