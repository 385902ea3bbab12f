// Fault injection by count, for tests (as SQLite's test_syscall does): the
// DOS file services count their calls and can be told to fail the Nth one,
// once or from then on; the service boundary (PcStep) counts its passes and
// can have a signal arrive at the Nth. With nothing planned (both "At"
// fields 0) the counters only count and nothing changes.
#pragma once

#include <cstdint>

#include "platform/dos.h"

// The kinds of DOS file operation, as a mask of those a plan may fail.
enum DosOperationKind : std::uint16_t {
  DosOpOpen = 1 << 0,      // DosOpen, DosOpenAppend
  DosOpCreate = 1 << 1,    // DosCreate, DosCreateNew, DosCreateNewLike
  DosOpRead = 1 << 2,      // DosRead (and so the text-file reader)
  DosOpWrite = 1 << 3,     // DosWrite
  DosOpSeek = 1 << 4,      // DosSeek, DosSeekEnd
  DosOpSize = 1 << 5,      // DosFileSize
  DosOpTruncate = 1 << 6,  // DosTruncateHere
  DosOpCommit = 1 << 7,    // DosCommit, DosCommitFolder
  DosOpClose = 1 << 8,     // DosClose
  DosOpErase = 1 << 9,     // DosErase
  DosOpRename = 1 << 10,   // DosRename
  DosOpLock = 1 << 11,     // DosLock, DosUnlock
  DosOpFind = 1 << 12,     // DosFindFirst, DosFindNext
  DosOpLinks = 1 << 13,    // DosFollowLinks
  DosOpAll = 0x3FFF,
};

struct PcFaultPlan {
  // File operations. Only those of a kind in fileKinds are counted and can
  // fail. A failed operation does nothing, except that a write places the
  // first half of its bytes (as a disk that fills part-way) and a close
  // still releases the handle.
  std::uint16_t fileKinds = DosOpAll;
  std::uint32_t fileFailAt = 0;       // the Nth counted operation fails (0: none)
  bool fileFailPersists = false;      // and every counted one after it
  DosError fileError = DosGeneralFailure;
  std::uint32_t fileOperations = 0;   // counted so far
  std::uint32_t fileFailures = 0;     // failed so far

  // Signals: at the Nth pass through PcStep the signal arrives, as if its
  // handler had just run: 1 (SIGHUP) sets the hang-up, any other number the
  // termination.
  std::uint32_t signalAt = 0;         // 0: none
  int signal = 0;
  std::uint32_t steps = 0;            // passes so far
};

// Reset with the PC (PcReset).
extern PcFaultPlan PcFaults;
