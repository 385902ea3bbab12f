// The Linux backend of the DOS file services: POSIX calls, every result
// checked, every failure turned into a DOS result code with the host's own
// words kept for the report.
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>

#include "platform/host/host.h"

namespace {

int lastErrno = 0;

DosError FromErrno(int error) {
  lastErrno = error;
  switch (error) {
    case ENOENT: return DosFileNotFound;
    case ENOTDIR: return DosPathNotFound;
    case EMFILE:
    case ENFILE: return DosTooManyFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EMLINK:
    case ETXTBSY: return DosAccessDenied;
    case EBADF: return DosInvalidHandle;
    case EEXIST: return DosFileExistsError;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return DosDiskFull;
    default: return DosGeneralFailure;
  }
}

// A DOS disk holds files and folders only: what was opened must be a
// regular file. The open never waits (O_NONBLOCK: a FIFO with no writer
// would block it for ever); a regular file then goes back to blocking I/O.
DosError KeepRegularFile(int fd, int& handle) {
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    int error = errno;
    ::close(fd);
    return FromErrno(error);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return FromErrno(S_ISDIR(st.st_mode) ? EISDIR : EACCES);
  }
  int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    int error = errno;
    ::close(fd);
    return FromErrno(error);
  }
  handle = fd;
  return DosOk;
}

// ------------------------------------------------------------------ links
//
// Anyone who may write a shared folder can plant a symbolic link in it that
// leads the door to a file of the door's user: one its planter could not
// read or write. So a link is followed only when the door's user owns it
// (the effective user) or the owner of the folder it sits in does (the
// sysop, for the door's folder): the rule the kernel's fs.protected_symlinks
// applies to sticky world-writable folders, here applied to every folder,
// and to each link of a chain where that link sits. Any other link is a
// file that is not there.
//
// A walk looks at each name through a descriptor of its folder and one of
// the name itself (O_PATH, O_NOFOLLOW), so the owner judged is that of the
// very link that is read; the file at the end is opened by its name in the
// same folder with O_NOFOLLOW, so a link put in its place meanwhile is
// never followed (the walk is done again).

enum NameKind : std::uint8_t {
  NameMissing,        // nothing of that name
  NameFile,           // anything but a link: a file, a folder, a FIFO
  NameLink,           // a link that is followed
  NameUntrustedLink,  // a link that is not: a file that is not there
};

// Where a walk stands: a name, its folder, and what the name is.
struct Place {
  char path[4096];        // the name, as a host path
  const char* name = "";  // its last part (inside path; "." for a folder)
  int folder = -1;        // O_PATH descriptor of the folder holding it
  NameKind kind = NameMissing;
  struct stat st {};      // of the name itself, a link not followed
  bool followed = false;  // a link was followed to reach it
};

void LeavePlace(Place& place) {
  if (place.folder >= 0) ::close(place.folder);
  place.folder = -1;
}

// True when the link may be followed: the door's user owns it, or the
// owner of the folder it sits in does.
bool LinkTrusted(const struct stat& link, int folder) {
  if (link.st_uid == ::geteuid()) return true;
  struct stat holder;
  return ::fstat(folder, &holder) == 0 && holder.st_uid == link.st_uid;
}

// Opens place.path's folder and looks at its last part, not following it.
// A link that is followed has its text put in `link` (cap bytes with the
// NUL). 0 or an errno.
// The folder is opened by the path cut at its last separator for the
// moment, not by a copy: no second path's room on the stack.
int LookAt(Place& place, char* link, std::size_t cap) {
  char* slash = std::strrchr(place.path, '/');
  place.name = slash != nullptr ? slash + 1 : place.path;
  if (slash == nullptr) {
    place.folder = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  } else if (place.name[0] == '\0') {
    // A name that ends in a separator stands for the folder itself.
    place.folder = ::open(place.path, O_PATH | O_DIRECTORY | O_CLOEXEC);
    place.name = ".";
  } else if (slash == place.path) {
    place.folder = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
  } else {
    *slash = '\0';
    place.folder = ::open(place.path, O_PATH | O_DIRECTORY | O_CLOEXEC);
    *slash = '/';
  }
  if (place.folder < 0) return errno;
  int self = ::openat(place.folder, place.name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (self < 0) {
    place.kind = NameMissing;
    return errno == ENOENT ? 0 : errno;
  }
  int error = 0;
  if (::fstat(self, &place.st) != 0) {
    error = errno;
  } else if (!S_ISLNK(place.st.st_mode)) {
    place.kind = NameFile;
  } else if (!LinkTrusted(place.st, place.folder)) {
    place.kind = NameUntrustedLink;
  } else {
    // The text of the very link whose owner was judged.
    ssize_t n = ::readlinkat(self, "", link, cap - 1);
    if (n < 0) {
      error = errno;
    } else {
      link[n] = '\0';
      place.kind = NameLink;
    }
  }
  ::close(self);
  return error;
}

// The links one walk follows at the most, as many as the kernel follows
// in one path: a chain of 40 leads to its file, one of 41 is a loop.
constexpr int kMostLinks = 40;

// Walks from `path` along the links that are followed, link by link (a
// relative one from its own folder), to the name where they end: no link,
// nothing, or a link that is not followed. place.folder stays open for the
// caller (LeavePlace). 0 or an errno.
int Walk(const char* path, Place& place) {
  if (std::strlen(path) >= sizeof place.path) return ENAMETOOLONG;
  std::strcpy(place.path, path);
  for (int hops = 0;; ++hops) {
    char link[4096];
    if (int error = LookAt(place, link, sizeof link); error != 0) return error;
    if (place.kind != NameLink) return 0;
    LeavePlace(place);
    if (hops == kMostLinks) return ELOOP;
    // The next name: the link's folder, then the link's text (made in
    // `link`, which has the room: both are of path's size).
    std::size_t folder = static_cast<std::size_t>(place.name - place.path);
    if (link[0] == '/') folder = 0;
    std::size_t length = std::strlen(link);
    if (folder + length >= sizeof link) return ENAMETOOLONG;
    std::memmove(link + folder, link, length + 1);
    std::memcpy(link, place.path, folder);
    std::strcpy(place.path, link);
    place.followed = true;
  }
}

// The walk is done again: the name changed between the look and the open.
constexpr int kLookAgain = -1;

// A folder that is setgid and group-writable is one its group shares (the
// nodes of a BBS that run as different users): a file made there is made
// readable and writable by that group too, whatever the process's umask,
// as git does in a shared repository, or the next node could neither read
// nor replace it. Elsewhere a new file keeps the mode the umask gave it.
// `folder` is the folder the file was made in. 0 or an errno.
int ShareInGroupFolder(int fd, int folder) {
  struct stat holder;
  struct stat made;
  if (::fstat(folder, &holder) != 0 || ::fstat(fd, &made) != 0) return errno;
  constexpr mode_t kGroupShares = S_ISGID | S_IWGRP;
  if ((holder.st_mode & kGroupShares) != kGroupShares) return 0;
  mode_t mode = made.st_mode & 07777;
  if ((mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP)) return 0;
  return ::fchmod(fd, mode | S_IRGRP | S_IWGRP) == 0 ? 0 : errno;
}

// The folder part of a path ("." for a bare name), cap bytes with the NUL.
bool FolderOfPath(const char* path, char* folder, std::size_t cap) {
  const char* slash = std::strrchr(path, '/');
  std::size_t length = slash == nullptr ? 0 : (slash == path ? 1 : static_cast<std::size_t>(slash - path));
  if (length + 2 > cap) return false;
  if (length == 0) {
    std::strcpy(folder, ".");
  } else {
    std::memcpy(folder, path, length);
    folder[length] = '\0';
  }
  return true;
}

// As ShareInGroupFolder, for a file made by its path.
int ShareInGroupFolderOf(int fd, const char* path) {
  char folder[4096];
  if (!FolderOfPath(path, folder, sizeof folder)) return ENAMETOOLONG;
  int holder = ::open(folder, O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (holder < 0) return errno;
  int error = ShareInGroupFolder(fd, holder);
  ::close(holder);
  return error;
}

// Makes a new file of the place's name with O_EXCL, which never follows a
// link. 0, kLookAgain when something took the name meanwhile, or an errno.
int CreateAt(const Place& place, int flags, int& fd) {
  fd = ::openat(place.folder, place.name, flags | O_CREAT | O_EXCL, 0666);
  if (fd < 0) return errno == EEXIST ? kLookAgain : errno;
  if (int error = ShareInGroupFolder(fd, place.folder); error != 0) {
    (void)::unlinkat(place.folder, place.name, 0);
    ::close(fd);
    fd = -1;
    return error;
  }
  return 0;
}

// Opens what the walk found as the kind asks. 0, kLookAgain, or an errno.
int OpenAt(const Place& place, HostOpenKind kind, int& fd) {
  const bool makes = kind == HostOpenCreate || kind == HostOpenAppend;
  int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW;
  flags |= kind == HostOpenRead ? O_RDONLY : O_RDWR;
  if (kind == HostOpenAppend) flags |= O_APPEND;
  switch (place.kind) {
    case NameMissing:
      if (!makes) return ENOENT;
      // A link that leads nowhere: its target is not made.
      if (place.followed) return EACCES;
      return CreateAt(place, flags, fd);
    case NameUntrustedLink:
      if (!makes) return ENOENT;
      // The new file takes the link's own place; its target is untouched.
      if (::unlinkat(place.folder, place.name, 0) != 0 && errno != ENOENT) return errno;
      return CreateAt(place, flags, fd);
    default:
      break;
  }
  // Only a regular file is opened: opening a tty or a modem's port has
  // effects of its own.
  if (!S_ISREG(place.st.st_mode)) return S_ISDIR(place.st.st_mode) ? EISDIR : EACCES;
  // A file without any write permission is DOS's read-only file: it fails
  // every open that may write, even for root, whom the kernel would let
  // through.
  if (kind != HostOpenRead && (place.st.st_mode & 0222) == 0) return EACCES;
  if (kind == HostOpenCreate) flags |= O_TRUNC;
  fd = ::openat(place.folder, place.name, flags);
  if (fd >= 0) return 0;
  // A link put in the file's place, or the file gone (to be made anew).
  if (errno == ELOOP || (errno == ENOENT && makes)) return kLookAgain;
  return errno;
}

// Fails a new file that cannot be made as it must be (to stand in for the
// old one, or shared with its folder's group): the file is erased (it is
// the caller's own, made a moment ago) and closed.
DosError DropNewFile(const char* path, int fd, int error) {
  ::unlink(path);
  ::close(fd);
  return FromErrno(error);
}

// Opens an existing file, makes a new one, or (append) either. Another
// process may change the name between the look and the open, so the walk
// is done again a few times.
DosError LinuxFileOpen(const char* path, HostOpenKind kind, int& handle) {
  handle = -1;
  int fd = -1;
  if (kind == HostOpenCreateNew) {
    // Only when nothing at all has the name: O_EXCL follows no link.
    fd = ::open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0) return FromErrno(errno);
    if (int error = ShareInGroupFolderOf(fd, path); error != 0) return DropNewFile(path, fd, error);
    return KeepRegularFile(fd, handle);
  }
  for (int attempt = 0; attempt < 4; ++attempt) {
    Place place;
    int error = Walk(path, place);
    if (error == 0) error = OpenAt(place, kind, fd);
    LeavePlace(place);
    if (error == 0) return KeepRegularFile(fd, handle);
    if (error != kLookAgain) return FromErrno(error);
  }
  // A name that others keep changing.
  return FromErrno(EACCES);
}

DosError LinuxFileCreateLike(const char* path, const char* like, int& handle) {
  handle = -1;
  // `like` is the file itself (DosFollowLinks): a link there now is not
  // looked through.
  struct stat old;
  if (::lstat(like, &old) != 0) return FromErrno(errno);
  if (!S_ISREG(old.st_mode)) return FromErrno(EACCES);
  // A rename would leave the file's other names on the old contents.
  if (old.st_nlink > 1) return FromErrno(EMLINK);
  // Made private first, and given the old file's bits once it has its group.
  int fd = ::open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
  if (fd < 0) return FromErrno(errno);
  struct stat made;
  if (::fstat(fd, &made) != 0) return DropNewFile(path, fd, errno);
  if (made.st_uid != old.st_uid || made.st_gid != old.st_gid) {
    // The owner only where the process may give it (root may); the group
    // always, or the next node in that group could not write the file.
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
      if (errno != EPERM) return DropNewFile(path, fd, errno);
      if (made.st_gid != old.st_gid && ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
        return DropNewFile(path, fd, errno);
      }
    }
  }
  if (::fchmod(fd, old.st_mode & 0777) != 0) return DropNewFile(path, fd, errno);
  if (int error = ShareInGroupFolderOf(fd, path); error != 0) return DropNewFile(path, fd, error);
  handle = fd;
  return DosOk;
}

// Where the name leads: the file at the end of its chain of links, or the
// first link in it that is not followed (which stands for itself).
DosError LinuxFileFollowLinks(const char* path, char* target, std::size_t cap) {
  Place place;
  int error = Walk(path, place);
  LeavePlace(place);
  if (error == 0 && place.kind == NameMissing) error = ENOENT;
  if (error == 0 && std::strlen(place.path) >= cap) error = ENAMETOOLONG;
  if (error != 0) return FromErrno(error);
  std::strcpy(target, place.path);
  return DosOk;
}

DosError LinuxFolderOpen(const char* path, void*& search) {
  DIR* d = opendir(path[0] != '\0' ? path : ".");
  if (d == nullptr) return FromErrno(errno);
  search = d;
  return DosOk;
}

DosError LinuxFolderNext(void* search, char* name, std::size_t cap, std::uint64_t& size,
                         std::uint32_t& secondsSinceWrite) {
  DIR* d = static_cast<DIR*>(search);
  for (;;) {
    errno = 0;
    dirent* e = readdir(d);
    if (e == nullptr) return errno != 0 ? FromErrno(errno) : DosNoMoreFiles;
    struct stat st;
    if (fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    if (std::strlen(e->d_name) >= cap) continue;
    std::strcpy(name, e->d_name);
    size = static_cast<std::uint64_t>(st.st_size);
    time_t now = ::time(nullptr);
    time_t age = now > st.st_mtime ? now - st.st_mtime : 0;
    secondsSinceWrite = age > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<std::uint32_t>(age);
    return DosOk;
  }
}

void LinuxFolderClose(void* search) { closedir(static_cast<DIR*>(search)); }

DosError LinuxFileRead(int handle, void* buffer, std::uint32_t count, std::uint32_t& got) {
  got = 0;
  while (got < count) {
    ssize_t n = ::read(handle, static_cast<char*>(buffer) + got, count - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return FromErrno(errno);
    }
    if (n == 0) break;
    got += static_cast<std::uint32_t>(n);
  }
  return DosOk;
}

DosError LinuxFileWrite(int handle, const void* buffer, std::uint32_t count) {
  std::uint32_t done = 0;
  while (done < count) {
    ssize_t n = ::write(handle, static_cast<const char*>(buffer) + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return FromErrno(errno);
    }
    if (n == 0) return FromErrno(ENOSPC);
    done += static_cast<std::uint32_t>(n);
  }
  return DosOk;
}

// Positions beyond what off_t holds do not exist on the host.
bool FitsOffset(std::uint64_t value) {
  return value <= static_cast<std::uint64_t>(std::numeric_limits<off_t>::max());
}

DosError LinuxFileSeek(int handle, std::uint64_t position) {
  if (!FitsOffset(position)) return FromErrno(EINVAL);
  if (::lseek(handle, static_cast<off_t>(position), SEEK_SET) < 0) return FromErrno(errno);
  return DosOk;
}

DosError LinuxFileSeekEnd(int handle, std::uint64_t& position) {
  off_t at = ::lseek(handle, 0, SEEK_END);
  if (at < 0) return FromErrno(errno);
  position = static_cast<std::uint64_t>(at);
  return DosOk;
}

DosError LinuxFileSize(int handle, std::uint64_t& size) {
  struct stat st;
  if (::fstat(handle, &st) != 0) return FromErrno(errno);
  size = static_cast<std::uint64_t>(st.st_size);
  return DosOk;
}

DosError LinuxFileTruncateHere(int handle) {
  off_t at = ::lseek(handle, 0, SEEK_CUR);
  if (at < 0 || ::ftruncate(handle, at) != 0) return FromErrno(errno);
  return DosOk;
}

DosError LinuxFileCommit(int handle) {
  if (::fsync(handle) != 0) return FromErrno(errno);
  return DosOk;
}

DosError LinuxFolderCommit(const char* path) {
  char folderPath[4096];
  if (!FolderOfPath(path, folderPath, sizeof folderPath)) return FromErrno(ENAMETOOLONG);
  int fd = ::open(folderPath, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return FromErrno(errno);
  int error = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);  // read only: nothing is lost if closing fails
  // Some file systems take no fsync of a folder; their names are as safe as they get.
  if (error != 0 && error != EINVAL && error != EROFS) return FromErrno(error);
  return DosOk;
}

// Never waits (F_SETLK): the PC's service waits, a tick at a time, so that
// its wait has a bound and signals are taken in.
DosError LinuxFileLock(int handle, std::uint64_t start, std::uint64_t length, bool lock) {
  if (!FitsOffset(start) || !FitsOffset(length)) return FromErrno(EINVAL);
  struct flock region;
  std::memset(&region, 0, sizeof region);
  region.l_type = lock ? F_WRLCK : F_UNLCK;
  region.l_whence = SEEK_SET;
  region.l_start = static_cast<off_t>(start);
  region.l_len = static_cast<off_t>(length);
  if (::fcntl(handle, F_SETLK, &region) == 0) return DosOk;
  int error = errno;
  lastErrno = error;
  if (error == EAGAIN || error == EACCES || error == EINTR) return DosLockViolation;
  // No lock manager (an NFS mount with nolock, a FUSE file system).
  if (error == ENOLCK || error == EOPNOTSUPP) return DosInvalidFunction;
  return FromErrno(error);
}

DosError LinuxFileClose(int handle) {
  if (handle < 0) return FromErrno(EBADF);
  if (::close(handle) != 0 && errno != EINTR) return FromErrno(errno);
  return DosOk;
}

DosError LinuxFileErase(const char* path) {
  if (::unlink(path) != 0) return FromErrno(errno);
  return DosOk;
}

DosError LinuxFileRename(const char* from, const char* to) {
  if (::rename(from, to) != 0) return FromErrno(errno);
  return DosOk;
}

bool LinuxPathExists(const char* path) {
  struct stat st;
  return lstat(path, &st) == 0;
}

bool LinuxFindCaseless(const char* dir, const char* want, char* found, std::size_t cap) {
  DIR* d = opendir(dir[0] ? dir : ".");
  if (d == nullptr) return false;
  bool ok = false;
  while (dirent* e = readdir(d)) {
    if (strcasecmp(e->d_name, want) == 0 && std::strlen(e->d_name) < cap) {
      std::strcpy(found, e->d_name);
      ok = true;
      break;
    }
  }
  closedir(d);
  return ok;
}

const char* LinuxFileErrorText() { return std::strerror(lastErrno); }

DosError LinuxNameTooLong() { return FromErrno(ENAMETOOLONG); }

}  // namespace

void LinuxFilesInstall(HostTable& host) {
  host.fileOpen = LinuxFileOpen;
  host.fileCreateLike = LinuxFileCreateLike;
  host.fileFollowLinks = LinuxFileFollowLinks;
  host.folderOpen = LinuxFolderOpen;
  host.folderNext = LinuxFolderNext;
  host.folderClose = LinuxFolderClose;
  host.fileRead = LinuxFileRead;
  host.fileWrite = LinuxFileWrite;
  host.fileSeek = LinuxFileSeek;
  host.fileSeekEnd = LinuxFileSeekEnd;
  host.fileSize = LinuxFileSize;
  host.fileTruncateHere = LinuxFileTruncateHere;
  host.fileCommit = LinuxFileCommit;
  host.folderCommit = LinuxFolderCommit;
  host.fileLock = LinuxFileLock;
  host.fileClose = LinuxFileClose;
  host.fileErase = LinuxFileErase;
  host.fileRename = LinuxFileRename;
  host.pathExists = LinuxPathExists;
  host.findCaseless = LinuxFindCaseless;
  host.fileErrorText = LinuxFileErrorText;
  host.nameTooLong = LinuxNameTooLong;
}
