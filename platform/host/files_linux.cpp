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
    case ETXTBSY: return DosAccessDenied;
    case EBADF: return DosInvalidHandle;
    case EEXIST: return DosFileExistsError;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return DosDiskFull;
    default: return DosGeneralFailure;
  }
}

// True when the name is taken by something that is not a regular file (a
// folder, a FIFO, a device, a socket, or a link to one). Looked at before
// the open so that a device is never opened at all: opening a tty or a
// modem's port has effects of its own.
bool NamesSomethingElse(const char* path) {
  struct stat st;
  return ::stat(path, &st) == 0 && !S_ISREG(st.st_mode);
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
  if (NamesSomethingElse(path)) {
    struct stat st;
    return FromErrno(::stat(path, &st) == 0 && S_ISDIR(st.st_mode) ? EISDIR : EACCES);
  }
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
