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

DosError LinuxFileOpen(const char* path, HostOpenKind kind, int& handle) {
  handle = -1;
  int flags = O_CLOEXEC;
  switch (kind) {
    case HostOpenRead: flags |= O_RDONLY; break;
    case HostOpenReadWrite: flags |= O_RDWR; break;
    case HostOpenCreate: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    case HostOpenCreateNew: flags |= O_RDWR | O_CREAT | O_EXCL; break;
  }
  struct stat before;
  if (kind == HostOpenCreate && ::stat(path, &before) == 0 && S_ISREG(before.st_mode) &&
      (before.st_mode & 0222) == 0) {
    return FromErrno(EACCES);  // DOS will not replace a read-only file
  }
  int fd = ::open(path, flags, 0666);
  if (fd < 0) return FromErrno(errno);
  struct stat st;
  if (fstat(fd, &st) != 0) {
    int error = errno;
    ::close(fd);
    return FromErrno(error);
  }
  if (S_ISDIR(st.st_mode)) {
    ::close(fd);
    return FromErrno(EISDIR);
  }
  // A file without any write permission is DOS's read-only file: it fails a
  // read-write open even for root, whom the kernel would let through.
  if (kind == HostOpenReadWrite && (st.st_mode & 0222) == 0) {
    ::close(fd);
    return FromErrno(EACCES);
  }
  handle = fd;
  return DosOk;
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

DosError LinuxFileSeek(int handle, std::uint32_t position) {
  if (::lseek(handle, static_cast<off_t>(position), SEEK_SET) < 0) return FromErrno(errno);
  return DosOk;
}

DosError LinuxFileSeekEnd(int handle, std::uint32_t& position) {
  off_t at = ::lseek(handle, 0, SEEK_END);
  if (at < 0) return FromErrno(errno);
  position = static_cast<std::uint32_t>(at);
  return DosOk;
}

DosError LinuxFileSize(int handle, std::uint32_t& size) {
  struct stat st;
  if (::fstat(handle, &st) != 0) return FromErrno(errno);
  size = st.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<std::uint32_t>(st.st_size);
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
  host.fileClose = LinuxFileClose;
  host.fileErase = LinuxFileErase;
  host.fileRename = LinuxFileRename;
  host.pathExists = LinuxPathExists;
  host.findCaseless = LinuxFindCaseless;
  host.fileErrorText = LinuxFileErrorText;
  host.nameTooLong = LinuxNameTooLong;
}
