#include "progress.h"

#include <tolva.h>
#include <tvlink.h>

#include <cstdio>
#include <string>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif
#define TOLVACTL_ISATTY(fd) _isatty(fd)
#define TOLVACTL_FILENO(file) _fileno(file)
#else
#include <unistd.h>
#define TOLVACTL_ISATTY(fd) isatty(fd)
#define TOLVACTL_FILENO(file) fileno(file)
#endif

namespace tolvactl {
namespace {

// The console erases a line on "ESC [ K" once asked to (Windows 10 and
// later); where it cannot, the bar is overwritten with spaces instead.
bool ConsoleTakesEscapes() {
#ifdef _WIN32
  const HANDLE console = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (console == INVALID_HANDLE_VALUE || GetConsoleMode(console, &mode) == 0) return false;
  return SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
#else
  return true;
#endif
}

// The bar's line, kept shorter than the narrowest console so it never wraps.
constexpr size_t kLineWidth = 72;

}  // namespace

Progress::Progress() : start_(std::chrono::steady_clock::now()) {
  active_ = TOLVACTL_ISATTY(TOLVACTL_FILENO(stderr)) != 0;
  if (!active_) return;
  escapes_ = ConsoleTakesEscapes();
  active_ = _SetTranseiveCallback(reinterpret_cast<intptr_t>(&Progress::OnPacket),
                                  reinterpret_cast<intptr_t>(this), TVLINK_TRACE_RECEIVED, 0) != 0;
}

Progress::~Progress() {
  if (!active_) return;
  _SetTranseiveCallback(0, 0, 0, 0);
  if (drawn_) {
    std::fputs(escapes_ ? "\r\033[K" : ("\r" + std::string(kLineWidth, ' ') + "\r").c_str(),
               stderr);
  }
}

void Progress::OnPacket(intptr_t context, int32_t direction, int32_t kind, uint32_t bytes) {
  auto* self = reinterpret_cast<Progress*>(context);
  if (direction != TVLINK_TRACE_DIRECTION_RECEIVED || kind != TVLINK_PACKET_BLOCK) return;
  self->bytes_ += bytes;
  self->Draw();
}

void Progress::Draw() {
  const auto now = std::chrono::steady_clock::now();
  if (drawn_ && now - last_ < std::chrono::milliseconds(100)) return;
  last_ = now;
  drawn_ = true;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  const double megabytes = static_cast<double>(bytes_) / 1e6;
  // The bar fills one cell per 250 KB and wraps: the total is the
  // terminal's to know until the read ends.
  constexpr int kCells = 32;
  const int filled = static_cast<int>(bytes_ / 250'000 % (kCells + 1));
  std::string bar(static_cast<size_t>(filled), '#');
  bar.resize(kCells, '.');
  char line[kLineWidth + 1];
  std::snprintf(line, sizeof line, "receiving [%s] %7.2f MB  %6.2f MB/s", bar.c_str(), megabytes,
                seconds > 0 ? megabytes / seconds : 0.0);
  std::fprintf(stderr, "\r%s", line);
  std::fflush(stderr);
}

}  // namespace tolvactl
