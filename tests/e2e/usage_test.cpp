// quillbox --help, -h and --version at a shell: the answer on standard
// output, exit code 0, and nothing written in the current folder; --help
// with anything after it is a bad command line like any other.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/e2e/pty_session.h"
#include "tests/support/folders.h"

namespace {

struct Outcome {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs build/quillbox in `folder` with standard output and error on pipes
// and nothing on standard input, to its end.
Outcome RunCaptured(const std::string& folder, const std::vector<std::string>& args) {
  int out[2], err[2];
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) std::abort();
  pid_t pid = fork();
  if (pid == 0) {
    int none = open("/dev/null", O_RDONLY);
    if (none < 0 || dup2(none, 0) < 0 || dup2(out[1], 1) < 0 || dup2(err[1], 2) < 0) _exit(126);
    if (chdir(folder.c_str()) != 0) _exit(126);
    std::vector<char*> argv = {const_cast<char*>(QUILLBOX_BINARY)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  Outcome run;
  pollfd p[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* into[2] = {&run.out, &run.err};
  long end = NowMs() + 5000;
  int left = 2;
  while (left > 0 && NowMs() < end && poll(p, 2, 100) >= 0) {
    for (int i = 0; i < 2; ++i) {
      if (p[i].fd < 0 || p[i].revents == 0) continue;
      char buf[4096];
      ssize_t n = read(p[i].fd, buf, sizeof buf);
      if (n > 0) {
        into[i]->append(buf, static_cast<std::size_t>(n));
      } else {
        close(p[i].fd);
        p[i].fd = -1;
        --left;
      }
    }
  }
  for (pollfd& q : p) {
    if (q.fd >= 0) close(q.fd);
  }
  if (left > 0) kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  return run;
}

TEST(Usage, HelpAndItsShortFormPrintTheUsageAndWriteNothing) {
  std::string first;
  for (const char* help : {"--help", "-h"}) {
    SCOPED_TRACE(help);
    TempFolder folder;
    Outcome run = RunCaptured(folder.path(), {help});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.rfind("Usage: quillbox ", 0), 0u) << run.out;
    // The switches, the drop files, the environment, the exit codes and
    // where the manual is.
    for (const char* part : {"/C", "/N", "/L", "DOOR.SYS", "DORINFOn.DEF", "DOOR_COM1..DOOR_COM4",
                             "DOOR_DRIVE_A..DOOR_DRIVE_Z", "DOOR_CONSOLE", "DOOR_TERMINAL", "Exit codes:",
                             "man quillbox", "FERNWICK.DOC"}) {
      EXPECT_NE(run.out.find(part), std::string::npos) << part;
    }
    EXPECT_EQ(folder.Files(), std::vector<std::string>{});
    if (first.empty()) first = run.out;
    EXPECT_EQ(run.out, first);
  }
}

TEST(Usage, VersionPrintsTheProjectVersion) {
  TempFolder folder;
  Outcome run = RunCaptured(folder.path(), {"--version"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "QUILLBOX " QUILLBOX_VERSION "\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(folder.Files(), std::vector<std::string>{});
}

// Only the one and only argument is an answer; anything else is the door's
// start-up, which reports an argument without "/" as error 2.
TEST(Usage, AnythingMoreIsABadCommandLine) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help", "extra"}, {"/L", "--version"}, {"--HELP"}}) {
    SCOPED_TRACE(args[0] + " " + args.back());
    TempFolder folder;
    PtySession door({folder.path(), args, {}, false});
    ASSERT_TRUE(door.WaitFor("Now returning to BBS.\r\n")) << door.Screen();
    EXPECT_EQ(door.Wait(), 0);
    EXPECT_NE(door.Screen().find("ERROR 2\r\n"), std::string::npos) << door.Screen();
    EXPECT_EQ(door.Screen().find("Usage:"), std::string::npos);
    EXPECT_TRUE(folder.Exists("QUILLBOX.ERR"));
  }
}

}  // namespace
