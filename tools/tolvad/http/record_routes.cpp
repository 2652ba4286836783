// The stored records:
//   GET /api/records       a page of records ({"records", "next_cursor"}),
//                          oldest first; the next page by ?cursor=
//   GET /api/records.csv   every record of the query as CSV, in pages
// Both take log (general or super), terminal, user (in the super log, the
// target), since and until.
#include "http/api_server.h"
#include "http/record_cursor.h"
#include "http/replies.h"

namespace tolvad {
namespace {

using nlohmann::json;

constexpr int64_t kDefaultPage = 100;
constexpr int64_t kLargestPage = 1000;

tolva_collect::LogKind LogOf(const httplib::Request& req) {
  const std::string log = Parameter(req, "log").value_or("general");
  if (log == "general") return tolva_collect::LogKind::General;
  if (log == "super") return tolva_collect::LogKind::Super;
  throw BadInput("log", "log takes general or super");
}

tolva_collect::RecordQuery QueryOf(const httplib::Request& req) {
  tolva_collect::RecordQuery query;
  query.kind = LogOf(req);
  query.terminal = Parameter(req, "terminal").value_or("");
  query.enroll = WholeParameter(req, "user", 0, 99999999);
  if (const auto since = Parameter(req, "since")) query.since = TimeBound("since", *since, false);
  if (const auto until = Parameter(req, "until")) query.until = TimeBound("until", *until, true);
  return query;
}

json RecordJson(tolva_collect::LogKind kind, const tolva_collect::StoredRecord& row) {
  json out{{"terminal", row.terminal},
           {"epoch", row.epoch},
           {"position", row.position},
           {"time", row.record.time}};
  const auto& columns = tolva_collect::TableOf(kind).columns;
  for (size_t i = 0; i < columns.size() && i < row.record.values.size(); ++i) {
    out[columns[i]] = row.record.values[i];
  }
  return out;
}

tolva_collect::RecordKey KeyOf(const tolva_collect::StoredRecord& row) {
  return {row.record.time, row.terminal, row.epoch, row.position};
}

// A CSV field: quoted when it holds a comma, a quote or a line end.
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (const char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

}  // namespace

void AddRecordRoutes(httplib::Server& server, ApiContext& context) {
  server.Get("/api/records", [&context](const httplib::Request& req, httplib::Response& res) {
    Answer(res, [&] {
      OnlyParameters(req, {"log", "terminal", "user", "since", "until", "limit", "cursor"});
      const auto query = QueryOf(req);
      const int64_t limit = WholeParameter(req, "limit", 1, kLargestPage).value_or(kDefaultPage);
      std::optional<tolva_collect::RecordKey> after;
      if (const auto cursor = Parameter(req, "cursor")) after = DecodeCursor(query.kind, *cursor);
      // One more than the page, to know whether another follows.
      auto rows = context.store.RecordsAfter(query, after, static_cast<size_t>(limit) + 1);
      const bool more = rows.size() > static_cast<size_t>(limit);
      if (more) rows.resize(static_cast<size_t>(limit));
      json records = json::array();
      for (const auto& row : rows) records.push_back(RecordJson(query.kind, row));
      ReplyJson(res, 200,
                {{"log", tolva_collect::TableOf(query.kind).name},
                 {"records", records},
                 {"next_cursor",
                  more ? json(EncodeCursor(query.kind, KeyOf(rows.back()))) : json(nullptr)}});
    });
  });

  server.Get("/api/records.csv", [&context](const httplib::Request& req, httplib::Response& res) {
    Answer(res, [&] {
      OnlyParameters(req, {"log", "terminal", "user", "since", "until"});
      const auto query = QueryOf(req);
      // The first page read here, so that a database that does not answer
      // is a 503 rather than a cut-off body.
      auto first = context.store.RecordsAfter(query, std::nullopt, kLargestPage);
      std::string header = "terminal,epoch,position";
      for (const char* column : tolva_collect::TableOf(query.kind).columns) {
        header += std::string(",") + column;
      }
      header += ",time\n";
      struct Progress {
        std::vector<tolva_collect::StoredRecord> page;
        bool header_sent = false;
      };
      auto progress = std::make_shared<Progress>();
      progress->page = std::move(first);
      res.set_header("Content-Disposition", "attachment; filename=\"records.csv\"");
      res.set_chunked_content_provider("text/csv", [&context, query, header, progress](
                                                       size_t, httplib::DataSink& sink) {
        std::string chunk;
        if (!progress->header_sent) {
          chunk = header;
          progress->header_sent = true;
        }
        for (const auto& row : progress->page) {
          chunk += CsvField(row.terminal) + "," + std::to_string(row.epoch) + "," +
                   std::to_string(row.position);
          for (const int64_t value : row.record.values) chunk += "," + std::to_string(value);
          chunk += "," + CsvField(row.record.time) + "\n";
        }
        if (!chunk.empty() && !sink.write(chunk.data(), chunk.size())) return false;
        if (progress->page.size() < static_cast<size_t>(kLargestPage) || context.stopping.load()) {
          sink.done();
          return true;
        }
        try {
          progress->page =
              context.store.RecordsAfter(query, KeyOf(progress->page.back()), kLargestPage);
        } catch (const std::exception&) {
          return false;  // the body ends cut off: the client sees no last chunk
        }
        return true;
      });
    });
  });
}

}  // namespace tolvad
