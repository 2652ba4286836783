/*
 * Draws a step counter with a bar on standard error, rewriting one line in place. The constructor
 * decides once whether to draw, each Step counts and may redraw, and the destructor erases the
 * line if one was drawn.
 */
#include "count_progress.h"

#include <cstdio>

#ifdef _WIN32
#include <io.h>
#define TOLVACTL_ISATTY(fd) _isatty(fd)
#define TOLVACTL_FILENO(file) _fileno(file)
#else
#include <unistd.h>
#define TOLVACTL_ISATTY(fd) isatty(fd)
#define TOLVACTL_FILENO(file) fileno(file)
#endif

namespace tolvactl {

CountProgress::CountProgress(std::string what, size_t total)
    : what_(std::move(what)),
      total_(total),
      active_(TOLVACTL_ISATTY(TOLVACTL_FILENO(stderr)) != 0) {}

CountProgress::~CountProgress() {
  if (drawn_) std::fputs("\r\033[K", stderr);
}

void CountProgress::Step() {
  ++done_;
  if (!active_) return;
  const auto now = std::chrono::steady_clock::now();
  // The first and the final step skip the time limit, so the bar appears at once and ends full.
  if (drawn_ && done_ != total_ && now - last_ < std::chrono::milliseconds(100)) return;
  last_ = now;
  drawn_ = true;
  constexpr size_t kCells = 32;
  // Rounds down: 120 of 500 steps fill 7 of 32 cells. A total of 0 counts as full, which avoids
  // dividing by zero.
  const size_t filled = total_ == 0 ? kCells : done_ * kCells / total_;
  std::string bar(filled, '#');
  bar.resize(kCells, '.');
  std::fprintf(stderr, "\r%s [%s] %zu/%zu", what_.c_str(), bar.c_str(), done_, total_);
  std::fflush(stderr);
}

}  // namespace tolvactl
