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

bool DoorPathValid(std::string_view name) {
  Text79 path(name);
  if (DoorFileExists(path.View())) return true;
  DosHandle handle;
  if (DosCreate(path.View(), handle) != DosOk) return false;
  if (DosClose(handle) != DosOk) return false;
  return DosErase(path.View()) == DosOk;
}
