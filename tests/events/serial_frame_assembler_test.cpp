// Cutting a serial byte stream into 518-byte frames and getting back in step
// after a stream that starts mid-frame, a lost byte or a damaged frame.
#include "events/serial_frame_assembler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "events/event_recorder.h"

namespace {

using tolva::events::SerialFrameAssembler;

// A serial frame whose 512-byte payload starts with text, the rest zero.
std::vector<uint8_t> SerialFrame(const std::string& text) {
  std::vector<uint8_t> payload(512, 0);
  std::memcpy(payload.data(), text.data(), text.size());
  return events_test::Frame(payload, 0x33, 0x44);
}

// Feeds the stream in pieces of `piece` bytes; the texts of the frames delivered.
std::vector<std::string> Feed(SerialFrameAssembler& assembler, const std::vector<uint8_t>& stream,
                              size_t piece) {
  std::vector<std::string> texts;
  size_t at = 0;
  while (at < stream.size()) {
    const auto space = assembler.Space();
    const size_t n = std::min({piece, space.size(), stream.size() - at});
    std::memcpy(space.data(), stream.data() + at, n);
    at += n;
    assembler.Commit(n, [&](const uint8_t* payload) {
      EXPECT_EQ(payload[512], 0) << "the byte behind the payload";
      texts.emplace_back(reinterpret_cast<const char*>(payload));
    });
  }
  return texts;
}

std::vector<uint8_t> Join(const std::vector<std::vector<uint8_t>>& parts) {
  std::vector<uint8_t> all;
  for (const auto& part : parts) {
    for (const uint8_t byte : part) all.push_back(byte);
  }
  return all;
}

TEST(SerialFrameAssembler, DeliversWholeFramesInAnyPieces) {
  const auto stream = Join({SerialFrame("one"), SerialFrame("two"), SerialFrame("three")});
  for (const size_t piece : {size_t{1}, size_t{7}, size_t{128}, size_t{518}, size_t{4096}}) {
    SerialFrameAssembler assembler;
    EXPECT_EQ(Feed(assembler, stream, piece), (std::vector<std::string>{"one", "two", "three"}))
        << "pieces of " << piece;
    EXPECT_EQ(assembler.Counts().frames_good, 3u);
    EXPECT_EQ(assembler.Counts().bytes_skipped, 0u);
  }
}

struct StreamCase {
  const char* name;
  std::vector<uint8_t> stream;
  std::vector<std::string> delivered;
};

TEST(SerialFrameAssembler, GetsBackInStep) {
  const auto a = SerialFrame("a"), b = SerialFrame("b"), c = SerialFrame("c");
  std::vector<uint8_t> b_short;  // one byte lost on the line
  for (size_t i = 0; i < b.size(); ++i) {
    if (i != 200) b_short.push_back(b[i]);
  }
  std::vector<uint8_t> b_damaged(b);
  b_damaged[300] ^= 0x01;
  // A payload that holds a false frame start.
  std::vector<uint8_t> b_false_start(SerialFrame(std::string("x\xA5\x5Ay")));
  const std::vector<uint8_t> tail_of_a(a.begin() + 300, a.end());
  const std::vector<uint8_t> noise{0x00, 0xA5, 0x13, 0x5A, 0xA5, 0xA5};

  const std::vector<StreamCase> cases = {
      {"starts mid-frame", Join({tail_of_a, b, c}), {"b", "c"}},
      {"a byte lost", Join({a, b_short, c}), {"a", "c"}},
      {"a damaged frame", Join({a, b_damaged, c}), {"a", "c"}},
      {"noise between frames", Join({a, noise, b, noise, c}), {"a", "b", "c"}},
      {"a false start inside a payload", Join({tail_of_a, b_false_start, c}), {"x\xA5\x5Ay", "c"}},
      {"a false start inside a payload, mid-frame",
       Join({std::vector<uint8_t>(b_false_start.begin() + 1, b_false_start.end()), c}),
       {"c"}},
  };
  for (const StreamCase& s : cases) {
    for (const size_t piece : {size_t{1}, size_t{128}}) {
      SerialFrameAssembler assembler;
      EXPECT_EQ(Feed(assembler, s.stream, piece), s.delivered) << s.name << ", pieces of " << piece;
    }
  }
}

TEST(SerialFrameAssembler, SilenceDropsThePartOfAFrame) {
  const auto a = SerialFrame("a"), b = SerialFrame("b");
  SerialFrameAssembler assembler;
  Feed(assembler, std::vector<uint8_t>(a.begin(), a.begin() + 100), 128);
  EXPECT_EQ(assembler.Filled(), 100u);
  assembler.Discard();
  EXPECT_EQ(assembler.Filled(), 0u);
  EXPECT_EQ(Feed(assembler, b, 128), std::vector<std::string>{"b"});
  EXPECT_EQ(assembler.Counts().frames_short, 1u);
  assembler.Discard();  // nothing held: nothing counted
  EXPECT_EQ(assembler.Counts().frames_short, 1u);
}

TEST(SerialFrameAssembler, CountsWhatItDrops) {
  auto b_damaged = SerialFrame("b");
  b_damaged[100] ^= 0xFF;
  SerialFrameAssembler assembler;
  Feed(assembler, Join({{0x01, 0x02, 0x03}, b_damaged, SerialFrame("c")}), 64);
  EXPECT_EQ(assembler.Counts().frames_good, 1u);
  EXPECT_EQ(assembler.Counts().frames_bad, 1u);
  // The three bytes of noise and the rest of the damaged frame after its start.
  EXPECT_EQ(assembler.Counts().bytes_skipped, 3u + 517u);
}

}  // namespace
