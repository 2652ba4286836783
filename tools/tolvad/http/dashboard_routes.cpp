// The dashboard, a read-only page of the service (docs/tolvad.md):
//   GET /, /dashboard        to /dashboard/
//   GET /dashboard/          the page (index.html)
//   GET /dashboard/NAME      each of its other files, by its fixed name
// Every file is served from memory (http/dashboard_files.h) under a policy
// that lets the page run its own scripts and styles and reach this service
// alone: no inline script, no other origin, no frames.
#include <string>
#include <string_view>

#include "http/api_server.h"
#include "http/dashboard_files.h"

namespace tolvad {
namespace {

constexpr const char* kPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; "
    "connect-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

std::string TypeOf(std::string_view name) {
  const auto ends = [&](std::string_view suffix) { return name.ends_with(suffix); };
  if (ends(".html")) return "text/html; charset=utf-8";
  if (ends(".css")) return "text/css; charset=utf-8";
  if (ends(".js")) return "text/javascript; charset=utf-8";
  return "image/svg+xml";
}

// A file's name as a route: its dots taken literally.
std::string RouteOf(std::string_view name) {
  std::string route = "/dashboard/";
  for (const char c : name) {
    if (c == '.') route += '\\';
    route += c;
  }
  return route;
}

void Serve(httplib::Response& res, const EmbeddedFile& file) {
  res.set_header("Content-Security-Policy", kPolicy);
  res.set_header("X-Content-Type-Options", "nosniff");
  res.set_header("Referrer-Policy", "no-referrer");
  res.set_header("Cache-Control", "no-cache");
  res.set_content(reinterpret_cast<const char*>(file.bytes), file.size, TypeOf(file.name));
}

}  // namespace

void AddDashboardRoutes(httplib::Server& server) {
  const auto to_page = [](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("/dashboard/");
  };
  server.Get("/", to_page);
  server.Get("/dashboard", to_page);
  for (const EmbeddedFile& file : DashboardFiles()) {
    const std::string name = file.name;
    const auto serve = [&file](const httplib::Request&, httplib::Response& res) {
      Serve(res, file);
    };
    server.Get(name == "index.html" ? "/dashboard/" : RouteOf(name), serve);
  }
}

}  // namespace tolvad
