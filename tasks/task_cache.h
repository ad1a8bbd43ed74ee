#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <vector>

#include "core/list_model.h"

namespace SQLite {
class Database;
}  // namespace SQLite

// The local task cache: the task list of the last successful list answer, one row per task in
// the table "ListModel" of "<documents>/ListModelRecord.sqlite". Nothing is kept in memory:
// every call opens the file, does its work and closes it again. Every value goes into the SQL
// as a bound parameter.
//
//   TaskCache::insertListModel(tasks);                  // after each successful list answer
//   auto rows = TaskCache::fetchAllListModelFromLocal();  // the table's rows, in insertion order
//
// The columns are named after ListModel's properties and every statement but the CREATE (the
// file's fixed form) is derived from ListModel::properties(). Texts come back as they were
// stored (absent when stored absent or null); number properties come back as 32-bit integers,
// 0 when they were absent. A file that is not a database (or is damaged), or whose ListModel
// is not a table with the cache's columns, is logged, moved aside as
// "ListModelRecord.sqlite.broken" (in place of the one set aside before) and replaced with a
// fresh one. Rows and texts are bounded the same way in both directions (kMaxRows, and each
// text by its property's bound, what a record made of an answer keeps at most: 1 KiB for a
// title, 4 KiB for a description, 8 KiB for an address); a text cell that is not UTF-8 text
// within its bound (a blob, broken UTF-8) reads as absent, and an integer cell is held to 32
// bits; both are logged.
class TaskCache {
 public:
  TaskCache() = delete;

  // The most rows the cache holds: a longer list is written up to it, a read stops there, and
  // the task list makes no more records of an answer.
  static constexpr std::size_t kMaxRows = 100000;

  // The table as every version of the client has made it (the declared type "ingeger" of the
  // priceOut columns has numeric affinity, so their integers read back exactly).
  static constexpr const char* kCreateSql =
      "CREATE TABLE IF NOT EXISTS ListModel ('id' integer primary key autoincrement not null, "
      "'idNum' integer, 'title' text, 'payCon' text, 'memo' text, 'icoImg' text, 'detailsUrl' text, "
      "'summary' text, 'packageName' text, 'status' integer, 'taskType' integer, 'sort' integer, "
      "'recommend' ingeger, 'priceOut5' ingeger, 'priceOut4' ingeger, 'priceOut3' ingeger, "
      "'priceOut2' ingeger, 'priceOut1' ingeger, 'priceIn5' integer, 'priceIn4' integer, "
      "'priceIn3' integer, 'priceIn2' integer, 'priceIn1' integer, 'isSteps' integer, "
      "'difficulty' integer, 'deviceIdType' integer, 'appByte' integer)";

  static std::filesystem::path databasePath();

  // Replaces every row with the records (the first kMaxRows of them), in order, in one
  // transaction on one connection: a process stopped part-way leaves the old rows or the new
  // ones. False for an empty array, when the file cannot be opened, when emptying fails (the
  // old rows stay) or when an insert fails (the new rows are all dropped, so the table is empty
  // rather than holding part of the list).
  static bool insertListModel(const std::vector<std::shared_ptr<ListModel>>& models);
  // Every row in insertion order, up to kMaxRows; empty when the file cannot be opened.
  static std::vector<std::shared_ptr<ListModel>> fetchAllListModelFromLocal();
  // Empties the table on a connection of its own (the row counter keeps growing).
  static bool deleteTable();
  // Creates the table on the given connection when it is missing.
  static bool checkTableCreatedInDb(SQLite::Database& db);
  // Replaces every row with the one record and confirms it with the alert "保存成功".
  static bool insertOneModel(const std::shared_ptr<ListModel>& model);
  // Rewrites every column of the rows whose idNum equals each record's idNum; the result of
  // the last update (false for an empty array).
  static bool updateListModel(const std::vector<std::shared_ptr<ListModel>>& models);
};
