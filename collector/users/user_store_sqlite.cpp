// The users table in the collector's SQLite file, through a connection of
// its own beside the collection store's (write-ahead log: neither waits
// long for the other).
#include <mutex>

#include "store/sqlite_connection.h"
#include "users/user_store_kinds.h"

namespace tolva_collect {
namespace {

std::optional<int64_t> Nullable(Statement& row, int column) {
  if (row.IsNull(column)) return std::nullopt;
  return row.Integer(column);
}

class SqliteUserStore final : public UserStore {
 public:
  SqliteUserStore(const std::filesystem::path& file, std::string holder)
      : db_(file), holder_(std::move(holder)) {}

  DesiredUsers Desired() override {
    const std::lock_guard lock(mutex_);
    DesiredBuilder builder;
    // One read transaction: the rows and their credentials as of one moment.
    db_.Execute("BEGIN");
    try {
      Statement rows(
          db_.get(),
          "SELECT enroll_number, name, privilege, password, card, department FROM users");
      while (rows.Step()) {
        builder.Row(rows.Integer(0), rows.Text(1), rows.Integer(2), Nullable(rows, 3),
                    Nullable(rows, 4), rows.Text(5));
      }
      Statement credentials(db_.get(), "SELECT enroll_number, slot, data FROM user_templates");
      while (credentials.Step()) {
        builder.Credential(credentials.Integer(0), credentials.Integer(1), credentials.Blob(2));
      }
      db_.Execute("COMMIT");
    } catch (...) {
      sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
    return builder.Take();
  }

  void PutUsers(const std::vector<UserRecord>& users) override {
    const std::lock_guard lock(mutex_);
    db_.InTransaction([&] {
      Statement row(db_.get(),
                    "INSERT INTO users (enroll_number, name, privilege, password, card) VALUES "
                    "(?, ?, ?, ?, ?) ON CONFLICT (enroll_number) DO UPDATE SET name = "
                    "excluded.name, privilege = excluded.privilege, password = excluded.password, "
                    "card = excluded.card");
      Statement clear(db_.get(), "DELETE FROM user_templates WHERE enroll_number = ?");
      Statement credential(
          db_.get(), "INSERT INTO user_templates (enroll_number, slot, data) VALUES (?, ?, ?)");
      for (const UserRecord& user : users) {
        row.Bind(1, user.enroll_number).Bind(2, user.name).Bind(3, int64_t{user.privilege});
        int index = 4;
        for (const int32_t slot : {kPasswordSlot, kCardSlot}) {
          const auto value = user.slots.find(slot);
          if (value == user.slots.end()) {
            row.BindNull(index++);
          } else {
            row.Bind(index++, int64_t{ValueOf(value->second)});
          }
        }
        row.Run();
        clear.Bind(1, user.enroll_number).Run();
        for (const auto& [slot, bytes] : user.slots) {
          if (slot == kPasswordSlot || slot == kCardSlot) continue;
          credential.Bind(1, user.enroll_number).Bind(2, int64_t{slot}).Bind(3, bytes).Run();
        }
      }
    });
  }

  HeldNames HeldNamesOf(const std::string& terminal) override {
    const std::lock_guard lock(mutex_);
    Statement select(
        db_.get(), "SELECT enroll_number, wanted, stored FROM user_names_held WHERE terminal = ?");
    select.Bind(1, terminal);
    HeldNames names;
    while (select.Step()) names[select.Integer(0)] = {select.Text(1), select.Text(2)};
    return names;
  }

  void KeepHeldName(const std::string& terminal, int64_t enroll, const HeldName& name) override {
    const std::lock_guard lock(mutex_);
    Statement upsert(db_.get(),
                     "INSERT INTO user_names_held (terminal, enroll_number, wanted, stored) VALUES "
                     "(?, ?, ?, ?) ON CONFLICT (terminal, enroll_number) DO UPDATE SET wanted = "
                     "excluded.wanted, stored = excluded.stored");
    upsert.Bind(1, terminal).Bind(2, enroll).Bind(3, name.wanted).Bind(4, name.stored).Run();
  }

  void ForgetHeldName(const std::string& terminal, int64_t enroll) override {
    const std::lock_guard lock(mutex_);
    Statement remove(db_.get(),
                     "DELETE FROM user_names_held WHERE terminal = ? AND enroll_number = ?");
    remove.Bind(1, terminal).Bind(2, enroll).Run();
  }

  void RecordChange(const UserChange& change) override {
    const std::lock_guard lock(mutex_);
    Statement insert(db_.get(),
                     "INSERT INTO user_changes (terminal, enroll_number, change, what, outcome, "
                     "cause, happened, holder) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    insert.Bind(1, change.terminal);
    if (change.enroll_number) {
      insert.Bind(2, *change.enroll_number);
    } else {
      insert.BindNull(2);
    }
    insert.Bind(3, change.change).Bind(4, change.what).Bind(5, change.outcome);
    insert.Bind(6, change.cause).Bind(7, change.happened).Bind(8, holder_).Run();
  }

  std::vector<UserChange> Changes(size_t limit) override {
    const std::lock_guard lock(mutex_);
    Statement select(db_.get(),
                     "SELECT terminal, enroll_number, change, what, outcome, cause, happened, "
                     "holder FROM user_changes ORDER BY id DESC LIMIT ?");
    select.Bind(1, static_cast<int64_t>(limit));
    std::vector<UserChange> changes;
    while (select.Step()) {
      changes.push_back({select.Text(0), Nullable(select, 1), select.Text(2), select.Text(3),
                         select.Text(4), select.Text(5), select.Text(6), select.Text(7)});
    }
    return changes;
  }

 private:
  SqliteConnection db_;
  const std::string holder_;
  std::mutex mutex_;
};

}  // namespace

std::unique_ptr<UserStore> OpenSqliteUserStore(const std::filesystem::path& file,
                                               const std::string& holder) {
  return std::make_unique<SqliteUserStore>(file, holder);
}

}  // namespace tolva_collect
