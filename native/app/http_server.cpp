/*
 * Accepts loopback connections and runs one thread for each. A connection thread collects bytes in
 * a buffer until a full head is there, parses it, reads the body by its Content-Length, calls the
 * handler and writes the reply, then repeats on the same socket while keep-alive holds.
 * bind_loopback must come before serve, which polls so that it can notice the stop flag, and on
 * the way out wakes and joins the remaining threads. The connection list is shared under a mutex;
 * the stop flag and each done flag are atomic.
 */
#include "http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <stdexcept>

namespace ambarlis {
namespace {

constexpr std::size_t max_header_bytes = 64 * 1024;
// Applies to each recv call, not to a request as a whole.
constexpr int idle_timeout_seconds = 60;

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string trim(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return "";
  size_t end = text.find_last_not_of(" \t");
  return text.substr(begin, end - begin + 1);
}

const char* reason(int status) {
  switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 413: return "Payload Too Large";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    default: return "Status";
  }
}

bool send_all(int fd, const std::string& data) {
  size_t sent = 0;
  while (sent < data.size()) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error return; otherwise SIGPIPE would
    // end the process by default. A send may take only part of the data, hence the loop.
    ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

// Reads more bytes into buffer; false on close, error or idle time-out.
bool read_more(int fd, std::string& buffer) {
  char chunk[64 * 1024];
  for (;;) {
    ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n < 0 && errno == EINTR) continue;
    // Zero means the peer closed its side; a time-out arrives as a negative result and ends the
    // same way.
    if (n <= 0) return false;
    buffer.append(chunk, static_cast<size_t>(n));
    return true;
  }
}

void write_response(int fd, const HttpResponse& response, bool keep_alive) {
  std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " + reason(response.status) + "\r\n";
  for (const auto& [name, value] : response.headers) head += name + ": " + value + "\r\n";
  // Derived from the body, so handlers must not add this header themselves. On a kept connection
  // the client finds the end of the reply by it.
  head += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
  head += keep_alive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
  if (send_all(fd, head)) send_all(fd, response.body);
}

// Parses the request line and headers; false for a malformed head.
bool parse_head(const std::string& head, HttpRequest& request, std::string& version) {
  size_t line_end = head.find("\r\n");
  std::string line = head.substr(0, line_end);
  size_t first = line.find(' ');
  // For "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, and the target is the 6 characters from
  // 4. If no first space exists, first + 1 wraps to 0 and this search also finds nothing.
  size_t second = line.find(' ', first + 1);
  if (first == std::string::npos || second == std::string::npos) return false;
  request.method = line.substr(0, first);
  std::string target = line.substr(first + 1, second - first - 1);
  version = line.substr(second + 1);
  if (target.empty() || target[0] != '/' || version.rfind("HTTP/1.", 0) != 0) return false;
  size_t question = target.find('?');
  // Split at "?" before decoding, so an encoded %3F stays part of the path. A "+" is kept as it
  // is.
  request.path = url_decode(target.substr(0, question), false);
  if (question != std::string::npos) request.query = target.substr(question + 1);

  size_t pos = line_end + 2;
  while (pos < head.size()) {
    size_t end = head.find("\r\n", pos);
    // The caller cuts the head before its closing blank line, so the last field has no line break
    // after it.
    if (end == std::string::npos) end = head.size();
    std::string field = head.substr(pos, end - pos);
    pos = end + 2;
    if (field.empty()) continue;
    size_t colon = field.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    // Names are lowered here because header() and has_header() compare exactly and expect
    // lower-case names.
    request.headers.emplace_back(lower(field.substr(0, colon)), trim(field.substr(colon + 1)));
  }
  return true;
}

}  // namespace

std::string url_decode(const std::string& text, bool plus_is_space) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Both digits must lie inside the text, so "100%" and "%4" pass through unchanged. "%2F" gives
    // 2 * 16 + 15 = 47, a slash. Decoding is done once: "%2541" becomes "%41", not "A".
    if (text[i] == '%' && i + 2 < text.size()) {
      int high = hex_digit(text[i + 1]), low = hex_digit(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    out += plus_is_space && text[i] == '+' ? ' ' : text[i];
  }
  return out;
}

// An empty value looks the same as a missing header; has_header tells them apart.
std::string HttpRequest::header(const std::string& name) const {
  for (const auto& [key, value] : headers) {
    if (key == name) return value;
  }
  return "";
}

bool HttpRequest::has_header(const std::string& name) const {
  for (const auto& header : headers) {
    if (header.first == name) return true;
  }
  return false;
}

// Pairs are split before decoding, so %26 inside a value does not end it. The first match wins,
// and a name without "=" gives "".
std::string HttpRequest::query_param(const std::string& name) const {
  size_t pos = 0;
  while (pos <= query.size()) {
    size_t end = query.find('&', pos);
    if (end == std::string::npos) end = query.size();
    std::string pair = query.substr(pos, end - pos);
    size_t equals = pair.find('=');
    if (url_decode(pair.substr(0, equals), true) == name) {
      return equals == std::string::npos ? "" : url_decode(pair.substr(equals + 1), true);
    }
    pos = end + 1;
  }
  return "";
}

// Adds a Content-Type without removing an earlier one, as content() does too, so use one of them
// once per response.
void HttpResponse::text(int code, const std::string& message) {
  status = code;
  headers.emplace_back("Content-Type", "text/plain; charset=utf-8");
  body = message;
}

void HttpResponse::content(std::string bytes, const std::string& type) {
  headers.emplace_back("Content-Type", type);
  body = std::move(bytes);
}

HttpServer::HttpServer(Handler handler, std::size_t max_body_bytes)
    : handler_(std::move(handler)), max_body_bytes_(max_body_bytes) {}

// serve() empties the list before returning, so after a normal run there is nothing left to join.
// The listening socket outlives serve() and is closed here.
HttpServer::~HttpServer() {
  stop();
  std::lock_guard lock(connections_mutex_);
  for (auto& connection : connections_) {
    if (connection->thread.joinable()) connection->thread.join();
  }
  if (listen_fd_ >= 0) ::close(listen_fd_);
}

int HttpServer::bind_loopback(int port) {
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listen_fd_ < 0) throw std::runtime_error(std::strerror(errno));
  // Lets the port be bound again while old connections on it are still in TIME_WAIT.
  int yes = 1;
  ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listen_fd_, 64) != 0) {
    throw std::runtime_error("port " + std::to_string(port) + " tidak bisa dipakai: " +
                             std::strerror(errno));
  }
  // With port 0 the system picks the number, so it is read back from the socket. Clients can
  // connect from here on and wait in the backlog until serve() accepts them.
  socklen_t length = sizeof address;
  ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length);
  return ntohs(address.sin_port);
}

void HttpServer::serve() {
  while (!stopping_) {
    pollfd waiting{listen_fd_, POLLIN, 0};
    int ready = ::poll(&waiting, 1, 200);  // wakes now and then to notice stop()
    // Runs on idle wake-ups too, so finished threads are joined even when no new client comes.
    reap_finished();
    if (ready <= 0) continue;
    int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    timeval timeout{idle_timeout_seconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    // Head and body go out in separate sends; without this option the body could wait for the head
    // to be acknowledged.
    int yes = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    std::lock_guard lock(connections_mutex_);
    // Held by pointer and erased only after its thread is joined, so the reference captured by the
    // thread stays valid.
    auto& connection = *connections_.emplace_back(std::make_unique<Connection>());
    connection.fd = fd;
    connection.thread = std::thread([this, &connection] {
      handle_connection(connection);
      ::close(connection.fd);
      // Set last, so whoever sees it and joins waits only for the thread to exit.
      connection.done = true;
    });
  }
  std::lock_guard lock(connections_mutex_);
  for (auto& connection : connections_) {
    // Wakes threads blocked in recv, which could otherwise sit there for the full idle time-out.
    if (!connection->done) ::shutdown(connection->fd, SHUT_RDWR);
  }
  // Joining under the lock cannot deadlock here, as the server's own connection code does not take
  // this mutex.
  for (auto& connection : connections_) connection->thread.join();
  connections_.clear();
}

// Only raises the flag; the accept loop sees it after at most one poll interval of 200 ms.
void HttpServer::stop() { stopping_ = true; }

void HttpServer::reap_finished() {
  std::lock_guard lock(connections_mutex_);
  for (auto it = connections_.begin(); it != connections_.end();) {
    if ((*it)->done) {
      (*it)->thread.join();
      it = connections_.erase(it);
    } else {
      ++it;
    }
  }
}

void HttpServer::handle_connection(Connection& connection) {
  const int fd = connection.fd;
  // Lives across requests: bytes read past the end of one request are the start of the next.
  std::string buffer;
  while (!stopping_) {
    size_t head_end;
    while ((head_end = buffer.find("\r\n\r\n")) == std::string::npos) {
      if (buffer.size() > max_header_bytes) {
        HttpResponse response;
        response.text(431, "Header permintaan terlalu besar.");
        write_response(fd, response, false);
        return;
      }
      if (!read_more(fd, buffer)) return;
    }
    HttpRequest request;
    std::string version;
    HttpResponse response;
    if (!parse_head(buffer.substr(0, head_end), request, version)) {
      response.text(400, "Permintaan tidak valid.");
      write_response(fd, response, false);
      return;
    }
    buffer.erase(0, head_end + 4);

    // Only Content-Length bodies can be measured here. Without a known length the start of the
    // next request would be lost, so the connection ends.
    if (request.has_header("transfer-encoding")) {
      response.text(501, "Transfer-Encoding tidak didukung.");
      write_response(fd, response, false);
      return;
    }
    std::size_t length = 0;
    const std::string length_text = request.header("content-length");
    if (!length_text.empty()) {
      auto [end, error] = std::from_chars(length_text.data(), length_text.data() + length_text.size(), length);
      // The whole text must be a number that fits: "12a" stops early, and "-1" or an overflow
      // reports an error. A missing or empty header counts as length 0.
      if (error != std::errc() || end != length_text.data() + length_text.size()) {
        response.text(400, "Content-Length tidak valid.");
        write_response(fd, response, false);
        return;
      }
    }
    // Checked before the body is read. The connection closes because the unread body would
    // otherwise be parsed as the next request.
    if (length > max_body_bytes_) {
      response.text(413, "Data terlalu besar.");
      write_response(fd, response, false);
      return;
    }
    // The client may hold the body back until it gets this interim reply; none is sent when the
    // body has already arrived.
    if (length > buffer.size() && lower(request.header("expect")) == "100-continue") {
      if (!send_all(fd, "HTTP/1.1 100 Continue\r\n\r\n")) return;
    }
    while (buffer.size() < length) {
      if (!read_more(fd, buffer)) return;
    }
    request.body = buffer.substr(0, length);
    buffer.erase(0, length);

    const std::string connection_header = lower(request.header("connection"));
    // HTTP/1.1 connections stay open unless told otherwise; other 1.x versions close unless the
    // client asks for keep-alive.
    const bool keep_alive = version == "HTTP/1.1" ? connection_header != "close"
                                                  : connection_header == "keep-alive";
    handler_(request, response);
    write_response(fd, response, keep_alive && !stopping_);
    if (!keep_alive) return;
  }
}

}  // namespace ambarlis
