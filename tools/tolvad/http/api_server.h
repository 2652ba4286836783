// tolvad's HTTP API and metrics (docs/tolvad.md; the routes and their
// answers are http/openapi.json): served by cpp-httplib on its own threads
// while the passes run. Reads need nothing; every request that changes
// something carries the configured token as "Authorization: Bearer ...".
// Bodies are bounded, slow clients time out, and event streams are few.
#pragma once

#include <httplib.h>

#include <memory>
#include <string>
#include <thread>

#include "http/api_context.h"

namespace tolvad {

class ApiServer {
 public:
  // Listens on the configuration's http_listen; throws std::runtime_error
  // naming the address when it cannot.
  ApiServer(ServiceState& state, tolva_collect::Store& store);
  // Ends the streams, stops the server and waits for its threads.
  ~ApiServer();
  ApiServer(const ApiServer&) = delete;
  ApiServer& operator=(const ApiServer&) = delete;

  // Where it listens: the address and the port it got (for port 0).
  std::string Address() const { return address_; }

 private:
  ApiContext context_;
  httplib::Server server_;
  std::string address_;
  std::thread thread_;
};

// Each group of routes (http/*_routes.cpp).
void AddStatusRoutes(httplib::Server& server, ApiContext& context);
void AddTerminalRoutes(httplib::Server& server, ApiContext& context);
void AddRecordRoutes(httplib::Server& server, ApiContext& context);
void AddEventRoutes(httplib::Server& server, ApiContext& context);
void AddActionRoutes(httplib::Server& server, ApiContext& context);
void AddMetricsRoute(httplib::Server& server, ApiContext& context);
// The dashboard's page and files (http/dashboard_routes.cpp).
void AddDashboardRoutes(httplib::Server& server);

}  // namespace tolvad
