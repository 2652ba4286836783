// The wire bytes of a log's records, kept between reads so that a large log
// is encoded once rather than on every read. Records appended since (punches,
// generated records) are encoded on the next read; every other change (an
// erase, a state load, Terminal::Update) calls Forget. Copies start empty: a
// snapshot of the state does not carry the bytes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tolvasim::logs {

class EncodedLog {
 public:
  EncodedLog() = default;
  EncodedLog(const EncodedLog&) {}
  EncodedLog& operator=(const EncodedLog&) {
    Forget();
    return *this;
  }

  void Forget() {
    bytes_ = {};
    encoded_ = 0;
    layout_ = kNoLayout;
  }

  // The bytes of every record; encode(record, out) appends one record's
  // record_size bytes. layout names how they are encoded: another layout
  // starts afresh.
  template <typename Record, typename Encode>
  std::span<const uint8_t> Of(const std::vector<Record>& records, uint32_t layout,
                              size_t record_size, Encode&& encode) {
    if (layout != layout_ || encoded_ > records.size()) {
      Forget();
      layout_ = layout;
    }
    if (encoded_ == records.size()) return bytes_;
    const size_t needed = records.size() * record_size;
    if (bytes_.capacity() < needed) bytes_.reserve(std::max(needed, 2 * bytes_.capacity()));
    for (; encoded_ < records.size(); ++encoded_) encode(records[encoded_], bytes_);
    return bytes_;
  }

 private:
  static constexpr uint32_t kNoLayout = UINT32_MAX;
  std::vector<uint8_t> bytes_;
  size_t encoded_ = 0;
  uint32_t layout_ = kNoLayout;
};

}  // namespace tolvasim::logs
