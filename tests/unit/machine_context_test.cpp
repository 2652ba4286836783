#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "frame/machine_registry.h"

namespace tolva {
namespace {

TEST(MachineContext, FieldsInTheirOrderAndStartingValues) {
  auto context = MachineContext::Allocate();
  ASSERT_TRUE(context);
  EXPECT_EQ(context->ReadNewOnly, 1);
  EXPECT_EQ(context->DeviceLine, 0);
  EXPECT_EQ(context->DeviceType, 0);
  EXPECT_EQ(context->DeviceVersion, 0);
  EXPECT_EQ(context->LinkNumber, 0);
  EXPECT_EQ(context->LastError, 0);
  EXPECT_EQ(context->SuperLog.Records, context->BulkArea);
  EXPECT_EQ(context->GeneralLog.Records, context->BulkArea);
  EXPECT_EQ(context->UserIds.Records8, context->BulkArea);
  EXPECT_EQ(context->UserIds.Records12, context->BulkArea);
  EXPECT_EQ(context->GeneralLog.ExtendedVerifyFlag, 0);
  EXPECT_EQ(context->GeneralLog.Count + context->SuperLog.Count + context->UserIds.Count, 0u);
  // Backup number 17 spans the template buffer and the one behind it.
  EXPECT_EQ(context->TemplateBuffer + kTemplateBufferSize, context->LargeRecordBuffer);
  const auto at = [&](const void* field) {
    return static_cast<const uint8_t*>(field) - reinterpret_cast<const uint8_t*>(context.get());
  };
  EXPECT_LT(at(&context->DeviceVersion), at(context->TemplateBuffer));
  EXPECT_LT(at(context->BulkArea), at(&context->SuperLog));
  EXPECT_LT(at(&context->UserIds), at(&context->LinkNumber));
  EXPECT_LT(at(&context->LastError), at(context->ManipulationCodeMap));
}

// Contexts made from memory the allocator hands out again (freed ones first
// dirtied) start with both transfer buffers zeroed, as a terminal may be
// sent the template buffer before any template has passed.
TEST(MachineContext, TransferBuffersStartZeroedOnReusedMemory) {
  for (int round = 0; round < 6; ++round) {
    {
      auto dirty = std::make_unique<uint8_t[]>(sizeof(MachineContext));
      std::memset(dirty.get(), 0xA5, sizeof(MachineContext));
    }
    auto context = MachineContext::Allocate();
    ASSERT_TRUE(context);
    const auto zero = [](const uint8_t* bytes, size_t size) {
      return std::all_of(bytes, bytes + size, [](uint8_t byte) { return byte == 0; });
    };
    EXPECT_TRUE(zero(context->TemplateBuffer, kTemplateBufferSize)) << "round " << round;
    EXPECT_TRUE(zero(context->LargeRecordBuffer, kLargeRecordBufferSize)) << "round " << round;
  }
}

TEST(MachineContext, ManipulationCodeMap) {
  auto context = MachineContext::Allocate();
  const std::pair<uint32_t, int32_t> cases[] = {
      {0, 255},  {4, 255}, {5, 9},    {6, 3},    {7, 3},
      {8, 3},    {9, 255}, {10, 5},   {11, 6},   {12, 7},
      {13, 8},   {14, 10}, {15, 255}, {20, 13},  {23, 3},
      {31, 255}, {32, 3},  {33, 14},  {34, 255}, {0xFFFFFFFF, 255},
  };
  for (const auto& [raw, host] : cases) {
    EXPECT_EQ(MapManipulationCode(*context, raw), host) << raw;
  }
}

TEST(MachineRegistry, CreateRefusesALiveNumber) {
  MachineRegistry registry;
  ContextPtr first = registry.Create(7);
  ASSERT_TRUE(first);
  EXPECT_FALSE(registry.Create(7));
  EXPECT_EQ(registry.Lookup(7), first);
  EXPECT_FALSE(registry.Lookup(8));
}

TEST(MachineRegistry, ReleaseAllWalksLowestNumberFirst) {
  MachineRegistry registry;
  for (const int32_t number : {-1, 40, 2, 0x7FFFFFFF, 9}) {
    registry.Create(number)->LinkNumber = number;
  }
  std::vector<int32_t> order;
  registry.ReleaseAll([&](MachineContext& context) { order.push_back(context.LinkNumber); });
  EXPECT_EQ(order, (std::vector<int32_t>{2, 9, 40, 0x7FFFFFFF, -1}));
}

TEST(MachineRegistry, AContextOutlivesItsReleaseWhileInUse) {
  MachineRegistry registry;
  ContextPtr in_use = registry.Create(5);
  registry.Release(5);
  EXPECT_FALSE(registry.Lookup(5));
  in_use->LastError = 3;  // still valid memory: the caller holds it
  EXPECT_EQ(in_use->LastError, 3);
  EXPECT_TRUE(registry.Create(5));
}

TEST(MachineRegistry, ConcurrentCreateLookupRelease) {
  MachineRegistry registry;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&registry, t] {
      for (int i = 0; i < 200; ++i) {
        const int32_t number = t * 1000 + i % 7;
        if (ContextPtr context = registry.Create(number)) context->LastError = 0;
        if (ContextPtr context = registry.Lookup(number)) context->LinkNumber = number;
        registry.Release(number);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_TRUE(registry.Empty());
}

// Each step of `steps` runs on its own thread in turn, the thread kept alive
// between its steps, so that what a thread remembers of its lookups is in
// play.
TEST(MachineRegistry, ALookupAfterAReleaseFindsNothingOnAThreadThatSawTheMachine) {
  MachineRegistry registry;
  const ContextPtr first = registry.Create(5);
  ContextPtr seen;
  int step = 0;
  std::mutex mutex;
  std::condition_variable turn;
  auto wait_for = [&](int wanted) {
    std::unique_lock lock(mutex);
    turn.wait(lock, [&] { return step == wanted; });
  };
  auto next = [&] {
    std::lock_guard lock(mutex);
    ++step;
    turn.notify_all();
  };
  std::thread other([&] {
    EXPECT_EQ(registry.Lookup(5), first);
    EXPECT_EQ(registry.Lookup(5), first);  // now remembered
    next();
    wait_for(2);
    EXPECT_FALSE(registry.Lookup(5));  // released on the main thread
    next();
    wait_for(4);
    seen = registry.Lookup(5);  // created again
    next();
  });
  wait_for(1);
  registry.Release(5);
  next();
  wait_for(3);
  const ContextPtr second = registry.Create(5);
  next();
  wait_for(5);
  other.join();
  EXPECT_EQ(seen, second);
  EXPECT_NE(second, first);
}

TEST(MachineRegistry, ALookupNeverFindsAnotherRegistrysMachine) {
  auto a = std::make_unique<MachineRegistry>();
  ASSERT_TRUE(a->Create(3));
  EXPECT_TRUE(a->Lookup(3));
  a.reset();
  // Built where the first one was, perhaps, and empty: nothing remembered
  // of the first passes for it.
  MachineRegistry b;
  EXPECT_FALSE(b.Lookup(3));
  const ContextPtr created = b.Create(3);
  EXPECT_EQ(b.Lookup(3), created);
}

TEST(MachineRegistry, ARememberedLookupDoesNotKeepAReleasedContext) {
  MachineRegistry registry;
  std::weak_ptr<MachineContext> watched = registry.Create(6);
  EXPECT_TRUE(registry.Lookup(6));  // remembered by this thread
  registry.Release(6);
  EXPECT_TRUE(watched.expired());
}

TEST(MachineRegistry, CallsRacingReleasesNeverTouchFreedMemory) {
  // Each caller works on its own machine while another thread disconnects
  // and reconnects them all. A context a caller holds must stay valid until
  // it lets go (the sanitizer builds see any use after free); a caller finds
  // its machine or nothing, never a stale one.
  constexpr int kCallers = 4;
  MachineRegistry registry;
  for (int machine = 1; machine <= kCallers; ++machine) registry.Create(machine);
  std::atomic<bool> done{false};
  std::vector<std::thread> callers;
  for (int machine = 1; machine <= kCallers; ++machine) {
    callers.emplace_back([&registry, &done, machine] {
      for (int32_t i = 0; !done.load(std::memory_order_relaxed); ++i) {
        if (ContextPtr context = registry.Lookup(machine)) {
          context->LastError = i;
          context->BulkArea[static_cast<size_t>(i) % kBulkAreaSize] = 1;
          EXPECT_EQ(context->LastError, i);
        }
      }
    });
  }
  for (int round = 0; round < 2000; ++round) {
    const int32_t machine = round % kCallers + 1;
    registry.Release(machine);
    registry.Create(machine);
  }
  done = true;
  for (auto& caller : callers) caller.join();
  registry.ReleaseAll([](MachineContext&) {});
}

}  // namespace
}  // namespace tolva
