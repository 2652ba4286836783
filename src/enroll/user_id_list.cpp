#include "enroll/user_id_list.h"

#include "connection/exchange.h"
#include "connection/tvlink_adapter.h"
#include "enroll/user_list_forms.h"
#include "frame/last_error.h"
#include "terminal/bulk_area.h"
#include "terminal/little_endian.h"

namespace tolva::enroll {
namespace {

constexpr uint16_t kCountSubCode = 0;
constexpr uint16_t kRecordsSubCode = 1;

class UserIdRead {
 public:
  UserIdRead(MachineContext& context, int32_t machine)
      : exchange_(context, machine), context_(context), form_(UserRecordFormOf(context)) {
    context.UserIds.Owner = machine;
  }

  int32_t Run() {
    uint32_t total = 0;
    if (!exchange_.Send(CommandCode::ListUsers, kCountSubCode, 0)) return 0;
    if (!exchange_.Accepted(&total)) return 0;
    if (total == 0) {
      // Zeroing both makes a following get report kNoData as well, instead of handing out records
      // of an earlier list.
      context_.UserIds.Count = context_.UserIds.Cursor = 0;
      context_.LastError = kNoData;
      return 1;
    }
    // A list that cannot fit is refused before it is asked for.
    if (!FitsBulkArea(total, form_.Width)) return Refuse();
    if (!exchange_.Send(CommandCode::ListUsers, kRecordsSubCode, total)) return 0;
    uint64_t received = 0;
    // Each reply announces how many records its own block holds; a single-reply form passes here
    // once, the batched form ten times.
    for (uint32_t batch = 0; batch < form_.Batches; ++batch) {
      uint32_t n = 0;
      if (!exchange_.Accepted(&n)) return 0;
      // Checked again before each block because the announced counts need not add up to total. The
      // 64-bit sum cannot wrap, so a huge n is refused too.
      if (!FitsBulkArea(received + n, form_.Width)) return Refuse();
      // Single-reply forms receive their block even when empty; batches
      // send none for an empty batch.
      if (n != 0 || form_.Batches == 1) {
        if (n != 0) ClaimBulkArea(context_);
        uint8_t* at = context_.BulkArea + received * form_.Width;
        if (!exchange_.ReceiveBlock(at, n * form_.Width)) return 0;
      }
      received += n;
    }
    // The count is what actually arrived, not what was announced, and is set only after every
    // batch is in. It fits 32 bits because the records fit the bulk area.
    context_.UserIds.Count = static_cast<uint32_t>(received);
    context_.UserIds.Cursor = 0;
    return exchange_.Succeed();
  }

 private:
  int32_t Refuse() {
    context_.LastError = kReceiveFailed;
    return 0;
  }

  Exchange exchange_;
  MachineContext& context_;
  const UserRecordForm& form_;
};

int32_t Byte(const uint8_t* record, uint32_t at) { return record[at]; }

}  // namespace

int32_t ReadUserIdList(MachineContext& context, int32_t machine) {
  return UserIdRead(context, machine).Run();
}

bool TakeUserIdEntry(MachineContext& context, int32_t machine, UserIdEntry& entry) {
  UserIdList& list = context.UserIds;
  if (list.Owner != machine) {
    context.LastError = kInvalidRequest;
    return false;
  }
  const UserRecordForm& form = UserRecordFormOf(context);
  // A read never stores more than fits; the bound matters only if the
  // family changed under the list.
  const uint64_t offset = uint64_t{list.Cursor} * form.Width;
  if (list.Cursor >= list.Count || offset + form.Width > kBulkAreaSize) {
    context.LastError = kNoData;
    return false;
  }
  context.LastError = kSuccess;
  transport::TransportSelectMachine(machine);
  const uint8_t* record = context.BulkArea + offset;
  // Nothing after this point can fail, so advancing now loses no record.
  ++list.Cursor;
  entry.EnrollNumber = static_cast<int32_t>(LoadLe32(record));
  // In a 12-byte record the numbers are at 0 and 4, the attributes at 9 and 10 and the status at
  // 11. In an 8-byte record the attributes are at 5 and 6 and the status at 7.
  entry.Number =
      form.SecondNumberAt ? static_cast<int32_t>(LoadLe32(record + *form.SecondNumberAt)) : machine;
  entry.FirstAttribute = Byte(record, form.FirstAttributeAt);
  entry.SecondAttribute = Byte(record, form.FirstAttributeAt + 1);
  entry.Status = UserStatusValue(record[form.FirstAttributeAt + 2]);
  return true;
}

}  // namespace tolva::enroll
