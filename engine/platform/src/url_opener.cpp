#include "url_opener.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

bool launchOpener(const char* program, const std::string& url, std::string& error) {
  // Everything the children use is ready before fork: after it only exec-safe calls are made.
  char* const argv[] = {const_cast<char*>(program), const_cast<char*>(url.c_str()), nullptr};
  // The opener reports a failed exec through this pipe; a successful exec closes it unwritten.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return error = std::string("pipe: ") + std::strerror(errno), false;
  const pid_t child = fork();
  if (child < 0) {
    close(report[0]);
    close(report[1]);
    return error = std::string("fork: ") + std::strerror(errno), false;
  }
  if (child == 0) {
    // The middle process exits at once, so the opener is adopted by init and never left a zombie.
    close(report[0]);
    const pid_t opener = fork();
    if (opener == 0) {
      setsid();
      const int quiet = open("/dev/null", O_RDWR);
      if (quiet >= 0) {
        dup2(quiet, STDIN_FILENO);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
      }
      execvp(program, argv);
      const int failure = errno;
      [[maybe_unused]] const ssize_t written = write(report[1], &failure, sizeof failure);
      _exit(127);
    }
    _exit(opener < 0 ? 1 : 0);
  }
  close(report[1]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int failure = 0;
  ssize_t got;
  while ((got = read(report[0], &failure, sizeof failure)) < 0 && errno == EINTR) {
  }
  close(report[0]);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return error = std::string("cannot start ") + program, false;
  if (got == static_cast<ssize_t>(sizeof failure))
    return error = std::string(program) + ": " + std::strerror(failure), false;
  return true;
}

}  // namespace engine
