#include "serve.h"

#include <httplib.h>
#include <signal.h>

#include <cstdio>
#include <iostream>
#include <random>
#include <stdexcept>
#include <thread>

#include "assets.h"

namespace ambarlis {
namespace {

constexpr const char* token_cookie = "ambarlis-token";
constexpr size_t max_body_bytes = 512u << 20;

std::string random_token() {
  std::random_device device;  // getrandom() on Linux
  std::string token;
  static const char hex[] = "0123456789abcdef";
  for (int i = 0; i < 8; ++i) {
    std::uint32_t word = device();
    for (int k = 0; k < 8; ++k) token += hex[(word >> (k * 4)) & 0xf];
  }
  return token;  // 256 bits
}

bool constant_time_equal(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

std::string cookie_value(const httplib::Request& req, const std::string& name) {
  const std::string cookies = req.get_header_value("Cookie");
  size_t pos = 0;
  while (pos < cookies.size()) {
    size_t end = cookies.find(';', pos);
    if (end == std::string::npos) end = cookies.size();
    std::string part = cookies.substr(pos, end - pos);
    size_t start = part.find_first_not_of(' ');
    if (start != std::string::npos) part = part.substr(start);
    if (part.rfind(name + "=", 0) == 0) return part.substr(name.size() + 1);
    pos = end + 1;
  }
  return {};
}

void send_text(httplib::Response& res, int status, const std::string& text) {
  res.status = status;
  res.set_content(text, "text/plain; charset=utf-8");
}

Request to_request(const httplib::Request& req, const std::string& command) {
  Request request;
  request.command = command;
  for (const auto& [name, value] : req.headers) {
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    request.headers[lower] = value;
  }
  const std::string type = req.get_header_value("Content-Type");
  if (type.rfind("application/octet-stream", 0) == 0) {
    request.body = Request::Body::raw;
    request.raw = req.body;
  } else {
    request.body = Request::Body::json;
    request.args = req.body.empty() ? nlohmann::json::object() : nlohmann::json::parse(req.body);
  }
  return request;
}

void block_stop_signals(sigset_t& set) {
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

}  // namespace

int run_serve(Dispatcher& dispatcher, const ServeOptions& options) {
  sigset_t stop_signals;
  block_stop_signals(stop_signals);  // before the server's threads exist, so they inherit it

  httplib::Server server;
  server.set_payload_max_length(max_body_bytes);
  const std::string token = random_token();
  int port = options.port == 0 ? server.bind_to_any_port("127.0.0.1")
                               : (server.bind_to_port("127.0.0.1", options.port) ? options.port : -1);
  if (port <= 0) throw std::runtime_error("port tidak bisa dipakai: " + std::to_string(options.port));
  const std::string own_hosts[] = {"127.0.0.1:" + std::to_string(port),
                                   "localhost:" + std::to_string(port)};
  const std::string own_origins[] = {"http://" + own_hosts[0], "http://" + own_hosts[1]};

  server.set_pre_routing_handler([&](const httplib::Request& req, httplib::Response& res) {
    const std::string host = req.get_header_value("Host");
    if (host != own_hosts[0] && host != own_hosts[1]) {
      send_text(res, 403, "Akses ditolak.");
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });

  server.Get("/__auth", [&](const httplib::Request& req, httplib::Response& res) {
    if (!constant_time_equal(req.get_param_value("token"), token)) {
      send_text(res, 401, "Token tidak valid.");
      return;
    }
    res.set_header("Set-Cookie", std::string(token_cookie) + "=" + token +
                                     "; Path=/; HttpOnly; SameSite=Strict");
    // Readable by the page: tells it that the native core serves it.
    res.headers.emplace("Set-Cookie", "ambarlis-serve=1; Path=/; SameSite=Strict");
    res.set_redirect("/index.html");
  });

  server.Post(R"(/invoke/([A-Za-z0-9_]+))", [&](const httplib::Request& req, httplib::Response& res) {
    const std::string presented = req.has_header("x-ambarlis-token")
                                      ? req.get_header_value("x-ambarlis-token")
                                      : cookie_value(req, token_cookie);
    if (!constant_time_equal(presented, token)) {
      send_text(res, 401, "Token tidak valid.");
      return;
    }
    const std::string origin = req.get_header_value("Origin");
    if (!origin.empty() && origin != own_origins[0] && origin != own_origins[1]) {
      send_text(res, 403, "Akses ditolak.");
      return;
    }
    const std::string command = req.matches[1];
    Request request;
    try {
      request = to_request(req, command);
    } catch (const nlohmann::json::exception&) {
      send_text(res, 400, "Argumen perintah bukan JSON yang valid.");
      return;
    }
    Reply reply = dispatcher.dispatch(request);
    switch (reply.kind) {
      case Reply::Kind::json:
        res.set_content(reply.body, "application/json");
        break;
      case Reply::Kind::bytes:
        res.set_content(reply.body, "application/octet-stream");
        break;
      case Reply::Kind::error:
        send_text(res, Dispatcher::is_command(command) ? 500 : 404, reply.body);
        break;
    }
  });

  server.Get(R"(/.*)", [&](const httplib::Request& req, httplib::Response& res) {
    auto asset = find_asset(req.path);
    if (!asset) {
      send_text(res, 404, "Tidak ditemukan.");
      return;
    }
    res.set_header("Cache-Control", "no-store");
    res.set_content(std::move(asset->content), asset->content_type);
  });

  std::thread stopper([&] {
    int signal_number = 0;
    sigwait(&stop_signals, &signal_number);
    server.stop();
  });
  stopper.detach();

  std::cout << "AMBARLIS_URL=http://127.0.0.1:" << port << "/__auth?token=" << token << std::endl;
  server.listen_after_bind();
  return 0;
}

}  // namespace ambarlis
