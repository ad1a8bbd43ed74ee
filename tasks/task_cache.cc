#include "tasks/task_cache.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>

#include "platform/base/files.h"
#include "platform/base/log.h"
#include "platform/base/utf8.h"
#include "platform/ui/alert_view.h"

namespace {

constexpr const char* kFileName = "ListModelRecord.sqlite";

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

// The code a failing call left: the extended one when the library has it.
int codeOf(const SQLite::Exception& e) {
  return e.getExtendedErrorCode() >= 0 ? e.getExtendedErrorCode() : e.getErrorCode();
}

// A text longer than its property keeps (what a record made of an answer holds at most) is
// refused as too big rather than cut short: what is written is what a read gives back.
void checkTextSize(const std::string& text, const Property& column) {
  if (text.size() > column.maxBytes) throw SQLite::Exception("string or blob too big", SQLITE_TOOBIG);
}

// Binds one property. A string is bound in place (the record outlives the step); any other
// text value as its text form, copied. Throws SQLite::Exception when the bind is refused.
void bindColumn(SQLite::Statement& stmt, int index, const Property& column, const ListModel& model) {
  const base::Value& v = model.*column.member;
  if (column.kind == Property::Integer) return stmt.bind(index, base::int32Value(v));
  if (!v || v->is_null()) return stmt.bind(index);
  if (v->is_string()) {
    const auto& s = v->get_ref<const std::string&>();
    checkTextSize(s, column);
    return stmt.bindNoCopy(index, s);
  }
  const std::string text = base::textValue(v);
  checkTextSize(text, column);
  stmt.bind(index, text);
}

constexpr const char* kJournals[] = {"-journal", "-wal", "-shm"};

std::filesystem::path brokenName(std::filesystem::path path) { return path += ".broken"; }

// Whether `name` is what earlier versions of the client set aside beside an older one: the
// file's or one of its journals' ".broken-N".
bool isNumberedAside(const std::string& name) {
  const auto dash = name.rfind(".broken-");
  if (dash == std::string::npos || dash + 8 == name.size()) return false;
  if (!std::all_of(name.begin() + static_cast<std::ptrdiff_t>(dash + 8), name.end(),
                   [](unsigned char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  const std::string stem = name.substr(0, dash);
  return stem == kFileName || std::any_of(std::begin(kJournals), std::end(kJournals),
                                          [&](const char* j) { return stem == kFileName + std::string(j); });
}

// Moves a file that is not a usable database aside as "<file>.broken", with its journal files,
// in place of the one set aside before: only the latest is kept, and what earlier versions of
// the client kept beside it goes.
bool moveBrokenFileAside(const std::string& why) {
  const std::filesystem::path path = TaskCache::databasePath();
  std::error_code ec;
  std::filesystem::rename(path, brokenName(path), ec);
  if (ec) return false;
  base::logf("task cache: %@ is not a usable database (%@); kept as %@, starting a new one", path.string(), why,
             brokenName(path).string());
  for (const char* suffix : kJournals) {
    std::filesystem::path side = path;
    side += suffix;
    if (std::filesystem::exists(side, ec)) {
      std::filesystem::rename(side, brokenName(side), ec);
    } else {
      std::filesystem::remove(brokenName(side), ec);  // it went with an earlier file
    }
  }
  for (std::filesystem::directory_iterator it(path.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code ignored;
    if (isNumberedAside(it->path().filename().string())) std::filesystem::remove(it->path(), ignored);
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
std::string schemaFault(SQLite::Database& db, int* code) {
  try {
    SQLite::Statement kind(db, "SELECT type FROM sqlite_master WHERE name = 'ListModel'");
    if (!kind.executeStep()) return *code = kind.getExtendedErrorCode(), kind.getErrorMsg();
    const char* type = kind.getColumn(0).getText(nullptr);
    if (type == nullptr || std::string_view(type) != "table") return "ListModel is not a table";

    SQLite::Statement info(db, "PRAGMA table_info(ListModel)");
    std::vector<std::string> names;
    while (info.executeStep()) {
      const char* name = info.getColumn(1).getText(nullptr);
      if (name != nullptr) names.emplace_back(name);
    }
    for (const Property& p : columns()) {
      if (std::find(names.begin(), names.end(), p.name) == names.end()) {
        return std::string("table ListModel has no column ") + p.name;
      }
    }
    return {};
  } catch (const SQLite::Exception& e) {
    *code = codeOf(e);
    return e.what();
  }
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
      why = schemaFault(*db, &code);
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

// Logs a statement that failed (at `line`) and sets the file aside when the failure found it
// damaged after it opened, so that the next call starts afresh.
void statementFailed(int line, const SQLite::Exception& e) {
  const std::string why = e.what();
  logFailure(line, why);
  if (isBroken(codeOf(e))) (void)moveBrokenFileAside(why);
}

// Runs one statement without rows; logs and answers false when it fails.
bool run(SQLite::Database& db, const char* sql, int line) {
  try {
    (void)db.exec(sql);
    return true;
  } catch (const SQLite::Exception& e) {
    statementFailed(line, e);
    return false;
  }
}

// Inserts the records in order, within the caller's transaction if any. Absent when an insert
// fails (after logging; `firstLog`, when given, goes first); otherwise whether any row was written.
std::optional<bool> insertRows(SQLite::Database& db, std::span<const std::shared_ptr<ListModel>> models,
                               const char* firstLog = nullptr) {
  int line = __LINE__;
  try {
    SQLite::Statement insert(db, insertSql());
    bool any = false;
    for (const auto& model : models) {
      if (!model) continue;
      insert.reset();
      line = __LINE__;
      int index = 1;
      for (const Property& column : columns()) bindColumn(insert, index++, column, *model);
      line = __LINE__;
      (void)insert.exec();
      any = true;
    }
    return any;
  } catch (const SQLite::Exception& e) {
    if (firstLog) base::log(firstLog);
    statementFailed(line, e);
    return std::nullopt;
  }
}

// Reads rows of "select * from ListModel", finding each column of the table by name once.
class RowReader {
 public:
  explicit RowReader(SQLite::Database& db) : query_(db, "select * from ListModel") {
    const int count = query_.getColumnCount();
    index_.assign(columns().size(), -1);
    for (std::size_t i = 0; i < index_.size(); ++i) {
      for (int c = 0; c < count; ++c) {
        const char* name = query_.getColumnName(c);
        if (name != nullptr && std::string_view(name) == columns()[i].name) index_[i] = c;
      }
    }
  }

  // Every row, up to the bound; a value that cannot be a property's is left out and counted.
  // A failing step keeps the rows read so far and throws once the count is logged.
  void readAll(std::vector<std::shared_ptr<ListModel>>& out) {
    std::optional<SQLite::Exception> failure;
    try {
      while (query_.executeStep()) {
        if (out.size() == TaskCache::kMaxRows) {
          base::logf("task cache: more than %@ rows; the rest is left unread", std::to_string(TaskCache::kMaxRows));
          break;
        }
        out.push_back(readRow(out.size()));
      }
    } catch (const SQLite::Exception& e) {
      failure = e;
    }
    if (leftOut_ > 0) {
      base::logf("task cache: %@ values that are not usable text left out (the first in row %@, column %@)",
                 std::to_string(leftOut_), std::to_string(firstBad_.first), firstBad_.second);
    }
    if (failure) throw *failure;
  }

 private:
  std::shared_ptr<ListModel> readRow(std::size_t row) {
    auto model = std::make_shared<ListModel>();
    for (std::size_t i = 0; i < index_.size(); ++i) {
      const int c = index_[i];
      if (c < 0) continue;
      const Property& column = columns()[i];
      base::Value& slot = (*model).*column.member;
      const SQLite::Column cell = query_.getColumn(c);
      if (column.kind == Property::Integer) {
        slot = base::Json(base::clampToInt32(cell.getInt64()));
        continue;
      }
      const int type = cell.getType();
      if (type == SQLite::Null) continue;
      if (type != SQLite::BLOB) {
        const char* text = cell.getText(nullptr);
        const std::size_t size = static_cast<std::size_t>(cell.getBytes());
        const std::string_view view(text ? text : "", text ? size : 0);
        if (view.size() <= column.maxBytes && base::isValidUtf8(view)) {
          slot = base::Json(std::string(view));
          continue;
        }
      }
      if (leftOut_++ == 0) firstBad_ = {row, column.name};
    }
    return model;
  }

  SQLite::Statement query_;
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
  return run(*db, "DELETE FROM ListModel", __LINE__);
}

bool TaskCache::insertListModel(const std::vector<std::shared_ptr<ListModel>>& models) {
  auto db = openReady();
  if (!db) return false;
  // One transaction on this one connection: whatever stops the process part-way, the file
  // holds either the old rows or the new ones.
  // Gives the transaction up: the old rows stay.
  auto abandon = [&db] {
    (void)db->tryExec("ROLLBACK");
    return false;
  };
  if (!run(*db, "BEGIN IMMEDIATE", __LINE__)) return false;
  if (!run(*db, "DELETE FROM ListModel", __LINE__)) return abandon();
  if (!run(*db, "SAVEPOINT rows", __LINE__)) return abandon();
  std::span<const std::shared_ptr<ListModel>> kept(models);
  if (kept.size() > kMaxRows) {
    base::logf("task cache: %@ records beyond the first %@ are not kept", std::to_string(kept.size() - kMaxRows),
               std::to_string(kMaxRows));
    kept = kept.first(kMaxRows);
  }
  const std::optional<bool> inserted = insertRows(*db, kept);
  if (!inserted && !run(*db, "ROLLBACK TO rows", __LINE__)) return abandon();
  // After a refused insert none of the new rows stay and the table is left empty (the list
  // falls back to the answer it holds): never a list cut short, nor the old list shown as new.
  if (!run(*db, "COMMIT", __LINE__)) return abandon();
  return inserted.value_or(false);
}

std::vector<std::shared_ptr<ListModel>> TaskCache::fetchAllListModelFromLocal() {
  std::vector<std::shared_ptr<ListModel>> out;
  auto db = openReady();
  if (!db) return out;
  try {
    RowReader reader(*db);
    reader.readAll(out);
  } catch (const SQLite::Exception& e) {
    statementFailed(__LINE__, e);
  }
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
  if (!insertRows(*db, std::span(&model, 1), "insert failed")) return false;
  ui::AlertView::make("提示", "保存成功", std::weak_ptr<ui::AlertViewDelegate>(), "确定")->show();
  return true;
}

bool TaskCache::updateListModel(const std::vector<std::shared_ptr<ListModel>>& models) {
  auto db = openReady();
  if (!db) return false;
  int line = __LINE__;
  try {
    SQLite::Statement update(*db, updateSql());
    bool last = false;
    for (const auto& model : models) {
      if (!model) continue;
      update.reset();
      line = __LINE__;
      int index = 1;
      for (const Property& column : columns()) {
        if (column.member == &ListModel::idNum) continue;
        bindColumn(update, index++, column, *model);
      }
      update.bind(index, base::int32Value(model->idNum));
      line = __LINE__;
      (void)update.exec();
      last = true;
    }
    return last;
  } catch (const SQLite::Exception& e) {
    statementFailed(line, e);
    return false;
  }
}
