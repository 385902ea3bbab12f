// DOS file services over POSIX, and the DOS-name to host-path mapping.
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/pc.h"
#include "platform/pc_faults.h"

PcFaultPlan PcFaults;

namespace {

int lastErrno = 0;

// Counts a file operation of the given kind; true when the plan fails it,
// with its error in error.
bool FaultDue(DosOperationKind kind, DosError& error) {
  if ((PcFaults.fileKinds & kind) == 0) return false;
  std::uint32_t n = ++PcFaults.fileOperations;
  std::uint32_t at = PcFaults.fileFailAt;
  if (at == 0 || n < at || (n > at && !PcFaults.fileFailPersists)) return false;
  ++PcFaults.fileFailures;
  error = PcFaults.fileError;
  lastErrno = error == DosDiskFull ? ENOSPC : EIO;
  return true;
}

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
    case EIO: return DosGeneralFailure;
    default: return DosGeneralFailure;
  }
}

// Looks for a directory entry of dir whose name matches want without regard
// to case; copies its real name into found.
bool FindCaseless(const char* dir, const char* want, char* found, std::size_t cap) {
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

bool Exists(const char* path) {
  struct stat st;
  return lstat(path, &st) == 0;
}

}  // namespace

bool DosHostPath(std::string_view name, char* out, std::size_t cap) {
  if (cap < 2) return false;
  std::size_t len = 0;
  auto put = [&](std::string_view s) {
    if (len + s.size() + 1 > cap) return false;
    std::memcpy(out + len, s.data(), s.size());
    len += s.size();
    out[len] = '\0';
    return true;
  };
  out[0] = '\0';
  std::string_view rest = name;
  // Drive prefix X: maps to $DOOR_DRIVE_X, or is dropped.
  if (rest.size() >= 2 && rest[1] == ':' &&
      ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= 'a' && rest[0] <= 'z'))) {
    char var[] = "DOOR_DRIVE_X";
    var[11] = static_cast<char>(rest[0] & ~0x20);
    rest.remove_prefix(2);
    if (const char* dir = std::getenv(var); dir != nullptr && dir[0] != '\0') {
      // Both "X:NAME" and "X:\NAME" lie inside the drive's directory.
      if (!put(dir)) return false;
      if (!rest.empty() && out[len - 1] != '/' && !put("/")) return false;
    }
  }
  bool first = true;
  while (!rest.empty()) {
    std::size_t cut = rest.find_first_of("\\/");
    std::string_view part = rest.substr(0, cut);
    bool separator = cut != std::string_view::npos;
    rest = separator ? rest.substr(cut + 1) : std::string_view();
    if (part.empty()) {
      // A leading separator names the root; doubled ones collapse.
      if (first && len == 0 && !put("/")) return false;
      first = false;
      continue;
    }
    first = false;
    std::size_t partStart = len;
    if (!put(part)) return false;
    if (part != "." && part != ".." && !Exists(out)) {
      char dir[4096];
      if (partStart >= sizeof dir) return false;
      std::memcpy(dir, out, partStart);
      dir[partStart] = '\0';
      char wanted[256];
      if (part.size() >= sizeof wanted) return false;
      std::memcpy(wanted, part.data(), part.size());
      wanted[part.size()] = '\0';
      char found[256];
      if (FindCaseless(dir, wanted, found, sizeof found)) {
        len = partStart;
        out[len] = '\0';
        if (!put(found)) return false;
      }
    }
    if (separator && !put("/")) return false;
  }
  if (len == 0) return put(".");
  return true;
}

const char* DosLastErrorText() { return std::strerror(lastErrno); }

void PcFileFatal(std::string_view action, std::string_view file) {
  Text255 report("cannot ");
  report.Append(action);
  report.Append(" ");
  report.Append(file);
  report.Append(": ");
  report.Append(DosLastErrorText());
  PcFatal(report.View());
}

static DosError OpenWith(std::string_view name, int flags, DosHandle& handle) {
  char path[4096];
  handle = -1;
  DosError fault;
  if (FaultDue((flags & O_CREAT) != 0 ? DosOpCreate : DosOpOpen, fault)) return fault;
  if (!DosHostPath(name, path, sizeof path)) return FromErrno(ENAMETOOLONG);
  PcStep();
  struct stat before;
  if ((flags & O_CREAT) != 0 && (flags & O_EXCL) == 0 && ::stat(path, &before) == 0 &&
      S_ISREG(before.st_mode) && (before.st_mode & 0222) == 0) {
    return FromErrno(EACCES);  // DOS will not replace a read-only file
  }
  int fd = ::open(path, flags | O_CLOEXEC, 0666);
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
  if ((flags & O_ACCMODE) == O_RDWR && (st.st_mode & 0222) == 0 && (flags & O_CREAT) == 0) {
    ::close(fd);
    return FromErrno(EACCES);
  }
  handle = fd;
  return DosOk;
}

DosError DosOpen(std::string_view name, DosOpenMode mode, DosHandle& handle) {
  return OpenWith(name, mode == DosReadWrite ? O_RDWR : O_RDONLY, handle);
}

DosError DosCreate(std::string_view name, DosHandle& handle) {
  return OpenWith(name, O_RDWR | O_CREAT | O_TRUNC, handle);
}

DosError DosCreateNew(std::string_view name, DosHandle& handle) {
  return OpenWith(name, O_RDWR | O_CREAT | O_EXCL, handle);
}

DosError DosRead(DosHandle handle, void* buffer, std::uint32_t count, std::uint32_t& got) {
  got = 0;
  DosError fault;
  if (FaultDue(DosOpRead, fault)) return fault;
  PcStep();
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

DosError DosWrite(DosHandle handle, const void* buffer, std::uint32_t count) {
  std::uint32_t done = 0;
  DosError fault;
  bool failing = FaultDue(DosOpWrite, fault);
  if (failing) count /= 2;
  PcStep();
  while (done < count) {
    ssize_t n = ::write(handle, static_cast<const char*>(buffer) + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return FromErrno(errno);
    }
    if (n == 0) return FromErrno(ENOSPC);
    done += static_cast<std::uint32_t>(n);
  }
  return failing ? fault : DosOk;
}

DosError DosSeek(DosHandle handle, std::uint32_t position) {
  DosError fault;
  if (FaultDue(DosOpSeek, fault)) return fault;
  PcStep();
  if (::lseek(handle, static_cast<off_t>(position), SEEK_SET) < 0) return FromErrno(errno);
  return DosOk;
}

DosError DosSeekEnd(DosHandle handle, std::uint32_t& position) {
  DosError fault;
  if (FaultDue(DosOpSeek, fault)) return fault;
  PcStep();
  off_t at = ::lseek(handle, 0, SEEK_END);
  if (at < 0) return FromErrno(errno);
  position = static_cast<std::uint32_t>(at);
  return DosOk;
}

DosError DosFileSize(DosHandle handle, std::uint32_t& size) {
  DosError fault;
  if (FaultDue(DosOpSize, fault)) return fault;
  PcStep();
  struct stat st;
  if (::fstat(handle, &st) != 0) return FromErrno(errno);
  size = st.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<std::uint32_t>(st.st_size);
  return DosOk;
}

DosError DosTruncateHere(DosHandle handle) {
  DosError fault;
  if (FaultDue(DosOpTruncate, fault)) return fault;
  PcStep();
  off_t at = ::lseek(handle, 0, SEEK_CUR);
  if (at < 0 || ::ftruncate(handle, at) != 0) return FromErrno(errno);
  return DosOk;
}

DosError DosCommit(DosHandle handle) {
  DosError fault;
  if (FaultDue(DosOpCommit, fault)) return fault;
  PcStep();
  if (::fsync(handle) != 0) return FromErrno(errno);
  return DosOk;
}

DosError DosClose(DosHandle handle) {
  DosError fault;
  if (FaultDue(DosOpClose, fault)) {
    if (handle >= 0) ::close(handle);
    return fault;
  }
  PcStep();
  if (handle < 0) return FromErrno(EBADF);
  if (::close(handle) != 0 && errno != EINTR) return FromErrno(errno);
  return DosOk;
}

DosError DosErase(std::string_view name) {
  char path[4096];
  DosError fault;
  if (FaultDue(DosOpErase, fault)) return fault;
  if (!DosHostPath(name, path, sizeof path)) return FromErrno(ENAMETOOLONG);
  PcStep();
  if (::unlink(path) != 0) return FromErrno(errno);
  return DosOk;
}

DosError DosRename(std::string_view from, std::string_view to) {
  char a[4096], b[4096];
  DosError fault;
  if (FaultDue(DosOpRename, fault)) return fault;
  if (!DosHostPath(from, a, sizeof a) || !DosHostPath(to, b, sizeof b)) {
    return FromErrno(ENAMETOOLONG);
  }
  PcStep();
  if (::rename(a, b) != 0) return FromErrno(errno);
  return DosOk;
}

// ---------------------------------------------------------------- text files

static bool FillBuffer(DosTextFile& file) {
  if (file.physicalEnd || file.error != DosOk) return false;
  std::uint32_t got = 0;
  DosError e = DosRead(file.handle, file.buffer, sizeof file.buffer, got);
  file.position = 0;
  file.filled = got;
  if (e != DosOk) {
    file.error = e;
    file.physicalEnd = true;
    file.filled = 0;
    return false;
  }
  if (got == 0) file.physicalEnd = true;
  return got != 0;
}

// The next byte, or -1 at the physical end.
static int PeekByte(DosTextFile& file) {
  if (file.position >= file.filled && !FillBuffer(file)) return -1;
  return file.buffer[file.position];
}

DosError DosTextOpen(DosTextFile& file, std::string_view name, DosLineEnds lineEnds) {
  file = DosTextFile{};
  file.lineEnds = lineEnds;
  DosError e = DosOpen(name, DosReadOnly, file.handle);
  if (e != DosOk) return e;
  file.open = true;
  return DosOk;
}

DosError DosTextRewind(DosTextFile& file) {
  file.position = file.filled = 0;
  file.physicalEnd = false;
  file.error = DosOk;
  return DosSeek(file.handle, 0);
}

bool DosTextEof(DosTextFile& file) {
  int c = PeekByte(file);
  return c < 0 || c == 26;
}

void DosTextReadLine(DosTextFile& file, Text255& line) {
  line.Clear();
  for (;;) {
    int c = PeekByte(file);
    if (c < 0 || c == 26) return;  // the end, or Ctrl-Z: never passed
    ++file.position;
    if (c == 13) {
      if (PeekByte(file) == 10) ++file.position;
      return;
    }
    if (c == 10 && file.lineEnds == DosLinesEndAtLf) return;
    line.Append(static_cast<char>(c));
  }
}

DosError DosTextClose(DosTextFile& file) {
  if (!file.open) return DosInvalidHandle;
  file.open = false;
  return DosClose(file.handle);
}
