// The HTTP service over civetweb. It answers from civetweb's own threads,
// so it touches nothing of the application's state: every reply is a
// constant.

#include <cstdio>
#include <string>

#include "app/Services.h"
#include "toolbox/CivetwebLibrary.h"

namespace {

// Null means that no server runs. Only starting and stopping change it, and webcallback, which
// runs on civetweb's threads, leaves it alone.
mg_context* ctx = nullptr;

constexpr const char kEmptyReply[] = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n";
constexpr const char kTooLarge[] =
    "HTTP/1.1 413 Payload Too Large\r\nContent-Type: text/plain\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

// Returning 1 tells civetweb that the request is dealt with; 0 leaves it to civetweb's own
// handling.
int webcallback(mg_connection* connection) {
  const mg_request_info* request = QvCivetweb().mg_get_request_info(connection);
  if (!request) return 0;
  if (request->content_length > kHttpBodyLimit) {
    // The minus 1 keeps the string's closing zero byte out of the reply.
    QvCivetweb().mg_write(connection, kTooLarge, sizeof kTooLarge - 1);
    return 1;
  }
  const std::string method = request->request_method ? request->request_method : "";
  if (method != "POST") QvCivetweb().mg_printf(connection, "%s", kEmptyReply);
  return 1;
}

}  // namespace

int QvStartHttpService(const char* port) {
  // A server already running is stopped first, as overwriting ctx would lose the only handle to
  // it.
  if (ctx) stopserv();
  const std::string listen = std::string("127.0.0.1:") + (port ? port : kHttpPort);
  // Name and value pairs ended by a null pointer. One value points into listen, which therefore
  // has to live until mg_start returns.
  const char* options[] = {"listening_ports", listen.c_str(), "num_threads", "2", "request_timeout_ms", "5000",
                           "max_request_size", "8192", nullptr};
  mg_callbacks callbacks{};
  callbacks.begin_request = webcallback;
  if (!QvCivetwebAvailable()) return 0;
  ctx = QvCivetweb().mg_start(&callbacks, nullptr, options);
  if (!ctx) return 0;
  mg_server_port ports[4] = {};
  // The port is read back from the running server, not taken from the argument; 0 means none was
  // reported.
  const int n = QvCivetweb().mg_get_server_ports(ctx, 4, ports);
  return n > 0 ? ports[0].port : 0;
}

int startserv() {
  QvStartHttpService(kHttpPort);
  return 0;
}

int stopserv() {
  if (ctx) QvCivetweb().mg_stop(ctx);
  ctx = nullptr;
  return 0;
}

bool QvHttpServiceRunning() { return ctx != nullptr; }
