// Runs the built program as a script runs it: in a folder, with switches and
// no display, its standard output and error caught in files, its exit status
// read back. Several runs may be under way at once.
#pragma once

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace process_test {

struct Outcome {
  int status = -1;  // the exit status, or 128 + the signal that ended it
  std::string out, err;
};

#ifndef _WIN32
class Run {
 public:
  // Starts the program in `dir`; its output goes to files named after `tag`
  // in `out_dir` (`dir` when none is given). `through`: a command that runs
  // the program (its arguments before the program's path); `env`: variables
  // set in its environment.
  Run(const std::filesystem::path& dir, const std::vector<std::string>& args, const std::string& tag = "run",
      const std::vector<std::string>& through = {},
      const std::vector<std::pair<std::string, std::string>>& env = {}, const std::filesystem::path& out_dir = {})
      : out_((out_dir.empty() ? dir : out_dir) / ("." + tag + ".stdout")),
        err_((out_dir.empty() ? dir : out_dir) / ("." + tag + ".stderr")) {
    pid_ = fork();
    if (pid_ == 0) {
      if (chdir(dir.c_str()) != 0) _exit(126);
      // No display: an interactive start must not open a window here.
      for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) unsetenv(v);
      for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
      const int o = open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int e = open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(o, 1);
      dup2(e, 2);
      std::vector<char*> argv;
      for (const std::string& a : through) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(const_cast<char*>(QM_PROGRAM));
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
  }
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;
  ~Run() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      finish();
    }
  }

  // True while the program has not ended.
  bool running() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
    outcome_ = read_outcome(status);
    pid_ = -1;
    return false;
  }
  void kill_now() {
    if (pid_ > 0) kill(pid_, SIGKILL);
  }
  // Waits for the end. A program that has not ended within 30 s hangs: it is
  // ended (status 128 + 9).
  Outcome finish() {
    if (pid_ > 0) {
      int status = 0;
      const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > give_up) {
          kill(pid_, SIGKILL);
          waitpid(pid_, &status, 0);
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      outcome_ = read_outcome(status);
      pid_ = -1;
    }
    return outcome_;
  }

 private:
  static std::string read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  Outcome read_outcome(int status) {
    Outcome r;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = read(out_);
    r.err = read(err_);
    std::error_code ignored;
    std::filesystem::remove(out_, ignored);
    std::filesystem::remove(err_, ignored);
    return r;
  }

  std::filesystem::path out_, err_;
  pid_t pid_ = -1;
  Outcome outcome_;
};

#endif

}  // namespace process_test
