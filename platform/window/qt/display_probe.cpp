// Whether the toolkit can really open the display the environment names. The
// toolkit ends the process (abort) when its platform cannot start: a DISPLAY
// left over from an earlier login, a missing plugin. So a child process
// tries it first; the program itself starts the toolkit only after the child
// succeeded.
#include <QApplication>

#include "platform/window/qt/desktop.h"

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#endif

namespace window {

bool desktop_opens(int argc, char** argv) {
#ifdef _WIN32
  (void)argc;
  (void)argv;
  return true;
#else
  const pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    // The toolkit's complaints belong to the probe, not to the user's terminal.
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
      ::dup2(null, 1);
      ::dup2(null, 2);
    }
    int child_argc = argc;
    QApplication probe(child_argc, argv);
    ::_exit(0);
  }
  // A display that never answers counts as none.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (done < 0) return false;
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
#endif
}

}  // namespace window
