/*
 * Holds the SQLite schema as an ordered list of SQL scripts, each of one or more statements. The
 * SQLite store runs the scripts a file has not had yet and counts them in the file's user_version,
 * so a script's place in the list decides which files get it. Times are kept as text, so filters
 * and sorting compare text rather than dates. One collector has the file to itself, so there are
 * no tables for leases or publishers as in the PostgreSQL schema.
 */
#include "store/schema.h"

namespace tolva_collect {

// The store runs each script inside a transaction it has opened, so a script must not begin or
// commit one itself. The REFERENCES and ON DELETE CASCADE clauses take effect only on a connection
// that has switched foreign_keys on, as SqliteConnection does.
const std::vector<std::string_view>& SqliteMigrations() {
  // Built once, at the first call; the views point at string literals, which last as long as the
  // program. With five scripts, a new file at version 0 runs them all and ends at version 5, while
  // one at version 3 runs only the last two.
  static const std::vector<std::string_view> kMigrations{
      R"sql(
CREATE TABLE terminals (
  name TEXT PRIMARY KEY,
  general_epoch INTEGER NOT NULL DEFAULT 1,
  super_epoch INTEGER NOT NULL DEFAULT 1
);
CREATE TABLE general_records (
  terminal TEXT NOT NULL REFERENCES terminals (name),
  epoch INTEGER NOT NULL,
  position INTEGER NOT NULL,
  terminal_number INTEGER NOT NULL,
  enroll INTEGER NOT NULL,
  enroll_terminal INTEGER NOT NULL,
  verify_mode INTEGER NOT NULL,
  time TEXT NOT NULL,
  PRIMARY KEY (terminal, epoch, position)
);
CREATE INDEX general_records_time ON general_records (time);
CREATE TABLE super_records (
  terminal TEXT NOT NULL REFERENCES terminals (name),
  epoch INTEGER NOT NULL,
  position INTEGER NOT NULL,
  terminal_number INTEGER NOT NULL,
  manager INTEGER NOT NULL,
  manager_terminal INTEGER NOT NULL,
  target INTEGER NOT NULL,
  target_terminal INTEGER NOT NULL,
  manipulation INTEGER NOT NULL,
  backup INTEGER NOT NULL,
  time TEXT NOT NULL,
  PRIMARY KEY (terminal, epoch, position)
);
CREATE INDEX super_records_time ON super_records (time);
CREATE TABLE events (
  id INTEGER PRIMARY KEY,
  terminal TEXT,
  received TEXT NOT NULL,
  payload BLOB NOT NULL
);
CREATE TABLE collection_runs (
  id INTEGER PRIMARY KEY,
  terminal TEXT NOT NULL,
  log TEXT NOT NULL,
  started TEXT NOT NULL,
  ended TEXT NOT NULL,
  records INTEGER NOT NULL,
  outcome TEXT NOT NULL,
  cause TEXT NOT NULL
);
)sql",
      R"sql(
ALTER TABLE collection_runs ADD COLUMN holder TEXT NOT NULL DEFAULT '';
)sql",
      // Messages to publish, written with their records and events; an id
      // is never given twice, so that one acknowledged late names no other.
      R"sql(
CREATE TABLE outbox (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  topic TEXT NOT NULL,
  payload TEXT NOT NULL
);
)sql",
      R"sql(
-- The users every terminal of the synced groups is to hold (docs/tolvad.md):
-- password and card as their 32-bit values, the other credentials' bytes
-- by slot in user_templates. What each sync changed or failed to change
-- goes to user_changes; user_names_held keeps, per terminal, a name it
-- read back otherwise than written, so that it is not written every pass.
CREATE TABLE users (
  enroll_number INTEGER PRIMARY KEY CHECK (enroll_number BETWEEN 1 AND 99999999),
  name TEXT NOT NULL DEFAULT '',
  privilege INTEGER NOT NULL DEFAULT 0 CHECK (privilege BETWEEN 0 AND 4),
  password INTEGER CHECK (password BETWEEN 0 AND 4294967295),
  card INTEGER CHECK (card BETWEEN 0 AND 4294967295),
  department TEXT NOT NULL DEFAULT ''
);
CREATE TABLE user_templates (
  enroll_number INTEGER NOT NULL REFERENCES users (enroll_number) ON DELETE CASCADE,
  slot INTEGER NOT NULL CHECK (slot BETWEEN 0 AND 9 OR slot BETWEEN 14 AND 17),
  data BLOB NOT NULL,
  PRIMARY KEY (enroll_number, slot)
);
CREATE TABLE user_changes (
  id INTEGER PRIMARY KEY,
  terminal TEXT NOT NULL,
  enroll_number INTEGER,
  change TEXT NOT NULL,
  what TEXT NOT NULL,
  outcome TEXT NOT NULL,
  cause TEXT NOT NULL,
  happened TEXT NOT NULL,
  holder TEXT NOT NULL DEFAULT ''
);
CREATE INDEX user_changes_terminal ON user_changes (terminal, id);
CREATE TABLE user_names_held (
  terminal TEXT NOT NULL,
  enroll_number INTEGER NOT NULL,
  wanted TEXT NOT NULL,
  stored TEXT NOT NULL,
  PRIMARY KEY (terminal, enroll_number)
);
)sql",
      // Settings every collector of the database goes by: publish_outbox
      // ("on" while tolvad publishes) makes every writer of records put
      // them in the outbox, tolvactl sync included.
      R"sql(
CREATE TABLE settings (
  name TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
)sql",
  };
  // The list is static, so the reference stays valid after the call.
  return kMigrations;
}

}  // namespace tolva_collect
