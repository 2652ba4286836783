#include "progress.h"

#include <tolva.h>

#include <algorithm>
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

Progress::Progress(int32_t machine, Shown shown)
    : log_read_(shown == Shown::kRecords),
      machine_(machine),
      start_(std::chrono::steady_clock::now()) {
  active_ = TOLVACTL_ISATTY(TOLVACTL_FILENO(stderr)) != 0;
  if (!active_) return;
  escapes_ = ConsoleTakesEscapes();
  active_ =
      TolvaSetLinkHook(machine_, &Progress::OnLinkEvent, reinterpret_cast<intptr_t>(this)) != 0;
}

Progress::~Progress() {
  if (!active_) return;
  TolvaSetLinkHook(machine_, nullptr, 0);
  if (drawn_) {
    std::fputs(escapes_ ? "\r\033[K" : ("\r" + std::string(kLineWidth, ' ') + "\r").c_str(),
               stderr);
  }
}

void Progress::OnLinkEvent(intptr_t context, int32_t, int32_t event, uint32_t bytes) {
  auto* self = reinterpret_cast<Progress*>(context);
  if (event != TOLVA_LINK_BLOCK_RECEIVED) return;
  self->bytes_ += bytes;
  // The count is announced before the first block segment arrives.
  if (self->log_read_ && self->records_ == 0) {
    uint32_t records = 0, size = 0;
    if (TolvaGetLogAnnouncement(self->machine_, &records, &size) == 1 && size != 0) {
      self->records_ = records;
      self->record_size_ = size;
    }
  }
  self->Draw();
}

void Progress::Draw() {
  const auto now = std::chrono::steady_clock::now();
  if (drawn_ && now - last_ < std::chrono::milliseconds(100)) return;
  last_ = now;
  drawn_ = true;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  const std::string line = records_ != 0 ? RecordsLine(seconds) : BytesLine(seconds);
  std::fprintf(stderr, "\r%s", line.substr(0, kLineWidth).c_str());
  std::fflush(stderr);
}

// "records 120000/600000  20% [######..........]  85000/s  0:06 left"
std::string Progress::RecordsLine(double seconds) const {
  const uint64_t done = std::min<uint64_t>(bytes_ / record_size_, records_);
  const double share = static_cast<double>(done) / records_;
  const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0.0;
  constexpr int kCells = 16;
  std::string bar(static_cast<size_t>(share * kCells), '#');
  bar.resize(kCells, '.');
  char left[48] = "";
  if (rate > 0) {
    const auto remaining = static_cast<uint64_t>(static_cast<double>(records_ - done) / rate);
    std::snprintf(left, sizeof left, "%llu:%02llu left",
                  static_cast<unsigned long long>(remaining / 60),
                  static_cast<unsigned long long>(remaining % 60));
  }
  char line[128];
  std::snprintf(line, sizeof line, "records %llu/%u %3d%% [%s] %.0f/s %s",
                static_cast<unsigned long long>(done), records_, static_cast<int>(share * 100),
                bar.c_str(), rate, left);
  return line;
}

std::string Progress::BytesLine(double seconds) const {
  const double megabytes = static_cast<double>(bytes_) / 1e6;
  // The bar fills one cell per 250 KB and wraps: the total is the
  // terminal's to know until the transfer ends.
  constexpr int kCells = 32;
  const int filled = static_cast<int>(bytes_ / 250'000 % (kCells + 1));
  std::string bar(static_cast<size_t>(filled), '#');
  bar.resize(kCells, '.');
  char line[128];
  std::snprintf(line, sizeof line, "receiving [%s] %7.2f MB  %6.2f MB/s", bar.c_str(), megabytes,
                seconds > 0 ? megabytes / seconds : 0.0);
  return line;
}

}  // namespace tolvactl
