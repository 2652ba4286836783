#include "progress.h"

#include <tolva.h>
#include <tvlink.h>

#include <cstdio>
#include <string>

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

Progress::Progress() : start_(std::chrono::steady_clock::now()) {
  active_ = TOLVACTL_ISATTY(TOLVACTL_FILENO(stderr)) != 0;
  if (!active_) return;
  active_ = _SetTranseiveCallback(reinterpret_cast<intptr_t>(&Progress::OnFrame),
                                  reinterpret_cast<intptr_t>(this), TVLINK_TRACE_RECEIVED, 0) != 0;
}

Progress::~Progress() {
  if (!active_) return;
  _SetTranseiveCallback(0, 0, 0, 0);
  if (drawn_) std::fputs("\r\033[K", stderr);
}

void Progress::OnFrame(intptr_t context, int32_t direction, int32_t kind, uint32_t bytes) {
  auto* self = reinterpret_cast<Progress*>(context);
  if (direction != TVLINK_TRACE_DIRECTION_RECEIVED || kind != TVLINK_FRAME_BLOCK) return;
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
  std::fprintf(stderr, "\rreceiving [%s] %7.2f MB  %6.2f MB/s", bar.c_str(), megabytes,
               seconds > 0 ? megabytes / seconds : 0.0);
  std::fflush(stderr);
}

}  // namespace tolvactl
