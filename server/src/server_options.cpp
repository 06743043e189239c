/*
 * Turns the command line and an optional settings file into one set of options. A single table
 * maps each setting's name to a setter, which checks and stores the value, and to a phrase saying
 * what it takes, used in error messages. The parser first walks the arguments and only collects
 * names and values; then it applies the file, and last the collected flags, so a flag wins
 * wherever it stands. The first problem ends the work with a message and no options.
 */
#include "server_options.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <functional>
#include <map>
#include <thread>

namespace battlements::server {
namespace {

// Bounds both the --workers flag and the default taken from the core count. The table's and the
// usage's "1 to 64" are plain text and must change with it.
constexpr size_t kMaxWorkers = 64;

// Reads a whole decimal number within [lo, hi].
template <class T>
bool readNumber(const std::string& text, T lo, T hi, T& out) {
  // from_chars skips no spaces, takes no plus sign and reports a number too large for T, such as
  // 70000 for a 16-bit port. The end check refuses trailing text, as in "12x". The output is
  // written only on success.
  T value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < lo || value > hi) return false;
  out = value;
  return true;
}

using Setter = std::function<bool(const std::string&)>;
using SettingTable = std::map<std::string, std::pair<Setter, const char*>>;

// Every setting by its name, which is the flag without "--" and the key of a settings file.
SettingTable settingTable(ServerOptions& o) {
  // The setters keep references into the caller's options, so the table may be used only while
  // that object lives and stays in place.
  engine::net::ServerSettings& s = o.settings;
  return {
      // Read apart, before every flag, so that flags override the file.
      {"config", {[](const std::string&) { return false; }, "a settings file"}},
      {"bind", {[&](const std::string& v) { s.bindAddress = v; return !v.empty(); }, "an IPv4 address"}},
      {"port", {[&](const std::string& v) { return readNumber<uint16_t>(v, 0, 65535, s.port); }, "a port from 0 to 65535"}},
      {"game-version", {[&](const std::string& v) { s.gameVersion = v; return !v.empty() && v.size() <= 128; }, "1 to 128 characters"}},
      {"assets", {[&](const std::string& v) { o.assetsDir = v; o.assetsGiven = true; return !v.empty(); }, "a folder"}},
      {"max-clients-per-address", {[&](const std::string& v) { return readNumber<size_t>(v, 1, 4000, s.maxClientsPerAddress); }, "a number from 1 to 4000"}},
      {"max-connects-per-address", {[&](const std::string& v) {
         // Parsed as a whole number into a local and then converted to the field's own type by
         // assignment; a refused value leaves the field as it was.
         unsigned rate = 0;
         if (!readNumber<unsigned>(v, 1, 100000, rate)) return false;
         s.maxConnectsPerSecondPerAddress = rate;
         return true;
       }, "a number from 1 to 100000"}},
      {"idle-timeout", {[&](const std::string& v) {
         unsigned seconds = 0;
         if (!readNumber<unsigned>(v, 1, 86400, seconds)) return false;
         s.idleTimeoutSeconds = seconds;
         return true;
       }, "seconds from 1 to 86400"}},
      {"workers", {[&](const std::string& v) { return readNumber<size_t>(v, 1, kMaxWorkers, s.workers); }, "a number from 1 to 64"}},
      {"max-rooms", {[&](const std::string& v) { return readNumber<size_t>(v, 1, 1'000'000, s.maxRooms); }, "a number from 1 to 1000000"}},
      {"max-clients", {[&](const std::string& v) { return readNumber<size_t>(v, 1, 4000, s.maxClients); }, "a number from 1 to 4000"}},
      {"max-message-bytes", {[&](const std::string& v) { return readNumber<size_t>(v, 64, 65538, s.maxMessageBytes); }, "a number from 64 to 65538"}},
      {"max-message-rate", {[&](const std::string& v) {
         unsigned rate = 0;
         if (!readNumber<unsigned>(v, 1, 1'000'000, rate)) return false;
         s.maxMessagesPerSecond = rate;
         return true;
       }, "a number from 1 to 1000000"}},
      {"peer-timeout-ms", {[&](const std::string& v) { return readNumber<uint32_t>(v, 500, 60000, s.peerTimeoutMs); }, "a number from 500 to 60000"}},
      {"stats-interval", {[&](const std::string& v) {
         // The field is a double but only whole seconds are accepted. 0 is valid here and turns
         // the periodic line off.
         unsigned seconds = 0;
         if (!readNumber<unsigned>(v, 0, 86400, seconds)) return false;
         o.statsIntervalSeconds = seconds;
         return true;
       }, "seconds from 0 to 86400"}},
  };
}

// Strips spaces, tabs and carriage returns from both ends, so a file with Windows line endings
// reads the same.
std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r");
  // Text of blanks alone must stop here, since substr throws when its start is npos.
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Lines of "key = value"; blank lines and lines starting with # are skipped.
bool applySettingsFile(const std::string& path, const SettingTable& table, std::string& error) {
  std::ifstream file(path);
  if (!file) {
    error = "cannot read the settings file \"" + path + "\"";
    return false;
  }
  std::string raw;
  // The count advances in the loop header, so skipped lines are counted too and messages give the
  // line an editor shows.
  for (int lineNumber = 1; std::getline(file, raw); ++lineNumber) {
    const std::string line = trimmed(raw);
    // Only a # at the start makes a comment; one after a value belongs to the value.
    if (line.empty() || line[0] == '#') continue;
    const std::string where = path + ":" + std::to_string(lineNumber) + ": ";
    // Splits at the first equals sign, so the value may contain more: "assets = /a=b" gives the
    // folder "/a=b".
    const size_t eq = line.find('=');
    if (eq == std::string::npos) {
      error = where + "expected key = value, not \"" + line + "\"";
      return false;
    }
    const std::string key = trimmed(line.substr(0, eq));
    const std::string value = trimmed(line.substr(eq + 1));
    const auto setting = table.find(key);
    // "config" is in the table for the command line's sake, but a settings file may not name
    // another one.
    if (setting == table.end() || key == "config") {
      error = where + "unknown setting \"" + key + "\"";
      return false;
    }
    // A key given twice is set twice, so its later line wins.
    if (!setting->second.first(value)) {
      error = where + key + " takes " + setting->second.second + ", not \"" + value + "\"";
      return false;
    }
  }
  // getline stops the loop at the end of the file and on a read error alike; bad() tells them
  // apart, so a half-read file is not taken as complete.
  if (file.bad()) {
    error = "cannot read the settings file \"" + path + "\"";
    return false;
  }
  return true;
}

}  // namespace

// The defaults and ranges are written out by hand here, so a changed setting needs its line
// changed too.
std::string serverUsage() {
  return "Usage: battlements-server [options]\n"
         "The Battlements room server: matchmaking and relaying for online battles, over UDP.\n"
         "\n"
         "  --config FILE            settings from FILE, one \"name = value\" a line, names as the\n"
         "                           options without \"--\" (# starts a comment line); options\n"
         "                           given here override the file\n"
         "  --bind ADDR              IPv4 address to listen on (default 127.0.0.1; 0.0.0.0 for all)\n"
         "  --port P                 UDP port, 0 for any free one (default 47810)\n"
         "  --game-version V         the only game version admitted (default \"1\")\n"
         "  --assets DIR             the game's assets; their scenes' \"networkedTemplates\" are the\n"
         "                           only templates created over the network (default: the\n"
         "                           game's own)\n"
         "  --workers N              threads serving the port, 1 to 64 (default: one a core)\n"
         "  --max-rooms N            rooms at once (default 2000)\n"
         "  --max-clients N          connections at once, up to 4000 (default 4000)\n"
         "  --max-message-bytes N    largest message, 64 to 65538 (default 16384)\n"
         "  --max-message-rate N     messages per second from one client (default 2000)\n"
         "  --max-clients-per-address N  connections at once from one address (default 32)\n"
         "  --max-connects-per-address N new connections per second from one address\n"
         "                           (default 10)\n"
         "  --idle-timeout S         seconds a client may stay outside any room (default 60)\n"
         "  --peer-timeout-ms N      silence after which a client counts as dropped,\n"
         "                           500 to 60000 (default 4000)\n"
         "  --stats-interval S       seconds between statistics lines, 0 for none (default 60)\n"
         "  --version                print the version\n"
         "  --help                   this text\n"
         "\n"
         "SIGINT or SIGTERM stops the server cleanly; SIGUSR1 logs its statistics at once.\n"
         "The log, on standard error, is one event a line as key=value pairs.\n";
}

std::optional<ServerOptions> parseServerOptions(const std::vector<std::string>& args, std::string& error) {
  ServerOptions o;
  // hardware_concurrency may return 0 when the count is unknown, which becomes 1; 96 cores become
  // 64. Set before any setter runs, so the file or a flag can replace it.
  o.settings.workers = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, kMaxWorkers);
  const SettingTable table = settingTable(o);

  std::vector<std::pair<std::string, std::string>> given;  // flag name without "--", value
  std::optional<std::string> configFile;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    // Takes no value, so it is handled before the table lookup. The loop goes on, and a later bad
    // argument is still reported.
    if (name == "--help" || name == "-h") {
      o.help = true;
      continue;
    }
    if (name == "--version") {
      o.version = true;
      continue;
    }
    std::optional<std::string> value;
    // "--port=5" carries its value in the same argument; without an equals sign the value stays
    // unset and the next argument is taken. "--bind=" counts as given but empty, which the setter
    // then refuses.
    if (const size_t eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
    }
    const auto setting = name.starts_with("--") ? table.find(name.substr(2)) : table.end();
    if (setting == table.end()) {
      error = "unknown option \"" + args[i] + "\"";
      return std::nullopt;
    }
    if (!value) {
      if (i + 1 == args.size()) {
        error = name + " needs a value (" + setting->second.second + ")";
        return std::nullopt;
      }
      // Takes the next argument whatever it looks like, even if it starts with "--".
      value = args[++i];
    }
    if (setting->first == "config") {
      if (configFile) {
        error = "--config given twice";
        return std::nullopt;
      }
      if (value->empty()) {
        error = "--config takes a file, not \"\"";
        return std::nullopt;
      }
      configFile = *value;
    } else {
      // Stored under the table's own key, so the lookup with at() below cannot fail. A repeated
      // flag is kept twice, and the last one wins.
      given.emplace_back(setting->first, *value);
    }
  }
  if (configFile && !applySettingsFile(*configFile, table, error)) return std::nullopt;
  for (const auto& [name, value] : given) {
    const auto& [set, expected] = table.at(name);
    // A setter may have stored the value before refusing it; that does no harm, as the options are
    // dropped on failure.
    if (!set(value)) {
      error = "--" + name + " takes " + expected + ", not \"" + value + "\"";
      return std::nullopt;
    }
  }
  return o;
}

}  // namespace battlements::server
