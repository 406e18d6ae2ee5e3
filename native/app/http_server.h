// A small HTTP/1.1 server for serve mode, loopback only.
//
// Written for this program rather than taken from a library because request
// header values must reach the commands exactly as sent: the raw-body commands
// percent-decode their headers themselves, and a library that decodes them first
// would decode twice. It speaks what browsers and our tests send: Content-Length
// bodies (no chunked uploads), keep-alive, "Expect: 100-continue".
//
// Thread rules: serve() runs on the caller's thread and starts one thread per
// connection; the handler is called from those threads, concurrently. stop() may
// be called from any thread; serve() returns after every connection has ended.
#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace ambarlis {

struct HttpRequest {
  std::string method;
  std::string path;   // percent-decoded, without the query
  std::string query;  // raw, after "?"
  std::vector<std::pair<std::string, std::string>> headers;  // names lower-case, values as sent
  std::string body;

  // The first header of that (lower-case) name, or "" when absent.
  std::string header(const std::string& name) const;
  bool has_header(const std::string& name) const;
  // A query parameter, percent-decoded ("+" is a space), or "" when absent.
  std::string query_param(const std::string& name) const;
};

struct HttpResponse {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  void text(int code, const std::string& message);
  void content(std::string bytes, const std::string& type);
};

class HttpServer {
 public:
  using Handler = std::function<void(const HttpRequest&, HttpResponse&)>;

  HttpServer(Handler handler, std::size_t max_body_bytes);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds 127.0.0.1:port (0 = any free port); returns the port. Throws std::runtime_error.
  int bind_loopback(int port);
  void serve();
  void stop();

 private:
  struct Connection {
    int fd;
    std::thread thread;
    std::atomic<bool> done{false};
  };

  void handle_connection(Connection& connection);
  void reap_finished();

  Handler handler_;
  std::size_t max_body_bytes_;
  int listen_fd_ = -1;
  std::atomic<bool> stopping_{false};
  std::mutex connections_mutex_;
  std::list<std::unique_ptr<Connection>> connections_;
};

// "%41b" -> "Ab"; malformed escapes stay as they are. With plus_is_space, "+" becomes " ".
std::string url_decode(const std::string& text, bool plus_is_space);

}  // namespace ambarlis
