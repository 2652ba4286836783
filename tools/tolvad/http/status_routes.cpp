// GET /api/status: the service as a whole.
#include "http/api_server.h"
#include "http/replies.h"

namespace tolvad {

void AddStatusRoutes(httplib::Server& server, ApiContext& context) {
  server.Get("/api/status", [&context](const httplib::Request& req, httplib::Response& res) {
    Answer(res, [&] {
      OnlyParameters(req, {});
      const auto& config = context.state.Config();
      bool up = true;
      // The id is dropped, as the call serves only to see whether the database answers. StoreError
      // is caught here so that the route still gives a 200 with "up" false; left to Answer, it
      // would become a 503 without the rest of the status.
      try {
        context.store.LastEventId();
      } catch (const tolva_collect::StoreError&) {
        up = false;
      }
      // The database's kind only: its URL may hold a password.
      const bool sqlite = config.database.rfind("sqlite:", 0) == 0;
      // Only whether an api_token is set goes out, not the token.
      ReplyJson(res, 200,
                {{"collector", config.collector},
                 {"database", {{"kind", sqlite ? "sqlite" : "postgresql"}, {"up", up}}},
                 {"interval", config.interval.count()},
                 {"terminals", context.state.Terminals().size()},
                 {"passes_done", context.state.PassesDone()},
                 {"pass_requested", context.state.PassRequested()},
                 {"changes_taken", !config.api_token.empty()}});
    });
  });
}

}  // namespace tolvad
