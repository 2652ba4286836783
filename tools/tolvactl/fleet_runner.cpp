/*
 * Runs one child process per terminal on a small pool of threads and prints the results in member
 * order. The workers take indexes from a shared counter and store each outcome in its own slot
 * under a mutex; the calling thread waits for the slots in turn and does all the printing. Output
 * is therefore never mixed between terminals, though a fast terminal waits for the slower ones
 * before it.
 */
#include "fleet_runner.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "child_process.h"
#include "report.h"

namespace tolvactl {
namespace {

std::vector<std::string> ChildWords(const FleetRun& run, const std::string& member) {
  std::vector<std::string> words{"--fleet-member", member};
  for (std::string word : run.words) {
    // For the member hall, "{terminal}.out" becomes "hall.out". The search resumes after the
    // inserted name, so a name that itself holds the placeholder cannot make this loop endless.
    for (size_t at = word.find(kTerminalPlaceholder); at != std::string::npos;
         at = word.find(kTerminalPlaceholder, at + member.size())) {
      word.replace(at, std::string_view(kTerminalPlaceholder).size(), member);
    }
    words.push_back(std::move(word));
  }
  return words;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
  }
  return lines;
}

// The runner prints its own prefix with the terminal's name after it, so the child's would appear
// twice.
std::string WithoutOwnPrefix(const std::string& line) {
  constexpr std::string_view kPrefix = "tolvactl: ";
  return line.starts_with(kPrefix) ? line.substr(kPrefix.size()) : line;
}

// What a failed child said last on standard error: its reason.
std::string Reason(const ChildOutcome& outcome) {
  const std::vector<std::string> lines = Lines(outcome.err);
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    if (!line->empty()) return WithoutOwnPrefix(*line);
  }
  return "exit status " + std::to_string(outcome.status);
}

void PrintText(const std::string& member, const ChildOutcome& outcome) {
  for (const std::string& line : Lines(outcome.out)) std::cout << member << ": " << line << '\n';
  std::vector<std::string> notes = Lines(outcome.err);
  if (outcome.status != 0 && !notes.empty()) notes.pop_back();  // the reason, printed below
  for (const std::string& note : notes) {
    std::cerr << "tolvactl: " << member << ": " << WithoutOwnPrefix(note) << '\n';
  }
  if (outcome.status != 0) std::cout << member << ": failed: " << Reason(outcome) << '\n';
}

void PrintJson(const std::string& member, const ChildOutcome& outcome) {
  nlohmann::ordered_json line{{"terminal", member}, {"ok", outcome.status == 0}};
  // With exceptions switched off, text that is not JSON gives a discarded value instead of a
  // throw. Success then keeps the raw text as "output"; failure falls back to the reason from
  // standard error.
  const auto parsed = nlohmann::ordered_json::parse(outcome.out, nullptr, false);
  if (outcome.status == 0) {
    if (parsed.is_discarded()) {
      line["output"] = outcome.out;
    } else {
      line["result"] = parsed;
    }
  } else if (parsed.is_object() && parsed.contains("error")) {
    line.update(parsed);
    // Set again because the merged object may bring an "ok" of its own.
    line["ok"] = false;
  } else {
    line["error"] = Reason(outcome);
  }
  for (const std::string& note : Lines(outcome.err)) {
    if (outcome.status == 0)
      std::cerr << "tolvactl: " << member << ": " << WithoutOwnPrefix(note) << '\n';
  }
  std::cout << JsonText(line) << '\n';
}

}  // namespace

int RunOnEveryTerminal(const FleetRun& run) {
  const std::filesystem::path program = OwnProgram();
  std::vector<std::optional<ChildOutcome>> outcomes(run.members.size());
  std::mutex lock;
  std::condition_variable finished;
  std::atomic<size_t> next{0};
  auto work = [&] {
    // The atomic increment hands each index to one worker only; a worker ends when it draws an
    // index past the last member.
    for (size_t i; (i = next++) < run.members.size();) {
      // Runs outside the lock, or the children would run one after another.
      ChildOutcome outcome = RunChild(program, ChildWords(run, run.members[i]));
      const std::lock_guard<std::mutex> held(lock);
      outcomes[i] = std::move(outcome);
      finished.notify_one();
    }
  };
  // Three members with eight jobs need only three threads. `members` must not be empty, since
  // clamp requires its upper bound to be no less than 1; RunOnFleetWhenNamed returns early in that
  // case.
  const size_t workers = std::clamp<size_t>(run.jobs, 1, run.members.size());
  std::vector<std::thread> threads;
  for (size_t i = 0; i < workers; ++i) threads.emplace_back(work);
  // Each terminal's result as soon as it and those before it are in.
  std::vector<std::string> failed;
  for (size_t i = 0; i < run.members.size(); ++i) {
    std::unique_lock<std::mutex> held(lock);
    // The notification may be for another terminal, or may have come before this wait began, so
    // the slot itself is tested.
    finished.wait(held, [&] { return outcomes[i].has_value(); });
    const ChildOutcome outcome = std::move(*outcomes[i]);
    // Released before printing, so that slow output does not keep workers from storing their
    // results.
    held.unlock();
    if (run.json) {
      PrintJson(run.members[i], outcome);
    } else {
      PrintText(run.members[i], outcome);
    }
    std::cout.flush();
    if (outcome.status != 0) failed.push_back(run.members[i]);
  }
  // The threads use this function's locals by reference and must end before those go.
  for (std::thread& thread : threads) thread.join();
  if (failed.empty()) return 0;
  std::string names;
  for (const std::string& name : failed) names += (names.empty() ? "" : ", ") + name;
  std::cerr << "tolvactl: failed on " << failed.size() << " of " << run.members.size()
            << " terminals: " << names << '\n';
  return 1;
}

}  // namespace tolvactl
