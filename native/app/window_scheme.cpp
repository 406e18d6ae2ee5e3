/*
 * Answers requests on the app scheme. on_request checks host, path and method; then serve_asset
 * replies at once, or start_invoke reads the body and queues a Job. A pool thread runs the job
 * through the dispatcher in run_job and passes it on with g_idle_add, so that finish_job completes
 * the request on the main thread. Replies of either kind, errors included, leave through
 * finish_request. A Job belongs to one stage at a time and so needs no lock. drain must run while
 * the dispatcher still exists, since queued jobs call it.
 */
#include "window_scheme.h"

#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <variant>

#include <libsoup/soup.h>

#include "assets.h"

namespace ambarlis {

namespace {

// Commands serialise on the session lock anyway; a few threads keep file
// exports and reads from queueing behind one long project command.
constexpr int worker_threads = 4;
constexpr std::size_t read_chunk = std::size_t{1} << 20;

const char* reason_for(int status) {
  switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 413: return "Payload Too Large";
    default: return "Internal Server Error";
  }
}

// Stores names in lower case, since later lookups such as "content-type" and "x-body-length" are
// case-sensitive. A name sent twice is joined: "X-A: 1" and "X-A: 2" become "x-a" with the value
// "1, 2".
std::map<std::string, std::string> request_headers(WebKitURISchemeRequest* request) {
  std::map<std::string, std::string> headers;
  SoupMessageHeaders* soup = webkit_uri_scheme_request_get_http_headers(request);
  if (!soup) return headers;
  SoupMessageHeadersIter iter;
  soup_message_headers_iter_init(&iter, soup);
  const char* name = nullptr;
  const char* value = nullptr;
  while (soup_message_headers_iter_next(&iter, &name, &value)) {
    gchar* lower = g_ascii_strdown(name, -1);
    auto [it, fresh] = headers.emplace(lower, value);
    if (!fresh) it->second += ", " + std::string(value);
    g_free(lower);
  }
  return headers;
}

// Reads the request body: exactly `length` bytes when the page declared it,
// otherwise up to the end of the stream. Returns false when the stream ends early
// or fails.
bool read_body(WebKitURISchemeRequest* request, std::optional<std::size_t> length,
               std::string& body) {
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  // No stream counts as an empty body, which fits only an absent or zero length.
  if (!stream) return !length || *length == 0;
  bool ok = true;
  // Without a declared length the loop aims one byte past the limit: a body of exactly
  // max_invoke_body passes, and a longer one is noticed without reading the rest.
  std::size_t wanted = length.value_or(max_invoke_body + 1);
  while (body.size() < wanted) {
    std::size_t old = body.size();
    // The buffer grows one step at a time, so a large declared length does not allocate that much
    // up front. A declared 2.5 MiB is read in steps of 1, 1 and 0.5 MiB.
    std::size_t step = std::min(read_chunk, wanted - old);
    body.resize(old + step);
    gsize got = 0;
    GError* error = nullptr;
    if (!g_input_stream_read_all(stream, body.data() + old, step, &got, nullptr, &error)) {
      g_error_free(error);
      ok = false;
    }
    // Cuts off the part of the step that was not filled. A short count without an error means the
    // stream has ended.
    body.resize(old + got);
    if (!ok || got < step) break;
  }
  g_object_unref(stream);
  if (!ok) return false;
  if (length) return body.size() == *length;
  return body.size() <= max_invoke_body;
}

bool is_app_host(WebKitURISchemeRequest* request) {
  GUri* uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return false;
  const char* host = g_uri_get_host(uri);
  bool ok = host && g_ascii_strcasecmp(host, "localhost") == 0;
  g_uri_unref(uri);
  return ok;
}

// A plain file name inside the test folder: no separators, no leading dot.
bool is_plain_name(std::string_view name) {
  // The leading-dot rule also refuses "..". "page.html" passes, while "a/b" fails at the slash.
  if (name.empty() || name.front() == '.') return false;
  for (char c : name)
    if (!g_ascii_isalnum(c) && c != '.' && c != '_' && c != '-') return false;
  return true;
}

std::optional<std::string> read_whole_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// One invoke call on its way through the pool: start_invoke creates it, the worker fills in reply,
// and finish_job deletes it.
struct SchemeTransport::Job {
  WebKitURISchemeRequest* request;  // one reference, dropped by finish_job
  Request call;
  WireReply reply;
};

SchemeTransport::SchemeTransport(Dispatcher& dispatcher,
                                 std::optional<std::filesystem::path> test_dir)
    : dispatcher_(dispatcher), test_dir_(std::move(test_dir)) {
  GError* error = nullptr;
  pool_ = g_thread_pool_new(&SchemeTransport::run_job, this, worker_threads, FALSE, &error);
  if (!pool_) {
    std::string message = error ? error->message : "thread pool";
    if (error) g_error_free(error);
    throw std::runtime_error("tidak bisa menyiapkan pekerja perintah: " + message);
  }
}

SchemeTransport::~SchemeTransport() { drain(); }

void SchemeTransport::attach(WebKitWebContext* context) {
  // The context keeps this as a plain pointer with no destroy callback, so the transport must
  // outlive the requests it serves.
  webkit_web_context_register_uri_scheme(context, app_scheme, &SchemeTransport::on_request, this,
                                         nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, app_scheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, app_scheme);
}

void SchemeTransport::drain() {
  if (!pool_) return;
  // The flags mean "not immediately" and "wait": queued jobs still run, and the call blocks until
  // the last one is done. By then each job has posted its finish_job, and the loop below runs
  // those callbacks in place of the ended main loop.
  g_thread_pool_free(pool_, FALSE, TRUE);
  // Makes a second call, such as the one from the destructor, do nothing.
  pool_ = nullptr;
  while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
}

void SchemeTransport::on_request(WebKitURISchemeRequest* request, gpointer self_ptr) {
  auto* self = static_cast<SchemeTransport*>(self_ptr);
  if (!is_app_host(request)) {
    finish_request(request, wire_error(404, "Tidak ditemukan."), false);
    return;
  }
  std::string path = webkit_uri_scheme_request_get_path(request);
  const char* method_ptr = webkit_uri_scheme_request_get_http_method(request);
  std::string method = method_ptr ? method_ptr : "GET";

  if (path.starts_with(invoke_prefix)) {
    auto command = invoke_command(path);
    // The method is judged before the name, so a GET on any invoke path gives 405, even when the
    // command name is malformed.
    if (method != "POST")
      finish_request(request, wire_error(405, "Perintah hanya bisa dikirim dengan POST."), false);
    else if (!command)
      finish_request(request, wire_error(404, "Perintah tidak dikenal."), false);
    else
      self->start_invoke(request, *command);
    return;
  }
  if (method != "GET" && method != "HEAD") {
    finish_request(request, wire_error(405, "Metode tidak didukung."), false);
    return;
  }
  self->serve_asset(request, path);
}

void SchemeTransport::serve_asset(WebKitURISchemeRequest* request, const std::string& path) {
  // A test name that is refused or cannot be read falls through to the embedded assets, and gives
  // 404 if there is no such asset either.
  if (test_dir_ && path.starts_with(test_prefix)) {
    std::string name = path.substr(test_prefix.size());
    auto file = is_plain_name(name) ? read_whole_file(*test_dir_ / name) : std::nullopt;
    if (file) {
      finish_request(request, {200, content_type_for(name), std::move(*file)}, false);
      return;
    }
  }
  auto asset = find_asset(path);
  if (!asset) {
    finish_request(request, wire_error(404, "Tidak ditemukan: " + path), false);
    return;
  }
  finish_request(request, {200, std::move(asset->content_type), std::move(asset->content)}, true);
}

void SchemeTransport::start_invoke(WebKitURISchemeRequest* request, const std::string& command) {
  auto headers = request_headers(request);
  auto length = declared_body_length(headers);
  if (auto* message = std::get_if<std::string>(&length)) {
    finish_request(request, wire_error(400, *message), false);
    return;
  }
  auto declared = std::get<std::optional<std::size_t>>(length);
  // Checked before reading, so that an oversized body is refused on its declared length alone.
  if (declared && *declared > max_invoke_body) {
    finish_request(request, wire_error(413, "Data permintaan terlalu besar."), false);
    return;
  }
  std::string body;
  if (!read_body(request, declared, body)) {
    finish_request(request, wire_error(400, "Data permintaan tidak lengkap."), false);
    return;
  }
  auto built = build_request(command, std::move(headers), std::move(body));
  if (auto* message = std::get_if<std::string>(&built)) {
    finish_request(request, wire_error(400, *message), false);
    return;
  }
  // The extra reference keeps the request alive after on_request has returned, until finish_job
  // drops it.
  auto* job = new Job{WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)),
                      std::move(std::get<Request>(built)), {}};
  g_thread_pool_push(pool_, job, nullptr);
}

void SchemeTransport::run_job(gpointer job_ptr, gpointer self_ptr) {
  auto* job = static_cast<Job*>(job_ptr);
  auto* self = static_cast<SchemeTransport*>(self_ptr);
  job->reply = to_wire(self->dispatcher_.dispatch(job->call));
  // Must come last: once the job is posted, the main thread may finish and delete it at any
  // moment.
  g_idle_add(&SchemeTransport::finish_job, job);
}

gboolean SchemeTransport::finish_job(gpointer job_ptr) {
  // Takes ownership, so the job is freed on return. The request's reference is dropped only after
  // finish_request has used it.
  std::unique_ptr<Job> job(static_cast<Job*>(job_ptr));
  finish_request(job->request, std::move(job->reply), false);
  g_object_unref(job->request);
  return G_SOURCE_REMOVE;
}

void finish_request(WebKitURISchemeRequest* request, WireReply reply, bool cacheable) {
  // The body moves into a heap string that the GBytes deletes when its last reference goes, so the
  // bytes are not copied here. Only the body is moved out; status and content_type are still read
  // below.
  auto* owned = new std::string(std::move(reply.body));
  GBytes* bytes = g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer s) { delete static_cast<std::string*>(s); },
      owned);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(response, reply.status, reason_for(reply.status));
  webkit_uri_scheme_response_set_content_type(response, reply.content_type.c_str());
  // The header map replaces every header WebKit would add, Content-Type included,
  // and WebAssembly streaming insists on seeing it.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", reply.content_type.c_str());
  // "no-cache" lets embedded assets be stored but asks for revalidation before reuse; "no-store"
  // keeps command replies, errors and test files from being stored at all.
  soup_message_headers_append(headers, "Cache-Control", cacheable ? "no-cache" : "no-store");
  // The response takes ownership of headers, which is why they are not released below.
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

}  // namespace ambarlis
