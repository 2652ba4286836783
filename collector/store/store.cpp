#include "store/store.h"

namespace tolva_collect {

void Store::Commit(const std::string& terminal, LogKind kind, int64_t epoch, int64_t first_position,
                   std::vector<LogRecord> records) {
  std::vector<LogBatch> batches(1);
  batches[0] = {terminal, kind, epoch, first_position, std::move(records)};
  const std::vector<std::string> refused = CommitBatches(batches);
  if (!refused.at(0).empty()) throw StoreError(refused[0]);
}

}  // namespace tolva_collect
