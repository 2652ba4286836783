#include <gtest/gtest.h>
#include <tolvasim/session.h>

#include "tests/fake_link.h"
#include "tests/serve.h"

namespace tolvasim {
namespace {

using testing::FakeLink;
using testing::Sent;
using testing::StateOf;

// Reduces the sent list to word and value pairs for comparing in one step. Anything that is not a
// reply fails the test but is still listed, so positions stay aligned.
std::vector<std::pair<uint16_t, uint32_t>> Replies(const FakeLink& link) {
  std::vector<std::pair<uint16_t, uint32_t>> replies;
  for (const Sent& sent : link.sent) {
    EXPECT_EQ(sent.kind, Sent::Kind::kReply);
    replies.emplace_back(sent.word, sent.value);
  }
  return replies;
}

TEST(Session, IdentifyAnswersTheFamilyCodeAndUnknownCommandsAreRefused) {
  FakeLink link;
  // Identify comes again after two refused commands, which shows that a refusal does not end the
  // session. Version 0x44 over family 9's 0x1005 gives 0x00441005.
  link.commands = {{0x52, 1, 0}, {0x999, 0, 0}, {0x7FFF, 1, 0}, {0x52, 1, 0}};
  SharedState state(StateOf(9, 0x44));
  ServeSession(link, state, HandlerRegistry::Builtin(), {});
  using Reply = std::pair<uint16_t, uint32_t>;
  EXPECT_EQ(Replies(link), (std::vector<Reply>{{1, 0x00441005}, {0, 0}, {0, 0}, {1, 0x00441005}}));
}

TEST(Session, IdentifyWithAnotherSubCodeOrParameterIsRefused) {
  FakeLink link;
  link.commands = {{0x52, 0, 0}, {0x52, 1, 5}};
  SharedState state(StateOf(3, 1));
  ServeSession(link, state, HandlerRegistry::Builtin(), {});
  using Reply = std::pair<uint16_t, uint32_t>;
  EXPECT_EQ(Replies(link), (std::vector<Reply>{{0, 0}, {0, 0}}));
}

TEST(Session, EveryCommandWithoutAHandlerIsRefused) {
  // The whole code space, less the commands the terminal takes.
  const HandlerRegistry& handlers = HandlerRegistry::Builtin();
  TerminalState state = StateOf(2, 0);
  // The counter is wider than the code because a 16-bit one would wrap from 0xFFFF to 0 and never
  // finish. Each code gets a fresh link, so exactly one answer can be demanded of it.
  for (uint32_t code = 0; code <= 0xFFFF; ++code) {
    if (handlers.Find(static_cast<uint16_t>(code))) continue;
    FakeLink link;
    Dispatch(link, state, handlers, {static_cast<uint16_t>(code), 0, 0});
    ASSERT_EQ(link.sent.size(), 1u) << code;
    EXPECT_EQ(link.sent[0].word, 0) << code;
  }
}

TEST(Session, HandlersAddedToARegistryAreRun) {
  HandlerRegistry handlers;
  // This registry starts empty and holds only this handler. The parameter 4 ends up in the last
  // data byte, which shows that the command reaches the handler, and data goes out before the
  // reply.
  handlers.Add(0x10E, [](TerminalState&, tvlink::TerminalLink& link, const tvlink::Command& c) {
    const uint8_t time[4] = {1, 2, 3, static_cast<uint8_t>(c.parameter)};
    link.SendData(time);
    link.SendReply(1, 0);
  });
  FakeLink link;
  link.commands = {{0x10E, 0, 4}};
  SharedState state(StateOf(3, 0));
  ServeSession(link, state, handlers, {});
  ASSERT_EQ(link.sent.size(), 2u);
  EXPECT_EQ(link.sent[0].bytes, (std::vector<uint8_t>{1, 2, 3, 4}));
  EXPECT_EQ(link.sent[1].word, 1);
}

}  // namespace
}  // namespace tolvasim
