// tolva-relay: the meeting point of terminals that register under their
// device id and hosts that reach them through it.
#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "relay/relay_server.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"tolva-relay: bridges hosts to terminals registered under their device id"};
  std::string address = "127.0.0.1";
  uint16_t port = 7000;
  app.add_option("--address", address, "IPv4 address to listen on")->capture_default_str();
  app.add_option("--port", port, "TCP port to listen on (0: a free one)")->capture_default_str();
  std::string secret_file;
  app.add_option("--secret-file", secret_file,
                 "read the registration secret from the first line of FILE "
                 "(else TOLVA_RELAY_SECRET; neither: an open relay)")
      ->check(CLI::ExistingFile);
  CLI11_PARSE(app, argc, argv);

  tvlink::RelayOptions options;
  // The secret comes from a file or the environment, never the command
  // line, where every user of the machine could read it.
  if (!secret_file.empty()) {
    std::ifstream in(secret_file);
    std::getline(in, options.secret);
    if (!options.secret.empty() && options.secret.back() == '\r') options.secret.pop_back();
  } else if (const char* env = std::getenv("TOLVA_RELAY_SECRET")) {
    options.secret = env;
  }
  options.log = [](const std::string& line) {
    std::fprintf(stderr, "tolva-relay: %s\n", line.c_str());
  };
  auto relay = tvlink::StartRelay(address, port, std::move(options));
  if (!relay) {
    std::fprintf(stderr, "tolva-relay: cannot listen on %s:%u\n", address.c_str(), port);
    return 1;
  }
  // The ready line: tests and scripts wait for it and read the port from it.
  std::printf("tolva-relay listening on %s:%u\n", address.c_str(), relay->Port());
  std::fflush(stdout);
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  relay->Stop();
  return 0;
}
