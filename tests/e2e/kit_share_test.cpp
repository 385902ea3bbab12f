// What a door on the kit shares with the BBS's other nodes and with the
// BBS itself, as tests/doors/kit_share_door shows it: a file changed by
// UpdateFile (the file's mode kept, a lock another process holds waited
// for a bounded time, SIGTERM still ending the door, files that are not to
// be read or written left alone), the door log (stamped lines, a caller's
// text made safe, four nodes logging at once), and DOOR32.SYS as BBS
// software on Linux writes it and hands the door the caller's socket.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/bbs_door.h"
#include "tests/e2e/caller_line.h"
#include "tests/e2e/pty_session.h"
#include "tests/e2e/shared_host.h"
#include "tests/support/door_sys.h"
#include "tests/support/drop_file_test.h"
#include "tests/support/folders.h"

namespace {

DoorOptions ShareDoor(const std::string& folder, const std::string& show, std::vector<std::string> switches = {},
                      std::vector<std::string> env = {}) {
  switches.insert(switches.begin(), "/+" + show);
  return {folder, switches, env, false, KIT_SHARE_DOOR_BINARY};
}

// Runs the show locally as Jane Doe, up to its last key: what the door
// said of it, its line that starts with `said`.
std::string RunShow(const TempFolder& folder, const std::string& show, const std::string& said) {
  PtySession door(ShareDoor(folder.path(), show, {"/N:Jane_Doe"}));
  bool asked = door.WaitFor("press a key");
  door.Type("q");
  EXPECT_EQ(door.Wait(), 0);
  if (!asked) return "no end: " + door.Screen();
  std::size_t at = door.Screen().find(said);
  if (at == std::string::npos) return "nothing of " + said + ": " + door.Screen();
  return door.Screen().substr(at, door.Screen().find('\r', at) - at);
}

// Another process's write lock on all of the file, held while the object lives.
class HeldLock {
 public:
  explicit HeldLock(const std::string& path) : fd_(open(path.c_str(), O_RDWR | O_CREAT, 0664)) {
    struct flock region {};
    region.l_type = F_WRLCK;
    region.l_whence = SEEK_SET;
    locked_ = fd_ >= 0 && fcntl(fd_, F_SETLK, &region) == 0;
  }
  ~HeldLock() {
    if (fd_ >= 0) close(fd_);
  }
  bool locked() const { return locked_; }

 private:
  int fd_;
  bool locked_ = false;
};

// ------------------------------------------------------------ UpdateFile

TEST(UpdateFile, AddsToTheFileKeepingItsModeAndLeavesOnlyTheLockFileBeside) {
  TempFolder folder;
  folder.Write("SHARED.TXT", "the first line\n");
  ASSERT_EQ(chmod((folder.path() + "/SHARED.TXT").c_str(), 0640), 0);
  struct stat before {};
  ASSERT_EQ(stat((folder.path() + "/SHARED.TXT").c_str(), &before), 0);

  EXPECT_EQ(RunShow(folder, "update", "update "), "update done");
  EXPECT_EQ(folder.Read("SHARED.TXT"), "the first line\na line from Jane Doe\n");
  struct stat after {};
  ASSERT_EQ(stat((folder.path() + "/SHARED.TXT").c_str(), &after), 0);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_NE(after.st_ino, before.st_ino);  // a new file took the name: readers saw one or the other
  EXPECT_EQ(folder.Files(), (std::vector<std::string>{"SHARED.TXT", "SHARED.TXT.LCK"}));

  // A change that leaves the file as it is writes nothing; with no file
  // there, none is made.
  TempFolder empty;
  EXPECT_EQ(RunShow(empty, "look", "look "), "look done size=0");
  EXPECT_FALSE(empty.Exists("SHARED.TXT"));
}

// What UpdateFile must not read or write: it fails, and the file is as it was.
TEST(UpdateFile, FailsAndLeavesTheFileOnWhatItMayNotTouch) {
  struct {
    const char* name;
    const char* show;
    std::string content;  // empty: a FIFO stands there
  } cases[] = {
      {"a file past 1 MiB", "update", std::string(1048577, 'x')},
      {"a change past 1 MiB", "grow", "small\n"},
      {"a FIFO", "update", ""},
      {"an update inside another", "nested", "kept\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    if (c.content.empty()) {
      ASSERT_EQ(mkfifo((folder.path() + "/SHARED.TXT").c_str(), 0666), 0);
    } else {
      folder.Write("SHARED.TXT", c.content);
    }
    std::string said = RunShow(folder, c.show, std::string(c.show) == "nested" ? "outer " : "");
    if (std::string(c.show) == "nested") {
      // The outer update is made; the inner one, which would let the outer's lock go, is not.
      EXPECT_EQ(said, "outer done, inner failed");
      EXPECT_EQ(folder.Read("SHARED.TXT"), "kept\nouter\n");
      EXPECT_FALSE(folder.Exists("OTHER.TXT"));
      continue;
    }
    EXPECT_NE(said.find(" failed"), std::string::npos) << said;
    if (c.content.empty()) {
      struct stat st {};
      ASSERT_EQ(lstat((folder.path() + "/SHARED.TXT").c_str(), &st), 0);
      EXPECT_TRUE(S_ISFIFO(st.st_mode));
    } else {
      EXPECT_EQ(folder.Read("SHARED.TXT"), c.content);
    }
    for (const std::string& name : folder.Files()) EXPECT_TRUE(name.rfind("SHARED.TXT", 0) == 0) << name;
    EXPECT_LE(folder.Files().size(), 2u);
  }
}

// Another node holds the lock: the update waits about three seconds, then
// fails with the file as it was; a SIGTERM ends a door that waits.
TEST(UpdateFile, ALockHeldElsewhereIsWaitedForBoundedAndSigtermStillEndsTheDoor) {
  TempFolder folder;
  folder.Write("SHARED.TXT", "as it was\n");
  HeldLock held(folder.path() + "/SHARED.TXT.LCK");
  ASSERT_TRUE(held.locked());

  long started = NowMs();
  EXPECT_EQ(RunShow(folder, "update", "update "), "update failed");
  long took = NowMs() - started;
  EXPECT_GE(took, 2500);
  EXPECT_LT(took, 10000);
  EXPECT_EQ(folder.Read("SHARED.TXT"), "as it was\n");

  PtySession door(ShareDoor(folder.path(), "update", {"/N:Jane_Doe"}));
  usleep(500000);
  EXPECT_EQ(door.Screen().find("update "), std::string::npos) << "the door did not wait";
  long signalled = NowMs();
  kill(door.Pid(), SIGTERM);
  EXPECT_EQ(door.Wait(), 128 + SIGTERM);
  EXPECT_LT(NowMs() - signalled, 2000);
  EXPECT_EQ(folder.Read("SHARED.TXT"), "as it was\n");
  EXPECT_EQ(folder.Files(), (std::vector<std::string>{"SHARED.TXT", "SHARED.TXT.LCK"}));
}

// ------------------------------------------------------------ the door log

const std::regex kLogLine(R"((\d{4}-\d\d-\d\d \d\d:\d\d:\d\d) KITSHARE node (\d+): ([^\r\n]*)\r\n)");

TEST(DoorLog, ALineIsStampedWithTheNodeAndTheCallersTextCannotForgeOne) {
  TempFolder folder;
  folder.Write("node/DOOR.SYS", DoorSysLines({{1, "COM0:"}, {2, "0"}, {4, "3"}, {10, "JANE DOE"}, {15, "30"},
                                                {19, "45"}, {20, "GR"}, {21, "24"}}));
  PtySession door(ShareDoor(folder.path(), "log", {"/S:" + folder.path() + "/node"}));
  ASSERT_TRUE(door.WaitFor("press a key")) << door.Screen();
  door.Type("q");
  EXPECT_EQ(door.Wait(), 0);
  EXPECT_NE(door.Screen().find("log done"), std::string::npos);

  std::string log = folder.Read("KITSHARE.LOG");
  std::smatch line;
  ASSERT_TRUE(std::regex_match(log, line, kLogLine)) << log;  // one line, whole
  EXPECT_EQ(line[2], "3");
  EXPECT_EQ(line[3], "said [2J2026-01-01 00:00:00 KITSHARE node 9: forged end");

  // Another log file the door names.
  EXPECT_EQ(RunShow(folder, "logfile", "log "), "log done");
  std::string other = folder.Read("OTHER.LOG");
  ASSERT_TRUE(std::regex_match(other, line, kLogLine)) << other;
  EXPECT_EQ(line[2], "0");  // no drop file: no node
  EXPECT_EQ(line[3], "elsewhere");
  EXPECT_EQ(folder.Read("KITSHARE.LOG"), log);
}

// Four nodes log at once into one file, as two users of one group when
// root can make them: every line is there, whole, and the log stays one
// the group can write.
TEST(DoorLog, FourNodesLoggingAtOnceLoseAndTearNoLine) {
  constexpr int kNodes = 4, kLines = 300;
  bool asUsers = geteuid() == 0 && NodesCanRun();
  SharedFolder folder(asUsers, KIT_SHARE_DOOR_BINARY);
  std::vector<std::unique_ptr<PtySession>> doors;
  for (int node = 1; node <= kNodes; ++node) {
    std::vector<std::string> wrapper;
    if (asUsers) wrapper = AsNode(2 - node % 2);
    doors.push_back(std::make_unique<PtySession>(
        PtyOptions{folder.path(), {"/+logs:" + std::to_string(kLines), "/N:Node_" + std::to_string(node)}, {}, false,
                   folder.Program()},
        wrapper));
  }
  for (auto& door : doors) {
    EXPECT_TRUE(door->WaitFor("logged, 0 failed", 20000)) << door->Screen();
    door->Type("q");
    EXPECT_EQ(door->Wait(), 0);
  }
  std::string log = folder.Read("KITSHARE.LOG");
  std::set<std::string> seen;
  auto begin = std::sregex_iterator(log.begin(), log.end(), kLogLine);
  std::size_t covered = 0;
  for (auto it = begin; it != std::sregex_iterator(); ++it) {
    EXPECT_EQ(static_cast<std::size_t>(it->position()), covered) << "torn at " << covered;
    covered = static_cast<std::size_t>(it->position() + it->length());
    seen.insert((*it)[3]);
  }
  EXPECT_EQ(covered, log.size());
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(kNodes * kLines));
  EXPECT_EQ(seen.count("Node 4 line 300"), 1u);
  if (asUsers) {
    struct stat st {};
    ASSERT_EQ(stat(folder.At("KITSHARE.LOG").c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, NodeGroupId());
    EXPECT_NE(st.st_mode & S_IWGRP, 0u);
  }
}

// ------------------------------------------------------------- DOOR32.SYS

// The caller line the show prints, up to its CR.
std::string CallerShown(const std::string& received) {
  std::size_t at = received.find("name=");
  if (at == std::string::npos) return "nothing shown: " + received;
  return received.substr(at, received.find('\r', at) - at);
}

// The descriptor number in a CallerLine's DOOR_COM1 entry ("...fd:7").
std::string DescriptorOf(const CallerLine& caller) {
  std::string env = caller.DoorEnv();
  return env.substr(env.rfind(':') + 1);
}

// The files Talisman wrote (LF only, the last line without one): the path
// as the door's only argument, as Linux BBS software starts a DOOR32.SYS
// door, the caller on the telnet socket DOOR_COM1 names.
TEST(Door32, TheFilesLinuxBbsSoftwareWritesGiveTheCaller) {
  struct {
    const char* fixture;
    std::string shown;
  } cases[] = {
      {"greenm01-ec2game/door32.sys",
       "name=Mason Green|known=1|real=Mason Green|alias=Zzzzrrr|node=0|level=100|baud=38400|local=0|ansi=1|"
       "bbs=Talisman v0.37-dev|user=1|minutes=50"},
      {"robbiew-godoors/door32.sys",
       "name=Robbie Whiting|known=1|real=Robbie Whiting|alias=aLPHA|node=1|level=100|baud=38400|local=0|ansi=1|"
       "bbs=Talisman v0.37-dev|user=1|minutes=50"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    TempFolder folder;
    std::string path = folder.path() + "/node/door32.sys";
    ASSERT_TRUE(CopyDropFileFixture(c.fixture, path));
    CallerLine caller(CallerLine::TelnetSocket);
    PtySession door({folder.path(), {path}, {caller.DoorEnv()}, false, KIT_SHARE_DOOR_BINARY});
    caller.DoorStarted();
    ASSERT_TRUE(caller.WaitFor("press a key")) << caller.Received() << door.Screen();
    EXPECT_EQ(CallerShown(caller.Received()), c.shown);
    caller.Send("q");
    EXPECT_EQ(door.Wait(), 0);
  }
}

// A DOOR32.SYS of the BBS's own making, by the door's switch (the file or
// its folder), for each comm type: telnet and serial on the descriptor the
// file names, with no DOOR_COM1 at all, and a local caller.
TEST(Door32, TheCommHandleIsTheCallersLine) {
  TempFolder folder;
  CallerLine caller(CallerLine::TelnetSocket);
  std::string handle = DescriptorOf(caller);
  // As Mystic writes it: CR LF, a record number, the emulation ANSI.
  folder.Write("node/DOOR32.SYS", "2\r\n" + handle + "\r\n115200\r\nMystic BBS v1.12 A48\r\n17\r\nJane Doe\r\n"
                                  "Night Owl\r\n30\r\n25\r\n1\r\n2\r\n");
  PtySession door({folder.path(), {"/T:" + folder.path() + "/node"}, {}, false, KIT_SHARE_DOOR_BINARY});
  caller.DoorStarted();
  ASSERT_TRUE(caller.WaitFor("press a key")) << caller.Received() << door.Screen();
  EXPECT_EQ(CallerShown(caller.Received()),
            "name=Jane Doe|known=1|real=Jane Doe|alias=Night Owl|node=2|level=30|baud=115200|local=0|ansi=1|"
            "bbs=Mystic BBS v1.12 A48|user=17|minutes=23");
  caller.Send(std::string("\xff\xf1q", 3));  // a telnet NOP, then the key: the line speaks telnet
  EXPECT_EQ(door.Wait(), 0);

  // Serial: the port the BBS opened is the line (a socket stands in for
  // the tty here: the line takes either).
  CallerLine serial(CallerLine::Socket);
  handle = DescriptorOf(serial);
  folder.Write("door32.sys", "1\n" + handle + "\n19200\nENiGMA 1/2 v0.0.14\n3\n\nSam\n10\n60\n0\n4\n");
  PtySession onSerial({folder.path(), {"/T:" + folder.path() + "/door32.sys"}, {}, false, KIT_SHARE_DOOR_BINARY});
  serial.DoorStarted();
  ASSERT_TRUE(serial.WaitFor("press a key")) << serial.Received() << onSerial.Screen();
  // No real name: the handle names the caller. ASCII: no ANSI.
  EXPECT_EQ(CallerShown(serial.Received()),
            "name=Sam|known=1|real=|alias=Sam|node=4|level=10|baud=19200|local=0|ansi=0|bbs=ENiGMA 1/2 v0.0.14|user=3|"
            "minutes=50");
  serial.Send("q");
  EXPECT_EQ(onSerial.Wait(), 0);

  // Local: the sysop at the keyboard.
  folder.Write("local/door32.sys", "0\n0\n0\nSynchronet 3.19\n1\nSysop Sam\nSam\n99\n9\n1\n1\n");
  PtySession local({folder.path(), {folder.path() + "/local/door32.sys"}, {}, false, KIT_SHARE_DOOR_BINARY});
  ASSERT_TRUE(local.WaitFor("press a key")) << local.Screen();
  EXPECT_EQ(CallerShown(local.Screen()),
            "name=Sysop Sam|known=1|real=Sysop Sam|alias=Sam|node=1|level=99|baud=0|local=1|ansi=1|bbs=Synchronet 3.19|"
            "user=1|minutes=8");
  local.Type("q");
  EXPECT_EQ(local.Wait(), 0);
}

// A file someone else could have written: a comm type that is none is an
// error in the drop file; overlong and control-laden fields are cut and
// cleaned; a handle of nine digits is no descriptor, so the line is left
// to DOOR_COM1 and its default.
TEST(Door32, HostileFieldsAreBounded) {
  TempFolder folder;
  folder.Write("door32.sys", "7\n5\n0\nX\n1\nA\nB\n1\n30\n1\n1\n");
  PtySession bad({folder.path(), {folder.path() + "/door32.sys"}, {}, false, KIT_SHARE_DOOR_BINARY});
  EXPECT_TRUE(bad.WaitFor("Error in")) << bad.Screen();
  EXPECT_EQ(bad.Wait(), 0);
  EXPECT_NE(folder.Read("KITSHARE.ERR").find("door32.sys"), std::string::npos);
  // The path of a file that is not there (its first letter the door's switch's).
  PtySession missing({folder.path(), {folder.path() + "/t/door32.sys"}, {}, false, KIT_SHARE_DOOR_BINARY});
  EXPECT_TRUE(missing.WaitFor("Unable to find " + folder.path() + "/t/door32.sys")) << missing.Screen();
  EXPECT_EQ(missing.Wait(), 0);

  CallerLine caller(CallerLine::Socket);
  std::string longName(300, 'N');
  folder.Write("door32.sys", "2\n123456789\n99999999999\n" + std::string(300, 'B') + "\n-5\n\x1b[2J" + longName +
                                 "\n\x07\n99999999999\n99999999999\n9\n99999999999\n");
  PtySession door({folder.path(), {folder.path() + "/door32.sys"}, {caller.DoorEnv()}, false, KIT_SHARE_DOOR_BINARY});
  caller.DoorStarted();
  ASSERT_TRUE(caller.WaitFor("press a key")) << caller.Received() << door.Screen();
  std::string shown = CallerShown(caller.Received());
  EXPECT_NE(shown.find("name=[2J" + std::string(36, 'N') + "|"), std::string::npos) << shown;
  EXPECT_NE(shown.find("|alias=|"), std::string::npos) << shown;
  EXPECT_NE(shown.find("|bbs=" + std::string(39, 'B') + "|"), std::string::npos) << shown;
  EXPECT_EQ(caller.Received().find('\x07'), std::string::npos);
  caller.Send("q");
  EXPECT_EQ(door.Wait(), 0);
}

}  // namespace
