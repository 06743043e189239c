#include "engine/prefs/preference_store.h"

#include <bit>
#include <chrono>
#include <cstdlib>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "preference_file.h"

namespace engine {

using prefs_detail::KeySet;
using prefs_detail::PreferenceFile;
using prefs_detail::ValueMap;

// Invariants: every key of `pending` is a key of `values` (deleteAll clears both), and `pending`
// and `eraseAllPending` stay empty and false for a store with no file.
struct PreferenceStore::Impl {
  std::filesystem::path file;
  bool hasFile = false;                     // false for inMemory()
  ValueMap values;
  KeySet pending;
  bool eraseAllPending = false;
  std::unique_ptr<PreferenceFile> backing;  // null: no writable file just now
  bool failureReported = false;             // a failed save was reported; again only after a success
  std::string saveProblem;                  // why saving fails; empty while it works
  std::vector<std::string> notices;         // for the player, not yet taken
  std::chrono::steady_clock::time_point nextReopen{};
  std::chrono::milliseconds reopenInterval{5000};

  void saveFailed(const std::string& reason, bool busy) {
    saveProblem = reason;
    if (failureReported) return;
    failureReported = true;
    const std::string message = "preferences: cannot save to " + file.string() + " (" + reason +
                                "); keeping the changes in memory and trying again";
    if (busy) log::warning(message);
    else log::error(message);
    notices.push_back("Your settings and progress cannot be saved right now (" + reason +
                      "). The game keeps them and tries again.");
  }
  void saveWorks() {
    if (failureReported) log::info("preferences: saving to " + file.string() + " works again");
    failureReported = false;
    saveProblem.clear();
  }
  void noteSetAside(const PreferenceFile::OpenReport& report) {
    if (report.setAside.empty()) return;
    notices.push_back("Your saved settings and progress were damaged and could not be used, so the game starts "
                      "afresh. The damaged file was kept as " +
                      report.setAside.filename().string() + ".");
  }
  // Tries again to get a writable file, at most once per reopenInterval. On success, what the
  // file holds now is adopted for every key this run has not changed; this run's changes win.
  bool reopenIfDue() {
    const auto now = std::chrono::steady_clock::now();
    if (now < nextReopen) return false;
    nextReopen = now + reopenInterval;
    PreferenceFile::OpenReport report;
    ValueMap fromFile;
    backing = PreferenceFile::open(file, fromFile, report);
    noteSetAside(report);
    if (!backing) {
      saveFailed(report.problem, false);
      return false;
    }
    if (!report.setAside.empty()) {
      // A fresh file: everything in memory goes into it.
      for (const auto& entry : values) pending.insert(entry.first);
    } else if (!eraseAllPending) {
      for (const std::string& key : pending) fromFile.insert_or_assign(key, values.at(key));
      values = std::move(fromFile);
    }
    return true;
  }
};

namespace {

// Same type and same bits: a rewrite of the identical value is no change (floats compare by bits,
// so -0.0 replaces 0.0 and a NaN equals itself).
bool sameValue(const PreferenceValue& a, const PreferenceValue& b) {
  if (a.index() != b.index()) return false;
  if (const float* f = std::get_if<float>(&a))
    return std::bit_cast<std::uint32_t>(*f) == std::bit_cast<std::uint32_t>(std::get<float>(b));
  return a == b;
}

template <typename T>
T read(const ValueMap& values, std::string_view key) {
  const auto it = values.find(key);
  if (it == values.end()) return T{};
  if (const T* v = std::get_if<T>(&it->second)) return *v;
  return T{};
}

}  // namespace

void PreferenceStore::store(std::string_view key, PreferenceValue value) {
  Impl& impl = *impl_;
  auto it = impl.values.find(key);
  if (it == impl.values.end()) {
    it = impl.values.emplace(std::string(key), std::move(value)).first;
  } else if (sameValue(it->second, value)) {
    return;  // the menus rewrite the same values every time they start
  } else {
    it->second = std::move(value);
  }
  if (impl.hasFile && !impl.pending.contains(key)) impl.pending.insert(it->first);
}

PreferenceStore::PreferenceStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

std::unique_ptr<PreferenceStore> PreferenceStore::open(const std::filesystem::path& file) {
  auto impl = std::make_unique<Impl>();
  impl->file = file;
  impl->hasFile = true;
  PreferenceFile::OpenReport report;
  impl->backing = PreferenceFile::open(file, impl->values, report);
  impl->noteSetAside(report);
  if (!impl->backing) {
    impl->nextReopen = std::chrono::steady_clock::now() + impl->reopenInterval;
    impl->saveFailed(report.problem, false);
  }
  return std::unique_ptr<PreferenceStore>(new PreferenceStore(std::move(impl)));
}

std::unique_ptr<PreferenceStore> PreferenceStore::inMemory() {
  return std::unique_ptr<PreferenceStore>(new PreferenceStore(std::make_unique<Impl>()));
}

std::filesystem::path PreferenceStore::defaultPath() {
  const auto env = [](const char* name) -> std::string_view {
    const char* v = std::getenv(name);
    return v != nullptr ? v : "";
  };
  if (const std::string_view explicitPath = env("BATTLEMENTS_PREFS"); !explicitPath.empty()) return explicitPath;
  const std::filesystem::path relative = std::filesystem::path("battlements") / "prefs.sqlite";
  // XDG base directories must be absolute; a relative XDG_DATA_HOME is ignored.
  if (const std::filesystem::path xdg = env("XDG_DATA_HOME"); xdg.is_absolute()) return xdg / relative;
  if (const std::string_view home = env("HOME"); !home.empty()) {
    return std::filesystem::path(home) / ".local" / "share" / relative;
  }
  return "prefs.sqlite";
}

PreferenceStore::~PreferenceStore() {
  if (impl_->backing && hasPendingWrites()) {
    // The last chance to save: wait a little for a lock that another process holds.
    impl_->backing->setBusyTimeout(2000);
    if (!flush()) log::error("preferences: the last changes could not be saved to " + impl_->file.string());
  }
}

std::int32_t PreferenceStore::getInt(std::string_view key) const { return read<std::int32_t>(impl_->values, key); }
float PreferenceStore::getFloat(std::string_view key) const { return read<float>(impl_->values, key); }
std::string PreferenceStore::getString(std::string_view key) const { return read<std::string>(impl_->values, key); }

void PreferenceStore::setInt(std::string_view key, std::int32_t value) { store(key, value); }
void PreferenceStore::setFloat(std::string_view key, float value) { store(key, value); }
void PreferenceStore::setString(std::string_view key, std::string_view value) { store(key, std::string(value)); }

bool PreferenceStore::hasKey(std::string_view key) const { return impl_->values.contains(key); }

void PreferenceStore::deleteAll() {
  impl_->values.clear();
  impl_->pending.clear();
  impl_->eraseAllPending = impl_->hasFile;
}

std::vector<PreferenceEntry> PreferenceStore::entries() const {
  std::vector<PreferenceEntry> result;
  result.reserve(impl_->values.size());
  for (const auto& [key, value] : impl_->values) result.push_back({key, value});
  return result;
}

bool PreferenceStore::flush() {
  Impl& impl = *impl_;
  if (!impl.hasFile) return false;
  if (!impl.backing && !impl.reopenIfDue()) return false;
  if (!hasPendingWrites()) {
    impl.saveWorks();
    return true;
  }

  PreferenceFile::WriteResult result = impl.backing->write(impl.eraseAllPending, impl.values, impl.pending);
  if (result == PreferenceFile::WriteResult::Damaged) {
    // Damaged under our feet (another program, a disk fault): start a fresh file and write all.
    const std::string reason = impl.backing->lastError();
    impl.backing->leaveFilesAsFound();
    impl.backing.reset();
    PreferenceFile::OpenReport report;
    impl.backing = PreferenceFile::replaceDamaged(impl.file, reason, report);
    impl.noteSetAside(report);
    for (const auto& entry : impl.values) impl.pending.insert(entry.first);
    impl.eraseAllPending = false;
    if (!impl.backing) {
      impl.nextReopen = std::chrono::steady_clock::now() + impl.reopenInterval;
      impl.saveFailed(report.problem, false);
      return false;
    }
    result = impl.backing->write(false, impl.values, impl.pending);
  }

  if (result == PreferenceFile::WriteResult::Ok) {
    impl.pending.clear();
    impl.eraseAllPending = false;
    impl.saveWorks();
    return true;
  }
  impl.saveFailed(impl.backing->lastError(), result == PreferenceFile::WriteResult::Busy);
  return false;
}

bool PreferenceStore::hasPendingWrites() const { return impl_->eraseAllPending || !impl_->pending.empty(); }

bool PreferenceStore::isPersistent() const { return impl_->backing != nullptr; }

const std::filesystem::path& PreferenceStore::file() const { return impl_->file; }

const std::string& PreferenceStore::saveProblem() const { return impl_->saveProblem; }

std::vector<std::string> PreferenceStore::takeNotices() { return std::exchange(impl_->notices, {}); }

void PreferenceStore::setReopenInterval(std::chrono::milliseconds interval) {
  impl_->reopenInterval = interval;
  impl_->nextReopen = std::chrono::steady_clock::now() + interval;
}

PreferenceStore& PreferenceStore::current() {
  // A game given no store (unit tests of components) gets one in memory of its own.
  if (Engine* e = Engine::currentOrNull()) return e->serviceOr<PreferenceStore>([] { return inMemory(); });
  // Code running outside any game (tools).
  static std::unique_ptr<PreferenceStore> fallback = inMemory();
  return *fallback;
}

void PreferenceStore::setCurrent(PreferenceStore* store) {
  if (Engine* e = Engine::currentOrNull()) e->setService(store);
  else log::error("a preference store was set with no engine running; it is not used");
}

}  // namespace engine
