#pragma once
// The SQLite file behind a PreferenceStore: opening with validation and recovery, and the one
// write transaction per flush. Private to engine/prefs; only this file's .cpp includes sqlite3.h.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "engine/prefs/preference_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine::prefs_detail {

using ValueMap = std::map<std::string, PreferenceValue, std::less<>>;
using KeySet = std::set<std::string, std::less<>>;

// The file's one table. Compared verbatim with the stored schema text on open: any other table
// of that name is a foreign schema. The CHECK pins each type's storage so that a row can always
// be read back as exactly what was written. `type`: 0 integer, 1 float (IEEE-754 bits as an
// unsigned 32-bit integer, because SQLite's REAL is a double and turns NaN into NULL), 2 string
// (a BLOB, so that bytes that are not UTF-8 pass unchanged).
inline constexpr std::string_view kCreateTable =
    "CREATE TABLE prefs (\n"
    "  key TEXT PRIMARY KEY NOT NULL,\n"
    "  type INTEGER NOT NULL,\n"
    "  value BLOB NOT NULL,\n"
    "  CHECK ((type = 0 AND typeof(value) = 'integer' AND value BETWEEN -2147483648 AND 2147483647)\n"
    "      OR (type = 1 AND typeof(value) = 'integer' AND value BETWEEN 0 AND 4294967295)\n"
    "      OR (type = 2 AND typeof(value) = 'blob'))\n"
    ")";
// "BtlP" in the header's application_id field marks the file as ours.
inline constexpr std::int32_t kApplicationId = 0x42746c50;
// Bumped with every change of kCreateTable; a file of another version counts as foreign.
inline constexpr std::int32_t kSchemaVersion = 1;

class PreferenceFile {
 public:
  enum class WriteResult {
    Ok,
    Busy,     // another connection holds the write lock; retry later
    Failed,   // I/O error, disk full, read-only file ...; retry later
    Damaged,  // the file turned out to be corrupt; set it aside
  };

  // What happened on the way to a writable file, for the store to report.
  struct OpenReport {
    std::string problem;            // why no writable file could be had; empty on success
    std::filesystem::path setAside;  // where a damaged file was moved; empty when none was
  };

  // Opens or creates `file` and loads its rows into `loaded` (cleared first). A damaged file is
  // set aside (logged) and replaced by a fresh one. Returns null, with `report.problem` set, when
  // no writable file can be had; `loaded` then holds whatever could still be read from the file
  // (a read-only file, a read-only folder), else nothing. A readable file is never set aside.
  static std::unique_ptr<PreferenceFile> open(const std::filesystem::path& file, ValueMap& loaded,
                                              OpenReport& report);
  // Sets a file found damaged while running aside (logged) and opens a fresh one in its place.
  // Returns null, with `report.problem` set, when that fails.
  static std::unique_ptr<PreferenceFile> replaceDamaged(const std::filesystem::path& file, std::string_view reason,
                                                        OpenReport& report);

  ~PreferenceFile();
  PreferenceFile(const PreferenceFile&) = delete;
  PreferenceFile& operator=(const PreferenceFile&) = delete;

  // One transaction: erase every row when `eraseAll`, then store values[key] for each key of
  // `keys` (each must be present in `values`). Either all of it lands or none of it.
  WriteResult write(bool eraseAll, const ValueMap& values, const KeySet& keys);
  // The SQLite message of the last failed write.
  [[nodiscard]] const std::string& lastError() const { return lastError_; }
  // How long a write waits for another connection's lock before returning Busy.
  void setBusyTimeout(int milliseconds);
  // Makes the coming close leave the file and its -wal untouched (call before a set-aside).
  void leaveFilesAsFound();

 private:
  explicit PreferenceFile(sqlite3* db);
  [[nodiscard]] bool prepareStatements();
  WriteResult fail(int rc);

  sqlite3* db_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  sqlite3_stmt* rollback_ = nullptr;
  sqlite3_stmt* eraseAll_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  std::string lastError_;
};

}  // namespace engine::prefs_detail
