// The service boundary (PcStep) and the idle step (PcIdle, PcIdleUntil):
// where the host's input, signals and interrupts reach the PC, and where
// the PC sleeps.
#include "platform/bios.h"
#include "platform/host/host.h"
#include "platform/idle.h"
#include "platform/pc.h"
#include "platform/pc_faults.h"
#include "platform/pc_internal.h"

std::uint32_t PcBoundariesToStep = 1;
void (*PcWorkHook)() = nullptr;

namespace {

bool inStep = false;

// Ticks between two looks of the work hook: about 220 ms.
constexpr std::uint32_t kWorkLookTicks = 4;

struct FileWorkRecord {
  std::uint32_t stepTick;  // tick of the last whole step a file service took
  std::uint32_t lookTick;  // tick of the work hook's last look
  bool looked;             // it has looked since the PC started
  bool inHook;             // the hook is running
};
FileWorkRecord fileWork = {};

}  // namespace

void PcStepNow() {
  PcBoundariesToStep = Host.boundariesPerLook != 0 ? Host.boundariesPerLook : 1;
  if (inStep) {
    // A boundary inside the step itself: the next one outside steps again.
    PcBoundariesToStep = 1;
    return;
  }
  inStep = true;
  if (++PcFaults.steps == PcFaults.signalAt && PcFaults.signalAt != 0) {
    if (PcFaults.signal == 1) {
      HostSignalsSeen.hangUp = 1;
    } else {
      HostSignalsSeen.terminate = PcFaults.signal;
    }
  }
  // A termination that arrives once the process is on its way out asks for
  // what is already under way: the exit finishes as it began.
  PcTakeTermination();
  if (HostSignalsSeen.hangUp != 0) {
    HostSignalsSeen.hangUp = 0;
    if (!Host.takeHangUpSignal()) BiosConsoleLost();
  }
  BiosKeyboardStep();
  PortsStep();
  inStep = false;
}

namespace {

// The longest a program's own wait sleeps in one go while a line's carrier
// is a modem's DCD, which is no host event: it is looked at once a second.
// Every other line's hang-up ends the sleep by itself, and so do the keys,
// the signals and the line's input; such a sleep is bounded only so that
// its time-out fits the host's wait (an hour).
constexpr std::uint32_t kCarrierLookTicks = 18;
constexpr std::uint32_t kLongestIdleTicks = 65520;

// HLT until the BIOS tick count reaches `tick`, input comes, a stalled line
// takes output, or the decoder's escape timer runs out. A keyboard buffer
// that is full wants no key: neither the keyboard nor its escape timer
// wakes the PC before a key has been taken.
void IdleUntilTick(std::uint64_t tick) {
  // A line that had stopped taking output and takes some now has given the
  // program waiting on it room: the PC does not sleep.
  bool moved = PortsFlushOutput();
  std::uint64_t now = Host.monotonicNanos();
  // The first nanosecond of that tick: tick * 16384e9 / 298295 rounded up,
  // worked in two parts so that 64 bits hold every product.
  std::uint64_t due = tick / 298295u * 16384000000000u + (tick % 298295u * 16384000000000u + 298294u) / 298295u;
  std::uint64_t nanos = due > now && !moved ? due - now : 0;
  int timeout = static_cast<int>((nanos + 999999u) / 1000000u);
  HostWaitLines lines = PortsWaitLines();
  lines.keys = BiosKeyboardWantsKeys();
  int escape = lines.keys ? BiosKeyboardTimeout() : -1;
  if (escape >= 0 && escape < timeout) timeout = escape;
  BiosFlushScreenChecked();
  Host.wait(timeout, lines);
  PortsAfterWait();
  // What the wait found is looked at now.
  PcStepNow();
}

}  // namespace

void PcIdle() { IdleUntilTick(static_cast<std::uint64_t>(BiosTickCount()) + 1); }

void PcIdleUntil(std::uint32_t tick) {
  std::uint32_t now = BiosTickCount();
  std::uint32_t ahead = tick - now;
  if (static_cast<std::int32_t>(ahead) <= 0) ahead = 1;
  std::uint32_t longest = PortsCarrierPolled() ? kCarrierLookTicks : kLongestIdleTicks;
  if (ahead > longest) ahead = longest;
  IdleUntilTick(static_cast<std::uint64_t>(now) + ahead);
}


void PcFileBoundary() {
  std::uint32_t now = BiosTickCount();
  if (now != fileWork.stepTick) {
    fileWork.stepTick = now;
    PcStepNow();
  } else {
    PcStep();
  }
  if (PcWorkHook == nullptr || fileWork.inHook || PcExiting()) return;
  if (fileWork.looked && now - fileWork.lookTick < kWorkLookTicks) return;
  fileWork.looked = true;
  fileWork.lookTick = now;
  fileWork.inHook = true;
  PcWorkHook();
  fileWork.inHook = false;
}

void PcBeforeFileWork() {
  // On the way out the shutdown sends what is queued, once.
  if (PcExiting()) return;
  PortsFlushOutput();
  BiosFlushScreenChecked();
}

void PcTakeTermination() {
  if (HostSignalsSeen.terminate == 0 || PcExiting()) return;
  int signal = HostSignalsSeen.terminate;
  HostSignalsSeen.terminate = 0;
  inStep = false;
  PcExit(128 + signal);
}

void IdleReset() {
  inStep = false;
  PcBoundariesToStep = 1;
  PcWorkHook = nullptr;
  fileWork = FileWorkRecord{};
}
