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

// The error for a name taken by something that is not a regular file (a
// folder, a FIFO, a device, a socket, or a link to one), or 0. Looked at
// before the open so that a device is never opened at all: opening a tty or
// a modem's port has effects of its own.
int NotARegularFile(const char* path) {
  struct stat st;
  if (::stat(path, &st) != 0 || S_ISREG(st.st_mode)) return 0;
  return S_ISDIR(st.st_mode) ? EISDIR : EACCES;
}

// A DOS disk holds files and folders only: what was opened must be a
// regular file. The open never waits (O_NONBLOCK: a FIFO with no writer
// would block it for ever); a regular file then goes back to blocking I/O.
DosError KeepRegularFile(int fd, HostOpenKind kind, int& handle) {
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
  // A file without any write permission is DOS's read-only file: it fails a
  // read-write open even for root, whom the kernel would let through.
  if (kind == HostOpenReadWrite && (st.st_mode & 0222) == 0) {
    ::close(fd);
    return FromErrno(EACCES);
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

// Opens an existing file (no O_CREAT: a link is followed only to a file
// that is there), or makes a new one with O_EXCL, which never follows a
// link, so a link that leads nowhere is not made into its target.
DosError LinuxFileOpen(const char* path, HostOpenKind kind, int& handle) {
  handle = -1;
  const int base = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  if (kind == HostOpenCreateNew) {
    int fd = ::open(path, base | O_RDWR | O_CREAT | O_EXCL, 0666);
    if (fd < 0) return FromErrno(errno);
    return KeepRegularFile(fd, kind, handle);
  }
  if (int error = NotARegularFile(path); error != 0) return FromErrno(error);
  int flags = base;
  switch (kind) {
    case HostOpenRead: flags |= O_RDONLY; break;
    case HostOpenReadWrite: flags |= O_RDWR; break;
    default: flags |= O_RDWR | O_TRUNC; break;
  }
  if (kind != HostOpenCreate) {
    int fd = ::open(path, flags);
    if (fd < 0) return FromErrno(errno);
    return KeepRegularFile(fd, kind, handle);
  }
  // Create, replacing a file of that name: the file there is cut, or a new
  // one is made. Another process may make or remove the name in between,
  // so each is tried again a few times.
  for (int attempt = 0; attempt < 4; ++attempt) {
    struct stat before;
    if (::stat(path, &before) == 0 && S_ISREG(before.st_mode) && (before.st_mode & 0222) == 0) {
      return FromErrno(EACCES);  // DOS will not replace a read-only file
    }
    int fd = ::open(path, flags);
    if (fd >= 0) return KeepRegularFile(fd, kind, handle);
    if (errno != ENOENT) return FromErrno(errno);
    fd = ::open(path, base | O_RDWR | O_CREAT | O_EXCL, 0666);
    if (fd >= 0) return KeepRegularFile(fd, kind, handle);
    if (errno != EEXIST) return FromErrno(errno);
  }
  // Still neither there nor free: a link that leads nowhere.
  return FromErrno(EACCES);
}

// Fails a new file that cannot be made to stand in for the old one: the
// file is erased (it is the caller's own, made a moment ago) and closed.
DosError DropNewFile(const char* path, int fd, int error) {
  ::unlink(path);
  ::close(fd);
  return FromErrno(error);
}

DosError LinuxFileCreateLike(const char* path, const char* like, int& handle) {
  handle = -1;
  struct stat old;
  if (::stat(like, &old) != 0) return FromErrno(errno);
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
  handle = fd;
  return DosOk;
}

DosError LinuxFileFollowLinks(const char* path, char* target, std::size_t cap) {
  char current[4096];
  if (std::strlen(path) >= sizeof current) return FromErrno(ENAMETOOLONG);
  std::strcpy(current, path);
  for (int hop = 0; hop < 40; ++hop) {
    struct stat st;
    if (::lstat(current, &st) != 0) return FromErrno(errno);
    if (!S_ISLNK(st.st_mode)) {
      if (std::strlen(current) >= cap) return FromErrno(ENAMETOOLONG);
      std::strcpy(target, current);
      return DosOk;
    }
    char link[4096];
    ssize_t n = ::readlink(current, link, sizeof link - 1);
    if (n < 0) return FromErrno(errno);
    link[n] = '\0';
    // A relative link is read from the link's own folder.
    char next[4096];
    const char* slash = std::strrchr(current, '/');
    std::size_t folder = link[0] == '/' || slash == nullptr ? 0 : static_cast<std::size_t>(slash - current + 1);
    if (folder + static_cast<std::size_t>(n) >= sizeof next) return FromErrno(ENAMETOOLONG);
    std::memcpy(next, current, folder);
    std::memcpy(next + folder, link, static_cast<std::size_t>(n) + 1);
    std::strcpy(current, next);
  }
  return FromErrno(ELOOP);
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

DosError LinuxFileLock(int handle, std::uint64_t start, std::uint64_t length, bool lock) {
  if (!FitsOffset(start) || !FitsOffset(length)) return FromErrno(EINVAL);
  struct flock region;
  std::memset(&region, 0, sizeof region);
  region.l_type = lock ? F_WRLCK : F_UNLCK;
  region.l_whence = SEEK_SET;
  region.l_start = static_cast<off_t>(start);
  region.l_len = static_cast<off_t>(length);
  if (::fcntl(handle, F_SETLKW, &region) == 0) return DosOk;
  int error = errno;
  if (error == EINTR) return DosLockViolation;
  // No lock manager (an NFS mount with nolock, a FUSE file system).
  if (error == ENOLCK || error == EOPNOTSUPP) {
    lastErrno = error;
    return DosInvalidFunction;
  }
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
  host.fileLock = LinuxFileLock;
  host.fileClose = LinuxFileClose;
  host.fileErase = LinuxFileErase;
  host.fileRename = LinuxFileRename;
  host.pathExists = LinuxPathExists;
  host.findCaseless = LinuxFindCaseless;
  host.fileErrorText = LinuxFileErrorText;
  host.nameTooLong = LinuxNameTooLong;
}
