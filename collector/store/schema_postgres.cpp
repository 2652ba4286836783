#include "store/schema.h"

namespace tolva_collect {

const std::vector<std::string_view>& PostgresMigrations() {
  // A record's time is a timestamp; raw_time keeps the text the terminal
  // gave, also for a date no calendar has (then time is null), and is what
  // a record is compared by.
  static const std::vector<std::string_view> kMigrations{
      R"sql(
CREATE TABLE terminals (
  name TEXT PRIMARY KEY,
  general_epoch BIGINT NOT NULL DEFAULT 1,
  super_epoch BIGINT NOT NULL DEFAULT 1
);
CREATE TABLE general_records (
  terminal TEXT NOT NULL REFERENCES terminals (name),
  epoch BIGINT NOT NULL,
  position BIGINT NOT NULL,
  terminal_number BIGINT NOT NULL,
  enroll BIGINT NOT NULL,
  enroll_terminal BIGINT NOT NULL,
  verify_mode BIGINT NOT NULL,
  time TIMESTAMP,
  raw_time TEXT NOT NULL,
  PRIMARY KEY (terminal, epoch, position)
);
CREATE INDEX general_records_time ON general_records (time);
CREATE TABLE super_records (
  terminal TEXT NOT NULL REFERENCES terminals (name),
  epoch BIGINT NOT NULL,
  position BIGINT NOT NULL,
  terminal_number BIGINT NOT NULL,
  manager BIGINT NOT NULL,
  manager_terminal BIGINT NOT NULL,
  target BIGINT NOT NULL,
  target_terminal BIGINT NOT NULL,
  manipulation BIGINT NOT NULL,
  backup BIGINT NOT NULL,
  time TIMESTAMP,
  raw_time TEXT NOT NULL,
  PRIMARY KEY (terminal, epoch, position)
);
CREATE INDEX super_records_time ON super_records (time);
CREATE TABLE events (
  id BIGSERIAL PRIMARY KEY,
  terminal TEXT,
  received TIMESTAMP NOT NULL,
  payload BYTEA NOT NULL
);
CREATE TABLE collection_runs (
  id BIGSERIAL PRIMARY KEY,
  terminal TEXT NOT NULL,
  log TEXT NOT NULL,
  started TIMESTAMP NOT NULL,
  ended TIMESTAMP NOT NULL,
  records BIGINT NOT NULL,
  outcome TEXT NOT NULL,
  cause TEXT NOT NULL
);
-- A timestamp of the terminal's time text, null for a date no calendar has.
CREATE FUNCTION tolva_timestamp(text) RETURNS TIMESTAMP LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  RETURN $1::timestamp;
EXCEPTION WHEN others THEN
  RETURN NULL;
END $$;
)sql",
      R"sql(
ALTER TABLE collection_runs ADD COLUMN holder TEXT NOT NULL DEFAULT '';
CREATE TABLE leases (
  terminal TEXT PRIMARY KEY REFERENCES terminals (name),
  holder TEXT NOT NULL,
  expires TIMESTAMPTZ NOT NULL
);
)sql",
      // Messages to publish, written with their records and events, each
      // its publisher's (a collector's name); publishers says until when
      // each is alive, so that the others take over what one left.
      R"sql(
CREATE TABLE outbox (
  id BIGSERIAL PRIMARY KEY,
  publisher TEXT NOT NULL,
  topic TEXT NOT NULL,
  payload TEXT NOT NULL
);
CREATE INDEX outbox_publisher ON outbox (publisher, id);
CREATE TABLE publishers (
  name TEXT PRIMARY KEY,
  expires TIMESTAMPTZ NOT NULL
);
)sql",
      R"sql(
-- The users every terminal of the synced groups is to hold (docs/tolvad.md):
-- password and card as their 32-bit values, the other credentials' bytes
-- by slot in user_templates. What each sync changed or failed to change
-- goes to user_changes; user_names_held keeps, per terminal, a name it
-- read back otherwise than written, so that it is not written every pass.
CREATE TABLE users (
  enroll_number BIGINT PRIMARY KEY CHECK (enroll_number BETWEEN 1 AND 99999999),
  name TEXT NOT NULL DEFAULT '',
  privilege BIGINT NOT NULL DEFAULT 0 CHECK (privilege BETWEEN 0 AND 4),
  password BIGINT CHECK (password BETWEEN 0 AND 4294967295),
  card BIGINT CHECK (card BETWEEN 0 AND 4294967295),
  department TEXT NOT NULL DEFAULT ''
);
CREATE TABLE user_templates (
  enroll_number BIGINT NOT NULL REFERENCES users (enroll_number) ON DELETE CASCADE,
  slot BIGINT NOT NULL CHECK (slot BETWEEN 0 AND 9 OR slot BETWEEN 14 AND 17),
  data BYTEA NOT NULL,
  PRIMARY KEY (enroll_number, slot)
);
CREATE TABLE user_changes (
  id BIGSERIAL PRIMARY KEY,
  terminal TEXT NOT NULL,
  enroll_number BIGINT,
  change TEXT NOT NULL,
  what TEXT NOT NULL,
  outcome TEXT NOT NULL,
  cause TEXT NOT NULL,
  happened TIMESTAMP NOT NULL,
  holder TEXT NOT NULL DEFAULT ''
);
CREATE INDEX user_changes_terminal ON user_changes (terminal, id);
CREATE TABLE user_names_held (
  terminal TEXT NOT NULL,
  enroll_number BIGINT NOT NULL,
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
  return kMigrations;
}

}  // namespace tolva_collect
