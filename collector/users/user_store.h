// The users table and what syncs record beside it, in the collector's
// database (SQLite or PostgreSQL, the schema of collector/store). Values
// go to the database as bound parameters only; rows the terminals cannot
// take are reported, never sent.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "users/user_plan.h"
#include "users/user_record.h"

namespace tolva_collect {

// One change a sync made or tried, as user_changes keeps it. `cause`
// holds the library's words or the name a terminal stored, never a
// credential's value.
struct UserChange {
  std::string terminal;
  std::optional<int64_t> enroll_number;  // none for the terminal as a whole
  std::string change;   // "add", "update", "delete"; "read", "sync" for the terminal
  std::string what;     // "credential 3", "name", "privilege", "users"
  std::string outcome;  // "ok", "failed" or "not held"
  std::string cause;
  std::string happened;  // "YYYY-MM-DD HH:MM:SS.mmm", UTC
  std::string holder;    // the collector that made it
};

class UserStore {
 public:
  virtual ~UserStore() = default;
  // Every row of users with its credentials.
  virtual DesiredUsers Desired() = 0;
  // In one transaction, each user's row and credentials made these (its
  // department kept when the row was there).
  virtual void PutUsers(const std::vector<UserRecord>& users) = 0;
  virtual HeldNames HeldNamesOf(const std::string& terminal) = 0;
  virtual void KeepHeldName(const std::string& terminal, int64_t enroll_number,
                            const HeldName& name) = 0;
  virtual void ForgetHeldName(const std::string& terminal, int64_t enroll_number) = 0;
  // Written at once: a sync killed after a change has recorded it.
  virtual void RecordChange(const UserChange& change) = 0;
  // The newest first.
  virtual std::vector<UserChange> Changes(size_t limit) = 0;
};

// The database of `url` (sqlite:PATH or postgresql://...), its schema
// brought up to date first; `holder` goes into every recorded change.
// Throws StoreError.
std::unique_ptr<UserStore> OpenUserStore(const std::string& url, const std::string& holder);

// Builds the table's users from rows as both stores read them: password
// and card as nullable values, and credentials by slot. A row that cannot
// be sent goes to `unusable` with the reason.
class DesiredBuilder {
 public:
  void Row(int64_t enroll, std::string name, int64_t privilege, std::optional<int64_t> password,
           std::optional<int64_t> card, std::string department);
  void Credential(int64_t enroll, int64_t slot, SlotBytes data);
  DesiredUsers Take();

 private:
  void Unusable(int64_t enroll, const std::string& why);
  DesiredUsers users_;
};

}  // namespace tolva_collect
