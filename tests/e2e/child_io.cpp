/*
 * Turns a forked child into a door, finds processes through /proc, and reads or waits against
 * deadlines on the monotonic clock. ReadUntil and WaitForExit read nothing themselves: the
 * callback they are given fills the received text, in short slices so that the deadline is checked
 * again between them. WaitForExit and KillChild share the child's reaped flag, which keeps a pid
 * from being waited for again once it has been collected.
 */
#include "tests/e2e/child_io.h"

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>

namespace {

// Every program the tests start inherits this process's environment. A
// DOOR_* the shell that runs the tests has set (a sysop's own DOOR_COM1 or
// DOOR_TERMINAL) would rewire the doors they start, so none is kept: each
// test gives the ones it means.
bool ClearDoorVariables() {
  // Names are gathered first because unsetenv changes the array that environ points to, and a walk
  // over it could then skip entries.
  std::vector<std::string> names;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string_view e(*entry);
    if (e.substr(0, 5) == "DOOR_") names.emplace_back(e.substr(0, e.find('=')));
  }
  for (const std::string& name : names) unsetenv(name.c_str());
  return true;
}

const bool doorVariablesCleared = ClearDoorVariables();

}  // namespace

void ExecDoor(const DoorOptions& options, const std::vector<std::string>& wrapper) {
  if (!options.folder.empty() && chdir(options.folder.c_str()) != 0) _exit(126);
  setenv("TERM", "xterm", 1);
  setenv("LANG", options.utf8 ? "C.UTF-8" : "C", 1);
  // LC_ALL and LC_CTYPE take precedence over LANG, so an inherited one would defeat the choice
  // above.
  unsetenv("LC_ALL");
  unsetenv("LC_CTYPE");
  // putenv keeps the pointer it is given, hence the copy. Coming last, these entries can replace
  // TERM or LANG.
  for (const std::string& e : options.env) putenv(strdup(e.c_str()));
  const char* program = options.program.empty() ? QUILLBOX_BINARY : options.program.c_str();
  std::vector<char*> argv;
  for (const std::string& w : wrapper) argv.push_back(strdup(w.c_str()));
  argv.push_back(strdup(program));
  for (const std::string& a : options.args) argv.push_back(strdup(a.c_str()));
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  _exit(127);
}

pid_t ProcessRunning(const std::string& program, int timeoutMs) {
  for (long end = NowMs() + timeoutMs;; usleep(10000)) {
    if (DIR* proc = opendir("/proc")) {
      pid_t found = -1;
      while (dirent* entry = readdir(proc)) {
        char* rest = nullptr;
        long pid = std::strtol(entry->d_name, &rest, 10);
        if (pid <= 0 || *rest != '\0') continue;
        char exe[4096];
        std::string link = "/proc/" + std::string(entry->d_name) + "/exe";
        ssize_t n = readlink(link.c_str(), exe, sizeof exe);
        // readlink adds no terminating NUL, so the length it returns bounds the name.
        if (n > 0 && program == std::string(exe, static_cast<std::size_t>(n))) {
          found = static_cast<pid_t>(pid);
          break;
        }
      }
      closedir(proc);
      if (found > 0) return found;
    }
    // Tested after the scan, so even a timeout of 0 looks once.
    if (NowMs() >= end) return -1;
  }
}

pid_t ChildOf(pid_t parent) {
  std::string path = "/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children";
  for (long end = NowMs() + 5000; NowMs() < end; usleep(10000)) {
    std::ifstream in(path);
    pid_t child = -1;
    if (in >> child) return child;
  }
  return -1;
}

std::size_t Occurrences(const std::string& in, const std::string& what) {
  std::size_t n = 0;
  // Moving on by one counts overlaps: "aa" stands twice in "aaa".
  for (std::size_t at = in.find(what); at != std::string::npos; at = in.find(what, at + 1)) ++n;
  return n;
}

long NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

void WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

long ReadInto(int fd, std::string& into, int timeoutMs) {
  if (fd < 0) {
    usleep(static_cast<useconds_t>(timeoutMs) * 1000);
    return -1;
  }
  pollfd p = {fd, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return -1;
  char buf[4096];
  ssize_t n = read(fd, buf, sizeof buf);
  if (n > 0) {
    into.append(buf, static_cast<std::size_t>(n));
  } else {
    usleep(10000);  // the other end is not there (yet, or any more)
  }
  return n;
}

bool ReadUntil(const std::string& received, const std::string& text, std::size_t from,
               int timeoutMs, const std::function<void(int)>& read) {
  long end = NowMs() + timeoutMs;
  while (received.find(text, from) == std::string::npos) {
    long left = end - NowMs();
    if (left <= 0) return false;
    // With 120 ms left the slices are at most 50, 50 and 20 ms.
    read(static_cast<int>(left < 50 ? left : 50));
  }
  return true;
}

int WaitForExit(Child& child, int timeoutMs, const std::function<void(int)>& read) {
  long end = NowMs() + timeoutMs;
  while (!child.reaped) {
    if (waitpid(child.pid, &child.status, WNOHANG) == child.pid) {
      child.reaped = true;
      break;
    }
    if (NowMs() > end) {
      KillChild(child);
      return -1;
    }
    // Draining the output here keeps a child from blocking on a full terminal or socket, which
    // would stop it from ever exiting.
    read(10);
  }
  for (int i = 0; i < 5; ++i) read(5);
  return WIFEXITED(child.status) ? WEXITSTATUS(child.status) : -1;
}

void KillChild(Child& child) {
  // The pid test matters: kill with 0 signals the whole process group, and with -1 every process
  // it may reach.
  if (child.reaped || child.pid <= 0) return;
  kill(child.pid, SIGKILL);
  waitpid(child.pid, &child.status, 0);
  child.reaped = true;
}
