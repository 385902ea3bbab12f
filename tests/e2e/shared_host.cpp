/*
 * Prepares a machine for doors run by several Unix users: it makes the accounts, lays out a
 * temporary folder they can share, and reads files and error logs back. NodeUsersReady has to
 * succeed before the ids, AsNode or a folder made for nodes are used, since these rely on the
 * accounts it makes. A SharedFolder owns its whole tree under /tmp and removes it when destroyed.
 */
#include "tests/e2e/shared_host.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

const char* const kNodeUsers[] = {"quillbox-node1", "quillbox-node2"};

// Looks only at the group's member list, where -G puts a user; one who has the group just as
// primary group is not found there.
bool InGroup(const char* user, const char* group) {
  struct group* g = getgrnam(group);
  if (g == nullptr) return false;
  for (char** m = g->gr_mem; *m != nullptr; ++m) {
    if (std::string(*m) == user) return true;
  }
  return false;
}

bool Run(const std::string& command) { return std::system(command.c_str()) == 0; }

// Makes the group and the users when they are missing. Tests run side by
// side, so the work is done under a lock, and each step is tried again
// while another tool holds the password files.
bool MakeNodeUsers() {
  int lock = open("/tmp/quillbox-node-users.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock < 0 || flock(lock, LOCK_EX) != 0) return false;
  bool ready = false;
  // Each pass does only what is still missing, then checks by lookup instead of by exit codes.
  // Twenty passes with 0.2 s after a failed one give up after about 4 s of pauses.
  for (int attempt = 0; attempt < 20 && !ready; ++attempt) {
    if (getgrnam(kNodeGroup) == nullptr) Run(std::string("groupadd -f ") + kNodeGroup);
    ready = getgrnam(kNodeGroup) != nullptr;
    for (const char* user : kNodeUsers) {
      if (getpwnam(user) == nullptr) {
        // The user's own group, made with it or left from an earlier run.
        std::string own = getgrnam(user) != nullptr ? std::string("-g ") + user : "-U";
        Run("useradd -M -s /usr/sbin/nologin " + own + " -G " + kNodeGroup + " " + user);
      } else if (!InGroup(user, kNodeGroup)) {
        Run(std::string("usermod -a -G ") + kNodeGroup + " " + user);
      }
      ready = ready && getpwnam(user) != nullptr && InGroup(user, kNodeGroup);
    }
    if (!ready) usleep(200000);
  }
  // Closing the descriptor releases the flock, and the next test process then finds the accounts
  // made.
  close(lock);
  return ready;
}

}  // namespace

bool NodeUsersReady() {
  if (geteuid() != 0) return false;
  // Made once per process; a failure is remembered too and not tried again.
  static const bool ready = MakeNodeUsers();
  return ready;
}

// Node 1 is index 0. A missing user gives -1, which chown and setresuid take as "leave unchanged",
// so the accounts must exist first.
uid_t NodeUid(int node) {
  struct passwd* p = getpwnam(kNodeUsers[node - 1]);
  return p != nullptr ? p->pw_uid : static_cast<uid_t>(-1);
}

gid_t NodeGroupId() {
  struct group* g = getgrnam(kNodeGroup);
  return g != nullptr ? g->gr_gid : static_cast<gid_t>(-1);
}

// The door's command follows these words: sh takes its first word as $0 and the rest as $@, so
// quoted arguments stay whole. Both execs keep the pid, so the session's child becomes the door
// itself.
std::vector<std::string> AsNode(int node) {
  std::string user = kNodeUsers[node - 1];
  return {"sh", "-c",
          "umask 022 && exec setpriv --reuid=" + user + " --regid=" + user +
              " --init-groups -- \"$0\" \"$@\""};
}

bool NodesCanRun() {
  return NodeUsersReady() && std::system("command -v setpriv >/dev/null 2>&1") == 0;
}

// The user id goes last: once root is given up, the process may no longer change its groups.
bool BecomeNode(int node) {
  gid_t group = NodeGroupId();
  uid_t user = NodeUid(node);
  return setgroups(0, nullptr) == 0 && setresgid(group, group, group) == 0 && setresuid(user, user, user) == 0;
}

SharedFolder::SharedFolder(bool forNodes, const std::string& program) {
  char pattern[] = "/tmp/quillbox-shared-XXXXXX";
  const char* made = mkdtemp(pattern);
  if (made == nullptr) std::abort();
  top_ = made;
  path_ = top_ + "/door";
  std::string built = program.empty() ? std::string(QUILLBOX_BINARY) : program;
  program_ = built;
  if (mkdir(path_.c_str(), 0755) != 0) std::abort();
  if (!forNodes) return;
  // The top stays root's: the nodes may pass through it, not write in it.
  if (chmod(top_.c_str(), 0755) != 0) std::abort();
  // mkdir's mode is cut by the umask, chmod's is not. The setgid bit gives new files the folder's
  // group, whichever node makes them.
  if (chown(path_.c_str(), 0, NodeGroupId()) != 0 || chmod(path_.c_str(), 02775) != 0) std::abort();
  program_ = top_ + "/" + std::filesystem::path(built).filename().string();
  std::filesystem::copy_file(built, program_);
  if (chmod(program_.c_str(), 0755) != 0) std::abort();
}

SharedFolder::~SharedFolder() {
  std::string command = "rm -rf '" + top_ + "'";
  if (std::system(command.c_str()) != 0) std::abort();
}

void SharedFolder::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(At(name), std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string SharedFolder::Read(const std::string& name) const {
  std::ifstream in(At(name), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool IsLink(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool Present(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

namespace {

const std::string kRecordTail = "ERROR 7\r\nDuplicate directives.\r\n\r\n";
const std::regex kFirstLine(
    "Abnormal termination of program at[0-9]{1,2}:[0-9]{1,2}:[0-9]{1,2}  [0-9]{1,2}/[0-9]{1,2}/[0-9]{4}\\.");

}  // namespace

// Walks the log from record to record. Two whole records with "xyz" between them give whole = 2
// and torn = {"xyz"}: the line starting at "xyz" fails the match, and the search finds the next
// record three bytes on.
LogCount CountRecords(const std::string& log) {
  LogCount count;
  std::size_t at = 0;
  while (at < log.size()) {
    std::size_t lineEnd = log.find("\r\n", at);
    // The tail is compared only after a line end was found, so lineEnd + 2 is at most the log's
    // size and compare cannot throw.
    bool whole = lineEnd != std::string::npos &&
                 std::regex_match(log.substr(at, lineEnd - at), kFirstLine) &&
                 log.compare(lineEnd + 2, kRecordTail.size(), kRecordTail) == 0;
    if (whole) {
      ++count.whole;
      at = lineEnd + 2 + kRecordTail.size();
      continue;
    }
    // Skip to the next record's start, keeping what lay in between.
    std::size_t next = log.find("Abnormal termination", at + 1);
    // The search began at at + 1, so a damaged record is not found again as its own successor, and
    // each pass moves forward.
    if (next == std::string::npos) next = log.size();
    count.torn.push_back(log.substr(at, next - at));
    at = next;
  }
  return count;
}
