/*
 * Runs the collector's passes over its terminals, either one pass or a loop that goes on until the
 * stop flag is set. Each turn of the loop takes a pending reload, picks the terminals that are
 * due, collects them under the links' lock, records the outcomes, then sets the back-off times and
 * sleeps. The store is shared by the passes, the publisher, the event capture and the API, so it
 * is created first and destroyed last. Signals and API requests reach the loop only as flags.
 */
#include "service_loop.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <map>
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "collect/collect_pass.h"
#include "events/event_capture.h"
#include "http/api_server.h"
#include "publish/outbox_publisher.h"
#include "users/users_service.h"

namespace tolvad {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kLongestBackOff = std::chrono::hours(1);

void Report(const std::vector<tolva_collect::TerminalOutcome>& outcomes) {
  for (const auto& outcome : outcomes) {
    if (outcome.leased_elsewhere) continue;  // another collector's to report
    if (outcome.collected) {
      std::cerr << "tolvad: " << outcome.terminal << ": stored " << outcome.stored << " records\n";
    } else {
      std::cerr << "tolvad: " << outcome.terminal << ": not collected: " << outcome.cause << "\n";
    }
  }
}

struct BackOff {
  int failures = 0;
  Clock::time_point next{};
};

}  // namespace

// Leases this collector holds go when it stops, so that the others take its
// terminals at once rather than when the leases run out.
void ReleaseLeases(tolva_collect::Store& store, const tolva_collect::Terminals& terminals) {
  // The first exception ends the loop, so a lost database costs one failed call and not one per
  // terminal.
  for (const auto& entry : terminals) {
    try {
      store.ReleaseLease(entry.first);
    } catch (const std::exception&) {
      return;  // the database is gone: the leases run out by themselves
    }
  }
}

std::unique_ptr<tolva_collect::Store> OpenStore(const tolva_collect::ServiceConfig& config) {
  auto store = tolva_collect::OpenStore(config.database);
  store->UseLeases(config.collector, config.lease);
  store->SetPublishing(config.mqtt.Publishing());
  if (config.mqtt.Publishing()) store->UseOutbox(config.collector);
  return store;
}

bool RunOnce(const tolva_collect::ServiceConfig& config, Signals& signals) {
  const auto store = OpenStore(config);
  const auto terminals = tolva_collect::ConfiguredTerminals(config);
  const auto outcomes = tolva_collect::CollectPass(
      *store, terminals, config.logs, config.concurrency, signals.stop, config.move_read_marks);
  Report(outcomes);
  // Called before the && below, so the users' step runs even when a terminal failed.
  const bool users_in_step = tolva_collect::KeepUsersInStep(config, *store, signals.stop);
  ReleaseLeases(*store, terminals);
  return users_in_step && std::all_of(outcomes.begin(), outcomes.end(),
                                      [](const auto& outcome) { return outcome.collected; });
}

int RunService(const tolva_collect::ServiceConfig& config, Signals& signals) {
  const auto store = OpenStore(config);
  ServiceState state(config, signals);
  state.SetTerminals(tolva_collect::ConfiguredTerminals(config));
  std::unique_ptr<tolva_collect::OutboxPublisher> publisher;
  if (config.mqtt.Publishing()) {
    publisher = std::make_unique<tolva_collect::OutboxPublisher>(*store, config.mqtt, config.lease);
    state.Gauges().AddRefresh([&publisher](GaugeRegistry& gauges) {
      const tolva_collect::BrokerStatus broker = publisher->State().Status();
      gauges.Set("tolvad_broker_up", "1 while the MQTT broker holds our connection, else 0", {},
                 broker.connected ? 1 : 0);
      gauges.Set("tolvad_broker_in_flight", "messages sent to the broker and not acknowledged yet",
                 {}, static_cast<double>(broker.in_flight));
      gauges.Set("tolvad_broker_acknowledged", "messages the broker acknowledged since the start",
                 {}, static_cast<double>(broker.acknowledged));
    });
  }
  std::unique_ptr<tolva_collect::EventCapture> events;
  if (config.events_port != 0) {
    events = std::make_unique<tolva_collect::EventCapture>(*store, config.events_port,
                                                           config.events_sender);
    std::cerr << "tolvad: capturing pushed events on UDP port " << config.events_port << "\n";
  }
  std::unique_ptr<ApiServer> api;
  if (!config.http_listen.empty()) {
    api = std::make_unique<ApiServer>(state, *store);
    std::cerr << "tolvad: HTTP API on " << api->Address()
              << (config.api_token.empty() ? " (no api_token: it takes no changes)" : "") << "\n";
  }
  std::cerr << "tolvad: " << config.collector << " collecting " << state.Terminals().size()
            << " terminals into " << config.database << " every " << config.interval.count()
            << " s\n";
  std::map<std::string, BackOff> back_off;
  while (!signals.stop.load()) {
    // The flag is cleared before the file is read: a reload asked for during the read sets it
    // again and is served on the next turn.
    if (signals.reload.exchange(false)) {
      try {
        // The new list is built before SetTerminals is entered, so an exception from reading it
        // leaves the old one in use.
        state.SetTerminals(tolva_collect::ConfiguredTerminals(config));
        std::cerr << "tolvad: reloaded " << state.Terminals().size() << " terminals\n";
      } catch (const std::exception& error) {
        std::cerr << "tolvad: kept the terminals: " << error.what() << "\n";
      }
    }
    // A pass asked for through the API takes every terminal, backed off or not.
    const bool everyone = state.TakePassRequest();
    const auto now = Clock::now();
    tolva_collect::Terminals due;
    for (const auto& entry : state.Terminals()) {
      // A name looked up for the first time gets a default BackOff, whose next is the clock's
      // epoch, so it is due at once.
      if (everyone || back_off[entry.first].next <= now) due.push_back(entry);
    }
    const auto started = Clock::now();
    std::vector<tolva_collect::TerminalOutcome> outcomes;
    {
      // Held for the pass alone, so API actions waiting on the links can go on during the reports,
      // the users' step and the sleep. The recorded duration includes the wait for this lock,
      // since started is taken before it.
      const std::lock_guard links(state.TerminalLinks());
      outcomes = tolva_collect::CollectPass(*store, due, config.logs, config.concurrency,
                                            signals.stop, config.move_read_marks);
    }
    state.RecordPass(outcomes, Clock::now() - started);
    Report(outcomes);
    tolva_collect::KeepUsersInStep(config, *store, signals.stop);
    for (const auto& outcome : outcomes) {
      BackOff& state_of = back_off[outcome.terminal];
      if (outcome.collected) {
        state_of = BackOff{};
      } else {
        state_of.failures = std::min(state_of.failures + 1, 30);
        // With a 60 s interval, failures 1, 2 and 3 wait 60, 120 and 240 s; the seventh would wait
        // 3840 s and is cut to 3600. The shift stops at 20, so a long run of failures can't grow
        // the factor past 2^20.
        const auto wait = std::min<Clock::duration>(
            config.interval * (1LL << std::min(state_of.failures - 1, 20)), kLongestBackOff);
        state_of.next = Clock::now() + wait;
      }
    }
#if defined(__GLIBC__)
    // What the pass's records and threads took goes back to the system, not
    // only to the allocator: the service sits idle between passes.
    malloc_trim(0);
#endif
    // Counted from the end of the pass, so passes never overlap, and the wait after a first
    // failure is over by the next pass unless the sleep is cut short.
    const auto wake = Clock::now() + config.interval;
    while (!signals.stop.load() && !signals.reload.load() && !state.PassRequested() &&
           Clock::now() < wake) {
      // Nothing wakes this thread, so the flags are polled: a stop, reload or pass request is
      // noticed within about 100 ms.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  api.reset();     // no request reads the store or the state from here on
  events.reset();  // what it still holds is stored
  ReleaseLeases(*store, state.Terminals());
  std::cerr << "tolvad: stopped\n";
  return 0;
}

}  // namespace tolvad
