/*
 * Gives the fuzz targets a fresh setting for each input and a caller whose bytes arrive on a
 * schedule. A FuzzInput empties one reused scratch folder, installs the test host and, when it
 * goes, looks for files left open; in between, FuzzRun runs door code and checks its exit code and
 * texts. FuzzCallerRead turns input into timed events, and FuzzCallerStart, called after it, hooks
 * the host's wait so that they reach the modem as they fall due. A finding prints its text,
 * removes the folders and aborts.
 */
#include "fuzz/fuzz_support.h"

#include <fcntl.h>
#include <ftw.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "board/thought_board.h"
#include "door/link/end_cause.h"
#include "door/link/link_port.h"
#include "door/startup/door_init.h"
#include "door/startup/session.h"
#include "platform/bios.h"
#include "kit/input_internal.h"
#include "kit/kit_internal.h"
#include "tests/support/sim_modem.h"
#include "tests/support/test_host.h"

namespace {

std::string scratch;
std::string started;  // where libFuzzer keeps its corpus and artifacts
constexpr int kHandlesWatched = 256;
bool openBefore[kHandlesWatched];  // file handles open when the input began
bool returned = true;  // the last FuzzRun came back without ending the process
std::vector<std::string> folders;  // every folder FuzzTempFolder made

bool HandleOpen(int fd) { return fcntl(fd, F_GETFD) != -1; }

// FTW_DEPTH hands over a folder's contents before the folder itself, so each folder is empty when
// its turn comes. FTW_PHYS keeps the walk from following symbolic links.
int RemoveEntry(const char* path, const struct stat*, int, struct FTW* ftw) {
  if (ftw->level == 0) return 0;  // the scratch folder itself stays
  std::remove(path);
  return 0;
}

int RemoveAll(const char* path, const struct stat*, int, struct FTW*) {
  std::remove(path);
  return 0;
}

// Every folder made goes, with all in it; the folder libFuzzer started in
// is current again, so that it writes an input it keeps where it was told.
void RemoveFolders() {
  if (folders.empty()) return;
  if (chdir(started.empty() ? "/" : started.c_str()) != 0 && chdir("/") != 0) return;
  for (const std::string& folder : folders) nftw(folder.c_str(), RemoveAll, 16, FTW_DEPTH | FTW_PHYS);
  folders.clear();
}

}  // namespace

void FuzzFinding(const char* what) {
  std::fprintf(stderr, "FUZZ FINDING: %s\n", what);
  // abort runs no atexit handlers, so the folders have to go here.
  RemoveFolders();
  std::abort();
}

std::string FuzzTempFolder(const char* stem) {
  // Taken on the first call only, before a FuzzInput has changed the current folder.
  if (started.empty()) {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) == nullptr) FuzzFinding("cannot read the current folder");
    started = cwd;
  }
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/quillbox-fuzz-" + stem + "XXXXXX";
  // mkdtemp replaces the X's in place, so pattern then holds the real path.
  if (mkdtemp(pattern.data()) == nullptr) FuzzFinding("cannot make a scratch folder");
  if (folders.empty()) std::atexit(RemoveFolders);
  folders.push_back(pattern);
  return pattern;
}

FuzzInput::FuzzInput() {
  if (scratch.empty()) scratch = FuzzTempFolder("");
  if (chdir(scratch.c_str()) != 0) FuzzFinding("cannot enter the scratch folder");
  nftw(scratch.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
  TestHostInstall();
  // Recorded after the host is installed, so that handles opened by the set-up do not count as the
  // door's.
  for (int fd = 0; fd < kHandlesWatched; ++fd) openBefore[fd] = HandleOpen(fd);
  returned = true;
}

FuzzInput::~FuzzInput() {
  // A door that returns must have closed every file it opened. One that
  // ended the process had them closed by the end; here that is done for it.
  bool left = false;
  for (int fd = 0; fd < kHandlesWatched; ++fd) {
    if (!openBefore[fd] && HandleOpen(fd)) {
      close(fd);
      left = true;
    }
  }
  if (left && returned) FuzzFinding("a file left open");
  if (chdir(started.c_str()) != 0) FuzzFinding("cannot leave the scratch folder");
}

void FuzzWriteFile(const char* name, const std::uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen(name, "wb");
  if (f == nullptr) FuzzFinding("cannot write a scratch file");
  // An empty input still leaves an empty file.
  if (size != 0 && std::fwrite(data, 1, size, f) != size) FuzzFinding("cannot write a scratch file");
  // Buffered bytes may be written only at the close, so a full disk can first show here.
  if (std::fclose(f) != 0) FuzzFinding("cannot write a scratch file");
}

int FuzzRun(const std::function<void()>& body) {
  int code = RunToExit(body);
  // A code of -1 means that body came back by itself. The FuzzInput destructor reports open files
  // only in that case.
  returned = code == -1;
  if (code < -1 || code > 3) FuzzFinding("an exit code the door never gives");
  FuzzCheckState();
  return code;
}

void FuzzCheckState() {
  for (const auto& line : ThoughtLines) FuzzCheckText(line, "a thought slot over its capacity");
  FuzzCheckText(DoorSession.CallerName, "CallerName over its capacity");
  FuzzCheckText(DoorSession.CallerInfo, "CallerInfo over its capacity");
  FuzzCheckText(DoorSession.ProgramDir, "ProgramDir over its capacity");
  FuzzCheckText(DoorSession.HallOfFamePath, "HallOfFamePath over its capacity");
  FuzzCheckText(DoorSession.JText, "JText over its capacity");
  FuzzCheckText(DoorInitArgs.DocFileName, "DocFileName over its capacity");
  FuzzCheckText(DoorInitArgs.LogFileName, "LogFileName over its capacity");
}

FuzzCallerLine FuzzCaller;

// Times add up from the start: FF 05 41 waits 5 * 4 = 20 ms and then sends 41h, due at 20. FF 00
// is a mark, FF FF is the byte FFh, and so is a lone FF at the end of the input. Gaps and marks do
// not count towards maxBytes.
void FuzzCallerRead(const std::uint8_t* data, std::size_t size, std::size_t maxBytes) {
  FuzzCaller = FuzzCallerLine{};
  std::uint32_t at = 0;
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < size && bytes < maxBytes; ++i) {
    std::uint8_t b = data[i];
    if (b == 0xFF && i + 1 < size) {
      std::uint8_t arg = data[++i];
      if (arg == 0) {
        FuzzCaller.events.push_back({at, true, 0});
        continue;
      }
      if (arg != 0xFF) {
        at += static_cast<std::uint32_t>(arg) * 4u;
        continue;
      }
    }
    FuzzCaller.events.push_back({at, false, b});
    ++bytes;
  }
}

namespace {

void SendDue(std::uint32_t byMs) {
  while (FuzzCaller.sent < FuzzCaller.events.size()) {
    const FuzzCallerEvent& e = FuzzCaller.events[FuzzCaller.sent];
    // Unsigned subtraction keeps the elapsed time right even when the millisecond clock wraps.
    if (byMs - FuzzCaller.startMs < e.dueMs) return;
    // Counted before delivery, so onMark already sees its own event as sent.
    ++FuzzCaller.sent;
    if (!e.mark) {
      SimModem[0].toDoor += static_cast<char>(e.byte);
    } else if (FuzzCaller.onMark) {
      FuzzCaller.onMark();
    }
  }
}

}  // namespace

void FuzzCallerStart() {
  FuzzCaller.startMs = quillbox::KitNowMs();
  FuzzCaller.sent = 0;
  SendDue(FuzzCaller.startMs);
  TestHost.onWait = [] {
    // The time in ms at which the next BIOS tick begins, at about 18.2 ticks a second; whatever is
    // due by then goes out during this wait. The product needs 64 bits, as 32 would overflow from
    // tick 66, less than four seconds in.
    std::uint32_t nextTickMs = static_cast<std::uint32_t>(
        static_cast<std::uint64_t>(BiosTickCount() + 1) * 65536000u / 1193180u);
    SendDue(nextTickMs);
  };
}

// The time since the start becomes FFFFFFF0h, later than the events' due times, so the rest go out
// at once and in order, marks included.
void FuzzCallerSendRest() { SendDue(FuzzCaller.startMs + 0xFFFFFFF0u); }

void FuzzKitRemoteCaller() {
  quillbox::KitInputReset();
  quillbox::KitAssumeStarted();
  DoorEnding = DoorEndUnknown;
  DoorSession.LocalOnly = false;
  DoorSession.RemoteActive = true;
  DoorSession.PageLength = 24;
  DoorOpenPort();
}
