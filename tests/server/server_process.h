#pragma once
// Runs battlements-server (or another of the project's programs) as a child process for a test:
// its log goes to a file the test can read, a server's port is read from its "listening on" line,
// and only this child is ever signalled.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace battlements::testing {

inline std::string serverBinary() { return std::string(BM_BINARY_DIR) + "/server/battlements-server"; }
// Scenes that declare the templates the server's own tests create over the network (the server
// reads the game's by default).
inline std::string testAssets() { return std::string(BM_SOURCE_DIR) + "/tests/server/assets"; }

class ServerProcess {
 public:
  // Starts the server with `args` (a free port is chosen unless args name one), or `binary`.
  explicit ServerProcess(std::vector<std::string> args, const std::string& binary = serverBinary()) {
    char pattern[] = "/tmp/bm-server-log-XXXXXX";
    const int fd = mkstemp(pattern);
    logPath_ = pattern;
    std::vector<std::string> argv;
    std::istringstream launcher(BM_LAUNCHER);  // the emulator of a cross build, else empty
    for (std::string word; launcher >> word;) argv.push_back(word);
    argv.push_back(binary);
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> raw;
    for (std::string& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fd, STDERR_FILENO);
    if (posix_spawn(&pid_, raw[0], &actions, nullptr, raw.data(), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    close(fd);
  }

  ~ServerProcess() {
    if (running()) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    unlink(logPath_.c_str());
  }

  bool running() const { return pid_ > 0 && !exitCode_; }
  pid_t pid() const { return pid_; }

  // The port from the server's "listening on" line, waiting up to five seconds for it.
  std::optional<uint16_t> waitUntilListening() {
    static const std::regex line(R"(listening on [0-9.]+:([0-9]+))");
    for (int i = 0; i < 500; ++i) {
      std::smatch m;
      const std::string text = log();
      if (std::regex_search(text, m, line)) return static_cast<uint16_t>(std::stoi(m[1]));
      if (!running() || reap(false)) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
  }

  void signal(int sig) {
    if (running()) kill(pid_, sig);
  }

  // Sends `sig` and waits up to five seconds for the exit; the exit code, or -1 for none.
  int stop(int sig = SIGTERM) {
    signal(sig);
    for (int i = 0; i < 500 && !reap(false); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return exitCode_.value_or(-1);
  }

  // Waits for the process to end by itself (a run with bad arguments).
  int waitForExit() {
    reap(true);
    return exitCode_.value_or(-1);
  }

  std::string log() const {
    std::ifstream in(logPath_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  bool reap(bool block) {
    if (exitCode_) return true;
    if (pid_ <= 0) return false;
    int status = 0;
    if (waitpid(pid_, &status, block ? 0 : WNOHANG) != pid_) return false;
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
  }

  pid_t pid_ = 0;
  std::optional<int> exitCode_;
  std::string logPath_;
};

}  // namespace battlements::testing
