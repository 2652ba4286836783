/*
 * Builds one httplib server and runs it on a thread of its own. The constructor goes in a fixed
 * order: limits, handlers, routes, bind, then the listening thread, so a request finds everything
 * in place. A request first passes the token check, then its route; a refusal without a body gets
 * a JSON one from the error handler. The destructor raises the stopping flag that running streams
 * look at, stops the server and joins the thread.
 */
#include "http/api_server.h"

#include <stdexcept>

#include "http/replies.h"

namespace tolvad {
namespace {

// A request body larger than any the API takes (a terminal's fields).
constexpr size_t kLargestBody = 64 * 1024;
// Seconds a client may take to send its request, or to take an answer.
constexpr time_t kClientTimeout = 5;

bool Changes(const std::string& method) {
  return method != "GET" && method != "HEAD" && method != "OPTIONS";
}

}  // namespace

ApiServer::ApiServer(ServiceState& state, tolva_collect::Store& store)
    : context_{state, store, {}, {}, {}} {
  // Sixteen workers: with all eight event streams open, eight remain for other requests. The
  // server takes ownership of the pool.
  server_.new_task_queue = [] { return new httplib::ThreadPool(kServerThreads); };
  server_.set_payload_max_length(kLargestBody);
  server_.set_read_timeout(kClientTimeout);
  server_.set_write_timeout(kClientTimeout);
  server_.set_keep_alive_timeout(kClientTimeout);
  // A change without the token is refused before any route sees it.
  server_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    // Unhandled lets the routing go on, so a read passes without a token.
    if (!Changes(req.method)) return httplib::Server::HandlerResponse::Unhandled;
    const std::string& token = context_.state.Config().api_token;
    if (BearerMatches(req, token)) return httplib::Server::HandlerResponse::Unhandled;
    res.set_header("WWW-Authenticate", "Bearer");
    ReplyError(res, 401,
               token.empty() ? "this service takes no changes: it has no api_token configured"
                             : "a change takes the header Authorization: Bearer <api_token>",
               "Authorization");
    return httplib::Server::HandlerResponse::Handled;
  });
  // httplib's own refusals (no such route, a body too large) in JSON too.
  server_.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
    // Error statuses a route set itself come through here too; their body is kept.
    if (!res.body.empty()) return;
    if (res.status == 404) {
      ReplyError(res, 404, "no route " + req.method + " " + req.path);
    } else if (res.status == 413) {
      ReplyError(res, 413, "the body is larger than " + std::to_string(kLargestBody) + " bytes",
                 "body");
    } else {
      ReplyError(res, res.status,
                 "the request was refused (HTTP " + std::to_string(res.status) + ")");
    }
  });
  server_.set_exception_handler(
      [](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        ReplyError(res, 500, "the request failed inside the service");
      });
  AddStatusRoutes(server_, context_);
  AddTerminalRoutes(server_, context_);
  AddRecordRoutes(server_, context_);
  AddEventRoutes(server_, context_);
  AddActionRoutes(server_, context_);
  AddMetricsRoute(server_, context_);
  AddDashboardRoutes(server_);

  const std::string& listen = state.Config().http_listen;
  // The last colon splits off the port, as an IPv6 host has its own: "[::1]:8080" gives host
  // "::1", brackets taken off for the bind, and port 8080.
  const size_t colon = listen.rfind(':');
  std::string host = listen.substr(0, colon);
  if (host.size() > 2 && host.front() == '[') host = host.substr(1, host.size() - 2);
  const int port = std::stoi(listen.substr(colon + 1));
  int bound = port;
  if (port == 0) {
    bound = server_.bind_to_any_port(host);
  } else if (!server_.bind_to_port(host, port)) {
    bound = -1;
  }
  // Both ways of binding report failure as -1.
  if (bound <= 0) throw std::runtime_error("the HTTP API could not listen on " + listen);
  address_ = listen.substr(0, colon) + ":" + std::to_string(bound);
  // Started last, once address_ is set.
  thread_ = std::thread([this] { server_.listen_after_bind(); });
}

ApiServer::~ApiServer() {
  // Set before the stop, so that an open stream ends its body at its next turn.
  context_.stopping.store(true);
  server_.stop();
  if (thread_.joinable()) thread_.join();
}

}  // namespace tolvad
