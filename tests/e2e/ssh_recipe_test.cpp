// The manual's ssh recipe, tried whole: a real sshd on 127.0.0.1 with its
// own configuration, host key and port in a temporary folder, whose
// ForceCommand runs the door as a stdio door for a caller who logs in with
// a key; Debian's ssh client is the caller, on a terminal of the test's.
// Skipped when not root (the caller's user and sshd need it) or when
// openssh-server is not installed.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/e2e/bbs_door.h"
#include "tests/e2e/child_io.h"
#include "tests/e2e/loopback.h"
#include "tests/e2e/pty_session.h"
#include "tests/e2e/shared_host.h"
#include "tests/support/board_text.h"

namespace {

// The caller's Unix user: a shell (sshd runs ForceCommand through it) and
// no password; made once and left in place, as the node users are.
const char* const kCaller = "quillbox-ssh";

bool MakeCallerUser() {
  int lock = open("/tmp/quillbox-node-users.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock < 0 || flock(lock, LOCK_EX) != 0) return false;
  for (int attempt = 0; attempt < 20 && getpwnam(kCaller) == nullptr; ++attempt) {
    std::string command = std::string("useradd -M -s /bin/sh -p '*' ") + kCaller + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) usleep(200000);
  }
  close(lock);
  return getpwnam(kCaller) != nullptr;
}

bool Shell(const std::string& command) { return std::system(command.c_str()) == 0; }

// True once something accepts connections on the port.
bool Listening(int port, int timeoutMs) {
  for (long end = NowMs() + timeoutMs; NowMs() < end; usleep(20000)) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    bool up = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    if (up) return true;
  }
  return false;
}

TEST(SshRecipe, ACallerLogsInWithAKeyAndHasAWholeVisit) {
  if (geteuid() != 0) GTEST_SKIP() << "the caller's user and sshd need root";
  if (access("/usr/sbin/sshd", X_OK) != 0 || access("/usr/bin/ssh", X_OK) != 0) {
    GTEST_SKIP() << "openssh-server is not installed";
  }
  ASSERT_TRUE(MakeCallerUser());
  // The door folder is the caller's user's to write; the program a copy
  // that user may run.
  SharedFolder folder(true);
  ASSERT_EQ(chown(folder.path().c_str(), getpwnam(kCaller)->pw_uid, static_cast<gid_t>(-1)), 0);
  std::string top = folder.path().substr(0, folder.path().rfind('/'));
  std::string keys = top + "/keys";
  ASSERT_EQ(mkdir(keys.c_str(), 0700), 0);
  ASSERT_TRUE(Shell("ssh-keygen -q -t ed25519 -N '' -f " + keys + "/host_key"));
  ASSERT_TRUE(Shell("ssh-keygen -q -t ed25519 -N '' -f " + keys + "/caller_key"));
  ASSERT_TRUE(Shell("cp " + keys + "/caller_key.pub " + keys + "/authorized_keys && chmod 0644 " + keys +
                  "/authorized_keys && chmod 0711 " + keys));
  // sshd's privilege separation folder, which its service makes at boot.
  ASSERT_TRUE(Shell("mkdir -p /run/sshd && chmod 0755 /run/sshd"));
  int port = FreeLoopbackPort();
  ASSERT_GT(port, 0);
  // The recipe's lines, with the test's folder, program and port.
  std::string config = "Port " + std::to_string(port) +
                       "\nListenAddress 127.0.0.1\n"
                       "HostKey " + keys + "/host_key\n"
                       "PidFile none\n"
                       "UsePAM no\n"
                       "PasswordAuthentication no\n"
                       "KbdInteractiveAuthentication no\n"
                       "AuthorizedKeysFile " + keys + "/authorized_keys\n"
                       "StrictModes no\n"
                       "AllowUsers " + kCaller + "\n"
                       "Match User " + kCaller + "\n"
                       "    ForceCommand cd " + folder.path() + " && exec env DOOR_COM1=stdio " + folder.Program() +
                       " /C:1 /N:\"$USER\"\n"
                       "    AllowTcpForwarding no\n"
                       "    X11Forwarding no\n"
                       "    PermitTTY yes\n";
  WriteFile(keys + "/sshd_config", config);
  ASSERT_TRUE(Shell("/usr/sbin/sshd -t -f " + keys + "/sshd_config")) << config;

  Child sshd;
  sshd.pid = fork();
  if (sshd.pid == 0) {
    int log = open((keys + "/sshd.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (log >= 0) dup2(log, 2);
    execl("/usr/sbin/sshd", "/usr/sbin/sshd", "-D", "-e", "-f", (keys + "/sshd_config").c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_TRUE(Listening(port, 5000)) << ReadFile(keys + "/sshd.log");

  PtySession caller({folder.path(),
                     {"-tt", "-i", keys + "/caller_key", "-p", std::to_string(port), "-o", "BatchMode=yes", "-o",
                      "StrictHostKeyChecking=no", "-o", "UserKnownHostsFile=/dev/null", "-o", "LogLevel=ERROR",
                      std::string(kCaller) + "@127.0.0.1"},
                     {},
                     false,
                     "ssh"});
  ASSERT_TRUE(caller.WaitFor(kQuestion, 10000)) << caller.Screen() << ReadFile(keys + "/sshd.log");
  EXPECT_NE(caller.Screen().find("No Thought Found, Why Not Leave One?"), std::string::npos);
  ASSERT_TRUE(LeaveAThoughtAndSave(caller, folder.Program(), "over ssh")) << caller.Screen();
  EXPECT_EQ(caller.Wait(10000), 0) << caller.Screen();
  EXPECT_EQ(folder.Read("QUILLBOX.THT"), std::string("A Word Of Wisdom From ") + kCaller + "\r\n \r\nover ssh\r\n");
  KillChild(sshd);
}

}  // namespace
