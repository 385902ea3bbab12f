// The DOS file services over names that a DOS disk never holds: FIFOs,
// devices, sockets and links. Only regular files open, at once; a create
// never makes a link's missing target.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "door/common/file_probes.h"
#include "platform/dos.h"
#include "tests/support/test_host.h"

namespace {

enum Kind { Fifo, LinkToDevZero, LinkToFolder, Socket };

void Make(const std::string& path, Kind kind) {
  if (kind == Fifo) {
    ASSERT_EQ(mkfifo(path.c_str(), 0666), 0);
  } else if (kind == LinkToDevZero) {
    ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0);
  } else if (kind == LinkToFolder) {
    ASSERT_EQ(symlink("/tmp", path.c_str()), 0);
  } else {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(fd);
  }
}

// Every way to open the name fails as access denied and none of them waits
// (a FIFO with no writer would block an open for ever).
TEST(DosSpecialFiles, OnlyRegularFilesOpen) {
  for (Kind kind : {Fifo, LinkToDevZero, LinkToFolder, Socket}) {
    TestHostInstall();
    TempFolder folder;
    Make(folder.path() + "/THING.DAT", kind);
    DosHandle h = -1;
    EXPECT_EQ(DosOpen("THING.DAT", DosReadOnly, h), DosAccessDenied) << kind;
    EXPECT_EQ(DosOpen("THING.DAT", DosReadWrite, h), DosAccessDenied) << kind;
    EXPECT_EQ(DosCreate("THING.DAT", h), DosAccessDenied) << kind;
    EXPECT_EQ(DosCreateNew("THING.DAT", h), DosFileExistsError) << kind;
    DosTextFile text;
    EXPECT_EQ(DosTextOpen(text, "THING.DAT", DosLinesEndAtCr), DosAccessDenied) << kind;
    EXPECT_FALSE(DoorFileExists("THING.DAT")) << kind;
    EXPECT_FALSE(DoorPathValid("THING.DAT")) << kind;
    EXPECT_EQ(h, -1);
  }
}

// A link that leads nowhere: no create makes its target, and the link
// stays. A link to a file is followed as the file itself.
TEST(DosSpecialFiles, CreatesDoNotFollowALinkToNothing) {
  TestHostInstall();
  TempFolder folder;
  mkdir("elsewhere", 0755);
  ASSERT_EQ(symlink("elsewhere/TARGET.DAT", "LINK.DAT"), 0);
  DosHandle h = -1;
  EXPECT_EQ(DosCreate("LINK.DAT", h), DosAccessDenied);
  EXPECT_EQ(DosCreateNew("LINK.DAT", h), DosFileExistsError);
  EXPECT_FALSE(DoorPathValid("LINK.DAT"));
  EXPECT_FALSE(folder.Exists("elsewhere/TARGET.DAT"));
  struct stat st;
  EXPECT_EQ(lstat("LINK.DAT", &st), 0);

  folder.Write("elsewhere/TARGET.DAT", "old text");
  ASSERT_EQ(DosCreate("LINK.DAT", h), DosOk);
  EXPECT_EQ(DosWrite(h, "new", 3), DosOk);
  EXPECT_EQ(DosClose(h), DosOk);
  EXPECT_EQ(folder.Read("elsewhere/TARGET.DAT"), "new");
  EXPECT_TRUE(DoorPathValid("LINK.DAT"));
  EXPECT_EQ(lstat("LINK.DAT", &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

}  // namespace
