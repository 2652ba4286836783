// The events terminals pushed:
//   GET /api/events          by id (?after=), received time and limit
//   GET /api/events/stream   Server-Sent Events: each event as it is stored
//                            (from Last-Event-ID or ?after=, else from now)
// A stream looks for new events every 250 ms and sends a comment every second
// without events, so that a client gone is noticed within seconds; at most kMostStreams run at
// once.
#include <chrono>
#include <thread>

#include "http/api_server.h"
#include "http/replies.h"

namespace tolvad {
namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr int64_t kLargestPage = 1000;
constexpr auto kStreamPoll = std::chrono::milliseconds(250);
// A write to a client gone fails by the second one: its stream ends then.
constexpr auto kStreamKeepAlive = std::chrono::seconds(1);

json EventJson(const tolva_collect::StoredEvent& event) {
  return {{"id", event.id},
          {"terminal", event.terminal.empty() ? json(nullptr) : json(event.terminal)},
          {"received", event.received},
          {"payload", event.payload}};
}

// One open stream, counted while it lives.
struct Stream {
  Stream(ApiContext& shared, int64_t after) : context(shared), last_id(after) {}
  ~Stream() { context.streams.fetch_sub(1); }
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;
  ApiContext& context;
  int64_t last_id;
  Clock::time_point last_sent = Clock::now();
};

}  // namespace

void AddEventRoutes(httplib::Server& server, ApiContext& context) {
  server.Get("/api/events", [&context](const httplib::Request& req, httplib::Response& res) {
    Answer(res, [&] {
      OnlyParameters(req, {"after", "since", "until", "limit"});
      tolva_collect::EventQuery query;
      query.after_id =
          WholeParameter(req, "after", 0, std::numeric_limits<int64_t>::max() / 2).value_or(0);
      if (const auto since = Parameter(req, "since"))
        query.since = TimeBound("since", *since, false);
      // The whole of the last second: events are kept to the millisecond.
      if (const auto until = Parameter(req, "until")) {
        query.until = TimeBound("until", *until, true) + ".999";
      }
      query.limit =
          static_cast<size_t>(WholeParameter(req, "limit", 1, kLargestPage).value_or(100));
      json events = json::array();
      for (const auto& event : context.store.Events(query)) events.push_back(EventJson(event));
      ReplyJson(res, 200, {{"events", events}});
    });
  });

  server.Get("/api/events/stream", [&context](const httplib::Request& req, httplib::Response& res) {
    Answer(res, [&] {
      OnlyParameters(req, {"after"});
      int64_t after = 0;
      if (req.has_header("Last-Event-ID")) {
        const std::string id = req.get_header_value("Last-Event-ID");
        if (id.empty() || id.size() > 18 ||
            id.find_first_not_of("0123456789") != std::string::npos) {
          throw BadInput("Last-Event-ID", "Last-Event-ID takes an event's id");
        }
        after = std::stoll(id);
      } else if (const auto given =
                     WholeParameter(req, "after", 0, std::numeric_limits<int64_t>::max() / 2)) {
        after = *given;
      } else {
        after = context.store.LastEventId();
      }
      if (context.streams.fetch_add(1) >= kMostStreams) {
        context.streams.fetch_sub(1);
        throw HttpFailure(503, "there are " + std::to_string(kMostStreams) +
                                   " event streams open already; try again later");
      }
      auto stream = std::make_shared<Stream>(context, after);
      res.set_header("Cache-Control", "no-store");
      res.set_chunked_content_provider("text/event-stream", [stream](size_t,
                                                                     httplib::DataSink& sink) {
        ApiContext& shared = stream->context;
        if (shared.stopping.load()) {
          sink.done();
          return true;
        }
        std::vector<tolva_collect::StoredEvent> events;
        try {
          events = shared.store.Events({stream->last_id, "", "", 100});
        } catch (const std::exception&) {
          // The database is away: the stream waits for it.
        }
        std::string chunk;
        for (const auto& event : events) {
          chunk += "id: " + std::to_string(event.id) + "\nevent: event\ndata: " +
                   EventJson(event).dump(-1, ' ', false, json::error_handler_t::replace) + "\n\n";
          stream->last_id = event.id;
        }
        if (chunk.empty() && Clock::now() - stream->last_sent >= kStreamKeepAlive) {
          chunk = ": still here\n\n";
        }
        if (!chunk.empty()) {
          if (!sink.write(chunk.data(), chunk.size())) return false;
          stream->last_sent = Clock::now();
        }
        if (events.empty()) std::this_thread::sleep_for(kStreamPoll);
        return sink.is_writable();
      });
    });
  });
}

}  // namespace tolvad
