#include "fuzz/fuzz_support.h"

#include <fcntl.h>
#include <ftw.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "board/thought_board.h"
#include "door/startup/door_init.h"
#include "door/startup/session.h"
#include "tests/support/test_host.h"

namespace {

std::string scratch;
std::string started;  // where libFuzzer keeps its corpus and artifacts
constexpr int kHandlesWatched = 256;
bool openBefore[kHandlesWatched];  // file handles open when the input began
bool returned = true;  // the last FuzzRun came back without ending the process

bool HandleOpen(int fd) { return fcntl(fd, F_GETFD) != -1; }

int RemoveEntry(const char* path, const struct stat*, int, struct FTW* ftw) {
  if (ftw->level == 0) return 0;  // the scratch folder itself stays
  std::remove(path);
  return 0;
}

void RemoveScratch() {
  if (scratch.empty()) return;
  if (chdir("/") != 0) return;
  nftw(scratch.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
  rmdir(scratch.c_str());
}

}  // namespace

void FuzzFinding(const char* what) {
  std::fprintf(stderr, "FUZZ FINDING: %s\n", what);
  std::abort();
}

FuzzInput::FuzzInput() {
  if (scratch.empty()) {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) == nullptr) FuzzFinding("cannot read the current folder");
    started = cwd;
    char pattern[] = "/tmp/quillbox-fuzz-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (made == nullptr) FuzzFinding("cannot make the scratch folder");
    scratch = made;
    std::atexit(RemoveScratch);
  }
  if (chdir(scratch.c_str()) != 0) FuzzFinding("cannot enter the scratch folder");
  nftw(scratch.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
  TestHostInstall();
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
  if (size != 0 && std::fwrite(data, 1, size, f) != size) FuzzFinding("cannot write a scratch file");
  if (std::fclose(f) != 0) FuzzFinding("cannot write a scratch file");
}

int FuzzRun(const std::function<void()>& body) {
  int code = RunToExit(body);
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
