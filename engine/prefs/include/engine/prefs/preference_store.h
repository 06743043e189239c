#pragma once
// The persistent preference store: one flat map from key strings to single values, each a
// 32-bit signed integer, a 32-bit float or a string, kept in an SQLite file (README.md says
// why SQLite and how the file stays valid through crashes).
//
// Reads and writes work on an in-memory map, so a write is visible to every later read at once
// and no read touches the disk. flush() carries every write since the previous flush to the file
// in one transaction; the engine calls it at the end of each frame and the destructor calls it
// once more. A process killed at any moment leaves a valid file holding the state of the last
// completed flush.
//
// Main thread only: the store takes no locks. Keys are matched exactly, byte for byte.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

// A stored value; the alternative held is the key's type.
using PreferenceValue = std::variant<std::int32_t, float, std::string>;

struct PreferenceEntry {
  std::string key;
  PreferenceValue value;

  friend bool operator==(const PreferenceEntry&, const PreferenceEntry&) = default;
};

class PreferenceStore {
 public:
  // Opens `file`, creating it and its parent directories when absent. Never fails and never
  // throws: a damaged file (not a database, failed integrity check, foreign schema) is logged,
  // renamed to "<file>.damaged-<unix time>" and replaced by an empty store (and a notice for the
  // player); a file that cannot be opened for writing (unwritable directory or file, a directory
  // in the way, locked by another process) is logged once, what can still be read from it is
  // loaded, and the store keeps changes in memory and tries again to open it (see flush).
  static std::unique_ptr<PreferenceStore> open(const std::filesystem::path& file);
  // A store with no file, for tests and tools: flush() keeps nothing.
  static std::unique_ptr<PreferenceStore> inMemory();
  // $BATTLEMENTS_PREFS if set and non-empty, else $XDG_DATA_HOME/battlements/prefs.sqlite when
  // XDG_DATA_HOME is an absolute path, else $HOME/.local/share/battlements/prefs.sqlite, else
  // "prefs.sqlite" in the working directory.
  static std::filesystem::path defaultPath();

  // The running engine's store; game code reads and writes preferences through it.
  static PreferenceStore& current();
  // Gives the running engine a store it does not own (Engine::ownService for one it owns);
  // null takes it away.
  static void setCurrent(PreferenceStore* store);

  // Flushes a last time (waiting up to two seconds for another process's lock).
  ~PreferenceStore();
  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;

  // An absent key, or a key that holds a value of another type, reads as 0 / 0.0f / "".
  [[nodiscard]] std::int32_t getInt(std::string_view key) const;
  [[nodiscard]] float getFloat(std::string_view key) const;
  [[nodiscard]] std::string getString(std::string_view key) const;

  // Creates the key or replaces its value; a value of another type replaces the old one. Floats
  // are kept bit for bit (NaN payloads and -0.0 included). Strings are any bytes.
  void setInt(std::string_view key, std::int32_t value);
  void setFloat(std::string_view key, float value);
  void setString(std::string_view key, std::string_view value);

  [[nodiscard]] bool hasKey(std::string_view key) const;
  // Removes every key, settings and progress alike.
  void deleteAll();
  // Every stored key with its typed value, sorted by key (bytewise), e.g. for --print-prefs.
  [[nodiscard]] std::vector<PreferenceEntry> entries() const;

  // Writes the changes since the last successful flush in one transaction. Returns true when the
  // file now matches memory. When the write cannot be done (another process holds the lock, disk
  // full, I/O error) the changes stay pending and are retried at the next flush; without a
  // writable file, opening it is retried at most once per reopen interval (5 s). A failure is
  // logged once, with one notice for the player, until a flush succeeds again. Cheap when nothing
  // changed.
  bool flush();
  // True while writes are waiting for a flush (always false for inMemory()).
  [[nodiscard]] bool hasPendingWrites() const;
  // False while the store has no writable file (always false for inMemory()).
  [[nodiscard]] bool isPersistent() const;
  // The file given to open(); empty for inMemory().
  [[nodiscard]] const std::filesystem::path& file() const;
  // Why changes cannot be saved just now; empty while saving works.
  [[nodiscard]] const std::string& saveProblem() const;
  // Messages for the player that have not been taken yet: saving has started to fail, or a
  // damaged file was set aside. Each is given once.
  std::vector<std::string> takeNotices();
  // How long to wait between attempts to open a file that could not be opened for writing.
  void setReopenInterval(std::chrono::milliseconds interval);

 private:
  struct Impl;
  explicit PreferenceStore(std::unique_ptr<Impl> impl);
  void store(std::string_view key, PreferenceValue value);
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
