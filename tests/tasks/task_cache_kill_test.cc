// The task cache stopped by SIGKILL while it replaces its rows: the file keeps either the
// old list or the new one, and stays a sound database.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include "tasks/task_cache.h"
#include "tests/core/core_fixture.h"

namespace {

using Records = std::vector<std::shared_ptr<ListModel>>;

// `count` tasks whose idNums start at `first`.
Records taskList(int first, int count) {
  Records out;
  for (int i = 0; i < count; ++i) {
    out.push_back(BaseModel::initWithContent<ListModel>(
        base::Json{{"id", first + i}, {"title", "任务 " + std::to_string(first + i)}, {"summary", std::string(200, 's')}}));
  }
  return out;
}

class TaskCacheKillTest : public coretest::CoreTest {};

TEST_F(TaskCacheKillTest, AKillWhileReplacingLeavesTheOldRowsOrTheNewOnes) {
  const Records a = taskList(1000, 150);
  const Records b = taskList(5000, 220);
  ASSERT_TRUE(TaskCache::insertListModel(a));

  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> pause(0, 40000);  // microseconds before the kill
  for (int kill = 0; kill < 30; ++kill) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Replaces the rows back and forth until it is killed (bounded, should the parent go).
      for (int i = 0; i < 2000; ++i) (void)TaskCache::insertListModel(i % 2 == 0 ? b : a);
      ::_exit(0);
    }
    ::usleep(static_cast<useconds_t>(pause(random)));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);

    {
      SQLite::Database db(TaskCache::databasePath().string(), SQLite::OPEN_READWRITE);
      EXPECT_EQ(db.execAndGet("PRAGMA integrity_check").getString(), "ok") << "kill " << kill;
    }
    const Records back = TaskCache::fetchAllListModelFromLocal();
    ASSERT_TRUE(back.size() == a.size() || back.size() == b.size()) << "kill " << kill << ": " << back.size() << " rows";
    const Records& expected = back.size() == a.size() ? a : b;
    for (std::size_t i = 0; i < back.size(); ++i) {
      ASSERT_EQ(back[i]->idNumValue(), expected[i]->idNumValue()) << "kill " << kill << ", row " << i;
    }
  }
}

}  // namespace
