#include <gtest/gtest.h>

#include <thread>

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

}  // namespace
}  // namespace tolva
