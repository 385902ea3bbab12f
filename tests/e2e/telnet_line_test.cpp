// A caller on a telnet connection the BBS passed open (DOOR_COM1=telnet:fd:N):
// the protocol is taken off what the caller sends and put on what the door
// sends; a plain socket (fd:N) keeps every byte. Then Debian's telnet
// client, through a listening socket, as a caller really connects, and
// behind inetutils telnetd running the door as a stdio door.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "tests/e2e/bbs_door.h"
#include "tests/e2e/caller_line.h"
#include "tests/e2e/loopback.h"
#include "tests/e2e/pty_session.h"
#include "tests/e2e/shared_host.h"
#include "tests/e2e/telnet_bytes.h"
#include "tests/support/board_text.h"
#include "tests/support/folders.h"

namespace {

const std::string kName = "A Word Of Wisdom From Sysop\r\n \r\n";

const std::string kOffer = Bytes({IAC, WILL, ECHO_OPTION, IAC, WILL, SGA, IAC, WILL, BINARY});

// The telnet commands in what the caller received (IAC IAC is data).
std::string Commands(const std::string& received) {
  std::string commands;
  for (std::size_t i = 0; i < received.size(); ++i) {
    if (received[i] != '\xFF') continue;
    if (i + 1 < received.size() && received[i + 1] == '\xFF') {
      ++i;
      continue;
    }
    commands += received.substr(i, 3);
    i += 2;
  }
  return commands;
}

TEST(TelnetLine, NegotiationIsAnsweredAndNeverTyped) {
  TempFolder folder;
  folder.Write("QUILLBOX.THT", "x\xFFy\r\n");
  CallerLine caller(CallerLine::TelnetSocket);
  PtySession door({folder.path(), {"/C:1"}, {caller.DoorEnv()}, false});
  caller.DoorStarted();
  ASSERT_TRUE(caller.WaitFor(kQuestion)) << caller.Received();
  EXPECT_EQ(caller.Received().substr(0, kOffer.size()), kOffer);
  EXPECT_NE(caller.Received().find("\r\nx\xFF\xFFy\r\n"), std::string::npos);  // 255 doubled
  // The client's answers to the offer, its own requests, a window size.
  caller.Send(Bytes({IAC, DO, ECHO_OPTION, IAC, DO, SGA, IAC, DO, BINARY, IAC, WILL, NAWS, IAC, SB, NAWS, 0, 80,
                     0, 24, IAC, SE, IAC, DO, TTYPE, IAC, WILL, SGA}));
  const std::string replies = Bytes({IAC, DONT, NAWS, IAC, WONT, TTYPE, IAC, DO, SGA});
  ASSERT_TRUE(caller.WaitFor(replies)) << Commands(caller.Received()).size();
  WaitUntilDoorIdle(door.Pid());
  caller.Send("y");
  ASSERT_TRUE(caller.WaitFor(kEntry));
  WaitUntilDoorIdle(door.Pid());
  caller.Send(Bytes({'a', IAC, IAC, 'b', 13, 0}));
  ASSERT_TRUE(caller.WaitFor("a\xFF\xFF" "b\r\n")) << caller.Received();
  caller.Send("\r\n");  // CR LF: one Enter, the blank line
  ASSERT_TRUE(caller.WaitFor(kCommand));
  WaitUntilDoorIdle(door.Pid());
  caller.Send("s");
  EXPECT_TRUE(caller.WaitForHangUp());  // the door's way out waits for its line to take the last bytes
  EXPECT_EQ(door.Wait(), 0);
  EXPECT_EQ(folder.Read("QUILLBOX.THT"), kName + "a\xFF" "b\r\n");
  // Nothing else was said: every answer that confirms a state went
  // unanswered.
  EXPECT_EQ(Commands(caller.Received()), kOffer + replies);
}

TEST(PlainSocketLine, KeepsEveryByte) {
  TempFolder folder;
  folder.Write("QUILLBOX.THT", "x\xFFy\r\n");
  CallerLine caller(CallerLine::Socket);
  PtySession door({folder.path(), {"/C:1"}, {caller.DoorEnv()}, false});
  caller.DoorStarted();
  ASSERT_TRUE(caller.WaitFor(kQuestion)) << caller.Received();
  EXPECT_EQ(caller.Received().substr(0, 2), "\r\n");  // no offer first
  EXPECT_NE(caller.Received().find("\r\nx\xFFy\r\n"), std::string::npos);
  WaitUntilDoorIdle(door.Pid());
  caller.Send("y");
  ASSERT_TRUE(caller.WaitFor(kEntry));
  WaitUntilDoorIdle(door.Pid());
  caller.Send(Bytes({'a', IAC, 'b', 13}));
  ASSERT_TRUE(caller.WaitFor("a\xFF" "b\r\n")) << caller.Received();
  caller.Send("\r");
  ASSERT_TRUE(caller.WaitFor(kCommand));
  WaitUntilDoorIdle(door.Pid());
  caller.Send("s");
  EXPECT_TRUE(caller.WaitForHangUp());  // the door's way out waits for its line to take the last bytes
  EXPECT_EQ(door.Wait(), 0);
  EXPECT_EQ(folder.Read("QUILLBOX.THT"), kName + "a\xFF" "b\r\n");
}

bool HaveTelnet() { return access("/usr/bin/telnet", X_OK) == 0; }

TEST(RealTelnetClient, SeesTheDoorAndItsNegotiationNeverArrivesAsKeys) {
  if (!HaveTelnet()) GTEST_SKIP() << "telnet is not installed";
  TempFolder folder;
  int port = 0;
  int listening = ListenOnLoopback(port);
  ASSERT_GE(listening, 0);
  PtySession client({folder.path(), {"127.0.0.1", std::to_string(port)}, {}, false, "telnet"});
  // As a BBS hands the connection on: open, inherited, as telnet:fd:N.
  int connection = AcceptOnce(listening);
  ASSERT_GE(connection, 0);
  PtySession door(
      {folder.path(), {"/C:1"}, {"DOOR_COM1=telnet:fd:" + std::to_string(connection)}, false});
  close(connection);
  ASSERT_TRUE(client.WaitFor(kQuestion)) << client.Screen();
  EXPECT_NE(client.Screen().find(kTitle), std::string::npos);
  WaitUntilDoorIdle(door.Pid());
  client.Type("y");
  ASSERT_TRUE(client.WaitFor(kEntry)) << client.Screen();
  WaitUntilDoorIdle(door.Pid());
  client.Type("hi there\r");  // the client sends Enter as CR NUL
  ASSERT_TRUE(client.WaitFor("hi there\r\n")) << client.Screen();
  client.Type("\r");
  ASSERT_TRUE(client.WaitFor(kCommand)) << client.Screen();
  WaitUntilDoorIdle(door.Pid());
  client.Type("s");
  EXPECT_EQ(door.Wait(), 0);
  EXPECT_EQ(folder.Read("QUILLBOX.THT"), kName + "hi there\r\n");
  EXPECT_EQ(door.Screen().find('\xFF'), std::string::npos);  // nothing of telnet in the mirror
  EXPECT_TRUE(client.WaitFor("Connection closed by foreign host.")) << client.Screen();
  client.Wait();
}

bool HaveTelnetd() { return access("/usr/sbin/telnetd", X_OK) == 0; }

// A program the test starts with a connection as its standard input and
// output, as inetd starts a server.
Child StartOnConnection(const DoorOptions& options, int connection) {
  Child child;
  child.pid = fork();
  if (child.pid == 0) {
    dup2(connection, 0);
    dup2(connection, 1);
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, 2);
    ExecDoor(options);
  }
  return child;
}

// inetutils telnetd runs the door as its login program (-E), on a pty, and
// ends the connection as soon as the door ends, with what it had not read
// from the pty yet lost. The door's way out waits until telnetd has read
// everything. Here telnetd is held (SIGSTOP) while the sysop's F10 sends the
// door's last words and the door goes, and let go again: the caller still
// gets them, every time. Without the wait telnetd finds its child gone first.
TEST(RealTelnetd, TheDoorsLastWordsReachTheCaller) {
  if (!HaveTelnet() || !HaveTelnetd()) GTEST_SKIP() << "telnet or inetutils-telnetd is not installed";
  const std::string last = "Please standby as control returns to the BBS.";
  for (int run = 1; run <= 10; ++run) {
    TempFolder folder;
    SpareTerminal console;
    folder.Write("door", "#!/bin/sh\ncd '" + folder.path() + "' && exec env DOOR_COM1=stdio DOOR_CONSOLE=" +
                             console.Path() + " TERM=xterm " + QUILLBOX_BINARY + " /C:1\n");
    ASSERT_EQ(chmod((folder.path() + "/door").c_str(), 0755), 0);
    int port = 0;
    int listening = ListenOnLoopback(port);
    ASSERT_GE(listening, 0);
    PtySession client({folder.path(), {"127.0.0.1", std::to_string(port)}, {}, false, "telnet"});
    int connection = AcceptOnce(listening);
    ASSERT_GE(connection, 0);
    Child telnetd = StartOnConnection({folder.path(), {"-h", "-E", folder.path() + "/door"}, {}, false,
                                       "/usr/sbin/telnetd"},
                                      connection);
    close(connection);
    ASSERT_TRUE(client.WaitFor(kQuestion)) << "run " << run << ": " << client.Screen();
    pid_t door = ChildOf(telnetd.pid);
    ASSERT_GT(door, 0);
    WaitUntilDoorIdle(door);
    kill(telnetd.pid, SIGSTOP);
    console.Type("\x1b[21~");  // F10 on xterm
    EXPECT_TRUE(console.WaitFor(last)) << console.Screen();
    WaitUntilDoorIdle(door);  // gone, or waiting for telnetd to read the pty
    kill(telnetd.pid, SIGCONT);
    EXPECT_TRUE(client.WaitFor(last)) << "run " << run << ": " << client.Screen();
    EXPECT_TRUE(client.WaitFor("Connection closed by foreign host.")) << client.Screen();
    client.Wait();
    WaitForExit(telnetd, 5000, [](int ms) { usleep(static_cast<useconds_t>(ms) * 1000); });
  }
}

// The manual's telnetd recipe: inetd hands the connection to telnetd -E,
// whose program is a script that enters the door folder and runs the door
// as a stdio door under a user of its own. A whole visit, from Debian's
// telnet client.
TEST(RealTelnetd, TheRecipeGivesAWholeVisit) {
  if (!HaveTelnet() || !HaveTelnetd()) GTEST_SKIP() << "telnet or inetutils-telnetd is not installed";
  if (geteuid() != 0 || !NodesCanRun()) GTEST_SKIP() << "the door's own user can only be made by root";
  SharedFolder folder(true);
  std::string script = folder.path() + "/../quillbox-telnet";
  WriteFile(script, "#!/bin/sh\ncd " + folder.path() +
                        " || exit 1\nexec setpriv --reuid=quillbox-node1 --regid=quillbox-node1 --init-groups "
                        "env DOOR_COM1=stdio " + folder.Program() + " /C:1 /N:Guest\n");
  ASSERT_EQ(chmod(script.c_str(), 0755), 0);
  int port = 0;
  int listening = ListenOnLoopback(port);
  ASSERT_GE(listening, 0);
  PtySession client({folder.path(), {"127.0.0.1", std::to_string(port)}, {}, false, "telnet"});
  int connection = AcceptOnce(listening);
  ASSERT_GE(connection, 0);
  Child telnetd = StartOnConnection({folder.path(), {"-h", "-E", script}, {}, false, "/usr/sbin/telnetd"}, connection);
  close(connection);
  ASSERT_TRUE(client.WaitFor(kQuestion)) << client.Screen();
  ASSERT_TRUE(LeaveAThoughtAndSave(client, folder.Program(), "by telnetd")) << client.Screen();
  EXPECT_TRUE(client.WaitFor("Saving...")) << client.Screen();
  EXPECT_TRUE(client.WaitFor("Connection closed by foreign host.")) << client.Screen();
  client.Wait();
  WaitForExit(telnetd, 5000, [](int ms) { usleep(static_cast<useconds_t>(ms) * 1000); });
  EXPECT_EQ(folder.Read("QUILLBOX.THT"), "A Word Of Wisdom From Guest\r\n \r\nby telnetd\r\n");
  struct stat st;
  ASSERT_EQ(stat(folder.At("QUILLBOX.THT").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, NodeUid(1));
}

// The manual's inetd recipe: one line of inetd.conf runs the door as its
// own user in its folder, on the telnet connection (telnet:stdio). Here
// openbsd-inetd with a configuration of the test's, on a port of
// 127.0.0.1, and a node user standing in for the one adduser makes.
TEST(Inetd, TheRecipesLineGivesAWholeVisit) {
  if (!HaveTelnet() || access("/usr/sbin/inetd", X_OK) != 0) GTEST_SKIP() << "telnet or openbsd-inetd is not installed";
  if (geteuid() != 0 || !NodesCanRun()) GTEST_SKIP() << "the door's own user can only be made by root";
  SharedFolder folder(true);
  int port = FreeLoopbackPort();
  ASSERT_GT(port, 0);
  std::string config = folder.path() + "/../inetd.conf";
  WriteFile(config, "127.0.0.1:" + std::to_string(port) +
                        " stream tcp nowait quillbox-node1 /usr/bin/env env -C " + folder.path() +
                        " DOOR_COM1=telnet:stdio " + folder.Program() + " /C:1 /N:Guest\n");
  Child inetd;
  inetd.pid = fork();
  if (inetd.pid == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    execl("/usr/sbin/inetd", "inetd", "-d", config.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // Listening once the kernel's table shows the port in LISTEN (0A); a
  // connection to find out would start a door of its own.
  char local[32];
  std::snprintf(local, sizeof local, "0100007F:%04X", static_cast<unsigned>(port));
  bool up = false;
  for (long end = NowMs() + 5000; !up && NowMs() < end; usleep(20000)) {
    std::ifstream table("/proc/net/tcp");
    std::string slot, address, remote, state;
    std::string rest;
    std::getline(table, rest);
    while (!up && table >> slot >> address >> remote >> state) {
      up = address == local && state == "0A";
      std::getline(table, rest);
    }
  }
  ASSERT_TRUE(up);
  PtySession client({folder.path(), {"127.0.0.1", std::to_string(port)}, {}, false, "telnet"});
  ASSERT_TRUE(client.WaitFor(kQuestion)) << client.Screen();
  ASSERT_TRUE(LeaveAThoughtAndSave(client, folder.Program(), "by inetd")) << client.Screen();
  EXPECT_TRUE(client.WaitFor("Connection closed by foreign host.")) << client.Screen();
  client.Wait();
  KillChild(inetd);
  EXPECT_EQ(folder.Read("QUILLBOX.THT"), "A Word Of Wisdom From Guest\r\n \r\nby inetd\r\n");
}

// The manual's socket-activation recipe for a sysop who watches: run in
// the sysop's terminal, systemd-socket-activate gives each connection a
// door whose local screen and keys are that terminal (DOOR_CONSOLE), so
// the visit shows there and F10 works.
TEST(SocketActivation, TheSysopWatchesInTheTerminalThatStartedIt) {
  if (!HaveTelnet() || access("/usr/bin/systemd-socket-activate", X_OK) != 0) {
    GTEST_SKIP() << "telnet or systemd-socket-activate is not installed";
  }
  TempFolder folder;
  int port = FreeLoopbackPort();
  ASSERT_GT(port, 0);
  std::string command = "exec systemd-socket-activate -l 127.0.0.1:" + std::to_string(port) +
                        " --inetd -a -E DOOR_COM1=telnet:stdio -E DOOR_CONSOLE=$(tty) " + QUILLBOX_BINARY + " /C:1";
  PtySession sysop({folder.path(), {"-c", command}, {}, false, "sh"});
  ASSERT_TRUE(sysop.WaitFor("Listening on")) << sysop.Screen();
  PtySession client({folder.path(), {"127.0.0.1", std::to_string(port)}, {}, false, "telnet"});
  ASSERT_TRUE(client.WaitFor(kQuestion)) << client.Screen();
  ASSERT_TRUE(sysop.WaitFor(kQuestion)) << sysop.Screen();
  pid_t door = ChildOf(sysop.Pid());  // systemd-socket-activate forks one for each connection
  ASSERT_GT(door, 0);
  WaitUntilDoorIdle(door);
  sysop.Type("\x1b[21~");  // F10 on xterm
  EXPECT_TRUE(client.WaitFor("Please standby as control returns to the BBS.")) << client.Screen();
  EXPECT_TRUE(client.WaitFor("Connection closed by foreign host.")) << client.Screen();
  client.Wait();
  ::kill(sysop.Pid(), SIGTERM);
  sysop.Wait();
}

}  // namespace
