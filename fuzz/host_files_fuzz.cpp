// The DOS file services on the real host backend, in the scratch folder,
// among things planted there: symbolic links (to files and names inside,
// to itself, to a file, a folder and missing names outside, through "..",
// to a device), hard links, FIFOs and folders. The input is a list of
// operations, each an opcode byte and its arguments: plant something, or
// call a service (open, create, create-new, create-like, follow links,
// find, read, write, seek, size, cut, lock, close, erase, rename, read as
// text) on names from a small pool or spelt by the input. A name is one
// component, in the scratch folder or in a folder of it, "shared", that
// another user owns: the sysop's door folder shared by nodes. A path with
// more separators reaches wherever the sysop points it, by design.
//
// Links have owners when the process may give them one (root may): the
// process's own user, the door's; the sysop, who owns "shared"; or a
// stranger, who owns no folder. A link is followed only when the door's
// user owns it or the owner of the folder it sits in does; any other is a
// name that is not there. So the sysop's links are followed in "shared"
// and not in the scratch folder, a stranger's never. A stranger's links
// alone may lead to a writable file and a writable folder outside, which
// must never change; the door's user's and the sysop's may lead to a
// writable file outside of their own, which may.
//
// Checked after every operation: nothing outside the scratch folder has
// changed (a folder beside it with a read-only file and a folder in it,
// and the stranger's writable file and folder); the scratch folder and
// "shared" gained or lost only the names the operation may make or remove;
// no service blocks (a FIFO is never opened to wait: libFuzzer's time-out
// catches it); and the results hold together: a handle is a regular file
// and the one the name stands for, reads give what was written, sizes and
// positions agree, create-new fails exactly when the name is taken, a
// search finds every regular file that matches and no other, links are
// followed as the rule says and no further than 40 of them, a link not
// followed is never opened through and a new file takes its own place.
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/text.h"
#include "fuzz/fuzz_support.h"
#include "platform/dos.h"

namespace {

// ------------------------------------------------------------ the outside

// A folder beside the scratch folder, made once: the files and folders
// that links planted inside lead to. The canary is read-only, so no service
// may write it even through a link it follows; the guarded file and folder
// are writable, and only a stranger's links lead there; the sysop's file is
// writable, and the door's user's and the sysop's links may lead there.
std::string outside;
const char* const kMine = "/mine";  // the one outside file that may change

// The owners a link is given, when the process may give them.
constexpr uid_t kSysop = 65534;     // owns "shared"
constexpr uid_t kStranger = 65533;  // owns no folder
const char* const kShared = "shared";

struct Entry {
  mode_t mode;
  off_t size;
  ino_t ino;
  time_t mtime;
  long mtimeNanos;
  std::string data;  // a file's bytes, a link's target
  bool operator==(const Entry&) const = default;
};
std::map<std::string, Entry> outsideWas;

std::string ReadAll(int fd) {
  std::string data;
  char buffer[4096];
  off_t at = 0;
  for (;;) {
    ssize_t n = pread(fd, buffer, sizeof buffer, at);
    if (n < 0) FuzzFinding("cannot read a file back");
    if (n == 0) return data;
    data.append(buffer, static_cast<std::size_t>(n));
    at += n;
  }
}

std::map<std::string, Entry>* listing = nullptr;

int Record(const char* path, const struct stat* st, int, struct FTW*) {
  if (path == outside + kMine) return 0;
  Entry e{st->st_mode, st->st_size, st->st_ino, st->st_mtim.tv_sec, st->st_mtim.tv_nsec, {}};
  if (S_ISREG(st->st_mode)) {
    int fd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) FuzzFinding("cannot open an outside file");
    e.data = ReadAll(fd);
    close(fd);
  } else if (S_ISLNK(st->st_mode)) {
    char target[4096];
    ssize_t n = readlink(path, target, sizeof target);
    if (n >= 0) e.data.assign(target, static_cast<std::size_t>(n));
  }
  (*listing)[path] = e;
  return 0;
}

std::map<std::string, Entry> Outside() {
  std::map<std::string, Entry> now;
  listing = &now;
  nftw(outside.c_str(), Record, 16, FTW_PHYS);
  return now;
}

void WriteFile(const std::string& path, const char* text, mode_t mode) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0 || write(fd, text, std::strlen(text)) < 0 || fchmod(fd, mode) != 0 || close(fd) != 0) {
    FuzzFinding("cannot make the outside folder");
  }
}

void MakeOutside() {
  outside = FuzzTempFolder("outside-");
  WriteFile(outside + "/canary", "canary: no door writes this\n", 0444);
  if (mkdir((outside + "/folder").c_str(), 0755) != 0) FuzzFinding("cannot make the outside folder");
  WriteFile(outside + "/folder/inner", "inner\n", 0644);
  WriteFile(outside + "/guarded", "guarded: writable, and no door writes this\n", 0666);
  if (mkdir((outside + "/guarded-folder").c_str(), 0777) != 0 || chmod((outside + "/guarded-folder").c_str(), 0777) != 0) {
    FuzzFinding("cannot make the outside folder");
  }
  WriteFile(outside + "/guarded-folder/file", "guarded too\n", 0666);
  WriteFile(outside + kMine, "the sysop's own\n", 0666);
  outsideWas = Outside();
}

// The shared folder, made for each input: the sysop's when the process may
// give it away.
void MakeShared() {
  if (mkdir(kShared, 02775) != 0) FuzzFinding("cannot make the shared folder");
  if (geteuid() == 0 && chown(kShared, kSysop, kSysop) != 0) FuzzFinding("cannot give the shared folder away");
}

// ------------------------------------------------------------ the inside

// The names of a folder, each after prefix.
void List(const char* folder, const std::string& prefix, std::set<std::string>& names) {
  DIR* d = opendir(folder);
  if (d == nullptr) FuzzFinding("cannot read the scratch folder");
  while (dirent* e = readdir(d)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.insert(prefix + e->d_name);
  }
  closedir(d);
}

// The scratch folder's names, and the shared folder's while it is one.
std::set<std::string> Inside() {
  std::set<std::string> names;
  List(".", "", names);
  struct stat st;
  if (lstat(kShared, &st) == 0 && S_ISDIR(st.st_mode)) List(kShared, std::string(kShared) + "/", names);
  return names;
}

// ------------------------------------------------------------ the input

struct Reader {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  bool More() const { return at < size; }
  std::uint8_t Byte() { return at < size ? data[at++] : 0; }
  std::string Bytes(std::size_t n) {
    std::string s;
    while (n-- > 0 && More()) s += static_cast<char>(Byte());
    return s;
  }
};

const char* const kNames[] = {"QUILLBOX.THT",        "quillbox.tht", "QUILLBOX.ERR", "BADWORDS.DAT",
                              "QB000001.TMP",        "link",         "fifo",         "a",
                              "shared/QUILLBOX.THT", "shared/link",  "shared/a"};
const char* const kPatterns[] = {"*", "*.*", "QB??????.TMP", "?", "*a*", "QUILLBOX.*"};

// One component: no separator, no drive, not "." or "..", and not the
// shared folder's name (the folder stays where it is).
std::string OneComponent(std::string name) {
  for (char& c : name) {
    if (c == '\0' || c == '/' || c == '\\' || c == ':') c = '_';
  }
  if (name.empty() || name == "." || name == ".." || strcasecmp(name.c_str(), kShared) == 0) name = "_" + name;
  return name;
}

std::string Name(Reader& in) {
  std::uint8_t b = in.Byte();
  if (b < 0xF0) return kNames[b % (sizeof kNames / sizeof kNames[0])];
  return OneComponent(in.Bytes(in.Byte() % 16 + 1));
}

std::string Pattern(Reader& in) {
  std::uint8_t b = in.Byte();
  if (b < 0x80) return kPatterns[b % (sizeof kPatterns / sizeof kPatterns[0])];
  return Name(in);
}

std::string HostPath(const std::string& name) {
  char path[4096];
  if (!DosHostPath(name, path, sizeof path)) FuzzFinding("a short name maps to no host path");
  return path;
}

// ------------------------------------------------------------ the model

using FileKey = std::pair<dev_t, ino_t>;

struct Slot {
  bool open = false;
  DosHandle handle = -1;
  bool writable = false;
  FileKey key{};
  std::uint64_t position = 0;
};
constexpr int kSlots = 8;
Slot slots[kSlots];
std::map<FileKey, std::string> contents;  // the bytes of every file a slot holds

FileKey KeyOf(const struct stat& st) { return {st.st_dev, st.st_ino}; }

void Release(int i) {
  if (DosClose(slots[i].handle) != DosOk) FuzzFinding("a close failed");
  slots[i].open = false;
  for (const Slot& s : slots) {
    if (s.open && s.key == slots[i].key) return;
  }
  contents.erase(slots[i].key);
}

// A new handle in a free slot (the first is closed when none is free).
// empty: the file was just made or cut.
void Keep(DosHandle handle, bool writable, bool empty) {
  struct stat st;
  if (fstat(handle, &st) != 0 || !S_ISREG(st.st_mode)) FuzzFinding("a handle that is no regular file");
  if (empty && st.st_size != 0) FuzzFinding("a new or replaced file that is not empty");
  int free = -1;
  for (int i = 0; i < kSlots && free < 0; ++i) {
    if (!slots[i].open) free = i;
  }
  if (free < 0) {
    Release(0);
    free = 0;
  }
  FileKey key = KeyOf(st);
  bool held = false;
  for (const Slot& s : slots) held = held || (s.open && s.key == key);
  if (empty) {
    contents[key].clear();
  } else if (!held) {
    contents[key] = ReadAll(handle);
  }
  slots[free] = Slot{true, handle, writable, key, 0};
}

Slot* SlotFor(Reader& in, int& index) {
  index = in.Byte() % kSlots;
  return slots[index].open ? &slots[index] : nullptr;
}

// Every file a slot holds has the bytes the model has.
void CheckHeldFiles(bool bytesToo) {
  for (const Slot& s : slots) {
    if (!s.open) continue;
    struct stat st;
    if (fstat(s.handle, &st) != 0) FuzzFinding("a held handle went bad");
    const std::string& want = contents[s.key];
    if (static_cast<std::uint64_t>(st.st_size) != want.size()) FuzzFinding("a file's size changed behind its handles");
    if (bytesToo && ReadAll(s.handle) != want) FuzzFinding("a file's bytes are not what was written");
  }
}

bool Lstat(const std::string& path, struct stat& st) { return lstat(path.c_str(), &st) == 0; }
bool Stat(const std::string& path, struct stat& st) { return stat(path.c_str(), &st) == 0; }

// The file a name stands for is the one the handle holds.
void CheckStandsFor(const std::string& path, DosHandle handle) {
  struct stat named, held;
  if (!Stat(path, named) || fstat(handle, &held) != 0 || KeyOf(named) != KeyOf(held)) {
    FuzzFinding("the handle is not of the file the name stands for");
  }
}

// A DOS wildcard name, "?" one character, "*" any run, case not counted.
bool Matches(std::string_view pattern, std::string_view name) {
  if (pattern.empty()) return name.empty();
  if (pattern[0] == '*') {
    for (std::size_t skip = 0; skip <= name.size(); ++skip) {
      if (Matches(pattern.substr(1), name.substr(skip))) return true;
    }
    return false;
  }
  if (name.empty()) return false;
  if (pattern[0] != '?' && UpperCase(pattern[0]) != UpperCase(name[0])) return false;
  return Matches(pattern.substr(1), name.substr(1));
}

// ------------------------------------------------------------ planting

// Where a planted link leads. The writable files and folders outside are
// for a stranger's links (guarded) or for the others (the sysop's file).
std::string LinkTarget(Reader& in, const std::string& name, char* scratch, bool stranger) {
  std::uint8_t kind = in.Byte();
  switch (kind % 13) {
    case 10: return stranger ? outside + "/guarded" : outside + kMine;
    case 11: return stranger ? outside + "/guarded-folder" : "../" + name;
    case 12: return stranger ? outside + "/guarded-folder/" + (kind % 2 == 0 ? "file" : "new") : "shared/" + Name(in);
    case 0: return Name(in);
    case 1: return name;
    case 2: return outside + "/canary";
    case 3: return outside + "/folder";
    case 4: return outside + "/missing";
    case 5: return outside + "/folder/missing";
    case 6: return "../" + outside.substr(outside.rfind('/') + 1) + "/canary";
    case 7: return "/dev/null";
    case 8: return "./" + Name(in);
    default: return std::string(scratch) + "/" + Name(in);
  }
}

void Plant(std::uint8_t what, Reader& in) {
  std::string name = Name(in);
  switch (what) {
    case 0: {
      std::uint8_t flags = in.Byte();
      std::string bytes = in.Bytes(in.Byte());
      int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
      if (fd < 0) return;
      if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) FuzzFinding("cannot plant a file");
      if ((flags & 1) != 0 && fchmod(fd, 0444) != 0) FuzzFinding("cannot plant a file");
      close(fd);
      return;
    }
    case 1: {
      char scratch[4096];
      if (getcwd(scratch, sizeof scratch) == nullptr) FuzzFinding("cannot read the current folder");
      // The door's user's link, the sysop's, or a stranger's: another
      // node's user who may write the folder.
      std::uint8_t owner = geteuid() == 0 ? in.Byte() % 4 : 0;
      uid_t uid = owner == 1 ? kSysop : owner == 2 ? kStranger : geteuid();
      std::string target = LinkTarget(in, name, scratch, uid == kStranger);
      if (symlink(target.c_str(), name.c_str()) != 0) return;
      if (uid != geteuid() && lchown(name.c_str(), uid, uid) != 0) FuzzFinding("cannot give a link away");
      return;
    }
    case 2: mkfifo(name.c_str(), 0666); return;
    case 3: mkdir(name.c_str(), 0755); return;
    default: {
      std::uint8_t kind = in.Byte();
      std::string target = kind % 2 == 0 ? outside + "/canary" : Name(in);
      linkat(AT_FDCWD, target.c_str(), AT_FDCWD, name.c_str(), 0);
      return;
    }
  }
}

// ------------------------------------------------------------ services

// Where the links from path lead by the rule: each link, judged where it
// sits, is followed when the door's user or its folder's owner owns it,
// a relative one from its own folder, 40 of them at the most.
struct Chain {
  int hops = 0;          // links followed
  bool stopped = false;  // at a link not followed: it stands for itself
  bool loop = false;     // at a 41st link
  std::string end;       // the name the chain ends at
};
Chain Follow(std::string path) {
  Chain c;
  struct stat st;
  while (Lstat(path, st) && S_ISLNK(st.st_mode)) {
    std::size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    struct stat holder;
    if (st.st_uid != geteuid() && !(Stat(folder, holder) && holder.st_uid == st.st_uid)) {
      c.stopped = true;
      break;
    }
    if (c.hops == 40) {
      c.loop = true;
      break;
    }
    char target[4096];
    ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
    if (n <= 0) break;
    std::string next(target, static_cast<std::size_t>(n));
    path = next[0] == '/' ? next : path.substr(0, slash == std::string::npos ? 0 : slash + 1) + next;
    ++c.hops;
  }
  c.end = path;
  return c;
}

// Where the chain ends is a regular file that may be opened.
bool LeadsToFile(const Chain& chain) {
  struct stat st;
  return !chain.stopped && !chain.loop && Lstat(chain.end, st) && S_ISREG(st.st_mode);
}

void Find(Reader& in) {
  std::string pattern = Pattern(in);
  std::size_t stopAfter = in.Byte();  // 0: to the end
  // A pattern in the shared folder: the names found are that folder's.
  std::string folder;
  std::string wildcard = pattern;
  if (std::size_t slash = pattern.rfind('/'); slash != std::string::npos) {
    folder = HostPath(pattern.substr(0, slash)) + "/";
    wildcard = pattern.substr(slash + 1);
  }
  DosFindRecord found;
  std::multiset<std::string> names;
  DosError result = DosFindFirst(pattern, found);
  while (result == DosOk) {
    std::string name = folder + std::string(found.name.View());
    struct stat st;
    if (!Lstat(name, st) || !S_ISREG(st.st_mode)) FuzzFinding("a search found what is no regular file");
    if (static_cast<std::uint64_t>(st.st_size) != found.size) FuzzFinding("a search gave the wrong size");
    if (!Matches(wildcard, found.name.View())) FuzzFinding("a search found a name that does not match");
    names.insert(name);
    if (names.size() == stopAfter) {
      DosFindClose(found);
      return;
    }
    if (names.size() > 4096) FuzzFinding("a search without end");
    result = DosFindNext(found);
  }
  if (result != DosNoMoreFiles) FuzzFinding("a search of the scratch folder failed");
  std::multiset<std::string> want;
  std::set<std::string> listed;
  List(folder.empty() ? "." : folder.c_str(), folder, listed);
  for (const std::string& name : listed) {
    struct stat st;
    if (Lstat(name, st) && S_ISREG(st.st_mode) && Matches(wildcard, std::string_view(name).substr(folder.size()))) {
      want.insert(name);
    }
  }
  if (names != want) FuzzFinding("a search missed a file or found one twice");
}

void TextRead(Reader& in) {
  std::string name = Name(in);
  DosLineEnds ends = in.Byte() % 2 == 0 ? DosLinesEndAtCr : DosLinesEndAtLf;
  DosTextFile file;
  Chain chain = Follow(HostPath(name));
  if (DosTextOpen(file, name, ends) != DosOk) return;
  if (chain.stopped || chain.loop) FuzzFinding("a text file read through a link not followed");
  struct stat st;
  if (fstat(file.handle, &st) != 0 || !S_ISREG(st.st_mode)) FuzzFinding("a text file that is no regular file");
  for (off_t lines = 0; !DosTextEof(file); ++lines) {
    if (lines > st.st_size + 1) FuzzFinding("more lines than bytes");
    Text255 line;
    DosTextReadLine(file, line);
    FuzzCheckText(line, "a text line over its capacity");
  }
  if (DosTextClose(file) != DosOk) FuzzFinding("a text file did not close");
}

// One operation; the names it may make and remove in the scratch folder.
void Operate(Reader& in, std::set<std::string>& mayMake, std::set<std::string>& mayRemove) {
  std::uint8_t op = in.Byte() % 21;
  int index = 0;
  DosHandle handle = -1;
  struct stat before, after;
  switch (op) {
    case 0: case 1: case 2: case 3: case 4: {
      // The name is read again by Plant: peek at it through a copy.
      Reader peek = in;
      mayMake.insert(Name(peek));
      Plant(op, in);
      return;
    }
    case 5: {  // open
      std::string name = Name(in);
      bool writable = in.Byte() % 2 == 1;
      std::string path = HostPath(name);
      Chain chain = Follow(path);
      DosError result = DosOpen(name, writable ? DosReadWrite : DosReadOnly, handle);
      if (result != DosOk) {
        if (LeadsToFile(chain) && !writable) FuzzFinding("a file the links lead to would not open for reading");
        return;
      }
      if (chain.stopped) FuzzFinding("a file opened through a link not followed");
      if (chain.loop) FuzzFinding("a file opened through more than 40 links");
      if (!Stat(path, after) || !S_ISREG(after.st_mode)) FuzzFinding("an open of what is no regular file");
      if (writable && (after.st_mode & 0222) == 0) FuzzFinding("a read-only file opened for writing");
      CheckStandsFor(path, handle);
      Keep(handle, writable, false);
      return;
    }
    case 6: {  // create
      std::string name = Name(in);
      std::string path = HostPath(name);
      Chain chain = Follow(path);
      mayMake.insert(path);
      if (DosCreate(name, handle) != DosOk) return;
      Keep(handle, true, true);
      CheckStandsFor(path, handle);
      // A link not followed is replaced by the new file; what it led to
      // is untouched (the outside's check).
      if (chain.stopped) CheckStandsFor(chain.end, handle);
      if (chain.loop) FuzzFinding("a file made through more than 40 links");
      return;
    }
    case 7: case 8: {  // create-new, create-like
      std::string name = Name(in);
      std::string like = op == 8 ? Name(in) : "";
      std::string path = HostPath(name);
      bool taken = Lstat(path, before);
      struct stat old;
      // The file itself (no link looked through), of one name.
      bool likeFile = op == 8 && Lstat(HostPath(like), old) && S_ISREG(old.st_mode) && old.st_nlink == 1;
      mayMake.insert(path);
      DosError result = op == 7 ? DosCreateNew(name, handle) : DosCreateNewLike(name, like, handle);
      if (result != DosOk) {
        if (taken && result != DosFileExistsError && op == 7) FuzzFinding("create-new on a taken name is no 'file exists'");
        if (!taken && (op == 7 || likeFile)) FuzzFinding("create-new failed on a free name");
        return;
      }
      if (taken) FuzzFinding("create-new made a file over a taken name");
      if (!Lstat(path, after) || !S_ISREG(after.st_mode)) FuzzFinding("create-new made no plain file");
      if (op == 8) {
        if (!likeFile) FuzzFinding("create-like from what is no single-named file");
        if ((after.st_mode & 07777) != (old.st_mode & 0777) || after.st_gid != old.st_gid) {
          FuzzFinding("create-like gave other bits or group");
        }
      }
      Keep(handle, true, true);
      CheckStandsFor(path, handle);
      return;
    }
    case 9: {  // follow links
      std::string name = Name(in);
      std::string path = HostPath(name);
      Text255 target;
      DosError result = DosFollowLinks(name, target);
      Chain chain = Follow(path);
      bool there = Lstat(chain.end, before);
      // Where the rule follows every link, the kernel ends at the same file.
      if (there && !chain.stopped && !chain.loop && (!Stat(path, after) || KeyOf(before) != KeyOf(after))) {
        FuzzFinding("the links' model and the kernel part");
      }
      if (result != DosOk) {
        bool fits = chain.end.size() + 2 <= Text255::kCapacity;
        if (there && !chain.loop && fits) FuzzFinding("links to a name that is there not followed");
        return;
      }
      if (chain.loop) FuzzFinding("more than 40 links followed");
      if (!there || !Lstat(std::string(target.View()), after) || KeyOf(before) != KeyOf(after)) {
        FuzzFinding("links followed to something else than where the rule ends");
      }
      return;
    }
    case 10: Find(in); return;
    case 11: {  // read
      Slot* s = SlotFor(in, index);
      std::uint32_t count = in.Byte() * 4u;
      if (s == nullptr) return;
      std::string buffer(count, '\0');
      std::uint32_t got = 0;
      if (DosRead(s->handle, buffer.data(), count, got) != DosOk) FuzzFinding("a read of a held file failed");
      const std::string& have = contents[s->key];
      std::string want = s->position < have.size() ? have.substr(s->position, count) : std::string();
      if (buffer.substr(0, got) != want || got != want.size()) FuzzFinding("a read gave other bytes than were written");
      s->position += got;
      return;
    }
    case 12: {  // write
      Slot* s = SlotFor(in, index);
      std::string bytes = in.Bytes(in.Byte() % 64 + 1);
      if (s == nullptr || bytes.empty()) return;
      DosError result = DosWrite(s->handle, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
      if (result != DosOk) {
        if (s->writable) FuzzFinding("a write to a file open for writing failed");
        return;
      }
      if (!s->writable) FuzzFinding("a write to a file open for reading");
      std::string& have = contents[s->key];
      // Bytes written past the end extend the file, with a hole before them.
      if (have.size() < s->position + bytes.size()) have.resize(s->position + bytes.size(), '\0');
      have.replace(s->position, bytes.size(), bytes);
      s->position += bytes.size();
      return;
    }
    case 13: {  // seek
      Slot* s = SlotFor(in, index);
      std::uint64_t position = in.Byte() * 256u;
      position += in.Byte();
      if (s == nullptr) return;
      if (DosSeek(s->handle, position) != DosOk) FuzzFinding("a seek failed");
      s->position = position;
      return;
    }
    case 14: {  // seek to the end, size
      Slot* s = SlotFor(in, index);
      if (s == nullptr) return;
      std::uint64_t size = 0, end = 0;
      if (DosFileSize(s->handle, size) != DosOk || DosSeekEnd(s->handle, end) != DosOk) {
        FuzzFinding("the size of a held file unknown");
      }
      if (size != contents[s->key].size() || end != size) FuzzFinding("a size that is not what was written");
      s->position = end;
      return;
    }
    case 15: {  // cut here
      Slot* s = SlotFor(in, index);
      if (s == nullptr) return;
      DosError result = DosTruncateHere(s->handle);
      if ((result == DosOk) != s->writable) FuzzFinding("a cut against the open mode");
      if (result == DosOk) contents[s->key].resize(s->position, '\0');
      return;
    }
    case 16: {  // lock and unlock: the process's own locks never wait
      Slot* s = SlotFor(in, index);
      bool lock = in.Byte() % 2 == 0;
      if (s == nullptr) return;
      DosError result = lock ? DosLock(s->handle, 0, 0) : DosUnlock(s->handle, 0, 0);
      // A lock is a write lock: a handle open for reading may not take one.
      bool fine = result == DosOk || result == DosInvalidFunction || (!s->writable && lock);
      if (!fine) FuzzFinding("a lock of the process's own file failed");
      return;
    }
    case 17: {  // close
      Slot* s = SlotFor(in, index);
      if (s == nullptr) return;
      CheckHeldFiles(true);
      Release(index);
      return;
    }
    case 18: {  // erase
      std::string name = Name(in);
      std::string path = HostPath(name);
      bool there = Lstat(path, before);
      mayRemove.insert(path);
      DosError result = DosErase(name);
      if (result == DosOk && (!there || S_ISDIR(before.st_mode) || Lstat(path, after))) {
        FuzzFinding("an erase that did not erase the name");
      }
      if (result != DosOk && there && !S_ISDIR(before.st_mode)) FuzzFinding("an erase failed");
      return;
    }
    case 19: {  // rename
      std::string from = Name(in);
      std::string to = Name(in);
      std::string fromPath = HostPath(from);
      std::string toPath = HostPath(to);
      struct stat target;
      bool there = Lstat(fromPath, before);
      bool taken = Lstat(toPath, target);
      mayRemove.insert(fromPath);
      mayMake.insert(toPath);
      if (DosRename(from, to) != DosOk) return;
      if (!there || !Lstat(toPath, after) || KeyOf(after) != KeyOf(before)) FuzzFinding("a rename that moved nothing");
      bool same = fromPath == toPath || (taken && KeyOf(target) == KeyOf(before));
      if (!same && Lstat(fromPath, after)) FuzzFinding("a rename left the old name");
      return;
    }
    default: TextRead(in); return;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (outside.empty()) MakeOutside();
  FuzzInput input;
  MakeShared();
  contents.clear();
  for (Slot& s : slots) s = Slot{};
  Reader in{data, size};
  while (in.More()) {
    std::set<std::string> was = Inside();
    std::set<std::string> mayMake, mayRemove;
    Operate(in, mayMake, mayRemove);
    std::set<std::string> now = Inside();
    for (const std::string& name : now) {
      if (was.count(name) == 0 && mayMake.count(name) == 0) FuzzFinding("a name made that the service was not given");
    }
    for (const std::string& name : was) {
      if (now.count(name) == 0 && mayRemove.count(name) == 0) FuzzFinding("a name removed that the service was not given");
    }
    if (Outside() != outsideWas) FuzzFinding("something outside the scratch folder changed");
    CheckHeldFiles(false);
  }
  CheckHeldFiles(true);
  for (int i = 0; i < kSlots; ++i) {
    if (slots[i].open) Release(i);
  }
  return 0;
}
