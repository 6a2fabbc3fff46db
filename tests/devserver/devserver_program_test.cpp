// The velk-devserver program as scripts start it: flags, the printed URL, and a clean stop.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "tests/devserver/devserver_test_support.h"

#ifndef VELK_DEVSERVER_PROGRAM
#error "VELK_DEVSERVER_PROGRAM must name the velk-devserver program"
#endif

// Declared so posix_spawn can hand the test's own environment to the child unchanged.
extern char** environ;

namespace devserver::testing {
namespace {

// A child process whose standard output is read line by line.
class Program {
 public:
  // Sends the child's stdout into a pipe and its stderr to /dev/null, so only stdout reaches
  // readLine, and closes the pipe's read end inside the child. The program path is put first as
  // argv[0].
  explicit Program(std::vector<std::string> args) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    args.insert(args.begin(), VELK_DEVSERVER_PROGRAM);
    std::vector<char*> argv;
    // arg.data() points into the strings of args, which stay alive until posix_spawn has returned.
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    EXPECT_EQ(posix_spawn(&pid_, VELK_DEVSERVER_PROGRAM, &actions, nullptr, argv.data(), environ),
              0);
    // The parent then closes its write end, so fgets sees end of file once the child exits;
    // otherwise readLine would block for a child that prints nothing.
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    out_ = ::fdopen(fds[0], "r");
  }
  // A child not yet waited for (pid_ > 0) is killed and reaped. wait sets pid_ to -1, so a test
  // that already waited skips this.
  ~Program() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      wait();
    }
    if (out_) std::fclose(out_);
  }

  // Returns "" at end of file or on error, which the refusal test uses to see that nothing was
  // printed. A line longer than 255 characters is split across calls.
  std::string readLine() {
    char line[256] = {};
    if (!std::fgets(line, sizeof line, out_)) return "";
    std::string text = line;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }

  void signal(int sig) { ::kill(pid_, sig); }

  // The exit status, or -1 when the program did not exit normally.
  int wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    // A normal exit(2) gives 2; death by a signal gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  FILE* out_ = nullptr;
};

TEST(DevServerProgramTest, PrintsItsUrlServesAndStopsOnSigterm) {
  // Port 0 lets the program pick a free port, which the first output line reports.
  Program program({"--api-key", kKey, "--port", "0", "--quiet"});
  std::string line = program.readLine();
  const std::string prefix = "velk-devserver listening on http://127.0.0.1:";
  // rfind(prefix, 0) == 0 means the line starts with prefix.
  ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
  int port = std::stoi(line.substr(prefix.size()));

  httplib::Client c("127.0.0.1", port);
  auto res = c.Get("/api/v1/assessments/1", {{"authorization", std::string("Apikey ") + kKey}});
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  // The printed line must not contain the key.
  EXPECT_EQ(line.find(kKey), std::string::npos);

  program.signal(SIGTERM);
  EXPECT_EQ(program.wait(), 0);
}

TEST(DevServerProgramTest, RefusesToRunWithoutAKeyOrWithBadFlags) {
  // Cases: no key, port above 65535, an unknown fault kind, an unknown fault target and an unknown
  // flag. Each must print nothing and exit with 2.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--port", "0"},
           {"--api-key", kKey, "--port", "70000"},
           {"--api-key", kKey, "--fault", "assessments=explode"},
           {"--api-key", kKey, "--fault", "nowhere=failure"},
           {"--api-key", kKey, "--unknown"},
       }) {
    SCOPED_TRACE(args.back());
    Program program(args);
    EXPECT_EQ(program.readLine(), "");
    EXPECT_EQ(program.wait(), 2);
  }
}

TEST(DevServerProgramTest, AppliesFaultsFromTheCommandLine) {
  Program program({"--api-key", kKey, "--port", "0", "--quiet", "--fault",
                   "bodySegmentExercises=failureWithoutMessage"});
  std::string line = program.readLine();
  ASSERT_FALSE(line.empty());
  // The port is taken after the last colon, without depending on the full prefix.
  httplib::Client c("127.0.0.1", std::stoi(line.substr(line.rfind(':') + 1)));
  auto res = c.Get("/api/v1/body_segments/body_segment_exercises?user_id=sample-user",
                   {{"authorization", std::string("Apikey ") + kKey}});
  ASSERT_TRUE(res);
  EXPECT_EQ(res->body, R"({"success":false})");
  // SIGINT must stop the program as cleanly as SIGTERM, with exit status 0.
  program.signal(SIGINT);
  EXPECT_EQ(program.wait(), 0);
}

}  // namespace
}  // namespace devserver::testing
