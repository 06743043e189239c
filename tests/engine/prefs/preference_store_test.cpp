// PreferenceStore semantics as the game uses them, and persistence across reopen.
#include "engine/prefs/preference_store.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "prefs_test_support.h"

namespace {

using engine::PreferenceEntry;
using engine::PreferenceStore;
using prefs_test::LogCapture;
using prefs_test::TempDir;

std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// GoogleTest builds a new fixture for each test, so each one starts with its own directory and no
// file. Stores are locals of the test body, so they are destroyed, and flush, before the members
// below go away.
class PreferenceStoreTest : public ::testing::Test {
 protected:
  std::unique_ptr<PreferenceStore> open() { return PreferenceStore::open(file_); }
  // Closes `store` (its destructor flushes) and opens the file again.
  std::unique_ptr<PreferenceStore> reopen(std::unique_ptr<PreferenceStore>& store) {
    // Must come before open(). With `store = reopen(store)` alone, the old store would be
    // destroyed only at the assignment, after the file had been opened again, so its unflushed
    // writes would come too late for the new store.
    store.reset();
    return open();
  }

  TempDir dir_;
  // Initialised from dir_, so it has to stay declared after it: members are built in declaration
  // order.
  std::filesystem::path file_ = dir_ / "prefs.sqlite";
  LogCapture log_;
};

TEST_F(PreferenceStoreTest, AFreshStoreHasNoKeysAndReadsDefaults) {
  auto store = open();
  EXPECT_TRUE(store->isPersistent());
  EXPECT_EQ(store->file(), file_);
  EXPECT_TRUE(std::filesystem::exists(file_));
  EXPECT_TRUE(store->entries().empty());
  EXPECT_EQ(store->getInt("gems"), 0);
  EXPECT_EQ(bits(store->getFloat("volume")), bits(0.0f));  // +0.0, not -0.0
  EXPECT_EQ(store->getString("CurrentLevel"), "");
  EXPECT_FALSE(store->hasKey("gems"));
  EXPECT_FALSE(store->hasPendingWrites());
  EXPECT_EQ(log_.count(), 0u);
}

TEST_F(PreferenceStoreTest, OpenCreatesMissingParentDirectories) {
  const auto nested = dir_ / "a" / "b" / "c" / "prefs.sqlite";
  auto store = PreferenceStore::open(nested);
  EXPECT_TRUE(store->isPersistent());
  store->setInt("gems", 3);
  // Closes the first store, which saves the write, so that the next line reads the value from the
  // file and not from this object.
  store.reset();
  EXPECT_EQ(PreferenceStore::open(nested)->getInt("gems"), 3);
}

TEST_F(PreferenceStoreTest, EachTypeReadsBackWhatWasWritten) {
  auto store = open();
  store->setInt("max", std::numeric_limits<std::int32_t>::max());
  store->setInt("min", std::numeric_limits<std::int32_t>::min());
  store->setInt("minusOne", -1);
  store->setFloat("volume", 0.75f);
  store->setString("Username", "Ada");
  EXPECT_EQ(store->getInt("max"), 2147483647);
  // Written as a subtraction because 2147483648 does not fit an int, so its negation would not be
  // an int literal either.
  EXPECT_EQ(store->getInt("min"), -2147483647 - 1);
  EXPECT_EQ(store->getInt("minusOne"), -1);
  EXPECT_EQ(store->getFloat("volume"), 0.75f);
  EXPECT_EQ(store->getString("Username"), "Ada");

  // The same checks run again after reopening: the first round shows what the live store answers,
  // this one what went through the file.
  store = reopen(store);
  EXPECT_EQ(store->getInt("max"), 2147483647);
  EXPECT_EQ(store->getInt("min"), -2147483647 - 1);
  EXPECT_EQ(store->getInt("minusOne"), -1);
  EXPECT_EQ(store->getFloat("volume"), 0.75f);
  EXPECT_EQ(store->getString("Username"), "Ada");
}

// A type mismatch gives the same result as a missing key: 0, 0.0f or an empty string. Callers
// therefore can't tell the two apart from the getter alone.
TEST_F(PreferenceStoreTest, AKeyOfAnotherTypeReadsAsThatTypesDefault) {
  auto store = open();
  store->setInt("i", 5);
  store->setFloat("f", 2.5f);
  store->setString("s", "7");
  EXPECT_EQ(store->getFloat("i"), 0.0f);
  EXPECT_EQ(store->getString("i"), "");
  EXPECT_EQ(store->getInt("f"), 0);
  EXPECT_EQ(store->getString("f"), "");
  EXPECT_EQ(store->getInt("s"), 0);  // no conversion of "7"
  EXPECT_EQ(store->getFloat("s"), 0.0f);
}

TEST_F(PreferenceStoreTest, WritingAnotherTypeReplacesTheValue) {
  auto store = open();
  store->setInt("k", 5);
  store->setString("k", "five");
  EXPECT_EQ(store->getInt("k"), 0);
  EXPECT_EQ(store->getString("k"), "five");
  // Puts the string into the file first, so the change to float has to replace a stored row. The
  // change from int to string above happened before any flush.
  ASSERT_TRUE(store->flush());
  store->setFloat("k", 5.5f);
  EXPECT_EQ(store->getString("k"), "");
  EXPECT_EQ(store->getFloat("k"), 5.5f);
  // Exactly one entry: the types share one key space, so a leftover int or string "k" beside the
  // float would fail here.
  EXPECT_EQ(store->entries(), (std::vector<PreferenceEntry>{{"k", 5.5f}}));

  store = reopen(store);
  EXPECT_EQ(store->entries(), (std::vector<PreferenceEntry>{{"k", 5.5f}}));
  EXPECT_EQ(store->getInt("k"), 0);
  EXPECT_EQ(store->getString("k"), "");
}

TEST_F(PreferenceStoreTest, WritingReplacesAnEarlierValueOfTheSameType) {
  auto store = open();
  store->setInt("camera", 1);
  // Gets the 1 into the file, so the later 0 has to overwrite it there. If writing 0 were skipped
  // as a default, the reopened store would still read 1.
  ASSERT_TRUE(store->flush());
  store->setInt("camera", 0);
  EXPECT_EQ(store->getInt("camera"), 0);
  EXPECT_TRUE(store->hasKey("camera"));  // 0 is stored, not erased
  store = reopen(store);
  EXPECT_EQ(store->getInt("camera"), 0);
  EXPECT_TRUE(store->hasKey("camera"));
}

TEST_F(PreferenceStoreTest, FloatsRoundTripBitForBit) {
  // Kept as bit patterns so that the expected value is not itself subject to float comparison. The
  // NaN entries matter because SQLite turns a NaN bound as a double into NULL, and the payload
  // would be lost.
  const std::vector<std::uint32_t> patterns = {
      bits(0.0f),
      bits(-0.0f),
      bits(0.1f),
      bits(1.0f / 3.0f),
      bits(-123.456f),
      bits(16777215.0f),  // 2^24 - 1, the last odd integer
      0x00000001u,        // smallest subnormal
      0x007fffffu,        // largest subnormal
      bits(std::numeric_limits<float>::min()),
      bits(std::numeric_limits<float>::max()),
      bits(std::numeric_limits<float>::lowest()),
      bits(std::numeric_limits<float>::infinity()),
      bits(-std::numeric_limits<float>::infinity()),
      0x7fc00000u,  // quiet NaN
      0x7f800001u,  // signalling NaN pattern
      0xffc12345u,  // negative NaN with a payload
  };
  auto store = open();
  for (std::size_t i = 0; i < patterns.size(); ++i)
    store->setFloat("f" + std::to_string(i), std::bit_cast<float>(patterns[i]));
  for (std::size_t i = 0; i < patterns.size(); ++i)
    EXPECT_EQ(bits(store->getFloat("f" + std::to_string(i))), patterns[i]) << i;
  store = reopen(store);
  for (std::size_t i = 0; i < patterns.size(); ++i) {
    EXPECT_EQ(bits(store->getFloat("f" + std::to_string(i))), patterns[i]) << "after reopen, pattern " << i;
  }
}

TEST_F(PreferenceStoreTest, StringsKeepEveryByte) {
  // The fifth value ends in \xc3, the lead byte of a two-byte UTF-8 sequence with nothing after
  // it. The "end" behind the 100000 x's makes a cut-off tail show up as a difference.
  const std::vector<std::string> values = {
      "",
      "Ça va? 日本語 🏰 Ω",
      "it's \"quoted\"; DROP TABLE prefs; --",
      "back\\slash\nnew line\ttab\r",
      std::string("\xff\xfe\x80 not UTF-8 \xc3"),
      std::string(100000, 'x') + "end",
  };
  auto store = open();
  for (std::size_t i = 0; i < values.size(); ++i) store->setString("s" + std::to_string(i), values[i]);
  store = reopen(store);
  for (std::size_t i = 0; i < values.size(); ++i) EXPECT_EQ(store->getString("s" + std::to_string(i)), values[i]) << i;
  EXPECT_TRUE(store->hasKey("s0"));  // an empty string is a stored value
}

TEST_F(PreferenceStoreTest, KeysAreMatchedExactlyAndNeverSplicedIntoSql) {
  // Near misses on purpose: three spellings of one word catch case folding, % and _ are LIKE
  // wildcards, "SavedLevel1" is a prefix of "SavedLevel10", and the empty key is a key like the
  // others.
  const std::vector<std::string> keys = {
      "scene1:2", "Vsync", "vsync", "VSYNC", "key with spaces", "it's",         "\"); DELETE FROM prefs; --", "'",
      "%",        "_",     "名前",  "",      "SavedLevel1",     "SavedLevel10",
  };
  auto store = open();
  // The + 1 keeps 0 out of the stored values, since 0 is also what a missing key reads as.
  // "scene1:2" gets 1 and "SavedLevel10", the last of 14, gets 14, so a mix-up between two keys
  // shows as a wrong number.
  for (std::size_t i = 0; i < keys.size(); ++i) store->setInt(keys[i], static_cast<int>(i) + 1);
  store = reopen(store);
  for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(store->getInt(keys[i]), static_cast<int>(i) + 1) << keys[i];
  EXPECT_EQ(store->entries().size(), keys.size());
  EXPECT_FALSE(store->hasKey("Vsync "));
  EXPECT_FALSE(store->hasKey("SavedLevel"));
}

TEST_F(PreferenceStoreTest, HasKeyTellsPresence) {
  auto store = open();
  EXPECT_FALSE(store->hasKey("scene1:2"));
  // Stores the default value itself, so getInt would return 0 both before and after; only hasKey
  // shows the difference.
  store->setInt("scene1:2", 0);
  EXPECT_TRUE(store->hasKey("scene1:2"));
  EXPECT_FALSE(store->hasKey("scene1:3"));
  store = reopen(store);
  EXPECT_TRUE(store->hasKey("scene1:2"));
  EXPECT_FALSE(store->hasKey("scene1:3"));
}

TEST_F(PreferenceStoreTest, DeleteAllMakesEveryKeyAbsent) {
  auto store = open();
  store->setInt("SavedLevel1", 1);
  store->setFloat("volume", 0.5f);
  store->setString("Username", "Ada");
  ASSERT_TRUE(store->flush());
  // Takes effect in memory at once, as the reads below show, while the file keeps the old keys
  // until the flush. That is why an erase counts as a pending write.
  store->deleteAll();
  EXPECT_TRUE(store->entries().empty());
  EXPECT_FALSE(store->hasKey("SavedLevel1"));
  EXPECT_EQ(store->getInt("SavedLevel1"), 0);
  EXPECT_EQ(store->getFloat("volume"), 0.0f);
  EXPECT_EQ(store->getString("Username"), "");
  EXPECT_TRUE(store->hasPendingWrites());
  ASSERT_TRUE(store->flush());
  store = reopen(store);
  EXPECT_TRUE(store->entries().empty());
}

TEST_F(PreferenceStoreTest, WritesAfterDeleteAllInOneFlushSurvive) {
  auto store = open();
  store->setInt("old", 1);
  store->setInt("both", 1);
  ASSERT_TRUE(store->flush());
  store->setInt("dropped", 1);  // written and erased before any flush
  store->deleteAll();
  // Order within one flush matters: clearing the file after the writes would lose "both" and
  // "new", and leaving out the clearing would bring back "old". "both" must end as 2, not the 1
  // flushed earlier.
  store->setInt("both", 2);
  store->setString("new", "x");
  ASSERT_TRUE(store->flush());
  store = reopen(store);
  EXPECT_EQ(store->entries(), (std::vector<PreferenceEntry>{{"both", 2}, {"new", std::string("x")}}));
}

TEST_F(PreferenceStoreTest, TheDestructorSavesUnflushedWrites) {
  auto store = open();
  store->setInt("gems", 40);
  store->setString("CurrentLevel", "3");
  store = reopen(store);
  EXPECT_EQ(store->getInt("gems"), 40);
  EXPECT_EQ(store->getString("CurrentLevel"), "3");
  // An erase with no write after it is also unsaved work, and the destructor has to carry it to
  // the file.
  store->deleteAll();
  store = reopen(store);
  EXPECT_TRUE(store->entries().empty());
}

TEST_F(PreferenceStoreTest, EntriesAreSortedByKeyWithTheirTypes) {
  auto store = open();
  store->setString("b", "text");
  store->setInt("a", 1);
  store->setFloat("c", 1.5f);
  store->setInt("B", 2);
  store->setInt("\xc3\xa9", 3);  // "é" sorts after every ASCII key (bytewise)
  // Bytewise order puts "B" (0x42) before "a" (0x61). "é" starts with 0xC3, which comes last only
  // if bytes compare as unsigned; as signed chars it would sort first.
  const std::vector<PreferenceEntry> expected = {
      {"B", 2}, {"a", 1}, {"b", std::string("text")}, {"c", 1.5f}, {"\xc3\xa9", 3}};
  EXPECT_EQ(store->entries(), expected);
  store = reopen(store);
  EXPECT_EQ(store->entries(), expected);
  ASSERT_TRUE(std::holds_alternative<std::int32_t>(store->entries()[0].value));
  ASSERT_TRUE(std::holds_alternative<std::string>(store->entries()[2].value));
  ASSERT_TRUE(std::holds_alternative<float>(store->entries()[3].value));
}

TEST_F(PreferenceStoreTest, FlushTellsWhetherTheFileMatchesMemory) {
  auto store = open();
  EXPECT_TRUE(store->flush());  // nothing pending
  store->setInt("gems", 1);
  EXPECT_TRUE(store->hasPendingWrites());
  EXPECT_TRUE(store->flush());
  EXPECT_FALSE(store->hasPendingWrites());
}

TEST_F(PreferenceStoreTest, RewritingTheSameValueIsNoChange) {
  auto store = open();
  store->setInt("soundEnabled", 1);
  store->setFloat("volume", 0.0f);
  store->setString("Username", "Ada");
  ASSERT_TRUE(store->flush());
  store->setInt("soundEnabled", 1);
  store->setFloat("volume", 0.0f);
  store->setString("Username", "Ada");
  EXPECT_FALSE(store->hasPendingWrites());
  // 0.0f is 0x00000000 and -0.0f is 0x80000000. Comparing with == would treat this as a rewrite of
  // the same value and drop it.
  store->setFloat("volume", -0.0f);  // other bits: a change
  EXPECT_TRUE(store->hasPendingWrites());
  // Clears the pending state, so that the checks on "nan" below are not answered by the volume
  // change.
  ASSERT_TRUE(store->flush());
  store->setFloat("nan", std::bit_cast<float>(0x7fc00000u));
  ASSERT_TRUE(store->flush());
  store->setFloat("nan", std::bit_cast<float>(0x7fc00000u));  // NaN equals itself by bits
  EXPECT_FALSE(store->hasPendingWrites());
  store->setString("soundEnabled", "1");  // another type: a change
  EXPECT_TRUE(store->hasPendingWrites());
}

TEST_F(PreferenceStoreTest, ManyKeysPersist) {
  auto store = open();
  for (int i = 0; i < 500; ++i) {
    store->setInt("int" + std::to_string(i), i * 3);
    // Most of these quotients have no exact binary form, so a detour through rounded decimal text
    // would show up in the comparison after reopening.
    store->setFloat("float" + std::to_string(i), static_cast<float>(i) / 7.0f);
    // Lengths run from 0 to 499, so "string0" is an empty value that still counts as an entry: 500
    // rounds of 3 keys give the 1500 below.
    store->setString("string" + std::to_string(i), std::string(static_cast<std::size_t>(i), 'a'));
  }
  ASSERT_TRUE(store->flush());
  const auto before = store->entries();
  store = reopen(store);
  EXPECT_EQ(store->entries().size(), 1500u);
  EXPECT_EQ(store->entries(), before);
}

TEST_F(PreferenceStoreTest, TwoSessionsAccumulate) {
  {
    // The inner block ends the first session: its store is destroyed, and so saved, before the
    // next one opens the file.
    auto store = open();
    store->setInt("SavedLevel1", 1);
  }
  {
    auto store = open();
    EXPECT_EQ(store->getInt("SavedLevel1"), 1);
    store->setInt("SavedLevel2", 1);
  }
  auto store = open();
  EXPECT_EQ(store->getInt("SavedLevel1"), 1);
  EXPECT_EQ(store->getInt("SavedLevel2"), 1);
  EXPECT_EQ(log_.count(), 0u);
}

// Reads, type changes and erasing work as with a file, but the write reports differ: nothing
// counts as pending after a set, and flush returns false because there is no file that could match
// memory.
TEST(PreferenceStoreInMemory, BehavesAlikeButKeepsNothing) {
  auto store = PreferenceStore::inMemory();
  EXPECT_FALSE(store->isPersistent());
  EXPECT_TRUE(store->file().empty());
  store->setInt("gems", 5);
  store->setString("gems", "x");
  EXPECT_EQ(store->getInt("gems"), 0);
  EXPECT_EQ(store->getString("gems"), "x");
  EXPECT_FALSE(store->hasPendingWrites());
  EXPECT_FALSE(store->flush());
  store->deleteAll();
  EXPECT_FALSE(store->hasKey("gems"));
}

// Sets or unsets an environment variable for one test, restoring it afterwards.
class ScopedEnv {
 public:
  // A null value unsets the variable, while "" sets it to empty; the path test relies on both.
  // Only the name's pointer is kept, so it must outlive the object, as a literal does.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // Copies the text, because a later setenv may invalidate what getenv returned. old_ stays
    // empty if the variable was unset, which keeps that apart from a variable set to "".
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(PreferenceStoreDefaultPath, PrefersTheExplicitVariableThenXdgThenHome) {
  // Stays set through all four blocks, so the first two also show that HOME is passed over when a
  // stronger variable applies.
  ScopedEnv home("HOME", "/home/player");
  {
    ScopedEnv prefs("BATTLEMENTS_PREFS", "/data/custom.sqlite");
    ScopedEnv xdg("XDG_DATA_HOME", "/xdg");
    EXPECT_EQ(PreferenceStore::defaultPath(), "/data/custom.sqlite");
  }
  {
    // An empty variable counts as not set, so the choice falls through to XDG_DATA_HOME.
    ScopedEnv prefs("BATTLEMENTS_PREFS", "");
    ScopedEnv xdg("XDG_DATA_HOME", "/xdg");
    EXPECT_EQ(PreferenceStore::defaultPath(), "/xdg/battlements/prefs.sqlite");
  }
  {
    // Unset explicitly, so that values from the environment the tests run in can't decide the
    // result.
    ScopedEnv prefs("BATTLEMENTS_PREFS", nullptr);
    ScopedEnv xdg("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(PreferenceStore::defaultPath(), "/home/player/.local/share/battlements/prefs.sqlite");
  }
  {
    ScopedEnv prefs("BATTLEMENTS_PREFS", nullptr);
    ScopedEnv xdg("XDG_DATA_HOME", "relative/dir");  // ignored: XDG directories must be absolute
    EXPECT_EQ(PreferenceStore::defaultPath(), "/home/player/.local/share/battlements/prefs.sqlite");
  }
}

}  // namespace
