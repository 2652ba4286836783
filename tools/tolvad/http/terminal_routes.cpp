// The terminals the service collects, with their status, and changes to
// the file of terminals:
//   GET    /api/terminals          every terminal and how its collection goes
//   POST   /api/terminals          a terminal added ({"name", "tcp" | "relay" + "device_id", ...})
//   PUT    /api/terminals/{name}   a terminal's fields replaced
//   DELETE /api/terminals/{name}   a terminal removed
// A change is written to the file (http/terminals_file_edit.h) and taken
// up at once, as SIGHUP would. A terminal's key is never shown.
#include <algorithm>
#include <limits>

#include "http/api_server.h"
#include "http/replies.h"
#include "http/terminals_file_edit.h"
#include "http/time_text.h"

namespace tolvad {
namespace {

using nlohmann::json;

// Builds the one JSON shape that the list, POST and PUT routes share. `status` and `lease` may be
// null. The key is reduced to key_set, which tells that there is one without its value, and a
// machine that is not set shows as 1.
json TerminalJson(const std::string& name, const tolva_terminals::NamedTerminal& terminal,
                  const TerminalStatus* status, const tolva_collect::RecordCounts& counts,
                  const tolva_collect::LeaseRow* lease) {
  json out{{"name", name},
           {"tcp", terminal.tcp ? json(*terminal.tcp) : json(nullptr)},
           {"relay", terminal.relay ? json(*terminal.relay) : json(nullptr)},
           {"device_id", terminal.device_id.empty() ? json(nullptr) : json(terminal.device_id)},
           {"machine", terminal.machine.value_or(1)},
           {"groups", terminal.groups},
           {"key_set", terminal.key.has_value()},
           {"records", {{"general", counts.general}, {"super", counts.super}}},
           {"lease_holder", lease != nullptr ? json(lease->holder) : json(nullptr)}};
  // Without a status the defaults of TerminalStatus stand in, so the object has the same fields
  // either way.
  const TerminalStatus none;
  const TerminalStatus& known = status != nullptr ? *status : none;
  out["online"] = known.online;
  out["last_attempt"] = UtcText(known.last_attempt);
  out["last_collection"] = UtcText(known.last_success);
  out["last_error"] = known.last_error.empty() ? json(nullptr) : json(known.last_error);
  out["stored_since_start"] = known.stored_since_start;
  out["failures"] = known.failures;
  return out;
}

// A name the API adds: a bare TOML key, so that the file stays plain.
void CheckName(const std::string& name) {
  // all_of holds for an empty range, so emptiness needs its own test. The ranges are spelled out
  // so that the locale has no say and bytes outside ASCII are refused.
  const bool bare =
      !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '_' || c == '.';
      });
  if (!bare) {
    throw BadInput("name", "name takes 1..64 letters, digits, '-', '_' or '.'");
  }
}

// The field must be present: at() throws json's own exception otherwise, which Answer would make a
// 500 instead of a 400. Callers test contains() first. The limit counts bytes, so a text with
// accented letters reaches it with fewer than 255 characters.
std::string TextField(const json& body, const char* field) {
  const json& value = body.at(field);
  if (!value.is_string() || value.get<std::string>().empty() ||
      value.get<std::string>().size() > 255) {
    throw BadInput(field, std::string(field) + " takes a non-empty text of 255 bytes at most");
  }
  return value.get<std::string>();
}

// Takes JSON integers only: 3.0 and "3" are refused. The field must be present, as for TextField.
// The callers' bounds are what make their later narrowing casts lossless: a key of 4294967295 fits
// uint32_t, and 4294967296 is a 400.
int64_t WholeField(const json& body, const char* field, int64_t low, int64_t high) {
  const json& value = body.at(field);
  if (!value.is_number_integer() || value.get<int64_t>() < low || value.get<int64_t>() > high) {
    throw BadInput(field, std::string(field) + " takes a whole number " + std::to_string(low) +
                              ".." + std::to_string(high));
  }
  return value.get<int64_t>();
}

// The terminal a body describes; `name` is taken when `with_name`.
tolva_terminals::NamedTerminal TerminalFromBody(const json& body, bool with_name) {
  // Fields are checked against this list before one is read, so a misspelt "devic_id" is refused
  // rather than silently dropped. The result holds just what the body gave: as PUT writes it in
  // place of the old table, a PUT that leaves out "key" or "groups" takes them out of the file.
  static const char* const kFields[] = {"name", "tcp",     "relay", "device_id",
                                        "key",  "machine", "groups"};
  for (const auto& [field, value] : body.items()) {
    const bool known = std::any_of(std::begin(kFields), std::end(kFields),
                                   [&](const char* each) { return field == each; });
    if (!known || (field == "name" && !with_name)) {
      throw BadInput(field, "unknown field '" + field +
                                "' (a terminal takes tcp, relay, device_id, key, machine, groups" +
                                (with_name ? ", name)" : "; its name is the path's)"));
    }
  }
  tolva_terminals::NamedTerminal terminal;
  if (body.contains("tcp")) terminal.tcp = TextField(body, "tcp");
  if (body.contains("relay")) terminal.relay = TextField(body, "relay");
  if (body.contains("device_id")) terminal.device_id = TextField(body, "device_id");
  if (body.contains("key")) {
    terminal.key =
        static_cast<uint32_t>(WholeField(body, "key", 0, std::numeric_limits<uint32_t>::max()));
  }
  if (body.contains("machine")) {
    terminal.machine =
        static_cast<int32_t>(WholeField(body, "machine", 1, std::numeric_limits<int32_t>::max()));
  }
  if (body.contains("groups")) {
    // The body is const, and operator[] on a const json requires the key to exist, hence the
    // contains() before it.
    const json& groups = body["groups"];
    const std::string takes = "groups takes a list of non-empty texts";
    if (!groups.is_array()) throw BadInput("groups", takes);
    // An empty list passes and comes to the same as no "groups", since TerminalTable leaves out an
    // empty one.
    for (const json& group : groups) {
      if (!group.is_string() || group.get<std::string>().empty()) throw BadInput("groups", takes);
      terminal.groups.push_back(group.get<std::string>());
    }
  }
  // Equal means both links or neither. With both, the error names "relay" as the one too many;
  // with neither, it names "tcp" as the one lacking.
  if (terminal.tcp.has_value() == terminal.relay.has_value()) {
    throw BadInput(terminal.tcp ? "relay" : "tcp", "a terminal takes one link: tcp or relay");
  }
  // TextField refuses an empty text, so an empty device_id here can only mean that the body had
  // none.
  if (terminal.relay && terminal.device_id.empty()) {
    throw BadInput("device_id", "a relay link takes device_id");
  }
  if (terminal.tcp && !terminal.device_id.empty()) {
    throw BadInput("device_id", "device_id goes with a relay link only");
  }
  return terminal;
}

// The file changed (or not, when the service would refuse the new one),
// and the service's terminals read again from it.
void ChangeFile(ApiContext& context, const std::string& name,
                const std::optional<std::string>& table) {
  // The caller holds context.terminals_file from its FileHasTerminal test until this returns, so
  // the file cannot change between the test and the edit through another request.
  const auto& config = context.state.Config();
  // The candidate is read with the service's own configuration, only the path swapped, so it must
  // pass the same ConfiguredTerminals that reads the real file.
  const auto check = [&](const std::filesystem::path& candidate) {
    tolva_collect::ServiceConfig trial = config;
    trial.terminals = candidate;
    try {
      tolva_collect::ConfiguredTerminals(trial);
    } catch (const tolva_terminals::TerminalsError& error) {
      // The file's temporary name means nothing to the client.
      std::string words = error.what();
      const std::string temporary = candidate.string();
      // For "/etc/terminals.toml" the temporary is "/etc/.terminals.toml.tolvad-4711". Its path is
      // the longer one, so each replacement shortens the text and the search, which restarts from
      // the beginning, comes to an end.
      for (size_t at; (at = words.find(temporary)) != std::string::npos;) {
        words.replace(at, temporary.size(), config.terminals.string());
      }
      // This passes through EditTerminal, which removes the temporary file and rethrows, and it is
      // no EditError, so it reaches Answer as a 409 and not as the 500 below.
      throw HttpFailure(409, "the service would refuse the changed file: " + words);
    }
  };
  try {
    EditTerminal(config.terminals, name, table, check);
  } catch (const EditError& error) {
    throw HttpFailure(500, error.what());
  }
  // Reached only when the new file is in place, as EditTerminal throws otherwise. The terminals
  // are set before the reload is requested.
  context.state.SetTerminals(tolva_collect::ConfiguredTerminals(config));
  context.state.RequestReload();
}

}  // namespace

void AddTerminalRoutes(httplib::Server& server, ApiContext& context) {
  server.Get("/api/terminals", [&context](const httplib::Request& req, httplib::Response& res) {
    Answer(res, [&] {
      OnlyParameters(req, {});
      // Counts, leases and statuses are each fetched once, ahead of the loop, so the number of
      // store calls does not grow with the terminals. A StoreError here leaves the whole list a
      // 503.
      const auto counts = context.store.CountRecords();
      const auto leases = context.store.Leases();
      const auto statuses = context.state.Statuses();
      json list = json::array();
      // The configured terminals decide what is listed: one without records, status or lease still
      // appears, with zeros and nulls, and records of a name no longer configured do not.
      for (const auto& [name, terminal] : context.state.Terminals()) {
        const auto status = statuses.find(name);
        const auto count = counts.find(name);
        const auto lease = std::find_if(leases.begin(), leases.end(),
                                        [&](const auto& row) { return row.terminal == name; });
        list.push_back(
            TerminalJson(name, terminal, status != statuses.end() ? &status->second : nullptr,
                         count != counts.end() ? count->second : tolva_collect::RecordCounts{},
                         lease != leases.end() ? &*lease : nullptr));
      }
      ReplyJson(res, 200, {{"terminals", list}});
    });
  });

  server.Post("/api/terminals", [&context](const httplib::Request& req, httplib::Response& res) {
    Answer(res, [&] {
      OnlyParameters(req, {});
      const json body = JsonBody(req);
      if (!body.contains("name") || !body["name"].is_string()) {
        throw BadInput("name", "a terminal takes a name");
      }
      const std::string name = body["name"];
      // Only POST checks the name's form. PUT and DELETE need a name the file already has, so one
      // written by hand outside these rules can still be changed.
      CheckName(name);
      const auto terminal = TerminalFromBody(body, true);
      // Taken once the body has proved valid, and held over both the test and the write: of two
      // POSTs with the same name, the second finds the first's table and gets a 409.
      const std::lock_guard lock(context.terminals_file);
      if (FileHasTerminal(context.state.Config().terminals, name)) {
        throw HttpFailure(409, "the file of terminals already names '" + name + "'");
      }
      ChangeFile(context, name, TerminalTable(name, terminal));
      // Built from the request alone, so status, counts and lease are blank here; the list route
      // has them.
      ReplyJson(res, 201, TerminalJson(name, terminal, nullptr, {}, nullptr));
    });
  });

  server.Put(R"(/api/terminals/([^/]+))",
             [&context](const httplib::Request& req, httplib::Response& res) {
               Answer(res, [&] {
                 OnlyParameters(req, {});
                 const std::string name = req.matches[1];
                 const auto terminal = TerminalFromBody(JsonBody(req), false);
                 const std::lock_guard lock(context.terminals_file);
                 if (!FileHasTerminal(context.state.Config().terminals, name)) {
                   throw HttpFailure(404, "the file of terminals names no '" + name + "'");
                 }
                 // The path's name is kept as the table's name, so a PUT cannot rename a terminal.
                 ChangeFile(context, name, TerminalTable(name, terminal));
                 ReplyJson(res, 200, TerminalJson(name, terminal, nullptr, {}, nullptr));
               });
             });

  server.Delete(R"(/api/terminals/([^/]+))",
                [&context](const httplib::Request& req, httplib::Response& res) {
                  Answer(res, [&] {
                    OnlyParameters(req, {});
                    const std::string name = req.matches[1];
                    const std::lock_guard lock(context.terminals_file);
                    if (!FileHasTerminal(context.state.Config().terminals, name)) {
                      throw HttpFailure(404, "the file of terminals names no '" + name + "'");
                    }
                    // No table means removal: the old lines are erased and nothing is put in their
                    // place.
                    ChangeFile(context, name, std::nullopt);
                    // A 204 carries no body, so ReplyJson is not used. It is set last, so that a
                    // failed change is answered by Answer instead.
                    res.status = 204;
                  });
                });
}

}  // namespace tolvad
