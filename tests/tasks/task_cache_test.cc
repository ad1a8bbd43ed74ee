#include "tasks/task_cache.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include "platform/base/log.h"
#include "tests/core/core_fixture.h"

namespace {

using Records = std::vector<std::shared_ptr<ListModel>>;

std::shared_ptr<ListModel> task(const base::Json& content) { return BaseModel::initWithContent<ListModel>(content); }

std::vector<std::int64_t> idNums(const Records& records) {
  std::vector<std::int64_t> out;
  for (const auto& r : records) out.push_back(r->idNumValue());
  return out;
}

class TaskCacheTest : public coretest::CoreTest {
 protected:
  std::filesystem::path path() const { return TaskCache::databasePath(); }

  // The row counter values of the table, read directly.
  std::vector<int> rowIds() const {
    SQLite::Database db(path().string());
    SQLite::Statement q(db, "SELECT id FROM ListModel ORDER BY id");
    std::vector<int> ids;
    while (q.executeStep()) ids.push_back(q.getColumn(0).getInt());
    return ids;
  }

  base::LogCapture log_;
};

TEST_F(TaskCacheTest, FreshInstallationReadCreatesTheFileAndAnEmptyTable) {
  EXPECT_EQ(path(), base::Files::documentsDir() / "ListModelRecord.sqlite");
  EXPECT_FALSE(std::filesystem::exists(path()));
  EXPECT_TRUE(TaskCache::fetchAllListModelFromLocal().empty());
  EXPECT_TRUE(std::filesystem::exists(path()));
  EXPECT_TRUE(rowIds().empty());
}

TEST_F(TaskCacheTest, RecordsReadBackAsStoredWithAbsentNumbersAsZero) {
  const std::string hostile = "x'); DROP TABLE ListModel; --";
  ASSERT_TRUE(TaskCache::insertListModel({
      task({{"id", 17},
            {"title", hostile},
            {"packageName", "com.example.app"},
            {"detailsUrl", "http://tasks.test/a?b=1&c=\"2\""},
            {"memo", nullptr},
            {"priceOut1", "50"},
            {"priceIn1", 3.9},
            {"status", true},
            {"summary", 42}}),
      task({{"id", "12abc"}, {"taskType", 3}, {"recommend", 7}, {"priceOut5", 2147483648LL}}),
  }));
  const Records back = TaskCache::fetchAllListModelFromLocal();
  ASSERT_EQ(back.size(), 2u);
  const ListModel& a = *back[0];
  EXPECT_EQ(a.idNum, base::Json(17));
  EXPECT_EQ(a.title, base::Json(hostile));
  EXPECT_EQ(a.packageName, base::Json("com.example.app"));
  EXPECT_EQ(a.detailsUrl, base::Json("http://tasks.test/a?b=1&c=\"2\""));
  EXPECT_EQ(a.summary, base::Json("42"));  // a text column keeps the number's text
  EXPECT_FALSE(a.memo.has_value());        // null and absent texts come back absent
  EXPECT_FALSE(a.payCon.has_value());
  EXPECT_EQ(a.priceOut1, base::Json(50));
  EXPECT_EQ(a.priceIn1, base::Json(3));
  EXPECT_EQ(a.status, base::Json(1));
  EXPECT_EQ(a.priceIn3, base::Json(0));  // absent numbers come back 0
  EXPECT_EQ(a.appByte, base::Json(0));
  const ListModel& b = *back[1];
  EXPECT_EQ(b.idNum, base::Json(12));
  EXPECT_EQ(b.taskType, base::Json(3));
  EXPECT_EQ(b.recommend, base::Json(7));  // the "ingeger" columns hold integers too
  EXPECT_EQ(b.priceOut5, base::Json(2147483647));
  EXPECT_FALSE(b.title.has_value());
}

TEST_F(TaskCacheTest, ReplacementsKeepOnlyTheLatestListInItsOrder) {
  ASSERT_TRUE(TaskCache::insertListModel({task({{"id", 1}}), task({{"id", 2}}), task({{"id", 3}})}));
  ASSERT_TRUE(TaskCache::insertListModel({task({{"id", 9}}), task({{"id", 4}})}));
  EXPECT_EQ(idNums(TaskCache::fetchAllListModelFromLocal()), (std::vector<std::int64_t>{9, 4}));
  EXPECT_EQ(rowIds(), (std::vector<int>{4, 5}));  // emptying does not reset the counter

  EXPECT_FALSE(TaskCache::insertListModel({}));
  EXPECT_TRUE(TaskCache::fetchAllListModelFromLocal().empty());
}

TEST_F(TaskCacheTest, AListLongerThanTheBoundIsWrittenUpToIt) {
  Records many(100002);
  for (std::size_t i = 0; i < many.size(); ++i) {
    many[i] = std::make_shared<ListModel>();
    many[i]->idNum = base::Json(i);
  }
  ASSERT_TRUE(TaskCache::insertListModel(many));
  EXPECT_TRUE(log_.contains("task cache: 2 records beyond the first 100000 are not kept"));
  SQLite::Database db(path().string());
  EXPECT_EQ(db.execAndGet("SELECT count(*) FROM ListModel").getInt64(), 100000);
  EXPECT_EQ(db.execAndGet("SELECT max(idNum) FROM ListModel").getInt64(), 99999);
}

// A file holding more rows than the cache writes (made by another program, or by a client with
// a larger bound) is read up to the bound: 100,000 of 100,001 rows, in insertion order.
TEST_F(TaskCacheTest, AFileWithMoreRowsIsReadUpToTheBound) {
  ASSERT_TRUE(TaskCache::insertListModel({task({{"id", 0}})}));
  {
    SQLite::Database db(path().string(), SQLite::OPEN_READWRITE);
    db.exec(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
        "INSERT INTO ListModel (idNum, title) SELECT i, 't' FROM n");
  }
  const Records back = TaskCache::fetchAllListModelFromLocal();
  ASSERT_EQ(back.size(), 100000u);
  EXPECT_EQ(back.front()->idNumValue(), 0);
  EXPECT_EQ(back.back()->idNumValue(), 99999);
  EXPECT_EQ(back.back()->title, base::Json("t"));
  EXPECT_TRUE(log_.contains("task cache: more than 100000 rows; the rest is left unread"));
}

TEST_F(TaskCacheTest, AnInsertFailingPartWayLeavesNoPartOfTheList) {
  ASSERT_TRUE(TaskCache::insertListModel({task({{"id", 1}})}));
  {
    SQLite::Database db(path().string(), SQLite::OPEN_READWRITE);
    db.exec(
        "CREATE TRIGGER refuse BEFORE INSERT ON ListModel WHEN NEW.idNum = 99 "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  }
  EXPECT_FALSE(TaskCache::insertListModel({task({{"id", 5}}), task({{"id", 99}}), task({{"id", 6}})}));
  EXPECT_TRUE(log_.contains("Failure on line"));
  EXPECT_TRUE(TaskCache::fetchAllListModelFromLocal().empty());
}

TEST_F(TaskCacheTest, ABrokenFileIsKeptAsideAndReplaced) {
  const std::string garbage(4096, 'x');
  { std::ofstream(path(), std::ios::binary) << garbage; }
  // What earlier breakages left: the latest replaces them; other files stay.
  const std::string left[] = {".broken", ".broken-1", ".broken-12", "-journal.broken", "-journal.broken-3"};
  const std::string others[] = {"ListModelRecord.sqlite.broken-x", "Text.strings.broken-1", "notes"};
  for (const auto& suffix : left) ASSERT_TRUE(base::Files::writeFileAtomic(path().string() + suffix, "old"));
  for (const auto& name : others) ASSERT_TRUE(base::Files::writeFileAtomic(path().parent_path() / name, "other"));

  EXPECT_TRUE(TaskCache::fetchAllListModelFromLocal().empty());
  EXPECT_TRUE(log_.contains("not a usable database"));
  std::filesystem::path aside = path();
  aside += ".broken";
  EXPECT_EQ(base::Files::readFile(aside), garbage);
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path().parent_path())) {
    names.insert(entry.path().filename().string());
  }
  EXPECT_EQ(names, (std::set<std::string>{"ListModelRecord.sqlite", "ListModelRecord.sqlite.broken",
                                          "ListModelRecord.sqlite.broken-x", "Text.strings.broken-1", "notes"}));

  ASSERT_TRUE(TaskCache::insertListModel({task({{"id", 7}})}));
  EXPECT_EQ(idNums(TaskCache::fetchAllListModelFromLocal()), (std::vector<std::int64_t>{7}));
}

// Files that cannot hold the cache: each read logs why, keeps the file aside byte for byte,
// and the cache starts afresh.
TEST_F(TaskCacheTest, FilesThatCannotHoldTheCacheAreKeptAsideWithAClearError) {
  auto withSql = [this](const char* sql) {
    return [this, sql] {
      SQLite::Database db(path().string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
      db.exec(sql);
    };
  };
  struct Case {
    const char* name;
    std::function<void()> make;
    const char* logged;
  };
  const std::vector<Case> cases{
      {"garbage bytes", [this] { std::ofstream(path(), std::ios::binary) << std::string(4096, 'x'); },
       "not a usable database"},
      {"a database header over garbage",
       [this, withSql] {
         withSql("CREATE TABLE t(x); INSERT INTO t VALUES (1)")();
         std::string bytes = base::Files::readFile(path()).value_or("");
         bytes.resize(100);
         bytes += std::string(8192, '\xA5');
         std::ofstream(path(), std::ios::binary | std::ios::trunc) << bytes;
       },
       "not a usable database"},
      {"a ListModel table of other columns",
       withSql("CREATE TABLE ListModel (id integer primary key, idNum integer, title text); "
               "INSERT INTO ListModel (idNum, title) VALUES (4, 'kept')"),
       "table ListModel has no column payCon"},
      {"a view named ListModel",
       withSql("CREATE TABLE other (idNum integer); CREATE VIEW ListModel AS SELECT idNum FROM other"),
       "ListModel is not a table"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dataDir());
    std::filesystem::create_directories(base::Files::documentsDir());
    log_.clear();
    c.make();
    const auto before = base::Files::readFile(path());
    ASSERT_TRUE(before);

    EXPECT_TRUE(TaskCache::fetchAllListModelFromLocal().empty());
    EXPECT_TRUE(log_.contains(c.logged));
    std::filesystem::path aside = path();
    aside += ".broken";
    EXPECT_EQ(base::Files::readFile(aside), before);  // nothing of it is lost

    ASSERT_TRUE(TaskCache::insertListModel({task({{"id", 7}})}));
    EXPECT_EQ(idNums(TaskCache::fetchAllListModelFromLocal()), (std::vector<std::int64_t>{7}));
  }
}

// Cells of the right table holding values of the wrong type: a text that is not usable text
// is left out (logged), a number is read as a 32-bit integer; nothing is moved or lost.
TEST_F(TaskCacheTest, CellsOfTheWrongTypeReadAsAbsentTextsOrBoundedNumbers) {
  ASSERT_TRUE(TaskCache::insertListModel({task({{"id", 3}, {"title", "t"}}), task({{"id", 4}, {"title", "好"}})}));
  {
    SQLite::Database db(path().string(), SQLite::OPEN_READWRITE);
    SQLite::Statement update(db,
                             "UPDATE ListModel SET title = X'00FF', summary = CAST(X'C328' AS TEXT), "
                             "memo = printf('%.*c', ?, 'm'), packageName = 42, priceOut1 = 'abc', "
                             "status = 1000000000000, sort = 3.7, priceIn1 = -1000000000000, detailsUrl = 'http://a' "
                             "WHERE idNum = 3");
    update.bind(1, std::int64_t{67108865});  // one byte past the bound of 64 MiB
    update.exec();
  }
  const Records back = TaskCache::fetchAllListModelFromLocal();
  ASSERT_EQ(back.size(), 2u);
  const ListModel& a = *back[0];
  EXPECT_EQ(a.idNum, base::Json(3));
  EXPECT_FALSE(a.title.has_value());    // a blob
  EXPECT_FALSE(a.summary.has_value());  // not UTF-8
  EXPECT_FALSE(a.memo.has_value());     // beyond the bound of a text
  EXPECT_EQ(a.packageName, base::Json("42"));
  EXPECT_EQ(a.detailsUrl, base::Json("http://a"));
  EXPECT_EQ(a.priceOut1, base::Json(0));
  EXPECT_EQ(a.status, base::Json(2147483647));
  EXPECT_EQ(a.priceIn1, base::Json(-2147483647 - 1));
  EXPECT_EQ(a.sort, base::Json(3));
  EXPECT_EQ(back[1]->title, base::Json("好"));
  for (const auto& record : back) {
    for (const auto& p : ListModel::properties()) EXPECT_NO_THROW((void)base::describe((*record).*p.member));
  }
  EXPECT_TRUE(log_.contains("3 values that are not usable text left out"));
  std::filesystem::path aside = path();
  aside += ".broken";
  EXPECT_FALSE(std::filesystem::exists(aside));
}

// Texts up to the bound of a cell are written and read back as they are; a longer one is
// refused by the writer (the list is not written, the old rows neither) and left out by the
// reader (above).
// A record made of an answer keeps each text within its property's bound (1,024 bytes for a
// title, 4,096 for a description, 8,192 for an address), so the cache holds no more; a longer
// text set on a record by hand is refused rather than cut, and the list is not written.
TEST_F(TaskCacheTest, TextsRoundTripWithinTheirPropertysBoundAndLongerOnesAreRefused) {
  const std::string chinese = [] {
    std::string t;
    while (t.size() < 70 * 1024) t += "拓币任务说明";
    return t;
  }();
  const std::string huge(1 << 20, 'p');
  ASSERT_TRUE(TaskCache::insertListModel(
      {task({{"id", 1}, {"title", huge}, {"payCon", huge}, {"memo", chinese}, {"icoImg", huge}, {"summary", "s"}})}));
  Records back = TaskCache::fetchAllListModelFromLocal();
  ASSERT_EQ(back.size(), 1u);
  EXPECT_TRUE(back[0]->title == base::Json(std::string(1024, 'p')));
  EXPECT_TRUE(back[0]->payCon == base::Json(std::string(4096, 'p')));
  EXPECT_TRUE(back[0]->memo == base::Json(chinese.substr(0, 4095)));  // 1,365 characters of three bytes
  EXPECT_TRUE(back[0]->icoImg == base::Json(std::string(8192, 'p')));
  EXPECT_EQ(back[0]->summary, base::Json("s"));
  EXPECT_LT(std::filesystem::file_size(path()), 64u * 1024);

  auto tooLong = task({{"id", 3}});
  tooLong->payCon = base::Json(std::string(4097, 'p'));
  EXPECT_FALSE(TaskCache::insertListModel({task({{"id", 2}}), tooLong}));
  EXPECT_TRUE(log_.contains("string or blob too big"));
  EXPECT_TRUE(TaskCache::fetchAllListModelFromLocal().empty());
}

// The table is made by the statement every version of the client has used: column order,
// quoting and declared types (the "ingeger" of six columns included) are the file's form.
TEST_F(TaskCacheTest, TheTableIsMadeByTheClientsOwnStatement) {
  (void)TaskCache::fetchAllListModelFromLocal();
  SQLite::Database db(path().string());
  EXPECT_EQ(db.execAndGet("SELECT sql FROM sqlite_master WHERE name = 'ListModel'").getString(),
            "CREATE TABLE ListModel ('id' integer primary key autoincrement not null, 'idNum' integer, "
            "'title' text, 'payCon' text, 'memo' text, 'icoImg' text, 'detailsUrl' text, 'summary' text, "
            "'packageName' text, 'status' integer, 'taskType' integer, 'sort' integer, 'recommend' ingeger, "
            "'priceOut5' ingeger, 'priceOut4' ingeger, 'priceOut3' ingeger, 'priceOut2' ingeger, "
            "'priceOut1' ingeger, 'priceIn5' integer, 'priceIn4' integer, 'priceIn3' integer, "
            "'priceIn2' integer, 'priceIn1' integer, 'isSteps' integer, 'difficulty' integer, "
            "'deviceIdType' integer, 'appByte' integer)");
}

// The statements are derived from ListModel's table of properties; the table made by the
// fixed CREATE statement has a column of each property's name and kind, after the row number.
TEST_F(TaskCacheTest, TheFileTableHasAColumnForEachPropertyOfTheRecord) {
  (void)TaskCache::fetchAllListModelFromLocal();
  SQLite::Database db(path().string());
  SQLite::Statement info(db, "PRAGMA table_info(ListModel)");
  std::set<std::string> texts, integers;
  ASSERT_TRUE(info.executeStep());
  EXPECT_EQ(info.getColumn(1).getString(), "id");
  while (info.executeStep()) {
    const std::string type = info.getColumn(2).getString();
    (type == "TEXT" ? texts : integers).insert(info.getColumn(1).getString());
  }
  std::set<std::string> propertyTexts, propertyIntegers;
  for (const auto& p : ListModel::properties()) {
    (p.kind == ListModel::Property::Text ? propertyTexts : propertyIntegers).insert(p.name);
  }
  EXPECT_EQ(texts, propertyTexts);
  EXPECT_EQ(integers, propertyIntegers);
}

TEST_F(TaskCacheTest, AFileThatCannotBeOpenedFailsEveryCallAndIsLeftAlone) {
  std::filesystem::create_directories(path() / "keep");
  EXPECT_TRUE(TaskCache::fetchAllListModelFromLocal().empty());
  EXPECT_FALSE(TaskCache::insertListModel({task({{"id", 1}})}));
  EXPECT_FALSE(TaskCache::deleteTable());
  EXPECT_FALSE(TaskCache::updateListModel({task({{"id", 1}})}));
  EXPECT_TRUE(log_.contains("数据库打开失败"));
  EXPECT_TRUE(std::filesystem::is_directory(path() / "keep"));
}

TEST_F(TaskCacheTest, InsertOneModelLeavesOneRowAndConfirms) {
  Records five;
  for (int i = 1; i <= 5; ++i) five.push_back(task({{"id", i}}));
  ASSERT_TRUE(TaskCache::insertListModel(five));
  EXPECT_TRUE(TaskCache::insertOneModel(task({{"id", 42}, {"title", "one"}})));
  EXPECT_EQ(idNums(TaskCache::fetchAllListModelFromLocal()), (std::vector<std::int64_t>{42}));
  EXPECT_EQ(alertTexts(), (std::vector<std::string>{"提示|保存成功|确定"}));
  EXPECT_TRUE(log_.contains("DATABASE_PATH : "));

  // A refused insert: "insert failed" first, then the failing statement; no confirmation.
  {
    SQLite::Database db(path().string(), SQLite::OPEN_READWRITE);
    db.exec("CREATE TRIGGER refuse BEFORE INSERT ON ListModel BEGIN SELECT RAISE(ABORT, 'refused'); END");
  }
  log_.clear();
  EXPECT_FALSE(TaskCache::insertOneModel(task({{"id", 43}})));
  const auto& lines = log_.lines();
  const auto failed = std::find(lines.begin(), lines.end(), "insert failed");
  ASSERT_NE(failed, lines.end());
  ASSERT_NE(std::next(failed), lines.end());
  EXPECT_EQ(std::next(failed)->rfind("Failure on line", 0), 0u);
  EXPECT_EQ(alertTexts().size(), 1u);
}

TEST_F(TaskCacheTest, UpdateRewritesTheRowsOfTheSameIdNum) {
  ASSERT_TRUE(TaskCache::insertListModel({task({{"id", 1}, {"title", "a"}}), task({{"id", 2}, {"title", "b"}})}));
  EXPECT_TRUE(TaskCache::updateListModel({task({{"id", 2}, {"title", "B"}, {"status", 2}})}));
  const Records back = TaskCache::fetchAllListModelFromLocal();
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0]->title, base::Json("a"));
  EXPECT_EQ(back[1]->title, base::Json("B"));
  EXPECT_EQ(back[1]->status, base::Json(2));
  EXPECT_FALSE(TaskCache::updateListModel({}));
}

}  // namespace
