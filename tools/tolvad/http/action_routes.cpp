// What the API asks of the terminals:
//   POST /api/actions/collect      a pass of every terminal now (202)
//   POST /api/actions/set-time     every terminal's clock set to the host's
//   GET  /api/terminals/{name}/info  a terminal's identity and clock
// The actions on terminals wait for the pass under way (which holds the
// links), 30 s at the most: then 503.
#include <tolva.h>
#include <tolva_common/utf.h>

#include <chrono>
#include <cstdio>

#include "collect/terminal_link.h"
#include "http/api_server.h"
#include "http/replies.h"

namespace tolvad {
namespace {

using nlohmann::json;

constexpr auto kLongestWaitForPass = std::chrono::seconds(30);

std::unique_lock<std::timed_mutex> TerminalLinks(ApiContext& context) {
  std::unique_lock lock(context.state.TerminalLinks(), std::defer_lock);
  if (!lock.try_lock_for(kLongestWaitForPass)) {
    throw HttpFailure(503, "a pass is still reading the terminals; try again later");
  }
  return lock;
}

// The terminal's BSTR out-value as UTF-8, freed; null when the call failed.
template <typename Call>
json BstrValue(Call call) {
  BSTR text = nullptr;
  if (call(&text) == 0 || text == nullptr) return nullptr;
  const auto* units = reinterpret_cast<const char16_t*>(text);
  std::u16string_view view(units, SysStringLen(text));
  std::string out = tolva::common::Utf8FromUtf16(view);
  SysFreeString(text);
  return out;
}

json TerminalInfo(const std::string& name, const tolva_terminals::NamedTerminal& terminal) {
  const auto link = tolva_collect::TerminalLink::Open(terminal, terminal.machine.value_or(1));
  const int32_t machine = link->Machine();
  json out{{"name", name}};
  out["serial_number"] = BstrValue([&](BSTR* text) { return _GetSerialNumber(machine, text); });
  out["product_code"] = BstrValue([&](BSTR* text) { return _GetProductCode(machine, text); });
  int32_t family = 0, version = 0;
  if (TolvaGetMachineIdentity(machine, &family, &version) == 1) {
    out["family"] = family;
    out["firmware_version"] = version;
  }
  int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, weekday = 0;
  if (_GetDeviceTime(machine, &year, &month, &day, &hour, &minute, &second, &weekday) == 1) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour,
                  minute, second);
    out["time"] = text;
  } else {
    out["time"] = nullptr;
  }
  return out;
}

}  // namespace

void AddActionRoutes(httplib::Server& server, ApiContext& context) {
  server.Post("/api/actions/collect",
              [&context](const httplib::Request& req, httplib::Response& res) {
                Answer(res, [&] {
                  OnlyParameters(req, {});
                  const uint64_t done = context.state.PassesDone();
                  context.state.RequestPass();
                  ReplyJson(res, 202, {{"requested", true}, {"passes_done", done}});
                });
              });

  server.Post(
      "/api/actions/set-time", [&context](const httplib::Request& req, httplib::Response& res) {
        Answer(res, [&] {
          OnlyParameters(req, {});
          const auto lock = TerminalLinks(context);
          json results = json::array();
          for (const auto& [name, terminal] : context.state.Terminals()) {
            json result{{"name", name}, {"done", false}, {"error", nullptr}};
            try {
              const auto link =
                  tolva_collect::TerminalLink::Open(terminal, terminal.machine.value_or(1));
              if (_SetDeviceTime(link->Machine()) == 1) {
                result["done"] = true;
              } else {
                result["error"] = "the terminal refused the time (last error " +
                                  std::to_string(tolva_collect::LastError(link->Machine())) + ")";
              }
            } catch (const std::exception& error) {
              result["error"] = error.what();
            }
            results.push_back(result);
          }
          ReplyJson(res, 200, {{"terminals", results}});
        });
      });

  server.Get(R"(/api/terminals/([^/]+)/info)", [&context](const httplib::Request& req,
                                                          httplib::Response& res) {
    Answer(res, [&] {
      OnlyParameters(req, {});
      const std::string name = req.matches[1];
      const auto terminals = context.state.Terminals();
      const auto found = std::find_if(terminals.begin(), terminals.end(),
                                      [&](const auto& entry) { return entry.first == name; });
      if (found == terminals.end()) {
        throw HttpFailure(404, "the service collects no terminal '" + name + "'");
      }
      const auto lock = TerminalLinks(context);
      try {
        ReplyJson(res, 200, TerminalInfo(name, found->second));
      } catch (const tolva_collect::CollectError& error) {
        throw HttpFailure(502, error.what());
      }
    });
  });
}

}  // namespace tolvad
