// The door's log: one line a call, "YYYY-MM-DD HH:MM:SS NAME node N: text",
// appended whole to NAME.LOG (or the file the door names) and, when the door
// asks, sent to syslog.
//
// Nodes log at once into one file. Each line goes in one write to a file
// opened for appending (O_APPEND: the end is found and written in one
// step), under a POSIX lock on the whole file, so that no line lands inside
// another even where appends are not one step (a network file system). A
// lock that is not had in time still lets the line go: the one write keeps
// it whole on a local disk, and a log is not to hold a caller up.
#include <cstdio>
#include <string>
#include <string_view>

#include "core/text.h"
#include "door/startup/init_arguments.h"
#include "kit/kit_internal.h"
#include "platform/dos.h"
#include "platform/pc.h"
#include "quillbox/door.h"

namespace quillbox {

namespace {

struct DoorLog {
  Text79 file;           // "" for NAME.LOG
  bool syslog = false;
};
DoorLog TheLog;

// NAME.LOG, NAME the door's name (DOOR when it gave none).
Text79 LogFileName() {
  if (!TheLog.file.Empty()) return TheLog.file;
  std::string_view program = DoorInitArgs.ProgramName.View();
  Text79 name(program.empty() ? std::string_view("DOOR") : program);
  name.Truncate(name.Length() > 75 ? 75 : name.Length());
  name.Append(".LOG");
  return name;
}

// Appends the line in one write, under the lock.
bool AppendLine(std::string_view name, std::string_view line) {
  DosHandle handle;
  if (!KitOpenShared(name, handle)) return false;
  DosError locked = DosLock(handle, 0, 0);
  bool ok = locked == DosOk || locked == DosLockViolation || locked == DosInvalidFunction;
  if (ok) ok = DosWrite(handle, line.data(), static_cast<std::uint32_t>(line.size())) == DosOk;
  // The close lets the lock go.
  if (DosClose(handle) != DosOk) ok = false;
  return ok;
}

}  // namespace

bool Log(std::string_view text) {
  KitNeedStart("Log");
  Text255 safe(text);
  RemoveControlCharacters(safe);
  DosDate date = DosGetDate();
  DosTime time = DosGetTime();
  std::string_view program = DoorInitArgs.ProgramName.View();
  char stamp[48];
  std::snprintf(stamp, sizeof stamp, "%04u-%02u-%02u %02u:%02u:%02u ", unsigned{date.year}, unsigned{date.month},
                unsigned{date.day}, unsigned{time.hour}, unsigned{time.minute}, unsigned{time.second});
  std::string tail = " node " + std::to_string(TheCaller().node) + ": " + std::string(safe.View());
  std::string line = stamp + std::string(program) + tail + "\r\n";
  bool written = AppendLine(LogFileName().View(), line);
  if (TheLog.syslog) PcSystemLog(std::string_view(tail).substr(1));
  return written;
}

void SetLogFile(std::string_view name) {
  KitNeedStart("SetLogFile");
  TheLog.file = name;
}

void LogToSyslog(bool on) {
  KitNeedStart("LogToSyslog");
  TheLog.syslog = on;
}

}  // namespace quillbox
