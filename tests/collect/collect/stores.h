// The stores the collection tests run against: a fresh SQLite file, or a
// fresh schema in the PostgreSQL cluster tests/collect/with_postgres.sh
// started (TOLVA_TEST_POSTGRES; without it those cases are skipped, and
// ctest's run of them always has it).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "store/store.h"

namespace tolva_collect {

enum class StoreKind { Sqlite, Postgres };
std::string StoreName(StoreKind kind);
// The cases' suffix, /sqlite or /postgres, which ctest's filters select by.
std::string StoreParamName(const ::testing::TestParamInfo<StoreKind>& param);

class TestStores {
 public:
  TestStores();
  ~TestStores();
  TestStores(const TestStores&) = delete;
  TestStores& operator=(const TestStores&) = delete;

  // A fresh, empty store; null when the kind is not at hand (WhyNot says
  // why).
  std::unique_ptr<Store> Open(StoreKind kind);
  // The URL of the kind's database, as OpenStore takes it.
  std::string Url(StoreKind kind) const;
  // The SQLite store's file.
  std::string SqlitePath() const { return (folder_ / "nested" / "punches.sqlite").string(); }
  const std::string& WhyNot() const { return why_not_; }
  // The PostgreSQL server stopped or started again; whether it did.
  bool Control(const std::string& what);
  // A value the database answers, by its own client library.
  int64_t Scalar(StoreKind kind, const std::string& sql);

 private:
  std::filesystem::path folder_;
  std::string why_not_;
};

}  // namespace tolva_collect
