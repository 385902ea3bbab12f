// A caller on a telnet connection the BBS passed open (DOOR_COM1=telnet:fd:N):
// the protocol is taken off what the caller sends and put on what the door
// sends; a plain socket (fd:N) keeps every byte. Then Debian's telnet
// client, through a listening socket, as a caller really connects.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "tests/e2e/bbs_door.h"
#include "tests/e2e/caller_line.h"
#include "tests/e2e/pty_session.h"
#include "tests/support/board_text.h"
#include "tests/support/folders.h"

namespace {

const std::string kName = "A Word Of Wisdom From Sysop\r\n \r\n";

std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

constexpr int IAC = 255, WILL = 251, WONT = 252, DO = 253, DONT = 254, SB = 250, SE = 240;
constexpr int BINARY = 0, ECHO_OPTION = 1, SGA = 3, TTYPE = 24, NAWS = 31;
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
  EXPECT_EQ(door.Wait(), 0);
  EXPECT_EQ(folder.Read("QUILLBOX.THT"), kName + "a\xFF" "b\r\n");
}

bool HaveTelnet() { return access("/usr/bin/telnet", X_OK) == 0; }

// A listening socket on 127.0.0.1; the port it got.
int Listen(int& port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 1) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return -1;
  }
  port = ntohs(address.sin_port);
  return fd;
}

TEST(RealTelnetClient, SeesTheDoorAndItsNegotiationNeverArrivesAsKeys) {
  if (!HaveTelnet()) GTEST_SKIP() << "telnet is not installed";
  TempFolder folder;
  int port = 0;
  int listening = Listen(port);
  ASSERT_GE(listening, 0);
  PtySession client({folder.path(), {"127.0.0.1", std::to_string(port)}, {}, false, "telnet"});
  pollfd p = {listening, POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 5000), 1);
  // As a BBS hands the connection on: open, inherited, as telnet:fd:N.
  int connection = accept4(listening, nullptr, nullptr, 0);
  ASSERT_GE(connection, 0);
  close(listening);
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

}  // namespace
