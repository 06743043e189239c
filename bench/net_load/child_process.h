#pragma once
// A server started by the load tool: its log goes to a file, its port is read from its
// "listening on" line, and its CPU time and memory are read from /proc.
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace battlements::bench {

struct ProcessUsage {
  double cpuSeconds = 0;  // user and system
  long rssKb = 0;
  long peakRssKb = 0;
};

class ChildProcess {
 public:
  explicit ChildProcess(std::vector<std::string> argv);
  ~ChildProcess();  // SIGTERM, then waits
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The port of the "listening on" line, waiting up to five seconds; null if it never came.
  std::optional<uint16_t> waitUntilListening() const;
  ProcessUsage usage() const;
  std::string log() const;
  // SIGTERM, and waits for the exit (so that the log holds the final statistics line).
  void stop();

 private:
  pid_t pid_ = 0;
  std::string logPath_;
};

}  // namespace battlements::bench
