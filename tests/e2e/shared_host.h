// A Linux host shared by several nodes, set up for real: a folder under /tmp
// that the tests fill with files, FIFOs and links as a sysop's machine may
// hold them, and two node users in one group, as sysops run their nodes.
#pragma once

#include "tests/support/folders.h"

#include <sys/types.h>

#include <string>
#include <vector>

// The node users and their group, made once (the names are fixed, so
// every test and every run shares them; they are left in place).
inline constexpr const char* kNodeGroup = "quillbox-nodes";
// True when the users are there: only root can make them.
bool NodeUsersReady();
uid_t NodeUid(int node);  // node 1 or 2
gid_t NodeGroupId();
// The command a door runs under to run as that node: its user, its own
// group and the shared one, and the umask 022 most systems give.
std::vector<std::string> AsNode(int node);
// True when doors can run as the node users: they are there and so is
// setpriv.
bool NodesCanRun();
// Makes this process (a child the test forked) node `node`'s user, with
// the node group as its group; false when that fails.
bool BecomeNode(int node);

class SharedFolder {
 public:
  // forNodes: the folder belongs to the node group, setgid, mode 2775 (as
  // a sysop shares a door folder), and the program is a copy that every
  // user may run wherever the build lies. program: the door to run, when
  // it is not build/quillbox.
  explicit SharedFolder(bool forNodes = false, const std::string& program = "");
  ~SharedFolder();
  SharedFolder(const SharedFolder&) = delete;
  SharedFolder& operator=(const SharedFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string At(const std::string& name) const { return path_ + "/" + name; }
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;
  // The program the doors run.
  const std::string& Program() const { return program_; }

 private:
  std::string top_;      // removed at the end
  std::string path_;     // the door folder inside it
  std::string program_;
};

// True when the name is a symbolic link (not followed).
bool IsLink(const std::string& path);
// True when anything at all has the name (a link is not followed).
bool Present(const std::string& path);

// An error log read as a run of four-line records of code 7 (duplicate
// directives): the whole records, and whatever stands where a whole one
// should.
struct LogCount {
  int whole = 0;
  std::vector<std::string> torn;
};
LogCount CountRecords(const std::string& log);
