#include "door/common/file_probes.h"

#include "core/text.h"
#include "platform/dos.h"
#include "platform/pc.h"

bool DoorFileExists(std::string_view name) {
  Text79 path(name);
  DosHandle handle;
  if (DosOpen(path.View(), DosReadWrite, handle) != DosOk) return false;
  if (DosClose(handle) != DosOk) PcFatal("cannot close a file after testing it");
  return true;
}

// The test file is made with an exclusive create: only a new file of its
// own, never through a link (one that leads nowhere would otherwise make
// its target), so the erase that follows removes only that file.
bool DoorPathValid(std::string_view name) {
  Text79 path(name);
  if (DoorFileExists(path.View())) return true;
  DosHandle handle;
  if (DosCreateNew(path.View(), handle) != DosOk) return false;
  if (DosClose(handle) != DosOk) return false;
  return DosErase(path.View()) == DosOk;
}
