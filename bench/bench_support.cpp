/*
 * Locates the source tree and the running program, gives each benchmark a scratch folder that is
 * removed with it, and runs child processes while timing them from outside, plus nearest-rank
 * statistics. runChild builds the argument and environment arrays, spawns the child with its
 * standard output on a pipe, and reads lines until the pipe closes or the deadline passes. It then
 * kills the child if time ran out, and reaps it for its exit status and peak memory.
 */
#include "bench/bench_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>

extern char** environ;

namespace bench {

std::filesystem::path sourceDirectory() {
  if (const char* source = std::getenv("VELK_SOURCE_DIR"); source != nullptr && *source != '\0') {
    return source;
  }
  // Two levels up from this file's own folder, the folder above bench.
  return std::filesystem::path(__FILE__).parent_path().parent_path();
}

std::filesystem::path programDirectory() {
  // Resolving the /proc/self/exe link gives the real executable's path, so helpers built beside it
  // are found.
  return std::filesystem::canonical("/proc/self/exe").parent_path();
}

ScratchDir::ScratchDir(std::string_view name) {
  std::random_device random;
  // The process id plus a random number keep concurrent runs from sharing a folder; any leftover
  // of the same name is cleared first.
  path_ = std::filesystem::temp_directory_path() /
          ("velk-bench-" + std::string(name) + "-" + std::to_string(::getpid()) + "-" +
           std::to_string(random()));
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing.
  std::filesystem::remove_all(path_, ec);
}

ChildRun runChild(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                  std::string_view marker, std::chrono::seconds timeout) {
  using Clock = std::chrono::steady_clock;
  ChildRun run;
  // 1. The argument and environment vectors, then a pipe for the child's standard output.
  std::vector<char*> args;
  // posix_spawn takes char* arrays; the pointers stay valid only while `argv` and `environment`
  // live.
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  std::vector<char*> env;
  for (char** e = environ; *e != nullptr; ++e) env.push_back(*e);
  for (const std::string& e : environment) env.push_back(const_cast<char*>(e.c_str()));
  env.push_back(nullptr);
  int out[2];
  // Close-on-exec keeps the read end out of the child, while the dup2 onto standard output gives
  // the child its own write end.
  if (::pipe2(out, O_CLOEXEC) != 0) {
    run.error = "no pipe";
    return run;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  // 2. Started; the clock runs from here.
  const Clock::time_point start = Clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  // The parent's write end is closed by now, so read returns 0 once the child's copies close.
  if (spawned != 0) {
    ::close(out[0]);
    run.error = "cannot start " + argv[0] + ": " + std::strerror(spawned);
    return run;
  }
  // 3. Lines as they come, until the pipe closes or time runs out.
  std::string pending;
  bool timedOut = false;
  char buffer[4096];
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(start + timeout - Clock::now());
    if (left.count() <= 0) {
      timedOut = true;
      break;
    }
    pollfd fd{.fd = out[0], .events = POLLIN, .revents = 0};
    // A poll timeout or interruption loops back to recompute the remaining time, which ends the
    // loop once it reaches zero.
    if (::poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
    const ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    // Every line in this chunk gets the chunk's arrival time.
    const Clock::time_point arrived = Clock::now();
    pending.append(buffer, static_cast<std::size_t>(n));
    // A trailing line without a newline stays in `pending` and is never recorded.
    for (std::size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
      std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      if (run.secondsToMarker < 0 && !marker.empty() && line.starts_with(marker)) {
        run.secondsToMarker = std::chrono::duration<double>(arrived - start).count();
      }
      run.lines.push_back(std::move(line));
    }
  }
  ::close(out[0]);
  // 4. Reaped, with its resource accounting.
  if (timedOut) ::kill(pid, SIGKILL);
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  // ru_maxrss is in kilobytes here, so 51200 becomes 50 MB.
  run.peakRssMb = double(usage.ru_maxrss) / 1024.0;
  if (timedOut) {
    run.error = argv[0] + " did not finish within " + std::to_string(timeout.count()) + " s";
  } else if (!WIFEXITED(status)) {
    run.error = argv[0] + " ended abnormally";
  } else {
    run.exitCode = WEXITSTATUS(status);
    run.ok = run.exitCode == 0;
    if (!run.ok) run.error = argv[0] + " exited with " + std::to_string(run.exitCode);
  }
  return run;
}

double median(std::vector<double> samples) { return percentile(std::move(samples), 0.5); }

double percentile(std::vector<double> samples, double fraction) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  // Nearest rank: 10 samples at 0.9 give rank 9 and index 8. A fraction of 0 gives index 0, the
  // minimum. The median of 4 samples is index 1, the lower middle.
  const double rank = std::ceil(fraction * double(samples.size()));
  const std::size_t index = rank < 1 ? 0 : std::size_t(rank) - 1;
  return samples[std::min(index, samples.size() - 1)];
}

double maximum(const std::vector<double>& samples) {
  return samples.empty() ? 0 : *std::max_element(samples.begin(), samples.end());
}

}  // namespace bench
