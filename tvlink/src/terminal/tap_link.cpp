#include "terminal/tap_link.h"

#include <algorithm>
#include <vector>

namespace tvlink {
namespace {

class TapLink final : public Link {
 public:
  TapLink(std::unique_ptr<Link> inner, std::unique_ptr<ConnectionTap> tap)
      : inner_(std::move(inner)), tap_(std::move(tap)) {}

  IoStatus Write(std::span<const uint8_t> bytes, Deadline deadline) override {
    const IoStatus s = inner_->Write(bytes, deadline);
    if (s == IoStatus::kOk) tap_->Sent(bytes);
    return s;
  }

  IoStatus WritePieces(std::span<const std::span<const uint8_t>> pieces,
                       Deadline deadline) override {
    const IoStatus s = inner_->WritePieces(pieces, deadline);
    if (s == IoStatus::kOk) {
      // One gathered call: the tap sees the pieces as the one write they were.
      std::vector<uint8_t> joined;
      for (const auto& piece : pieces) joined.insert(joined.end(), piece.begin(), piece.end());
      tap_->Sent(joined);
    }
    return s;
  }

  IoStatus Read(std::span<uint8_t> buffer, size_t& got, Deadline deadline) override {
    const IoStatus s = inner_->Read(buffer, got, deadline);
    if (s == IoStatus::kOk) tap_->Received(buffer.first(got));
    return s;
  }

  IoStatus ReadSpill(std::span<uint8_t> first, std::span<uint8_t> spill, size_t& got,
                     Deadline deadline) override {
    const IoStatus s = inner_->ReadSpill(first, spill, got, deadline);
    if (s == IoStatus::kOk) {
      const size_t in_first = std::min(got, first.size());
      tap_->Received(first.first(in_first));
      if (got > in_first) tap_->Received(spill.first(got - in_first));
    }
    return s;
  }

  void Shutdown() override { inner_->Shutdown(); }
  LinkTraits Traits() const override { return inner_->Traits(); }

 private:
  std::unique_ptr<Link> inner_;
  std::unique_ptr<ConnectionTap> tap_;
};

}  // namespace

std::unique_ptr<Link> WithTap(std::unique_ptr<Link> link, const ListenOptions& options,
                              const TapConnection& connection) {
  if (!link || !options.tap) return link;
  std::unique_ptr<ConnectionTap> tap = options.tap(connection);
  if (!tap) return link;
  return std::make_unique<TapLink>(std::move(link), std::move(tap));
}

}  // namespace tvlink
