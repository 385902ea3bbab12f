/*
 * Sends a length-limited copy of the text byte by byte through SerialSend, which can end the
 * process on a stalled line before the local screen shows anything.
 */
#include "door/link/caller_output.h"

#include "core/text.h"
#include "door/link/serial.h"
#include "door/startup/session.h"
#include "platform/bios.h"

void DoorWrite(std::string_view text, bool endLine) {
  Text255 copy(text);
  if (!DoorSession.LocalOnly) {
    for (char c : copy.View()) SerialSend(static_cast<std::uint8_t>(c));
    if (endLine) {
      SerialSend(13);
      SerialSend(10);
    }
  }
  if (DoorSession.LocalOnly || DoorSession.RemoteActive) {
    // The serial bytes have already gone, so dropping bells here leaves the caller's intact.
    if (DoorSession.StripLocalBell) {
      Text255 local;
      for (char c : copy.View()) {
        if (c != 7) local.Append(c);
      }
      copy = local;
    }
    // Text and line end in one write to the local screen where they fit.
    if (endLine && copy.Length() + 2 <= Text255::kCapacity) {
      // With a capacity of 255, 253 characters still fit the pair; 254 leave endLine set for the
      // second write.
      copy.Append("\r\n");
      endLine = false;
    }
    ConsoleWrite(copy.View());
    if (endLine) ConsoleWrite("\r\n");
  }
}
