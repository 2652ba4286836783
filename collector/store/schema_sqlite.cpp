#include "store/schema.h"

namespace tolva_collect {

const std::vector<std::string_view>& SqliteMigrations() {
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
  };
  return kMigrations;
}

}  // namespace tolva_collect
