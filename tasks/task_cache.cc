#include "tasks/task_cache.h"

#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include <SQLiteCpp/SQLiteCpp.h>

#include "platform/base/files.h"
#include "platform/base/log.h"
#include "platform/ui/alert_view.h"

namespace {

constexpr const char* kFileName = "ListModelRecord.sqlite";

// The table as every version of the client has made it (the declared type "ingeger" of the
// priceOut columns has numeric affinity, so their integers read back exactly).
constexpr const char* kCreateSql =
    "CREATE TABLE IF NOT EXISTS ListModel ('id' integer primary key autoincrement not null, "
    "'idNum' integer, 'title' text, 'payCon' text, 'memo' text, 'icoImg' text, 'detailsUrl' text, "
    "'summary' text, 'packageName' text, 'status' integer, 'taskType' integer, 'sort' integer, "
    "'recommend' ingeger, 'priceOut5' ingeger, 'priceOut4' ingeger, 'priceOut3' ingeger, "
    "'priceOut2' ingeger, 'priceOut1' ingeger, 'priceIn5' integer, 'priceIn4' integer, "
    "'priceIn3' integer, 'priceIn2' integer, 'priceIn1' integer, 'isSteps' integer, "
    "'difficulty' integer, 'deviceIdType' integer, 'appByte' integer)";

constexpr const char* kInsertSql =
    "INSERT INTO ListModel (idNum, title, payCon, memo, icoImg, detailsUrl, summary, packageName, "
    "status, taskType, sort, recommend, priceOut5, priceOut4, priceOut3, priceOut2, priceOut1, "
    "priceIn5, priceIn4, priceIn3, priceIn2, priceIn1, isSteps, difficulty, deviceIdType, appByte) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

constexpr const char* kUpdateSql =
    "UPDATE ListModel SET title = ?, payCon = ?, memo = ?, icoImg = ?, detailsUrl = ?, summary = ?, "
    "packageName = ?, status = ?, taskType = ?, sort = ?, recommend = ?, priceOut5 = ?, priceOut4 = ?, "
    "priceOut3 = ?, priceOut2 = ?, priceOut1 = ?, priceIn5 = ?, priceIn4 = ?, priceIn3 = ?, priceIn2 = ?, "
    "priceIn1 = ?, isSteps = ?, difficulty = ?, deviceIdType = ?, appByte = ? WHERE idNum = ?";

using Member = base::Value ListModel::*;
struct Column {
  const char* name;
  Member member;
  bool text;
};

// Columns 1..26 in table order.
const std::array<Column, 26>& columns() {
  static const std::array<Column, 26> table{{
      {"idNum", &ListModel::idNum, false},
      {"title", &ListModel::title, true},
      {"payCon", &ListModel::payCon, true},
      {"memo", &ListModel::memo, true},
      {"icoImg", &ListModel::icoImg, true},
      {"detailsUrl", &ListModel::detailsUrl, true},
      {"summary", &ListModel::summary, true},
      {"packageName", &ListModel::packageName, true},
      {"status", &ListModel::status, false},
      {"taskType", &ListModel::taskType, false},
      {"sort", &ListModel::sort, false},
      {"recommend", &ListModel::recommend, false},
      {"priceOut5", &ListModel::priceOut5, false},
      {"priceOut4", &ListModel::priceOut4, false},
      {"priceOut3", &ListModel::priceOut3, false},
      {"priceOut2", &ListModel::priceOut2, false},
      {"priceOut1", &ListModel::priceOut1, false},
      {"priceIn5", &ListModel::priceIn5, false},
      {"priceIn4", &ListModel::priceIn4, false},
      {"priceIn3", &ListModel::priceIn3, false},
      {"priceIn2", &ListModel::priceIn2, false},
      {"priceIn1", &ListModel::priceIn1, false},
      {"isSteps", &ListModel::isSteps, false},
      {"difficulty", &ListModel::difficulty, false},
      {"deviceIdType", &ListModel::deviceIdType, false},
      {"appByte", &ListModel::appByte, false},
  }};
  return table;
}

void logFailure(int line, const std::string& why) {
  base::logf("Failure on line %d", std::to_string(line));
  if (!why.empty()) base::logf("task cache: %@", why);
}

void logOpenFailed() { base::log("数据库打开失败"); }

// A property as an integer column stores it: its integer reading, held to 32 bits.
std::int32_t int32Of(const base::Value& v) {
  const std::int64_t n = base::integerValue(v);
  if (n > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (n < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(n);
}

void bindColumn(SQLite::Statement& statement, int index, const Column& column, const ListModel& model) {
  const base::Value& v = model.*column.member;
  if (!column.text) {
    statement.bind(index, int32Of(v));
  } else if (!v || v->is_null()) {
    statement.bind(index);  // NULL
  } else {
    statement.bind(index, base::textValue(v));
  }
}

bool isBroken(int code) { return (code & 0xff) == SQLITE_NOTADB || (code & 0xff) == SQLITE_CORRUPT; }

// Moves a file that is not a usable database (with its journal files) aside, keeping it.
bool moveBrokenFileAside() {
  const std::filesystem::path path = TaskCache::databasePath();
  auto moved = base::Files::moveAside(path, "broken");
  if (!moved) return false;
  base::logf("task cache: %@ is not a usable database; kept as %@, starting a new one", path.string(), moved->string());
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

// Opens the file and makes sure the table exists. A file that is not a database is replaced
// (once) by a fresh one. Absent, after logging, when nothing usable can be opened.
std::optional<SQLite::Database> openReady() {
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto db = openFile();
    if (!db) break;
    if (TaskCache::checkTableCreatedInDb(*db)) return db;
    const int code = db->getErrorCode();
    db.reset();
    if (!isBroken(code) || !moveBrokenFileAside()) break;
  }
  logOpenFailed();
  return std::nullopt;
}

// A statement that found the file damaged after it opened: the file is set aside so that the
// next call starts afresh.
void checkDamage(const SQLite::Exception& e) {
  if (isBroken(e.getErrorCode())) (void)moveBrokenFileAside();
}

// Inserts the records in order, all or none. False for none, or when one fails (`firstLog`,
// when given, goes to the log before the failure's own line).
bool insertAll(SQLite::Database& db, const std::vector<std::shared_ptr<ListModel>>& models,
               const char* firstLog = nullptr) {
  bool any = false;
  try {
    SQLite::Transaction transaction(db);
    SQLite::Statement insert(db, kInsertSql);
    for (const auto& model : models) {
      if (!model) continue;
      insert.reset();
      insert.clearBindings();
      int index = 1;
      for (const Column& column : columns()) bindColumn(insert, index++, column, *model);
      insert.exec();
      any = true;
    }
    transaction.commit();
  } catch (const SQLite::Exception& e) {
    if (firstLog) base::log(firstLog);
    logFailure(__LINE__, e.what());
    checkDamage(e);
    return false;
  }
  return any;
}

}  // namespace

std::filesystem::path TaskCache::databasePath() { return base::Files::documentsDir() / kFileName; }

bool TaskCache::checkTableCreatedInDb(SQLite::Database& db) {
  const int rc = db.tryExec(kCreateSql);
  if (rc != SQLITE_OK) {
    logFailure(__LINE__, db.getErrorMsg());
    return false;
  }
  return true;
}

bool TaskCache::deleteTable() {
  auto db = openReady();
  if (!db) return false;
  const int rc = db->tryExec("DELETE FROM ListModel");
  if (rc != SQLITE_OK) {
    logFailure(__LINE__, db->getErrorMsg());
    const int code = db->getErrorCode();
    db.reset();
    if (isBroken(code)) (void)moveBrokenFileAside();
    return false;
  }
  return true;
}

bool TaskCache::insertListModel(const std::vector<std::shared_ptr<ListModel>>& models) {
  auto db = openReady();
  if (!db) return false;
  if (!deleteTable()) return false;  // the old rows stay
  // One transaction: a failure part-way leaves the table empty (the list falls back to the
  // answer it holds), never a list cut short.
  return insertAll(*db, models);
}

std::vector<std::shared_ptr<ListModel>> TaskCache::fetchAllListModelFromLocal() {
  std::vector<std::shared_ptr<ListModel>> out;
  auto db = openReady();
  if (!db) return out;
  try {
    SQLite::Statement query(*db, "select * from ListModel");
    while (query.executeStep()) {
      auto model = std::make_shared<ListModel>();
      for (const Column& column : columns()) {
        std::optional<SQLite::Column> value;
        try {
          value.emplace(query.getColumn(column.name));
        } catch (const SQLite::Exception&) {
          continue;  // a table without this column: the property stays absent
        }
        if (column.text) {
          if (!value->isNull()) (*model).*column.member = base::Json(value->getString());
        } else {
          (*model).*column.member = base::Json(value->getInt());
        }
      }
      out.push_back(std::move(model));
    }
  } catch (const SQLite::Exception& e) {
    logFailure(__LINE__, e.what());
    checkDamage(e);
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
  if (!insertAll(*db, {model}, "insert failed")) return false;
  ui::AlertView::make("提示", "保存成功", std::weak_ptr<ui::AlertViewDelegate>(), "确定")->show();
  return true;
}

bool TaskCache::updateListModel(const std::vector<std::shared_ptr<ListModel>>& models) {
  auto db = openReady();
  if (!db) return false;
  bool last = false;
  try {
    SQLite::Statement update(*db, kUpdateSql);
    for (const auto& model : models) {
      if (!model) continue;
      update.reset();
      update.clearBindings();
      int index = 1;
      for (const Column& column : columns()) {
        if (column.member == &ListModel::idNum) continue;
        bindColumn(update, index++, column, *model);
      }
      update.bind(index, int32Of(model->idNum));
      update.exec();
      last = true;
    }
  } catch (const SQLite::Exception& e) {
    logFailure(__LINE__, e.what());
    checkDamage(e);
    return false;
  }
  return last;
}
