#include "tasks/task_cache.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>

#include "platform/base/files.h"
#include "platform/base/log.h"
#include "platform/base/strings_file.h"
#include "platform/ui/alert_view.h"

namespace {

constexpr const char* kFileName = "ListModelRecord.sqlite";

// A cache file is outside text: these bound what one read takes from it.
constexpr std::size_t kMaxRows = 100000;
constexpr std::size_t kMaxTextBytes = 64 * 1024;

using Property = ListModel::Property;

// Columns 1..26 are named after ListModel's properties; every statement below is derived from
// its table (TaskCache::kCreateSql is the file's fixed form and stays literal).
std::span<const Property> columns() { return ListModel::properties(); }

const std::string& insertSql() {
  static const std::string sql = [] {
    std::string names, marks;
    for (const Property& p : columns()) {
      names += (names.empty() ? "" : ", ") + std::string(p.name);
      marks += marks.empty() ? "?" : ", ?";
    }
    return "INSERT INTO ListModel (" + names + ") VALUES (" + marks + ")";
  }();
  return sql;
}

// Every column but idNum, then idNum as the key.
const std::string& updateSql() {
  static const std::string sql = [] {
    std::string sets;
    for (const Property& p : columns()) {
      if (p.member == &ListModel::idNum) continue;
      sets += (sets.empty() ? "" : ", ") + std::string(p.name) + " = ?";
    }
    return "UPDATE ListModel SET " + sets + " WHERE idNum = ?";
  }();
  return sql;
}

void logFailure(int line, const std::string& why) {
  base::logf("Failure on line %d", std::to_string(line));
  if (!why.empty()) base::logf("task cache: %@", why);
}

void logOpenFailed() { base::log("数据库打开失败"); }

bool isBroken(int code) { return (code & 0xff) == SQLITE_NOTADB || (code & 0xff) == SQLITE_CORRUPT; }

// A prepared statement of the raw interface, finalized when it goes.
class Stmt {
 public:
  Stmt(sqlite3* db, const std::string& sql) : db_(db) {
    rc_ = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size() + 1), &stmt_, nullptr);
  }
  ~Stmt() { sqlite3_finalize(stmt_); }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  bool ok() const { return rc_ == SQLITE_OK && stmt_ != nullptr; }
  sqlite3_stmt* get() const { return stmt_; }
  std::string error() const { return sqlite3_errmsg(db_); }
  int errorCode() const { return sqlite3_extended_errcode(db_); }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
  int rc_ = SQLITE_ERROR;
};

// A property as an integer column stores it: its integer reading, held to 32 bits.
std::int32_t int32Of(std::int64_t n) {
  if (n > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (n < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(n);
}
std::int32_t int32Of(const base::Value& v) { return int32Of(base::integerValue(v)); }

// Binds one property. A string is bound in place (the record outlives the step); any other
// text value as its text form, copied.
int bindColumn(sqlite3_stmt* stmt, int index, const Property& column, const ListModel& model) {
  const base::Value& v = model.*column.member;
  if (column.kind == Property::Integer) return sqlite3_bind_int(stmt, index, int32Of(v));
  if (!v || v->is_null()) return sqlite3_bind_null(stmt, index);
  if (v->is_string()) {
    const auto& s = v->get_ref<const std::string&>();
    return sqlite3_bind_text64(stmt, index, s.data(), s.size(), SQLITE_STATIC, SQLITE_UTF8);
  }
  const std::string text = base::textValue(v);
  return sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// Moves a file that is not a usable database (with its journal files) aside, keeping it.
bool moveBrokenFileAside(const std::string& why) {
  const std::filesystem::path path = TaskCache::databasePath();
  auto moved = base::Files::moveAside(path, "broken");
  if (!moved) return false;
  base::logf("task cache: %@ is not a usable database (%@); kept as %@, starting a new one", path.string(), why,
             moved->string());
  for (const char* suffix : {"-journal", "-wal", "-shm"}) {
    std::filesystem::path side = path;
    side += suffix;
    std::error_code ec;
    if (std::filesystem::exists(side, ec)) (void)base::Files::moveAside(side, "broken");
  }
  return true;
}

std::optional<SQLite::Database> openFile() {
  try {
    return SQLite::Database(TaskCache::databasePath().string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  } catch (const SQLite::Exception& e) {
    base::logf("task cache: %@", std::string(e.what()));
    return std::nullopt;
  }
}

// Why the table "ListModel" of the file cannot hold the cache (it is not a table, or lacks
// one of the columns); empty when it can. The code of a failing query goes to `code`.
std::string schemaFault(sqlite3* db, int* code) {
  Stmt kind(db, "SELECT type FROM sqlite_master WHERE name = 'ListModel'");
  if (!kind.ok()) return *code = kind.errorCode(), kind.error();
  int rc = sqlite3_step(kind.get());
  if (rc != SQLITE_ROW) return *code = kind.errorCode(), kind.error();
  const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(kind.get(), 0));
  if (type == nullptr || std::string_view(type) != "table") return "ListModel is not a table";

  Stmt info(db, "PRAGMA table_info(ListModel)");
  if (!info.ok()) return *code = info.errorCode(), info.error();
  std::vector<std::string> names;
  while ((rc = sqlite3_step(info.get())) == SQLITE_ROW) {
    const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 1));
    if (name != nullptr) names.emplace_back(name);
  }
  if (rc != SQLITE_DONE) return *code = info.errorCode(), info.error();
  for (const Property& p : columns()) {
    if (std::find(names.begin(), names.end(), p.name) == names.end()) {
      return std::string("table ListModel has no column ") + p.name;
    }
  }
  return {};
}

// Opens the file and makes sure the table exists and has the cache's columns. A file that is
// not a database, or whose ListModel cannot hold the cache, is set aside (kept) and replaced
// once by a fresh one. Absent, after logging, when nothing usable can be opened.
std::optional<SQLite::Database> openReady() {
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto db = openFile();
    if (!db) break;
    std::string why;
    int code = SQLITE_OK;
    if (TaskCache::checkTableCreatedInDb(*db)) {
      why = schemaFault(db->getHandle(), &code);
      if (why.empty()) return db;
      logFailure(__LINE__, why);
      if (code != SQLITE_OK && !isBroken(code)) break;  // a failing query, not a wrong table
    } else {
      code = db->getErrorCode();
      why = db->getErrorMsg();
      if (!isBroken(code)) break;
    }
    db.reset();
    if (!moveBrokenFileAside(why)) break;
  }
  logOpenFailed();
  return std::nullopt;
}

// A statement that found the file damaged after it opened: the file is set aside so that the
// next call starts afresh.
void checkDamage(int code, const std::string& why) {
  if (isBroken(code)) (void)moveBrokenFileAside(why);
}

// Logs a statement that failed on `db` (`why`: its message) and sets a damaged file aside.
void statementFailed(sqlite3* db, int line, const std::string& why) {
  logFailure(line, why);
  checkDamage(sqlite3_extended_errcode(db), why);
}
void statementFailed(sqlite3* db, int line) { statementFailed(db, line, sqlite3_errmsg(db)); }

// Runs one statement without rows; logs and answers false when it fails.
bool run(sqlite3* db, const char* sql, int line) {
  char* message = nullptr;
  const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
  if (rc == SQLITE_OK) return true;
  const std::string why = message ? message : sqlite3_errstr(rc);
  sqlite3_free(message);
  statementFailed(db, line, why);
  return false;
}

// Inserts the records in order, within the caller's transaction if any. Absent when an insert
// fails (after logging; `firstLog`, when given, goes first); otherwise whether any row was written.
std::optional<bool> insertRows(sqlite3* db, const std::vector<std::shared_ptr<ListModel>>& models,
                               const char* firstLog = nullptr) {
  Stmt insert(db, insertSql());
  auto fail = [&](int line) -> std::optional<bool> {
    if (firstLog) base::log(firstLog);
    statementFailed(db, line);
    return std::nullopt;
  };
  if (!insert.ok()) return fail(__LINE__);
  bool any = false;
  for (const auto& model : models) {
    if (!model) continue;
    sqlite3_reset(insert.get());
    int index = 1;
    for (const Property& column : columns()) {
      if (bindColumn(insert.get(), index++, column, *model) != SQLITE_OK) return fail(__LINE__);
    }
    if (sqlite3_step(insert.get()) != SQLITE_DONE) return fail(__LINE__);
    any = true;
  }
  return any;
}

// Reads rows of "select * from ListModel", finding each column of the table by name once.
class RowReader {
 public:
  explicit RowReader(sqlite3* db) : query_(db, "select * from ListModel") {
    if (!query_.ok()) return;
    const int count = sqlite3_column_count(query_.get());
    index_.assign(columns().size(), -1);
    for (std::size_t i = 0; i < index_.size(); ++i) {
      for (int c = 0; c < count; ++c) {
        const char* name = sqlite3_column_name(query_.get(), c);
        if (name != nullptr && std::string_view(name) == columns()[i].name) index_[i] = c;
      }
    }
  }
  bool ok() const { return query_.ok(); }

  // Every row, up to the bound; a value that cannot be a property's is left out and counted.
  bool readAll(std::vector<std::shared_ptr<ListModel>>& out) {
    int rc;
    while ((rc = sqlite3_step(query_.get())) == SQLITE_ROW) {
      if (out.size() == kMaxRows) {
        base::logf("task cache: more than %@ rows; the rest is left unread", std::to_string(kMaxRows));
        break;
      }
      out.push_back(readRow(out.size()));
    }
    if (leftOut_ > 0) {
      base::logf("task cache: %@ values that are not usable text left out (the first in row %@, column %@)",
                 std::to_string(leftOut_), std::to_string(firstBad_.first), firstBad_.second);
    }
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
  }

 private:
  std::shared_ptr<ListModel> readRow(std::size_t row) {
    auto model = std::make_shared<ListModel>();
    sqlite3_stmt* q = query_.get();
    for (std::size_t i = 0; i < index_.size(); ++i) {
      const int c = index_[i];
      if (c < 0) continue;
      const Property& column = columns()[i];
      base::Value& slot = (*model).*column.member;
      if (column.kind == Property::Integer) {
        slot = base::Json(int32Of(sqlite3_column_int64(q, c)));
        continue;
      }
      const int type = sqlite3_column_type(q, c);
      if (type == SQLITE_NULL) continue;
      if (type != SQLITE_BLOB) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(q, c));
        const std::size_t size = static_cast<std::size_t>(sqlite3_column_bytes(q, c));
        const std::string_view view(text ? text : "", text ? size : 0);
        if (view.size() <= kMaxTextBytes && base::isValidUtf8(view)) {
          slot = base::Json(std::string(view));
          continue;
        }
      }
      if (leftOut_++ == 0) firstBad_ = {row, column.name};
    }
    return model;
  }

  Stmt query_;
  std::vector<int> index_;  // column of each property, -1 when the table has none
  std::size_t leftOut_ = 0;
  std::pair<std::size_t, std::string> firstBad_;
};

}  // namespace

std::filesystem::path TaskCache::databasePath() { return base::Files::documentsDir() / kFileName; }

bool TaskCache::checkTableCreatedInDb(SQLite::Database& db) {
  const int rc = db.tryExec(TaskCache::kCreateSql);
  if (rc != SQLITE_OK) {
    logFailure(__LINE__, db.getErrorMsg());
    return false;
  }
  return true;
}

bool TaskCache::deleteTable() {
  auto db = openReady();
  if (!db) return false;
  return run(db->getHandle(), "DELETE FROM ListModel", __LINE__);
}

bool TaskCache::insertListModel(const std::vector<std::shared_ptr<ListModel>>& models) {
  auto db = openReady();
  if (!db) return false;
  sqlite3* h = db->getHandle();
  // One transaction on this one connection: whatever stops the process part-way, the file
  // holds either the old rows or the new ones.
  // Gives the transaction up: the old rows stay.
  auto abandon = [h] {
    (void)sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  };
  if (!run(h, "BEGIN IMMEDIATE", __LINE__)) return false;
  if (!run(h, "DELETE FROM ListModel", __LINE__)) return abandon();
  if (!run(h, "SAVEPOINT rows", __LINE__)) return abandon();
  const std::optional<bool> inserted = insertRows(h, models);
  if (!inserted && !run(h, "ROLLBACK TO rows", __LINE__)) return abandon();
  // After a refused insert none of the new rows stay and the table is left empty (the list
  // falls back to the answer it holds): never a list cut short, nor the old list shown as new.
  if (!run(h, "COMMIT", __LINE__)) return abandon();
  return inserted.value_or(false);
}

std::vector<std::shared_ptr<ListModel>> TaskCache::fetchAllListModelFromLocal() {
  std::vector<std::shared_ptr<ListModel>> out;
  auto db = openReady();
  if (!db) return out;
  RowReader reader(db->getHandle());
  if (!reader.ok() || !reader.readAll(out)) statementFailed(db->getHandle(), __LINE__);
  return out;
}

bool TaskCache::insertOneModel(const std::shared_ptr<ListModel>& model) {
  base::logf("DATABASE_PATH : %@", databasePath().string());
  auto db = openReady();
  if (!db) return false;
  if (!fetchAllListModelFromLocal().empty()) (void)deleteTable();
  if (!model) {
    base::log("insert failed");
    return false;
  }
  if (!insertRows(db->getHandle(), {model}, "insert failed")) return false;
  ui::AlertView::make("提示", "保存成功", std::weak_ptr<ui::AlertViewDelegate>(), "确定")->show();
  return true;
}

bool TaskCache::updateListModel(const std::vector<std::shared_ptr<ListModel>>& models) {
  auto db = openReady();
  if (!db) return false;
  sqlite3* h = db->getHandle();
  Stmt update(h, updateSql());
  auto fail = [h](int line) {
    statementFailed(h, line);
    return false;
  };
  if (!update.ok()) return fail(__LINE__);
  bool last = false;
  for (const auto& model : models) {
    if (!model) continue;
    sqlite3_reset(update.get());
    int index = 1;
    for (const Property& column : columns()) {
      if (column.member == &ListModel::idNum) continue;
      if (bindColumn(update.get(), index++, column, *model) != SQLITE_OK) return fail(__LINE__);
    }
    if (sqlite3_bind_int(update.get(), index, int32Of(model->idNum)) != SQLITE_OK) return fail(__LINE__);
    if (sqlite3_step(update.get()) != SQLITE_DONE) return fail(__LINE__);
    last = true;
  }
  return last;
}
