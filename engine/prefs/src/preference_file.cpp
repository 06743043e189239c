#include "preference_file.h"

#include <sqlite3.h>
#include <unistd.h>

#include <bit>
#include <cassert>
#include <cctype>
#include <chrono>
#include <memory>
#include <string>
#include <system_error>
#include <type_traits>
#include <utility>
#include <variant>

#include "engine/core/log.h"

namespace engine::prefs_detail {
namespace {

namespace fs = std::filesystem;

// A file that is not ours or not intact is set aside; any other failure (no permission, a lock
// held elsewhere, I/O) must never cost the player the file, so it only makes the store
// memory-only for this run.
enum class OpenStatus { Ok, Damaged, Unavailable };

struct OpenResult {
  OpenStatus status = OpenStatus::Ok;
  std::string reason;
};

bool isDamageCode(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT;
}

OpenResult sqliteFailure(sqlite3* db, int rc, std::string_view what) {
  std::string reason(what);
  reason += ": ";
  reason += db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  return {isDamageCode(rc) ? OpenStatus::Damaged : OpenStatus::Unavailable, std::move(reason)};
}

OpenResult damaged(std::string reason) { return {OpenStatus::Damaged, std::move(reason)}; }

struct DbCloser {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using DbHandle = std::unique_ptr<sqlite3, DbCloser>;

class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql) {
    rc_ = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  [[nodiscard]] int prepareResult() const { return rc_; }
  [[nodiscard]] sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int rc_ = SQLITE_OK;
};

// queryInt and queryText run a statement that gives at most one row and read its first column
// (`found`: there was a row). They return an SQLite result code, SQLITE_OK on success.
int queryInt(sqlite3* db, std::string_view sql, std::int64_t& out) {
  Statement s(db, sql);
  if (s.prepareResult() != SQLITE_OK) return s.prepareResult();
  const int rc = sqlite3_step(s.get());
  if (rc == SQLITE_ROW) {
    out = sqlite3_column_int64(s.get(), 0);
    return SQLITE_OK;
  }
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int queryText(sqlite3* db, std::string_view sql, std::string& out, bool& found) {
  found = false;
  out.clear();
  Statement s(db, sql);
  if (s.prepareResult() != SQLITE_OK) return s.prepareResult();
  const int rc = sqlite3_step(s.get());
  if (rc == SQLITE_ROW) {
    found = true;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
    if (text != nullptr) out.assign(text, static_cast<std::size_t>(sqlite3_column_bytes(s.get(), 0)));
    return SQLITE_OK;
  }
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

OpenResult loadRows(sqlite3* db, ValueMap& loaded) {
  Statement s(db, "SELECT key, type, value FROM prefs");
  if (s.prepareResult() != SQLITE_OK) return sqliteFailure(db, s.prepareResult(), "reading the values");
  sqlite3_stmt* st = s.get();
  int rc = SQLITE_OK;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    if (sqlite3_column_type(st, 0) != SQLITE_TEXT) return damaged("a key that is not text");
    const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    std::string key(keyText, static_cast<std::size_t>(sqlite3_column_bytes(st, 0)));
    const int valueType = sqlite3_column_type(st, 2);
    const std::int64_t type = sqlite3_column_int64(st, 1);
    PreferenceValue value;
    if (sqlite3_column_type(st, 1) != SQLITE_INTEGER) {
      return damaged("key \"" + key + "\" has no type tag");
    } else if (type == 0 && valueType == SQLITE_INTEGER) {
      const std::int64_t v = sqlite3_column_int64(st, 2);
      if (v < INT32_MIN || v > INT32_MAX) return damaged("key \"" + key + "\" holds an integer out of range");
      value = static_cast<std::int32_t>(v);
    } else if (type == 1 && valueType == SQLITE_INTEGER) {
      const std::int64_t v = sqlite3_column_int64(st, 2);
      if (v < 0 || v > UINT32_MAX) return damaged("key \"" + key + "\" holds a float out of range");
      value = std::bit_cast<float>(static_cast<std::uint32_t>(v));
    } else if (type == 2 && valueType == SQLITE_BLOB) {
      const auto* bytes = static_cast<const char*>(sqlite3_column_blob(st, 2));
      const auto size = static_cast<std::size_t>(sqlite3_column_bytes(st, 2));
      value = bytes != nullptr ? std::string(bytes, size) : std::string();
    } else {
      return damaged("key \"" + key + "\" holds a value that does not match its type");
    }
    if (!loaded.emplace(std::move(key), std::move(value)).second) return damaged("a key stored twice");
  }
  if (rc != SQLITE_DONE) return sqliteFailure(db, rc, "reading the values");
  return {};
}

OpenResult createSchema(sqlite3* db) {
  const std::string sql = "BEGIN IMMEDIATE;\n" + std::string(kCreateTable) +
                          ";\nPRAGMA application_id = " + std::to_string(kApplicationId) +
                          ";\nPRAGMA user_version = " + std::to_string(kSchemaVersion) + ";\nCOMMIT;";
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) return {};
  OpenResult failure = sqliteFailure(db, rc, "creating the table");
  if (sqlite3_get_autocommit(db) == 0) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  return failure;
}

// Opens `file` as a preference file, creating it when absent or empty, and loads its rows. `out`
// holds the connection afterwards, also after a failure. `readOnly` only reads: it creates
// nothing, changes nothing, and opens `file` as a URI (see readWhatIsThere).
OpenResult openAndLoad(const fs::path& file, DbHandle& out, ValueMap& loaded, bool readOnly = false) {
  loaded.clear();
  std::error_code ec;
  if (!readOnly && file.has_parent_path()) {
    fs::create_directories(file.parent_path(), ec);
    if (ec)
      return {OpenStatus::Unavailable, "cannot create directory " + file.parent_path().string() + ": " + ec.message()};
  }
  if (fs::is_directory(file, ec)) return {OpenStatus::Unavailable, "a directory is in the way"};

  sqlite3* raw = nullptr;
  const int flags = readOnly ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  int rc = sqlite3_open_v2(file.c_str(), &raw, flags | SQLITE_OPEN_NOMUTEX, nullptr);
  out.reset(raw);
  DbHandle& db = out;
  if (rc != SQLITE_OK) return sqliteFailure(raw, rc, "opening");
  sqlite3_extended_result_codes(db.get(), 1);
  // Another process may be checkpointing or recovering the file just now. A read-only look does
  // not wait: it comes after the file has already kept us waiting once.
  sqlite3_busy_timeout(db.get(), readOnly ? 0 : 1000);

  // Checks first, before anything writes to the file, so that a damaged file is set aside as found.
  std::int64_t applicationId = 0;
  std::int64_t schemaVersion = 0;
  std::int64_t objectCount = 0;
  if ((rc = queryInt(db.get(), "PRAGMA application_id", applicationId)) != SQLITE_OK)
    return sqliteFailure(db.get(), rc, "reading the header");
  if ((rc = queryInt(db.get(), "PRAGMA user_version", schemaVersion)) != SQLITE_OK)
    return sqliteFailure(db.get(), rc, "reading the header");
  if ((rc = queryInt(db.get(), "SELECT count(*) FROM sqlite_master", objectCount)) != SQLITE_OK)
    return sqliteFailure(db.get(), rc, "reading the schema");

  std::string text;
  bool found = false;
  if ((rc = queryText(db.get(), "PRAGMA integrity_check(1)", text, found)) != SQLITE_OK)
    return sqliteFailure(db.get(), rc, "integrity check");
  if (!found || text != "ok") return damaged("integrity check: " + text);

  const bool fresh = objectCount == 0 && applicationId == 0 && schemaVersion == 0;
  if (readOnly && fresh) return {};  // nothing stored yet
  if (!fresh) {
    if (applicationId != kApplicationId)
      return damaged("not a Battlements preference file (application_id " + std::to_string(applicationId) + ")");
    if (schemaVersion != kSchemaVersion) {
      return damaged("schema version " + std::to_string(schemaVersion) + ", expected " +
                     std::to_string(kSchemaVersion));
    }
    rc = queryText(db.get(), "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'prefs'", text, found);
    if (rc != SQLITE_OK) return sqliteFailure(db.get(), rc, "reading the schema");
    if (!found || text != kCreateTable) return damaged("unexpected table layout");
  }

  // WAL with synchronous=NORMAL: a commit appends to the -wal file without an fsync, so a flush
  // per frame is cheap, and a killed process loses nothing that was committed (only a power cut
  // may lose the last commits, and even then the file stays valid). The fsyncs come with the
  // checkpoints, one per 256 WAL pages, about one per 128 flushes that changed something. The
  // fsync flushes what the WAL gathered since the last one, so fewer checkpoints make longer
  // stalls: measured on a desktop, 2 ms every 30 changed frames at 64 pages, 4.5 ms every 128 at
  // 256, 14 ms every 500 at SQLite's default of 1000. The size limit truncates the -wal file.
  if (readOnly) return loadRows(db.get(), loaded);
  if ((rc = queryText(db.get(), "PRAGMA journal_mode = WAL", text, found)) != SQLITE_OK)
    return sqliteFailure(db.get(), rc, "setting the journal mode");
  if (text != "wal")
    log::warning("preferences: " + file.string() + " stays in journal mode " + text + " (WAL unavailable)");
  rc = sqlite3_exec(
      db.get(), "PRAGMA synchronous = NORMAL; PRAGMA wal_autocheckpoint = 256; PRAGMA journal_size_limit = 1048576;",
      nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return sqliteFailure(db.get(), rc, "configuring");

  if (fresh) {
    if (OpenResult r = createSchema(db.get()); r.status != OpenStatus::Ok) return r;
  }
  if (OpenResult r = loadRows(db.get(), loaded); r.status != OpenStatus::Ok) {
    loaded.clear();
    return r;
  }
  return {};
}

// Closing the last connection would checkpoint the -wal into the damaged file and delete it; this
// makes the close leave both as they are, so that what is set aside is what was found.
void leaveFilesAsFound(sqlite3* db) {
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  int persist = 1;
  sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
}

// Opens and loads as above; closes the connection on failure.
OpenResult openOrClose(const fs::path& file, DbHandle& out, ValueMap& loaded) {
  OpenResult result = openAndLoad(file, out, loaded);
  if (result.status == OpenStatus::Ok) return result;
  if (out && result.status == OpenStatus::Damaged) leaveFilesAsFound(out.get());
  out.reset();
  return result;
}

bool anythingAt(const fs::path& p) {
  std::error_code ec;
  return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

fs::path withSuffix(const fs::path& p, std::string_view suffix) {
  fs::path result = p;
  result += suffix;
  return result;
}

std::string fileUri(const fs::path& file, bool immutable) {
  // Percent-encode everything but unreserved characters and '/', so that no byte of the path
  // reads as URI syntax.
  std::string uri = "file:";
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const unsigned char c : fs::absolute(file).string()) {
    if (std::isalnum(c) != 0 || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 0xf];
    }
  }
  if (immutable) uri += "?immutable=1";
  return uri;
}

// Loads what a file that cannot be written still holds. Without a -wal the main file holds it
// all and is read as it stands, creating nothing beside it (companions made now would inherit the
// file's read-only mode and block saving once it is writable again). With one, a plain read-only
// open sees it; where even that fails (a read-only folder), the main file is read alone. Damage
// found this way is left alone: a file we cannot write we do not move.
bool readWhatIsThere(const fs::path& file, ValueMap& loaded) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return false;
  const bool hasWal = anythingAt(withSuffix(file, "-wal"));
  for (const bool immutable : {false, true}) {
    if (!immutable && !hasWal) continue;
    DbHandle db;
    if (openAndLoad(fileUri(file, immutable), db, loaded, true).status == OpenStatus::Ok) return true;
  }
  loaded.clear();
  return false;
}

// SQLite's companion files, which belong to the main file and must move with it: a stale -wal or
// -journal left beside a fresh file would be replayed into it.
constexpr std::string_view kCompanions[] = {"-wal", "-journal"};

// Renames `file` and its companions to "<file>.damaged-<unix time>[-n]"; removes the -shm file.
OpenResult setAside(const fs::path& file, fs::path& aside) {
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  const fs::path base = withSuffix(file, ".damaged-" + std::to_string(seconds));
  for (int n = 1;; ++n) {
    aside = n == 1 ? base : withSuffix(base, "-" + std::to_string(n));
    bool taken = anythingAt(aside);
    for (std::string_view companion : kCompanions) taken = taken || anythingAt(withSuffix(aside, companion));
    if (!taken) break;
    if (n == 1000) return {OpenStatus::Unavailable, "too many damaged files beside it"};
  }
  std::error_code ec;
  // Companions first: a crash between the renames then leaves the main file without them, which
  // the next start finds damaged again, rather than a fresh file beside an old -wal.
  for (std::string_view companion : kCompanions) {
    const fs::path from = withSuffix(file, companion);
    if (!anythingAt(from)) continue;
    fs::rename(from, withSuffix(aside, companion), ec);
    if (ec) {
      fs::remove(from, ec);
      if (ec) return {OpenStatus::Unavailable, "cannot move or remove " + from.string() + ": " + ec.message()};
    }
  }
  fs::remove(withSuffix(file, "-shm"), ec);
  fs::rename(file, aside, ec);
  if (ec) return {OpenStatus::Unavailable, "cannot rename it: " + ec.message()};
  return {};
}

}  // namespace

PreferenceFile::PreferenceFile(sqlite3* db) : db_(db) {}

PreferenceFile::~PreferenceFile() {
  for (sqlite3_stmt* s : {begin_, commit_, rollback_, eraseAll_, upsert_}) sqlite3_finalize(s);
  // The last connection to close checkpoints the -wal file into the database and deletes it.
  sqlite3_close(db_);
}

std::unique_ptr<PreferenceFile> PreferenceFile::open(const std::filesystem::path& file, ValueMap& loaded,
                                                     OpenReport& report) {
  report = {};
  std::error_code ec;
  if (fs::is_regular_file(file, ec) && ::access(file.c_str(), W_OK) != 0) {
    report.problem = "the file is read-only";
    readWhatIsThere(file, loaded);
    return nullptr;
  }
  DbHandle db;
  const OpenResult result = openOrClose(file, db, loaded);
  if (result.status == OpenStatus::Damaged) return replaceDamaged(file, result.reason, report);
  if (result.status == OpenStatus::Unavailable) {
    report.problem = result.reason;
    readWhatIsThere(file, loaded);
    return nullptr;
  }
  if (sqlite3_db_readonly(db.get(), "main") == 1) {
    // SQLite quietly opens a file without write permission read-only: keep what it holds.
    report.problem = "the file is read-only";
    return nullptr;
  }
  std::unique_ptr<PreferenceFile> opened(new PreferenceFile(db.release()));
  if (!opened->prepareStatements()) {
    report.problem = opened->lastError_;
    return nullptr;
  }
  opened->setBusyTimeout(0);
  return opened;
}

std::unique_ptr<PreferenceFile> PreferenceFile::replaceDamaged(const std::filesystem::path& file,
                                                               std::string_view reason, OpenReport& report) {
  report = {};
  const std::string what = "preferences: " + file.string() + " is damaged (" + std::string(reason) + ")";
  fs::path aside;
  if (OpenResult moved = setAside(file, aside); moved.status != OpenStatus::Ok) {
    log::error(what + " and could not be set aside (" + moved.reason + ")");
    report.problem = "it is damaged and could not be set aside: " + moved.reason;
    return nullptr;
  }
  report.setAside = aside;
  DbHandle db;
  ValueMap none;
  if (OpenResult fresh = openOrClose(file, db, none); fresh.status != OpenStatus::Ok) {
    log::error(what + "; moved it to " + aside.string() + " but cannot create a new one (" + fresh.reason + ")");
    report.problem = fresh.reason;
    return nullptr;
  }
  std::unique_ptr<PreferenceFile> opened(new PreferenceFile(db.release()));
  if (!opened->prepareStatements()) {
    log::error(what + "; moved it to " + aside.string() + " but cannot use a new one (" + opened->lastError_ + ")");
    report.problem = opened->lastError_;
    return nullptr;
  }
  opened->setBusyTimeout(0);
  log::error(what + "; moved it to " + aside.string() + " and started with empty preferences");
  return opened;
}

bool PreferenceFile::prepareStatements() {
  const std::pair<sqlite3_stmt**, std::string_view> statements[] = {
      {&begin_, "BEGIN IMMEDIATE"},
      {&commit_, "COMMIT"},
      {&rollback_, "ROLLBACK"},
      {&eraseAll_, "DELETE FROM prefs"},
      {&upsert_, "INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, ?2, ?3)"},
  };
  for (const auto& [stmt, sql] : statements) {
    const int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), stmt, nullptr);
    if (rc != SQLITE_OK) {
      lastError_ = sqlite3_errmsg(db_);
      return false;
    }
  }
  return true;
}

void PreferenceFile::setBusyTimeout(int milliseconds) { sqlite3_busy_timeout(db_, milliseconds); }

void PreferenceFile::leaveFilesAsFound() { prefs_detail::leaveFilesAsFound(db_); }

PreferenceFile::WriteResult PreferenceFile::fail(int rc) {
  if (sqlite3_get_autocommit(db_) == 0) {
    sqlite3_step(rollback_);
    sqlite3_reset(rollback_);
  }
  const int primary = rc & 0xff;
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) return WriteResult::Busy;
  if (isDamageCode(rc)) return WriteResult::Damaged;
  return WriteResult::Failed;
}

PreferenceFile::WriteResult PreferenceFile::write(bool eraseAll, const ValueMap& values, const KeySet& keys) {
  auto run = [this](sqlite3_stmt* s) {
    const int rc = sqlite3_step(s);
    if (rc != SQLITE_DONE) lastError_ = sqlite3_errmsg(db_);
    sqlite3_reset(s);
    return rc;
  };
  int rc = run(begin_);
  if (rc != SQLITE_DONE) return fail(rc);
  if (eraseAll && (rc = run(eraseAll_)) != SQLITE_DONE) return fail(rc);
  for (const std::string& key : keys) {
    const auto it = values.find(key);
    assert(it != values.end() && "PreferenceFile::write: a pending key has no value");
    if (it == values.end()) continue;
    // Keys and values are bound, never spliced into SQL. SQLITE_STATIC: both outlive the step.
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    std::visit(
        [this](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, std::int32_t>) {
            sqlite3_bind_int(upsert_, 2, 0);
            sqlite3_bind_int64(upsert_, 3, v);
          } else if constexpr (std::is_same_v<T, float>) {
            sqlite3_bind_int(upsert_, 2, 1);
            sqlite3_bind_int64(upsert_, 3, std::bit_cast<std::uint32_t>(v));
          } else {
            sqlite3_bind_int(upsert_, 2, 2);
            // A zero-length blob needs a non-null pointer, or SQLite binds NULL.
            sqlite3_bind_blob(upsert_, 3, v.empty() ? "" : v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
          }
        },
        it->second);
    rc = run(upsert_);
    sqlite3_clear_bindings(upsert_);
    if (rc != SQLITE_DONE) return fail(rc);
  }
  if ((rc = run(commit_)) != SQLITE_DONE) return fail(rc);
  return WriteResult::Ok;
}

}  // namespace engine::prefs_detail
