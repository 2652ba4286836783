/*
 * Starts the simulator as a child process, reads its standard output through a pipe until enough
 * ready lines have come, and later stops and reaps it. Launch hands the child's pid and the pipe's
 * read end to a SimProcess, which owns both from then on. Stop and WaitForExit each reap the child
 * at most once, then set pid_ to -1 and keep the exit status for later calls.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <tolvasim/sim_process.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace tolvasim {
namespace {

// Blocks until the child ends and reaps it. Death by a signal becomes 128 plus its number, as in a
// shell: SIGTERM (15) gives 143.
int WaitStatus(intptr_t child) {
  const auto pid = static_cast<pid_t>(child);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

std::unique_ptr<SimProcess> SimProcess::Launch(const std::filesystem::path& program,
                                               const std::vector<std::string>& arguments,
                                               int ready_count, int timeout_ms) {
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe: " + std::string(strerror(errno)));

  std::vector<std::string> words{program.string()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  // These pointers reach into words, which must not change before execv. Both are built before the
  // fork, because a child forked from a threaded process must not allocate.
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) {
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    throw std::runtime_error("fork: " + std::string(strerror(errno)));
  }
  if (pid == 0) {
    // A simulator must not outlive the test or tool that started it.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the parent died before prctl took effect, no death signal will come; a changed parent pid
    // shows that case.
    if (getppid() != parent) _exit(127);
    // The copy made by dup2 lacks close-on-exec, so standard output survives execv while both
    // original pipe ends close.
    dup2(pipe_fds[1], STDOUT_FILENO);
    execv(argv[0], argv.data());
    // Reached when execv fails. _exit skips the exit handlers and stdio buffers copied from the
    // parent; Launch then reports status 127.
    _exit(127);
  }
  // While the parent held this end open, read would never report the end of the child's output.
  close(pipe_fds[1]);

  std::unique_ptr<SimProcess> process(new SimProcess);
  process->pid_ = pid;
  process->stdout_fd_ = pipe_fds[0];

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  std::string pending;
  auto fail = [&](const std::string& why) {
    process->Stop();
    throw std::runtime_error(program.string() + ": " + why);
  };
  while (static_cast<int>(process->ready_.size()) < ready_count) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // The cast drops fractions, so less than a millisecond left already counts as expired.
    if (left.count() <= 0) fail("no ready line within " + std::to_string(timeout_ms) + " ms");
    pollfd wait{static_cast<int>(process->stdout_fd_), POLLIN, 0};
    const int polled = poll(&wait, 1, static_cast<int>(left.count()));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) continue;
    char chunk[512];
    const ssize_t got = read(static_cast<int>(process->stdout_fd_), chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    // End of output before enough ready lines. An exited child stays unreaped until Stop, so its
    // pid cannot have been reused and its own status is returned.
    if (got <= 0) {
      const int status = process->Stop();
      throw std::runtime_error(program.string() + " ended before it was ready (status " +
                               std::to_string(status) + ")");
    }
    pending.append(chunk, static_cast<size_t>(got));
    // A read may end in the middle of a line; the tail waits in pending for the next chunk. Lines
    // that are not ready lines are dropped.
    for (size_t newline; (newline = pending.find('\n')) != std::string::npos;) {
      const std::string line = pending.substr(0, newline);
      pending.erase(0, newline + 1);
      if (auto ready = ParseReadyLine(line)) process->ready_.push_back(*ready);
    }
  }
  return process;
}

SimProcess::~SimProcess() { Stop(); }

// Waits without a time limit after SIGTERM. Clearing pid_ keeps a second call, such as the
// destructor's, from signalling a pid that now belongs to another process.
int SimProcess::Stop() {
  if (pid_ > 0) {
    kill(static_cast<pid_t>(pid_), SIGTERM);
    exit_status_ = WaitStatus(pid_);
    pid_ = -1;
  }
  if (stdout_fd_ >= 0) {
    close(static_cast<int>(stdout_fd_));
    stdout_fd_ = -1;
  }
  return exit_status_;
}

// Sends no signal. The child is checked before the deadline, so a timeout of 0 still notices one
// that has already ended; the pipe stays open until Stop.
std::optional<int> SimProcess::WaitForExit(int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (pid_ > 0) {
    int status = 0;
    const pid_t done = waitpid(static_cast<pid_t>(pid_), &status, WNOHANG);
    if (done == pid_) {
      pid_ = -1;
      exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    if (done < 0 && errno != EINTR) return std::nullopt;
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    // Children give no descriptor to wait on; a short poll keeps this simple.
    poll(nullptr, 0, 10);
  }
  return exit_status_;
}

std::filesystem::path FindSimulatorProgram() {
  if (const char* chosen = std::getenv("TOLVA_SIM"); chosen && *chosen) return chosen;
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  // execv does not search PATH, so this bare name is looked up in the working directory.
  if (error) return "tolva-sim";
  return self.parent_path() / "tolva-sim";
}

}  // namespace tolvasim
