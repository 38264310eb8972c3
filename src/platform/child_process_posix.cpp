/*
 * Starts helper programs with fork and exec, watches and ends them, and finds them on disk.
 * StartChildProcess hands the child's pid to a PosixChild, which from then on is the one to
 * collect it: Running looks without blocking, and the destructor ends what still runs.
 * RunForOutput keeps its child to itself, reading a pipe until end of file or the deadline, and
 * collects it before returning. Both build the argument array before fork, and in both a child
 * whose exec failed exits with 127.
 */
#include "platform/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/settings_path.h"

namespace tavro {
namespace {

// How long a child asked to end may take before it is killed.
constexpr std::chrono::milliseconds kEndBound{1000};
// The destructor looks again at this pace, so a child that ends quickly does not cost its owner
// the full second.
constexpr std::chrono::milliseconds kEndStep{10};

std::string HowEnded(int status) {
  if (WIFEXITED(status)) return "ended with exit status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return std::string("ended by signal ") + ::strsignal(WTERMSIG(status));
  return "ended";
}

// Owns one child. m_pid is positive until the child has been collected and -1 after; the system
// may give a collected pid to a new process, so nothing may signal or wait on it from then on.
class PosixChild final : public IChildProcess {
 public:
  explicit PosixChild(pid_t pid) : m_pid(pid) {}
  ~PosixChild() override {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + kEndBound;
    // waitpid gives 0 only while the child still runs; its pid (now collected) or -1 (nothing to
    // wait for) both end the loop.
    while (::waitpid(m_pid, nullptr, WNOHANG) == 0) {
      // SIGKILL cannot be caught or ignored, so the blocking wait after it gets its answer, and no
      // zombie is left.
      if (std::chrono::steady_clock::now() >= deadline) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        break;
      }
      std::this_thread::sleep_for(kEndStep);
    }
  }

  bool Running(std::string& ended) override {
    // The child was collected by an earlier call, so the words kept then are given again.
    if (m_pid <= 0) {
      ended = m_ended;
      return false;
    }
    int status = 0;
    const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
    if (done == 0) return true;
    // With -1 from waitpid there is no status to put into words, so only "ended" is said.
    m_ended = done == m_pid ? HowEnded(status) : std::string("ended");
    m_pid = -1;
    ended = m_ended;
    return false;
  }

 private:
  pid_t m_pid;
  std::string m_ended;
};

// stat follows links, so a link to a program counts. The regular-file test keeps out folders,
// whose execute bit only means they may be entered.
bool IsExecutableFile(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::unique_ptr<IChildProcess> StartChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                                                 std::string& reason) {
  // Everything the child needs is made before fork: after it, only async-signal-safe calls.
  std::vector<std::string> args;
  args.push_back(program);
  args.insert(args.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // argv points into the strings of args, so args must not change or go away between here and
  // execv.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t parent = ::getpid();

  // The child reports a failed exec through this pipe; a successful exec closes it unseen.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    reason = std::strerror(errno);
    return nullptr;
  }
  const pid_t pid = ::fork();
  if (pid < 0) {
    reason = std::strerror(errno);
    ::close(report[0]);
    ::close(report[1]);
    return nullptr;
  }
  if (pid == 0) {
#if defined(__linux__)
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);  // the parent was gone before the signal was armed
#endif
    // A mask or an ignored signal of the parent would survive exec and deafen the child to its end.
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGPIPE, SIG_DFL);
    const int devNull = ::open("/dev/null", O_RDWR);
    if (devNull >= 0) {
      ::dup2(devNull, STDIN_FILENO);
      ::dup2(devNull, STDOUT_FILENO);
    }
    // Nothing of the parent's but its error output: no listening socket, lock or device of it
    // may outlive it in the child.
    for (int fd = STDERR_FILENO + 1; fd < 1024; ++fd)
      if (fd != report[1]) ::close(fd);
    ::execv(program.c_str(), argv.data());
    // Copied at once, since the write may set errno itself.
    const int err = errno;
    [[maybe_unused]] const auto written = ::write(report[1], &err, sizeof err);
    ::_exit(127);
  }
  ::close(report[1]);
  int err = 0;
  ssize_t got;
  // With the parent's write end closed, this read returns once the child's end goes: 0 bytes when
  // a successful exec closed it, or the whole errno value after a failed one. It also holds the
  // caller until that is decided.
  do {
    got = ::read(report[0], &err, sizeof err);
  } while (got < 0 && errno == EINTR);
  ::close(report[0]);
  // No PosixChild will own this child, so it is collected here.
  if (got == sizeof err) {
    ::waitpid(pid, nullptr, 0);
    reason = program + ": " + std::strerror(err);
    return nullptr;
  }
  return std::make_unique<PosixChild>(pid);
}

// The end of the program is told by end of file on the pipe. What was read before the deadline
// stays in `output` even when the result is false.
bool RunForOutput(const std::string& program, const std::vector<std::string>& arguments,
                  std::chrono::milliseconds bound, std::string& output, std::string& reason) {
  std::vector<std::string> args;
  args.push_back(program);
  args.insert(args.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) {
    reason = std::strerror(errno);
    return false;
  }
  const pid_t pid = ::fork();
  if (pid < 0) {
    reason = std::strerror(errno);
    ::close(out[0]);
    ::close(out[1]);
    return false;
  }
  // The copy that dup2 makes on standard output lacks the close-on-exec flag, so it survives execv
  // while the two original pipe ends close.
  if (pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    const int devNull = ::open("/dev/null", O_RDWR);
    if (devNull >= 0) {
      ::dup2(devNull, STDIN_FILENO);
      ::dup2(devNull, STDERR_FILENO);
    }
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  output.clear();
  const auto deadline = std::chrono::steady_clock::now() + bound;
  bool ended = false;
  for (;;) {
    // Worked out anew each round, so many small reads cannot stretch the bound: with 2000 ms
    // allowed and 1500 gone, poll waits at most 500. Less than a whole millisecond is cut to 0 and
    // ends the loop.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{out[0], POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[4096];
    const ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n <= 0) {
      ended = true;
      break;
    }
    output.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(out[0]);
  // Killed first, so that the waitpid below does not wait on a program that is still running.
  if (!ended) ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!ended) {
    reason = program + " did not end within " + std::to_string(bound.count()) + " ms";
    return false;
  }
  // A program may also end with 127 of its own accord, so this counts as a failed start only when
  // nothing was printed. Other exit statuses still return true.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127 && output.empty()) {
    reason = program + ": cannot be run";
    return false;
  }
  return true;
}

std::string FindProgram(const std::string& name) {
  const std::string self = RunningExecutablePath();
  if (const auto slash = self.rfind('/'); slash != std::string::npos) {
    const std::string beside = self.substr(0, slash + 1) + name;
    if (IsExecutableFile(beside)) return beside;
  }
  const char* path = std::getenv("PATH");
  // This list serves only when PATH is not set; a PATH set to nothing is one empty entry, the
  // current folder.
  std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  // The <= lets an empty entry after a last colon count: in "/bin:" (size 5) the first round ends
  // at 4, start becomes 5, and the second folder is empty, so ".". There find gives npos, min cuts
  // it to 5, and start 6 ends the loop.
  while (start <= folders.size()) {
    const std::size_t end = std::min(folders.find(':', start), folders.size());
    std::string folder = folders.substr(start, end - start);
    if (folder.empty()) folder = ".";
    const std::string candidate = folder + "/" + name;
    if (IsExecutableFile(candidate)) return candidate;
    start = end + 1;
  }
  return {};
}

}  // namespace tavro
