// The system log as a sysop reads it: the door run as a stdio door under
// forkpty(), in a mount namespace of its own whose /dev/log is a datagram
// socket the test holds, as syslog(3) finds journald's or rsyslog's. A
// visit's line and a start-up error's line reach the socket; nothing of
// either reaches the caller's line. Skipped where no mount namespace can be
// made (not root, or a container that forbids it).
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/e2e/bbs_door.h"
#include "tests/support/board_text.h"
#include "tests/support/folders.h"

namespace {

// Run by sh in the new namespace: /dev becomes a tmpfs holding the few
// devices a door uses, bound from the old one, and the test's socket as
// /dev/log; then the door.
const char* const kPrivateDev = R"(old=$1; log=$2; shift 2
mount --rbind /dev "$old" || exit 99
mount -t tmpfs -o mode=0755 quillbox-dev /dev || exit 99
for n in null zero full random urandom tty; do
  : > /dev/$n && mount --bind "$old/$n" /dev/$n || exit 99
done
mkdir /dev/pts && mount --rbind "$old/pts" /dev/pts && ln -s pts/ptmx /dev/ptmx || exit 99
: > /dev/log && mount --bind "$log" /dev/log || exit 99
exec "$@")";

class PrivateLog {
 public:
  PrivateLog() {
    socket_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string path = folder_.path() + "/log";
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    if (socket_ < 0 || bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return;
    if (mkdir((folder_.path() + "/dev").c_str(), 0755) != 0) return;
    // The namespace can be made and set up here: a run of `true` in it.
    std::string probe = "unshare -m sh -c '" + std::string(kPrivateDev) + "' sh " + folder_.path() + "/dev " + path +
                        " true";
    usable_ = geteuid() == 0 && std::system(probe.c_str()) == 0;
  }
  ~PrivateLog() {
    if (socket_ >= 0) close(socket_);
  }
  bool Usable() const { return usable_; }

  // The door `args` run in the namespace, as a stdio door with no console.
  BbsDoorOptions Door(const std::string& folder, const std::vector<std::string>& args) const {
    BbsDoorOptions options{folder, {"-m", "sh", "-c", kPrivateDev, "sh", folder_.path() + "/dev",
                                    folder_.path() + "/log", QUILLBOX_BINARY},
                           {"DOOR_COM1=stdio"}, false, "unshare"};
    options.args.insert(options.args.end(), args.begin(), args.end());
    return options;
  }

  // The next line the socket takes within timeoutMs; empty when none comes.
  std::string Next(int timeoutMs = 5000) {
    pollfd p = {socket_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) != 1) return "";
    char bytes[2048];
    ssize_t n = recv(socket_, bytes, sizeof bytes, 0);
    return n > 0 ? std::string(bytes, static_cast<std::size_t>(n)) : "";
  }

 private:
  TempFolder folder_;
  int socket_ = -1;
  bool usable_ = false;
};

// <facility * 8 + severity>, the date, "quillbox[pid]: ", the text.
bool Logged(const std::string& line, int priority, pid_t pid, const std::string& text) {
  std::string head = "<";
  head += std::to_string(priority);
  head += ">";
  std::string tail = " quillbox[";
  tail += std::to_string(pid);
  tail += "]: ";
  tail += text;
  return line.compare(0, head.size(), head) == 0 && line.size() >= tail.size() &&
         line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
}

constexpr int kDaemonInfo = 3 * 8 + 6;
constexpr int kDaemonError = 3 * 8 + 3;

TEST(SystemLog, AVisitsLineReachesTheLogAndNothingOfItTheCaller) {
  PrivateLog log;
  if (!log.Usable()) GTEST_SKIP() << "no mount namespace of the test's own can be made here";
  TempFolder folder;
  folder.Write("QUILLBOX.THT", "A Word Of Wisdom From Sysop\r\n \r\nhello\r\n");
  // e acute in code page 437: the log has it in UTF-8.
  BbsDoor door(log.Door(folder.path(), {"/C:1", "/N:Ren\x82_Roe"}));
  ASSERT_TRUE(door.WaitFor(kQuestion)) << door.Received();
  door.WaitUntilIdle();
  door.Send("n");
  EXPECT_EQ(door.Wait(), 0);
  std::string line = log.Next();
  EXPECT_TRUE(Logged(line, kDaemonInfo, door.Pid(),
                     "node -, caller \"Ren\xC3\xA9 Roe\", line stdio: saw the thought, left no thought"))
      << line;
  EXPECT_EQ(log.Next(200), "");
  EXPECT_EQ(door.Received().find("node -"), std::string::npos) << door.Received();
  EXPECT_EQ(door.Received().find("quillbox"), std::string::npos) << door.Received();
}

// A stdio door has no local screen: the report shows nowhere, so the log
// is where the sysop finds it. Standard error is the caller's pty here, and
// gets nothing either.
TEST(SystemLog, AStartUpErrorReachesTheLogAndNothingOfItTheCaller) {
  PrivateLog log;
  if (!log.Usable()) GTEST_SKIP() << "no mount namespace of the test's own can be made here";
  TempFolder folder;
  BbsDoor door(log.Door(folder.path(), {"/Q", "/Q"}));
  EXPECT_EQ(door.Wait(), 0);
  std::string line = log.Next();
  EXPECT_TRUE(Logged(line, kDaemonError, door.Pid(), "start-up error 7: Duplicate directives.")) << line;
  EXPECT_EQ(log.Next(200), "");
  EXPECT_EQ(door.Received(), "");
  EXPECT_NE(folder.Read("QUILLBOX.ERR").find("Duplicate directives."), std::string::npos);
}

// Standard error that is not the caller's line (the BBS's own log, a
// terminal) gets a start-up error of a door without a local screen; the
// journal (systemd's JOURNAL_STREAM names it) has it from the system log
// already, and gets it once. Neither needs a namespace.
TEST(StartUpErrorAside, GoesToStandardErrorWhenThatIsNotTheCallersLine) {
  for (bool journal : {false, true}) {
    TempFolder folder;
    folder.Write("STDERR.TXT", "");
    struct stat st;
    ASSERT_EQ(stat((folder.path() + "/STDERR.TXT").c_str(), &st), 0);
    std::vector<std::string> env = {"DOOR_COM1=stdio"};
    if (journal) env.push_back("JOURNAL_STREAM=" + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino));
    BbsDoor door({folder.path(), {"-c", "exec \"$0\" \"$@\" 2>>STDERR.TXT", QUILLBOX_BINARY, "/Q", "/Q"}, env,
                  false, "sh"});
    EXPECT_EQ(door.Wait(), 0);
    EXPECT_EQ(folder.Read("STDERR.TXT"), journal ? "" : "QUILLBOX: start-up error 7: Duplicate directives.\n");
    EXPECT_EQ(door.Received(), "");
  }
}

}  // namespace
