// UpdateFile: a file that the door's nodes change in turn, run by
// different users of one group.
//
//   lock      NAME.LCK beside the file, a POSIX write lock on all of it
//             (DosLock: about three seconds at most, a signal acted on)
//   read      the file's bytes, at most kSharedFileMost of them; no file
//             yet is no bytes
//   change    the door's callable, on those bytes
//   write     a new file of a name no one can take first, with the old
//             file's mode and group (a first file: the umask's mode, group
//             write in a shared folder), committed
//   replace   the rename, then the folder committed; the lock goes with
//             the lock file's close
//
// A reader that takes no lock sees the old file or the new one, whole: the
// file is never written where it stands. Links are followed by the DOS
// layer's rule (platform/dos.h): a link someone else planted is a file
// that is not there, which the new file then replaces.
#include <cstdio>
#include <string>
#include <string_view>

#include "core/text.h"
#include "kit/kit_internal.h"
#include "platform/dos.h"
#include "platform/pc.h"
#include "quillbox/door.h"

namespace quillbox {

namespace {

// The most a shared file may hold: read no further, write no more.
constexpr std::uint64_t kSharedFileMost = 1048576;
constexpr int kTempNameTries = 20;

// The new file of an update under way, erased on any way out before the
// rename gives it the file's name.
struct PendingUpdate {
  Text255 temp;
  bool hooked = false;
  bool running = false;  // an update is under way: no other may start inside it
};
PendingUpdate Pending;

void EraseTemp() {
  if (Pending.temp.Empty()) return;
  (void)DosErase(Pending.temp.View());  // the update's own file; nothing else to do on the way out
  Pending.temp.Clear();
}

// The file's bytes into `bytes`; true when read whole (no file: none, and
// `exists` false).
bool ReadShared(std::string_view name, std::string& bytes, bool& exists) {
  bytes.clear();
  exists = false;
  DosHandle handle;
  DosError opened = DosOpen(name, DosReadOnly, handle);
  if (opened == DosFileNotFound) return true;
  if (opened != DosOk) return false;
  exists = true;
  std::uint64_t size = 0;
  bool ok = DosFileSize(handle, size) == DosOk && size <= kSharedFileMost;
  char buffer[4096];
  while (ok) {
    std::uint32_t got = 0;
    if (DosRead(handle, buffer, sizeof buffer, got) != DosOk) ok = false;
    if (!ok || got == 0) break;
    bytes.append(buffer, got);
    if (bytes.size() > kSharedFileMost) ok = false;  // grew while it was read
  }
  if (DosClose(handle) != DosOk) ok = false;
  return ok;
}

// True for the names CreateTemp gives: the file's own name, a dot, eight
// hexadecimal digits, ".TMP".
bool IsTempName(std::string_view name, std::string_view base) {
  if (name.size() != base.size() + 13 || name.substr(0, base.size()) != base) return false;
  std::string_view rest = name.substr(base.size());
  if (rest[0] != '.' || rest.substr(9) != ".TMP") return false;
  for (char c : rest.substr(1, 8)) {
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

// Erases the new files of updates that never got to their rename (a door
// killed between, a disk that failed the erase too) once they have not been
// written for an hour: a live update's file is milliseconds old. It only
// tidies up; what cannot be erased waits for a later update.
void EraseDeadTemps(std::string_view target) {
  std::size_t cut = target.find_last_of("\\/");
  std::string_view folder = cut == std::string_view::npos ? std::string_view() : target.substr(0, cut + 1);
  std::string_view base = target.substr(folder.size());
  if (target.size() + 6 > Text255::kCapacity) return;
  Text255 pattern(target);
  pattern.Append(".*.TMP");
  DosFindRecord found;
  for (DosError result = DosFindFirst(pattern.View(), found); result == DosOk; result = DosFindNext(found)) {
    if (found.secondsSinceWrite <= 3600 || !IsTempName(found.name.View(), base)) continue;
    Text255 dead(folder);
    dead.Append(found.name.View());
    (void)DosErase(dead.View());
  }
}

// Makes the new file beside the old one: "<file>.<8 hex digits>.TMP", drawn
// from the host's random source, made only where no name stands (O_EXCL).
bool CreateTemp(std::string_view target, bool exists, DosHandle& handle) {
  EraseDeadTemps(target);
  for (int attempt = 0; attempt < kTempNameTries; ++attempt) {
    std::uint32_t draw;
    if (!PcUnpredictable(draw)) return false;
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%08X.TMP", static_cast<unsigned>(draw));
    Text255 name(target);
    if (target.size() + 13 > Text255::kCapacity) return false;
    name.Append(suffix);
    DosError made = exists ? DosCreateNewLike(name.View(), target, handle) : DosCreateNew(name.View(), handle);
    if (made == DosFileExistsError) continue;
    if (made != DosOk) return false;
    Pending.temp = name;
    return true;
  }
  return false;
}

bool WriteShared(DosHandle handle, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    std::size_t piece = bytes.size() - done < 65536 ? bytes.size() - done : 65536;
    if (DosWrite(handle, bytes.data() + done, static_cast<std::uint32_t>(piece)) != DosOk) return false;
    done += piece;
  }
  return true;
}

// The lock file beside the file, opened for the lock.
bool OpenLockFile(std::string_view target, DosHandle& handle) {
  if (target.size() + 4 > Text255::kCapacity) return false;
  Text255 name(target);
  name.Append(".LCK");
  return KitOpenShared(name.View(), handle);
}

// The update itself, under the lock. True once the new bytes have the
// file's name (or the change left the file as it was).
bool UpdateLocked(std::string_view target, bool (*change)(void*, std::string&), void* context) {
  std::string bytes;
  bool exists = false;
  if (!ReadShared(target, bytes, exists)) return false;
  if (!change(context, bytes)) return true;
  if (bytes.size() > kSharedFileMost) return false;
  DosHandle handle;
  if (!CreateTemp(target, exists, handle)) return false;
  bool written = WriteShared(handle, bytes) && DosCommit(handle) == DosOk;
  if (DosClose(handle) != DosOk) written = false;
  if (!written || DosRename(Pending.temp.View(), target) != DosOk) {
    EraseTemp();
    return false;
  }
  Pending.temp.Clear();
  // The rename has happened; a folder that cannot be committed only
  // leaves it to the kernel's own time.
  (void)DosCommitFolder(target);
  return true;
}

}  // namespace

// Made first when there is none (another node may make it meanwhile: then
// that one is opened), so that the group-write rule applies to a new one.
// The open for appending puts a new file in the place of a link someone
// else planted.
bool KitOpenShared(std::string_view name, DosHandle& handle) {
  DosError made = DosCreateNew(name, handle);
  if (made == DosOk && DosClose(handle) != DosOk) return false;
  if (made != DosOk && made != DosFileExistsError) return false;
  return DosOpenAppend(name, handle) == DosOk;
}

bool UpdateFileThrough(std::string_view name, bool (*change)(void* context, std::string& bytes), void* context) {
  KitNeedStart("UpdateFile");
  if (Pending.running || name.empty() || name.size() > Text255::kCapacity) return false;
  if (!Pending.hooked) {
    PcAtExit(EraseTemp);
    Pending.hooked = true;
  }
  // A link (one the DOS layer follows) leads to the file itself: the lock,
  // the new file and the rename are all beside that.
  Text255 target;
  DosError followed = DosFollowLinks(name, target);
  if (followed == DosFileNotFound) {
    target = name;
  } else if (followed != DosOk) {
    return false;
  }
  DosHandle lock;
  if (!OpenLockFile(target.View(), lock)) return false;
  bool done = false;
  if (DosLock(lock, 0, 0) == DosOk) {
    Pending.running = true;
    done = UpdateLocked(target.View(), change, context);
    Pending.running = false;
  }
  // Closing the lock file lets the lock go. A failed close after the rename
  // still leaves the update done: the door is not to make it twice.
  (void)DosClose(lock);
  return done;
}

}  // namespace quillbox
