// The shipped systemd units at work: systemd-socket-activate stands in for
// systemd, listening on a port of 127.0.0.1 and starting the service's
// command line, with the service's environment, for each connection, the
// connection as standard input and output (--inetd, as StandardInput= and
// StandardOutput=socket give it) and one process per connection (--accept,
// as Accept=yes). A telnet caller that answers none of the door's offers
// leaves a thought, which lands in the state folder.
#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/bbs_door.h"
#include "tests/e2e/loopback.h"
#include "tests/e2e/pty_session.h"
#include "tests/support/folders.h"

namespace {

const std::string kActivate = "/usr/bin/systemd-socket-activate";
const std::string kQuestion = "Leave A Thought Or Comment For The Next Caller? [y/N]: ";
const std::string kEntry = "ENTER Your Message, Comment, Or Thought Now. A Blank Line To End!";
const std::string kCommand = "ENTER COMMAND: <Q>uit, <A>bort, <S>ave, <L>ist: ";

// A unit file's settings: section, then key, then each value it was given.
using Unit = std::map<std::string, std::map<std::string, std::vector<std::string>>>;

Unit ReadUnit(const std::string& path) {
  Unit unit;
  std::ifstream in(path);
  std::string line, section;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    if (line[0] == '[') {
      section = line.substr(1, line.find(']') - 1);
      continue;
    }
    std::size_t equals = line.find('=');
    if (equals != std::string::npos) unit[section][line.substr(0, equals)].push_back(line.substr(equals + 1));
  }
  return unit;
}

// The one value of a setting given once, or "" when it is missing or given
// more than once.
std::string One(const Unit& unit, const std::string& section, const std::string& key) {
  auto s = unit.find(section);
  if (s == unit.end()) return "";
  auto k = s->second.find(key);
  return k == s->second.end() || k->second.size() != 1 ? "" : k->second[0];
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// systemd-socket-activate with the given arguments, run in `folder` with
// no environment but a PATH, as systemd starts a service (no TERM, no
// LANG); ended when the test ends.
class Activator {
 public:
  Activator(const std::string& folder, const std::vector<std::string>& args) {
    pid_ = fork();
    if (pid_ == 0) {
      int none = open("/dev/null", O_RDWR);
      if (none < 0 || dup2(none, 0) < 0 || dup2(none, 1) < 0) _exit(126);
      if (chdir(folder.c_str()) != 0) _exit(126);
      std::vector<char*> argv;
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      char path[] = "PATH=/usr/local/bin:/usr/bin:/bin";
      char* envp[] = {path, nullptr};
      execve(argv[0], argv.data(), envp);
      _exit(127);
    }
  }
  ~Activator() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

// The caller's telnet connection: it reads what the door sends and answers
// none of its offers.
class Caller {
 public:
  bool Connect(int port, int timeoutMs) {
    long end = NowMs() + timeoutMs;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    while (NowMs() < end) {
      fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (fd_ >= 0 && connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return true;
      if (fd_ >= 0) close(fd_);
      fd_ = -1;
      usleep(20000);
    }
    return false;
  }
  ~Caller() {
    if (fd_ >= 0) close(fd_);
  }
  void Send(const std::string& bytes) {
    ASSERT_EQ(write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Reads until `text` has arrived (true) or timeoutMs passes.
  bool WaitFor(const std::string& text, int timeoutMs = 5000) {
    long end = NowMs() + timeoutMs;
    while (received_.find(text) == std::string::npos && !ended_ && NowMs() < end) Read(50);
    return received_.find(text) != std::string::npos;
  }
  // Reads until the door's side closes the connection (true).
  bool WaitForHangUp(int timeoutMs = 5000) {
    long end = NowMs() + timeoutMs;
    while (!ended_ && NowMs() < end) Read(50);
    return ended_;
  }
  const std::string& Received() const { return received_; }

 private:
  void Read(int timeoutMs) {
    pollfd p = {fd_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return;
    char buf[4096];
    ssize_t n = read(fd_, buf, sizeof buf);
    if (n > 0) {
      received_.append(buf, static_cast<std::size_t>(n));
    } else {
      ended_ = true;
    }
  }
  int fd_ = -1;
  std::string received_;
  bool ended_ = false;
};

TEST(SystemdUnits, ATelnetCallerOnTheSocketLeavesAThoughtInTheStateFolder) {
  if (access(kActivate.c_str(), X_OK) != 0) GTEST_SKIP() << "systemd-socket-activate is not installed";
  const Unit socketUnit = ReadUnit(QUILLBOX_SYSTEMD_DIR "/quillbox.socket");
  const Unit service = ReadUnit(QUILLBOX_SYSTEMD_DIR "/quillbox@.service");
  // What the activator's --accept, --inetd and current folder stand in for.
  ASSERT_EQ(One(socketUnit, "Socket", "Accept"), "yes");
  ASSERT_EQ(One(service, "Service", "StandardInput"), "socket");
  ASSERT_EQ(One(service, "Service", "StandardOutput"), "socket");
  ASSERT_EQ(One(service, "Service", "StateDirectory"), "quillbox");
  ASSERT_EQ(One(service, "Service", "WorkingDirectory"), "/var/lib/quillbox");

  std::vector<std::string> command = Words(One(service, "Service", "ExecStart"));
  ASSERT_FALSE(command.empty());
  ASSERT_EQ(command[0], "/usr/bin/quillbox");
  command[0] = QUILLBOX_BINARY;
  // The caller's name as /N gives it.
  std::string name;
  for (const std::string& a : command) {
    if (a.rfind("/N:", 0) == 0) name = a.substr(3);
  }
  ASSERT_FALSE(name.empty()) << "the service gives no caller name";
  for (char& c : name) c = c == '_' ? ' ' : c;

  int port = FreeLoopbackPort();
  ASSERT_GT(port, 0);
  std::vector<std::string> args = {kActivate, "--listen=127.0.0.1:" + std::to_string(port), "--inetd", "--accept"};
  auto environment = service.at("Service").find("Environment");
  ASSERT_NE(environment, service.at("Service").end()) << "the service sets no environment";
  for (const std::string& setting : environment->second) {
    for (const std::string& entry : Words(setting)) args.push_back("--setenv=" + entry);
  }
  args.insert(args.end(), command.begin(), command.end());

  TempFolder state;  // /var/lib/quillbox
  Activator activator(state.path(), args);
  Caller caller;
  ASSERT_TRUE(caller.Connect(port, 5000));
  ASSERT_TRUE(caller.WaitFor(kQuestion)) << caller.Received();
  EXPECT_EQ(caller.Received().rfind("\xFF\xFB", 0), 0u) << "no telnet offer first";
  pid_t door = ChildOf(activator.Pid());
  ASSERT_GT(door, 0);
  WaitUntilDoorIdle(door);
  caller.Send("y");
  ASSERT_TRUE(caller.WaitFor(kEntry)) << caller.Received();
  WaitUntilDoorIdle(door);
  caller.Send("Hello from port " + std::to_string(port) + "\r\n");
  ASSERT_TRUE(caller.WaitFor("Hello from port " + std::to_string(port) + "\r\n")) << caller.Received();
  caller.Send("\r\n");
  ASSERT_TRUE(caller.WaitFor(kCommand)) << caller.Received();
  WaitUntilDoorIdle(door);
  caller.Send("s");
  ASSERT_TRUE(caller.WaitFor("Saving....\r\n")) << caller.Received();
  EXPECT_TRUE(caller.WaitForHangUp());
  EXPECT_EQ(state.Read("QUILLBOX.THT"),
            "A Word Of Wisdom From " + name + "\r\n \r\nHello from port " + std::to_string(port) + "\r\n");
}

}  // namespace
