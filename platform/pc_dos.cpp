// DOS file services over the host's file backend, the DOS-name to host-path
// mapping, the text-file reader, and the count of file operations that
// fault injection fails.
#include <cstdlib>
#include <cstring>

#include "core/text.h"
#include "platform/dos.h"
#include "platform/host/host.h"
#include "platform/idle.h"
#include "platform/pc.h"
#include "platform/pc_faults.h"
#include "platform/pc_internal.h"

PcFaultPlan PcFaults;

namespace {

// The host's words for an injected fault, as strerror gives them for the
// failure each one stands for.
const char* faultText = nullptr;

// Counts a file operation of the given kind; true when the plan fails it,
// with its error in error.
bool FaultDue(DosOperationKind kind, DosError& error) {
  if ((PcFaults.fileKinds & kind) == 0) return false;
  std::uint32_t n = ++PcFaults.fileOperations;
  std::uint32_t at = PcFaults.fileFailAt;
  if (at == 0 || n < at || (n > at && !PcFaults.fileFailPersists)) return false;
  ++PcFaults.fileFailures;
  error = PcFaults.fileError;
  faultText = error == DosDiskFull ? "No space left on device" : "Input/output error";
  return true;
}

// A host result: a failure's words are the host's own from now on.
DosError Hosted(DosError result) {
  if (result != DosOk) faultText = nullptr;
  return result;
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
    std::string_view part = TextFirst(rest, cut);
    bool separator = cut != std::string_view::npos;
    rest = separator ? TextAfter(rest, cut + 1) : std::string_view();
    if (part.empty()) {
      // A leading separator names the root; doubled ones collapse.
      if (first && len == 0 && !put("/")) return false;
      first = false;
      continue;
    }
    first = false;
    std::size_t partStart = len;
    if (!put(part)) return false;
    if (part != "." && part != ".." && !Host.pathExists(out)) {
      char dir[4096];
      if (partStart >= sizeof dir) return false;
      std::memcpy(dir, out, partStart);
      dir[partStart] = '\0';
      char wanted[256];
      if (part.size() >= sizeof wanted) return false;
      std::memcpy(wanted, part.data(), part.size());
      wanted[part.size()] = '\0';
      char found[256];
      if (Host.findCaseless(dir, wanted, found, sizeof found)) {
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

const char* DosLastErrorText() { return faultText != nullptr ? faultText : Host.fileErrorText(); }

void PcFileFatal(std::string_view action, std::string_view file) {
  Text255 report("cannot ");
  report.Append(action);
  report.Append(" ");
  report.Append(file);
  report.Append(": ");
  report.Append(DosLastErrorText());
  PcFatal(report.View());
}

static DosError OpenAs(std::string_view name, HostOpenKind kind, DosHandle& handle) {
  char path[4096];
  handle = -1;
  DosError fault;
  bool creates = kind == HostOpenCreate || kind == HostOpenCreateNew;
  if (FaultDue(creates ? DosOpCreate : DosOpOpen, fault)) return fault;
  if (!DosHostPath(name, path, sizeof path)) return Hosted(Host.nameTooLong());
  PcBeforeFileWork();
  PcFileBoundary();
  return Hosted(Host.fileOpen(path, kind, handle));
}

DosError DosOpen(std::string_view name, DosOpenMode mode, DosHandle& handle) {
  return OpenAs(name, mode == DosReadWrite ? HostOpenReadWrite : HostOpenRead, handle);
}

DosError DosCreate(std::string_view name, DosHandle& handle) { return OpenAs(name, HostOpenCreate, handle); }

DosError DosCreateNew(std::string_view name, DosHandle& handle) {
  return OpenAs(name, HostOpenCreateNew, handle);
}

DosError DosOpenAppend(std::string_view name, DosHandle& handle) { return OpenAs(name, HostOpenAppend, handle); }

DosError DosCreateNewLike(std::string_view name, std::string_view like, DosHandle& handle) {
  char path[4096], likePath[4096];
  handle = -1;
  DosError fault;
  if (FaultDue(DosOpCreate, fault)) return fault;
  if (!DosHostPath(name, path, sizeof path) || !DosHostPath(like, likePath, sizeof likePath)) {
    return Hosted(Host.nameTooLong());
  }
  PcBeforeFileWork();
  PcFileBoundary();
  return Hosted(Host.fileCreateLike(path, likePath, handle));
}

DosError DosCreateNewAsWritten(std::string_view name, std::string_view like, DosHandle& handle) {
  char path[4096], likePath[4096];
  handle = -1;
  DosError fault;
  if (FaultDue(DosOpCreate, fault)) return fault;
  // The folder is mapped as any name is; the last part is put after it.
  std::size_t cut = name.find_last_of("\\/");
  std::string_view folder = cut == std::string_view::npos ? std::string_view() : TextFirst(name, cut + 1);
  std::string_view last = cut == std::string_view::npos ? name : TextAfter(name, cut + 1);
  if (!DosHostPath(folder, path, sizeof path) || (!like.empty() && !DosHostPath(like, likePath, sizeof likePath))) {
    return Hosted(Host.nameTooLong());
  }
  std::size_t length = std::strlen(path);
  bool separator = path[length - 1] == '/';
  if (length + (separator ? 0 : 1) + last.size() + 1 > sizeof path) return Hosted(Host.nameTooLong());
  if (!separator) path[length++] = '/';
  std::memcpy(path + length, last.data(), last.size());
  path[length + last.size()] = '\0';
  PcBeforeFileWork();
  PcFileBoundary();
  if (like.empty()) return Hosted(Host.fileOpen(path, HostOpenCreateNew, handle));
  return Hosted(Host.fileCreateLike(path, likePath, handle));
}

DosError DosFollowLinks(std::string_view name, Text255& target) {
  char path[4096], found[4096];
  target.Clear();
  DosError fault;
  if (FaultDue(DosOpLinks, fault)) return fault;
  if (!DosHostPath(name, path, sizeof path)) return Hosted(Host.nameTooLong());
  PcFileBoundary();
  DosError result = Host.fileFollowLinks(path, found, sizeof found);
  if (result != DosOk) return Hosted(result);
  std::string_view view(found);
  // The result goes back through the name mapping: it must not read as a
  // drive prefix, and a backslash in it would separate.
  bool drive = view.size() >= 2 && view[1] == ':';
  if (view.find('\\') != std::string_view::npos || view.size() + (drive ? 2 : 0) > Text255::kCapacity) {
    return Hosted(Host.nameTooLong());
  }
  if (drive) target = "./";
  target.Append(view);
  return DosOk;
}

DosError DosRead(DosHandle handle, void* buffer, std::uint32_t count, std::uint32_t& got) {
  got = 0;
  DosError fault;
  if (FaultDue(DosOpRead, fault)) return fault;
  PcFileBoundary();
  return Hosted(Host.fileRead(handle, buffer, count, got));
}

DosError DosWrite(DosHandle handle, const void* buffer, std::uint32_t count) {
  DosError fault;
  bool failing = FaultDue(DosOpWrite, fault);
  // A failing write places the first half of its bytes, as a disk that
  // fills part-way.
  if (failing) count /= 2;
  PcFileBoundary();
  DosError result = Hosted(Host.fileWrite(handle, buffer, count));
  if (result != DosOk) return result;
  return failing ? fault : DosOk;
}

DosError DosSeek(DosHandle handle, std::uint64_t position) {
  DosError fault;
  if (FaultDue(DosOpSeek, fault)) return fault;
  PcFileBoundary();
  return Hosted(Host.fileSeek(handle, position));
}

DosError DosSeekEnd(DosHandle handle, std::uint64_t& position) {
  DosError fault;
  if (FaultDue(DosOpSeek, fault)) return fault;
  PcFileBoundary();
  return Hosted(Host.fileSeekEnd(handle, position));
}

DosError DosFileSize(DosHandle handle, std::uint64_t& size) {
  DosError fault;
  if (FaultDue(DosOpSize, fault)) return fault;
  PcFileBoundary();
  return Hosted(Host.fileSize(handle, size));
}

DosError DosTruncateHere(DosHandle handle) {
  DosError fault;
  if (FaultDue(DosOpTruncate, fault)) return fault;
  PcFileBoundary();
  return Hosted(Host.fileTruncateHere(handle));
}

DosError DosCommit(DosHandle handle) {
  DosError fault;
  if (FaultDue(DosOpCommit, fault)) return fault;
  PcFileBoundary();
  return Hosted(Host.fileCommit(handle));
}

DosError DosCommitFolder(std::string_view name) {
  char path[4096];
  DosError fault;
  if (FaultDue(DosOpCommit, fault)) return fault;
  if (!DosHostPath(name, path, sizeof path)) return Hosted(Host.nameTooLong());
  PcFileBoundary();
  return Hosted(Host.folderCommit(path));
}

// A lock another process holds is tried again every few milliseconds, for
// three seconds: a door whose log is held locked still goes on. Each try
// waits in the host, where a signal cuts the sleep short, and then takes a
// whole step, which acts on it: a termination ends the door even then.
// Doors that fail together each try at their own moments, so they take the
// lock in turn about as fast as a kernel queue hands it on.
constexpr std::uint64_t kLockWaitNanos = 3000000000u;
constexpr int kLockRetryMs = 5;

static DosError LockRegion(DosHandle handle, std::uint64_t start, std::uint64_t length, bool lock) {
  DosError fault;
  if (FaultDue(DosOpLock, fault)) return fault;
  PcFileBoundary();
  std::uint64_t deadline = Host.monotonicNanos() + kLockWaitNanos;
  for (;;) {
    DosError result = Host.fileLock(handle, start, length, lock);
    if (result != DosLockViolation || Host.monotonicNanos() >= deadline) return Hosted(result);
    Host.wait(kLockRetryMs, HostWaitLines{0, 0, false});
    PcStepNow();
  }
}

DosError DosLock(DosHandle handle, std::uint64_t start, std::uint64_t length) {
  return LockRegion(handle, start, length, true);
}

DosError DosUnlock(DosHandle handle, std::uint64_t start, std::uint64_t length) {
  return LockRegion(handle, start, length, false);
}

DosError DosClose(DosHandle handle) {
  DosError fault;
  if (FaultDue(DosOpClose, fault)) {
    // The handle is released all the same.
    if (handle >= 0) (void)Host.fileClose(handle);
    return fault;
  }
  PcFileBoundary();
  return Hosted(Host.fileClose(handle));
}

DosError DosErase(std::string_view name) {
  char path[4096];
  DosError fault;
  if (FaultDue(DosOpErase, fault)) return fault;
  if (!DosHostPath(name, path, sizeof path)) return Hosted(Host.nameTooLong());
  PcFileBoundary();
  return Hosted(Host.fileErase(path));
}

DosError DosRename(std::string_view from, std::string_view to) {
  char a[4096], b[4096];
  DosError fault;
  if (FaultDue(DosOpRename, fault)) return fault;
  if (!DosHostPath(from, a, sizeof a) || !DosHostPath(to, b, sizeof b)) return Hosted(Host.nameTooLong());
  PcFileBoundary();
  return Hosted(Host.fileRename(a, b));
}

// ---------------------------------------------------------------- searches

namespace {

// A DOS wildcard name against a file name, case not counted: "?" is one
// character, "*" any run of them.
bool WildcardMatches(std::string_view pattern, std::string_view name) {
  std::size_t p = 0, n = 0, starAt = std::string_view::npos, resumeAt = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starAt = p++;
      resumeAt = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || UpperCase(pattern[p]) == UpperCase(name[n]))) {
      ++p;
      ++n;
    } else if (starAt != std::string_view::npos) {
      p = starAt + 1;
      n = ++resumeAt;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// Searches under way hold a host folder open: a way out of the process in
// the middle of one (a signal at a service boundary) lets go of them.
constexpr int kMaxSearches = 4;
void* openSearches[kMaxSearches] = {};

void CloseOpenSearches() {
  for (void*& search : openSearches) {
    if (search != nullptr) Host.folderClose(search);
    search = nullptr;
  }
}

// The next file of the search that the pattern matches.
DosError NextMatch(DosFindRecord& found) {
  PcFileBoundary();
  for (;;) {
    char name[256];
    DosError result = Host.folderNext(found.search, name, sizeof name, found.size, found.secondsSinceWrite);
    if (result != DosOk) {
      DosFindClose(found);
      return result == DosNoMoreFiles ? result : Hosted(result);
    }
    if (!WildcardMatches(found.pattern.View(), name)) continue;
    found.name = name;
    return DosOk;
  }
}

}  // namespace

DosError DosFindFirst(std::string_view pattern, DosFindRecord& found) {
  DosFindClose(found);
  found = DosFindRecord{};
  DosError fault;
  if (FaultDue(DosOpFind, fault)) return fault;
  std::size_t cut = pattern.find_last_of("\\/");
  std::string_view folder = cut == std::string_view::npos ? std::string_view(".") : TextFirst(pattern, cut + 1);
  std::string_view wanted = cut == std::string_view::npos ? pattern : TextAfter(pattern, cut + 1);
  if (wanted.size() > Text79::kCapacity) return Hosted(Host.nameTooLong());
  found.pattern = wanted;
  char path[4096];
  if (!DosHostPath(folder, path, sizeof path)) return Hosted(Host.nameTooLong());
  void** slot = nullptr;
  for (void*& search : openSearches) {
    if (search == nullptr) slot = &search;
  }
  if (slot == nullptr) return DosTooManyFiles;
  PcBeforeFileWork();
  PcFileBoundary();
  PcAtExit(CloseOpenSearches);
  DosError result = Host.folderOpen(path, found.search);
  if (result != DosOk) {
    found.search = nullptr;
    return Hosted(result);
  }
  *slot = found.search;
  return NextMatch(found);
}

DosError DosFindNext(DosFindRecord& found) {
  if (found.search == nullptr) return DosNoMoreFiles;
  DosError fault;
  if (FaultDue(DosOpFind, fault)) {
    DosFindClose(found);
    return fault;
  }
  return NextMatch(found);
}

// Only a search this file opened, and that no way out has ended, is let go.
void DosFindClose(DosFindRecord& found) {
  for (void*& search : openSearches) {
    if (search != nullptr && search == found.search) {
      Host.folderClose(search);
      search = nullptr;
    }
  }
  found.search = nullptr;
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

namespace {

// A text file as a byte source for the line rules.
struct TextFileSource {
  DosTextFile& file;
  int Peek() { return PeekByte(file); }
  void Skip() { ++file.position; }
  // The rest of the file is not read: a line went on too long to look at.
  void End() {
    file.position = file.filled = 0;
    file.physicalEnd = true;
  }
};

}  // namespace

bool DosTextEof(DosTextFile& file) {
  TextFileSource source{file};
  return TextAtEnd(source);
}

void DosTextReadLine(DosTextFile& file, Text255& line) {
  TextFileSource source{file};
  ReadTextLineFrom(source, static_cast<TextLineEnds>(file.lineEnds), line);
}

DosError DosTextClose(DosTextFile& file) {
  if (!file.open) return DosInvalidHandle;
  file.open = false;
  return DosClose(file.handle);
}
