// Where a credential's bytes come from or go to on the host's side: a
// VARIANT, or raw memory (behind one more pointer after _DotNET).
#pragma once

#include <tolva_com.h>

#include <cstdint>

namespace tolva::enroll {

class HostData {
 public:
  virtual ~HostData() = default;
  // Checked before anything is sent: the host handed something a read can
  // fill, or a write can take size bytes from.
  virtual bool CanReceive() const = 0;
  virtual bool CanSupply(uint32_t size) const = 0;
  // False when a safe-array service fails.
  virtual bool Receive(const uint8_t* bytes, uint32_t size) = 0;
  virtual bool Supply(uint8_t* bytes, uint32_t size) const = 0;
};

class VariantData final : public HostData {
 public:
  explicit VariantData(VARIANT* value) : value_(value) {}
  bool CanReceive() const override;
  bool CanSupply(uint32_t size) const override;
  bool Receive(const uint8_t* bytes, uint32_t size) override;
  bool Supply(uint8_t* bytes, uint32_t size) const override;

 private:
  VARIANT* value_;
};

// The memory a raw-memory argument names; its size is the caller's promise.
class RawData final : public HostData {
 public:
  explicit RawData(void* argument);
  bool CanReceive() const override { return memory_ != nullptr; }
  bool CanSupply(uint32_t) const override { return memory_ != nullptr; }
  bool Receive(const uint8_t* bytes, uint32_t size) override;
  bool Supply(uint8_t* bytes, uint32_t size) const override;

 private:
  void* memory_;
};

}  // namespace tolva::enroll
