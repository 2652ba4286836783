// GET /metrics: Prometheus' text format. Per terminal: its last successful
// collection, the records stored, the failures by kind, the lease's
// holder; the passes' durations; the event capture's counters; the
// database's state; and every gauge of the registry (metrics/gauge_registry.h).
#include <tolva.h>

#include <algorithm>

#include "http/api_server.h"
#include "http/time_text.h"
#include "metrics/prometheus_text.h"

namespace tolvad {

// The text is built whole in memory and set as the body at the end. The format wants a family's
// samples together under its heading, so each family has its own loop over the terminals rather
// than one loop writing everything about a terminal.
void AddMetricsRoute(httplib::Server& server, ApiContext& context) {
  server.Get("/metrics", [&context](const httplib::Request&, httplib::Response& res) {
    PrometheusText out;
    std::map<std::string, tolva_collect::RecordCounts> counts;
    std::vector<tolva_collect::LeaseRow> leases;
    // Either query failing counts as the database being down; the scrape still answers with what
    // the service holds in memory.
    bool up = true;
    try {
      counts = context.store.CountRecords();
      leases = context.store.Leases();
    } catch (const std::exception&) {
      up = false;
    }
    // Only stored in the registry here; it reaches the answer when the registry is written at the
    // end, so it has to be set before that.
    context.state.Gauges().Set("tolvad_database_up",
                               "1 when the database answered the last scrape, else 0", {},
                               up ? 1 : 0);
    // Both are kept in locals, so that every loop below goes over the same terminals and statuses.
    const auto terminals = context.state.Terminals();
    const auto statuses = context.state.Statuses();

    out.Family("tolvad_terminal_online", "gauge",
               "1 when the last pass reached and read the terminal");
    for (const auto& [name, terminal] : terminals) {
      const auto status = statuses.find(name);
      // A terminal may have no status yet; it then counts as 0, offline, rather than being left
      // out.
      out.Sample("tolvad_terminal_online", {{"terminal", name}},
                 status != statuses.end() && status->second.online ? 1 : 0);
    }
    out.Family("tolvad_last_collection_timestamp_seconds", "gauge",
               "when the terminal was last collected whole (Unix time; 0: not since the start)");
    for (const auto& [name, terminal] : terminals) {
      const auto status = statuses.find(name);
      // A default SystemTime marks a terminal not collected so far and is written as a plain 0.
      out.Sample("tolvad_last_collection_timestamp_seconds", {{"terminal", name}},
                 status != statuses.end() && status->second.last_success != SystemTime{}
                     ? UnixSeconds(status->second.last_success)
                     : 0);
    }
    // With the database down these two families are left out, not written as zeros, which would
    // look like records lost.
    if (up) {
      out.Family("tolvad_records_stored", "gauge", "records the database holds, by log");
      for (const auto& [name, terminal] : terminals) {
        // A configured terminal without a count gets 0 for both logs; a count whose name is not
        // among the terminals is not shown.
        const auto count = counts.find(name);
        const tolva_collect::RecordCounts held =
            count != counts.end() ? count->second : tolva_collect::RecordCounts{};
        out.Sample("tolvad_records_stored", {{"terminal", name}, {"log", "general"}},
                   static_cast<double>(held.general));
        out.Sample("tolvad_records_stored", {{"terminal", name}, {"log", "super"}},
                   static_cast<double>(held.super));
      }
      out.Family("tolvad_terminal_lease_holder", "gauge",
                 "1 for the collector that holds the terminal's lease (PostgreSQL)");
      // These samples follow the leases found, not the terminals. The value is 1 each time: the
      // holder is told by the label, so a lease that changes hands appears as another series.
      for (const auto& lease : leases) {
        out.Sample("tolvad_terminal_lease_holder",
                   {{"terminal", lease.terminal}, {"holder", lease.holder}}, 1);
      }
    }
    out.Family("tolvad_collection_failures_total", "counter",
               "passes that did not collect the terminal since the service started, by cause");
    // Goes over the statuses, so a cause has no sample until its first entry in the terminal's
    // failures.
    for (const auto& [name, status] : statuses) {
      for (const auto& [cause, count] : status.failures) {
        out.Sample("tolvad_collection_failures_total", {{"terminal", name}, {"cause", cause}},
                   static_cast<double>(count));
      }
    }
    context.state.PassDurations().WriteTo(out, "tolvad_pass_duration_seconds",
                                          "how long each pass took");
    out.Family("tolvad_passes_total", "counter", "passes since the service started");
    out.Sample("tolvad_passes_total", {}, static_cast<double>(context.state.PassesDone()));

    // The capture's families are written only when the call returns 1; otherwise they are absent,
    // not zero.
    TolvaEventCounts events{};
    if (TolvaGetEventCounts(&events) == 1) {
      out.Family("tolvad_events_received_total", "counter", "event frames the capture read");
      out.Sample("tolvad_events_received_total", {}, static_cast<double>(events.received));
      out.Family("tolvad_events_delivered_total", "counter", "events the capture handed on");
      out.Sample("tolvad_events_delivered_total", {}, static_cast<double>(events.delivered));
      out.Family("tolvad_events_dropped_total", "counter", "event frames dropped, by reason");
      // The first of each pair becomes the reason label, making five samples of one family.
      const std::pair<const char*, uint64_t> drops[] = {{"bad_frame", events.bad_frame},
                                                        {"other_sender", events.other_sender},
                                                        {"too_long", events.too_long},
                                                        {"too_short", events.too_short},
                                                        {"overflow", events.overflow}};
      for (const auto& [reason, count] : drops) {
        out.Sample("tolvad_events_dropped_total", {{"reason", reason}}, static_cast<double>(count));
      }
    }
    // Refresh comes before WriteTo, so that the gauges written are those it leaves.
    context.state.Gauges().Refresh();
    context.state.Gauges().WriteTo(out);
    res.set_content(out.Text(), "text/plain; version=0.0.4; charset=utf-8");
  });
}

}  // namespace tolvad
