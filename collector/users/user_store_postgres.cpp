// The users table in the collector's PostgreSQL database, through a
// connection of its own. Credentials travel as bytea in hexadecimal text
// ("\x..."), as parameters like every other value.
#include <mutex>

#include "store/pg_connection.h"
#include "users/user_store_kinds.h"

namespace tolva_collect {
namespace {

std::string Hex(const SlotBytes& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text = "\\x";
  text.reserve(2 + bytes.size() * 2);
  for (const uint8_t byte : bytes) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0x0F];
  }
  return text;
}

int Digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// bytea's hexadecimal output; text of any other form gives no bytes, which
// no slot's size matches, so the row is reported rather than sent.
SlotBytes FromHex(const std::string& text) {
  if (text.size() < 2 || text[0] != '\\' || text[1] != 'x' || text.size() % 2 != 0) return {};
  SlotBytes bytes;
  bytes.reserve((text.size() - 2) / 2);
  for (size_t i = 2; i < text.size(); i += 2) {
    const int high = Digit(text[i]), low = Digit(text[i + 1]);
    if (high < 0 || low < 0) return {};
    bytes.push_back(static_cast<uint8_t>(high << 4 | low));
  }
  return bytes;
}

std::optional<int64_t> Nullable(const PgResult& rows, int row, int column) {
  if (PQgetisnull(rows.get(), row, column) != 0) return std::nullopt;
  return rows.Integer(row, column);
}

std::string Number(int64_t value) { return std::to_string(value); }

class PostgresUserStore final : public UserStore {
 public:
  PostgresUserStore(const std::string& conninfo, std::string holder)
      : db_(conninfo), holder_(std::move(holder)) {}

  DesiredUsers Desired() override {
    const std::lock_guard lock(mutex_);
    PgConnection& db = Connection();
    DesiredBuilder builder;
    db.InTransaction([&] {
      // Both reads see one snapshot.
      db.Execute("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ");
      const PgResult rows = db.Query(
          "SELECT enroll_number, name, privilege, password, card, department FROM users", {});
      for (int row = 0; row < rows.Rows(); ++row) {
        builder.Row(rows.Integer(row, 0), rows.Text(row, 1), rows.Integer(row, 2),
                    Nullable(rows, row, 3), Nullable(rows, row, 4), rows.Text(row, 5));
      }
      const PgResult credentials =
          db.Query("SELECT enroll_number, slot, data FROM user_templates", {});
      for (int row = 0; row < credentials.Rows(); ++row) {
        builder.Credential(credentials.Integer(row, 0), credentials.Integer(row, 1),
                           FromHex(credentials.Text(row, 2)));
      }
    });
    return builder.Take();
  }

  void PutUsers(const std::vector<UserRecord>& users) override {
    const std::lock_guard lock(mutex_);
    PgConnection& db = Connection();
    db.InTransaction([&] {
      for (const UserRecord& user : users) {
        std::vector<std::string> values{Number(user.enroll_number), user.name,
                                        Number(user.privilege)};
        std::string sql =
            "INSERT INTO users (enroll_number, name, privilege, password, card) VALUES ($1, $2, "
            "$3, ";
        // A credential the user lacks is null: a parameter cannot say so in
        // text, so it is left out of the statement.
        for (const int32_t slot : {kPasswordSlot, kCardSlot}) {
          const auto value = user.slots.find(slot);
          if (value == user.slots.end()) {
            sql += "NULL";
          } else {
            values.push_back(Number(ValueOf(value->second)));
            sql += "$" + std::to_string(values.size()) + "::bigint";
          }
          sql += slot == kPasswordSlot ? ", " : ")";
        }
        sql +=
            " ON CONFLICT (enroll_number) DO UPDATE SET name = excluded.name, privilege = "
            "excluded.privilege, password = excluded.password, card = excluded.card";
        db.Query(sql, values);
        db.Query("DELETE FROM user_templates WHERE enroll_number = $1",
                 {Number(user.enroll_number)});
        for (const auto& [slot, bytes] : user.slots) {
          if (slot == kPasswordSlot || slot == kCardSlot) continue;
          db.Query("INSERT INTO user_templates (enroll_number, slot, data) VALUES ($1, $2, $3)",
                   {Number(user.enroll_number), Number(slot), Hex(bytes)});
        }
      }
    });
  }

  HeldNames HeldNamesOf(const std::string& terminal) override {
    const std::lock_guard lock(mutex_);
    const PgResult rows = Connection().Query(
        "SELECT enroll_number, wanted, stored FROM user_names_held WHERE terminal = $1",
        {terminal});
    HeldNames names;
    for (int row = 0; row < rows.Rows(); ++row) {
      names[rows.Integer(row, 0)] = {rows.Text(row, 1), rows.Text(row, 2)};
    }
    return names;
  }

  void KeepHeldName(const std::string& terminal, int64_t enroll, const HeldName& name) override {
    const std::lock_guard lock(mutex_);
    Connection().Query(
        "INSERT INTO user_names_held (terminal, enroll_number, wanted, stored) VALUES ($1, $2, "
        "$3, $4) ON CONFLICT (terminal, enroll_number) DO UPDATE SET wanted = excluded.wanted, "
        "stored = excluded.stored",
        {terminal, Number(enroll), name.wanted, name.stored});
  }

  void ForgetHeldName(const std::string& terminal, int64_t enroll) override {
    const std::lock_guard lock(mutex_);
    Connection().Query("DELETE FROM user_names_held WHERE terminal = $1 AND enroll_number = $2",
                       {terminal, Number(enroll)});
  }

  void RecordChange(const UserChange& change) override {
    const std::lock_guard lock(mutex_);
    Connection().Query(
        "INSERT INTO user_changes (terminal, enroll_number, change, what, outcome, cause, "
        "happened, holder) VALUES ($1, NULLIF($2, '')::bigint, $3, $4, $5, $6, $7, $8)",
        {change.terminal, change.enroll_number ? Number(*change.enroll_number) : std::string(),
         change.change, change.what, change.outcome, change.cause, change.happened, holder_});
  }

  std::vector<UserChange> Changes(size_t limit) override {
    const std::lock_guard lock(mutex_);
    const PgResult rows = Connection().Query(
        "SELECT terminal, enroll_number, change, what, outcome, cause, "
        "to_char(happened, 'YYYY-MM-DD HH24:MI:SS.MS'), holder FROM user_changes "
        "ORDER BY id DESC LIMIT $1",
        {std::to_string(limit)});
    std::vector<UserChange> changes;
    for (int row = 0; row < rows.Rows(); ++row) {
      changes.push_back({rows.Text(row, 0), Nullable(rows, row, 1), rows.Text(row, 2),
                         rows.Text(row, 3), rows.Text(row, 4), rows.Text(row, 5), rows.Text(row, 6),
                         rows.Text(row, 7)});
    }
    return changes;
  }

 private:
  // Opened again when it broke (the server restarted).
  PgConnection& Connection() {
    db_.Reconnect();
    return db_;
  }

  PgConnection db_;
  const std::string holder_;
  std::mutex mutex_;
};

}  // namespace

std::unique_ptr<UserStore> OpenPostgresUserStore(const std::string& conninfo,
                                                 const std::string& holder) {
  return std::make_unique<PostgresUserStore>(conninfo, holder);
}

}  // namespace tolva_collect
