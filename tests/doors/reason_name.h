// The test doors name the way out the goodbye hook is given, for the tests
// to read on the caller's line.
#pragma once

#include <quillbox/door.h>

inline const char* ReasonName(quillbox::EndReason reason) {
  switch (reason) {
    case quillbox::EndReason::Normal: return "Normal";
    case quillbox::EndReason::Inactivity: return "Inactivity";
    case quillbox::EndReason::CarrierLost: return "CarrierLost";
    case quillbox::EndReason::TimeUsedUp: return "TimeUsedUp";
    case quillbox::EndReason::SysopDropped: return "SysopDropped";
    case quillbox::EndReason::SysopReturned: return "SysopReturned";
    case quillbox::EndReason::Signal: return "Signal";
    case quillbox::EndReason::Fault: return "Fault";
  }
  return "?";
}
