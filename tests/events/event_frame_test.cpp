// The frame check, on frames written out byte by byte.
#include "events/event_frame.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using tolva::events::EventFrameValid;

struct FrameCase {
  const char* name;
  std::vector<uint8_t> bytes;
  bool valid;
};

TEST(EventFrame, ChecksAgainstHandBuiltFrames) {
  const std::vector<FrameCase> cases = {
      // 0xFF + 01 + 02 + 41 + 42 + 43 + 44 = 0x20C.
      {"worked example", {0xA5, 0x5A, 0x01, 0x02, 0x41, 0x42, 0x43, 0x44, 0x0C, 0x02}, true},
      {"one payload byte changed",
       {0xA5, 0x5A, 0x01, 0x02, 0x41, 0x42, 0x43, 0x45, 0x0C, 0x02},
       false},
      {"header byte changed", {0xA5, 0x5A, 0x01, 0x03, 0x41, 0x42, 0x43, 0x44, 0x0C, 0x02}, false},
      {"checksum big-endian", {0xA5, 0x5A, 0x01, 0x02, 0x41, 0x42, 0x43, 0x44, 0x02, 0x0C}, false},
      {"wrong first magic", {0xA4, 0x5A, 0x01, 0x02, 0x41, 0x42, 0x43, 0x44, 0x0C, 0x02}, false},
      {"wrong second magic", {0xA5, 0x5B, 0x01, 0x02, 0x41, 0x42, 0x43, 0x44, 0x0C, 0x02}, false},
      // No payload: 0xFF + 0x10 + 0x20.
      {"empty payload", {0xA5, 0x5A, 0x10, 0x20, 0x2F, 0x01}, true},
      {"five bytes", {0xA5, 0x5A, 0x10, 0x20, 0x2F}, false},
      {"two bytes", {0xA5, 0x5A}, false},
      {"nothing", {}, false},
      // The sum wraps at 65536: 0xFF + 0xFF * 258 = 0x101FD -> 0x01FD.
      {"sum past 16 bits",
       [] {
         std::vector<uint8_t> frame{0xA5, 0x5A, 0xFF, 0xFF};
         frame.insert(frame.end(), 256, 0xFF);
         frame.push_back(0xFD);
         frame.push_back(0x01);
         return frame;
       }(),
       true},
  };
  for (const FrameCase& c : cases) {
    // A copy of exactly the frame's size, so that ASan sees any read past it.
    const std::vector<uint8_t> exact(c.bytes);
    EXPECT_EQ(EventFrameValid(exact.data(), exact.size()), c.valid) << c.name;
  }
}

}  // namespace
