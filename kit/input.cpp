// The caller's and the sysop's keys as the kit gives them: the byte
// (ReadByte), the decoded key (ReadKey), whether one waits, the flush.
//
// Every read waits in the library's DoorReadKey, so the door's rules hold
// for every key: the bell at 60 seconds, the end at 120, carrier loss, F9
// and F10. Around that one wait the kit keeps what it has already taken off
// the line: keys its decoder holds, and bytes a terminal probe held back.
// A caller's ESC starts a sequence: its other bytes are taken as they come,
// up to 250 ms apart, and the PC sleeps a tick at a time while it waits for
// them. The decoder gives a sequence up after 16 bytes or eight of those
// gaps in all, whatever keeps coming, and the wait for its bytes keeps the
// door's rules on each pass: the time allowance, the carrier, and a key at
// the local keyboard, which goes to the library's wait at once, so the
// sysop's F9 and F10 act in the middle of a caller's sequence. A UTF-8
// caller's line has held a lone ESC for that gap already and hands each
// sequence over whole: there the kit takes what has come and waits no more.
#include <cstdint>

#include "core/key_decoder.h"
#include "core/terminal_probe.h"
#include "door/link/caller_input.h"
#include "door/link/carrier.h"
#include "door/link/local_keys.h"
#include "door/link/serial.h"
#include "door/link/sysop_keys.h"
#include "door/startup/session.h"
#include "kit/input_internal.h"
#include "kit/kit_internal.h"
#include "platform/bios.h"
#include "platform/idle.h"
#include "platform/pc.h"
#include "platform/ports.h"
#include "quillbox/door.h"

namespace quillbox {

KitInputRecord KitInput;

namespace {

constexpr std::uint8_t kEsc = 27;
// A caller's line may be slow, or run through a telnet bridge that splits
// what a key sends: the bytes of one key may come this far apart.
constexpr std::uint32_t kCallerEscapeDelayMs = 250;
// The kit's clock moves in ticks of 55 ms, and a byte's arrival is known to
// the tick: the decoder waits one tick more, so that a lone ESC is typed no
// sooner than the delay after it came.
constexpr std::uint32_t kTickMs = 55;
// NUL from a terminal is Ctrl-2: character 0 with a scan code of its own,
// but a byte like any other, not an extended key.
constexpr std::uint16_t kNulKeyWord = 0x0300;
// A time this far ahead of the clock has every pending sequence's delay
// passed (the decoder compares times modulo 2^32).
constexpr std::uint32_t kFarPastAnyDelayMs = 0x40000000u;

// The caller's key decoder: the built-in sequences and the keys of the
// other terminals BBS callers have (SyncTERM's, PuTTY's modes), set up at
// its first use.
struct CallerDecoder {
  bool ready;
  KeyDecoder decoder;
};
CallerDecoder callerKeys;

// Caller bytes taken off the line ahead of the door's reads, oldest first.
// What does not fit is dropped, as a full receive ring drops.
struct HeldBytes {
  std::uint8_t bytes[1024];
  std::uint16_t head;
  std::uint16_t count;
};
HeldBytes held;

// What the library's sysop-key hook found while a kit read waited.
struct SysopCatch {
  bool keepKeys;  // ReadKey waits: a key nothing took is given back to it
  bool taken;     // a sysop key was acted on (chat, time, the door's hook)
  int key;        // the key to give back, or 0
};
SysopCatch sysopCatch;

// Answers a terminal probe no longer waits for: a terminal over a slow
// line answers late, and an answer such as ESC [ 24 ; 80 R is also what a
// modified F3 sends. While any is owed, each caller byte is read beside
// the decoder; one that ends an answer takes out the key the decoder made
// of it.
struct LateReports {
  int owed;
  std::uint32_t sinceMs;
  CursorReportReader reader;
};
LateReports lateReports;

bool ReportsOwed() {
  if (lateReports.owed > 0 && KitNowMs() - lateReports.sinceMs > kLateReportMs) lateReports.owed = 0;
  return lateReports.owed > 0;
}

KeyDecoder& Decoder() {
  if (!callerKeys.ready) {
    KeyDecoderInitCaller(callerKeys.decoder);
    KeyDecoderSetDelay(callerKeys.decoder, kCallerEscapeDelayMs + kTickMs);
    callerKeys.ready = true;
  }
  return callerKeys.decoder;
}

// A byte taken back to the front of the held ones, read again first.
void HoldAgain(std::uint8_t byte) {
  if (held.count == sizeof held.bytes) return;
  held.head = static_cast<std::uint16_t>((held.head + sizeof held.bytes - 1) % sizeof held.bytes);
  held.bytes[held.head] = byte;
  ++held.count;
}

bool TakeHeld(std::uint8_t& byte) {
  if (held.count == 0) return false;
  byte = held.bytes[held.head];
  held.head = static_cast<std::uint16_t>((held.head + 1) % sizeof held.bytes);
  --held.count;
  return true;
}

// A key word as ReadKey gives it (or ReadByte, with keys false): the
// character when it has one, the key word of an extended key.
int FromKeyWord(std::uint16_t word, bool keys) {
  std::uint8_t character = static_cast<std::uint8_t>(word & 0xFF);
  if (character != 0 || word == kNulKeyWord) return character;
  return keys ? word : 0;
}

// The library's sysop-key hook: every extended local key but F9 and F10.
void LibrarySysopKey(std::uint8_t scan) {
  int key = scan << 8;
  if (KitSysopKeyTaken(key)) {
    sysopCatch.taken = true;
  } else if (sysopCatch.keepKeys) {
    sysopCatch.key = key;
  }
}

// A UTF-8 caller's line holds a lone ESC for the key gap itself and hands
// every key sequence over whole (core/terminal_filter.h): what of a
// sequence is not in the ring when the kit looks never comes after it.
bool LineHandsKeysWhole() {
  return !DoorSession.LocalOnly && PortLineTerminal(DoorSession.PortBase).Kind == TerminalUtf8;
}

// The rest of a caller's key sequence: its bytes as they come, until the
// decoder has a key or gives the sequence up. The delay is a few ticks, so
// the PC sleeps one tick at a time (or until a byte comes). Each pass makes
// the kit's pass, as the library's wait does. A key at the local keyboard
// ends the wait with the sequence still pending, for the library's wait to
// read the key (the sysop's keys act there). A carrier gone types what is
// pending at once; the door's wait then ends. On a line that hands keys
// over whole, what is pending once the ring is empty is typed at once too:
// a lone ESC there has waited its gap already, and waits no second one.
void AwaitSequence() {
  KeyDecoder& d = Decoder();
  for (;;) {
    KitWaitPass();
    KeyDecoderTick(d, KitNowMs());
    if (d.QueueCount > 0 || !KitDecoderWaiting() || LocalKeyPressed()) return;
    std::uint8_t byte;
    if (KitCallerByteNow(byte)) {
      KitDecodeCallerByte(byte);
      continue;
    }
    if (!DoorCarrierPresent()) {
      KitDecoderDrain();
      return;
    }
    if (LineHandsKeysWhole()) {
      KeyDecoderTick(d, KitNowMs() + kFarPastAnyDelayMs);
      return;
    }
    PcIdle();
  }
}

// A caller's byte the kit's read has taken: the decoder's while a sequence
// waits for more (whatever the read), or when it starts one (ReadKey);
// true when the decoder took it.
bool DecoderTakes(std::uint8_t byte, bool keys) {
  // A late answer is decoded (and taken out) under ReadByte too.
  if (!KitDecoderWaiting() && !((keys || ReportsOwed()) && byte == kEsc)) return false;
  KitDecodeCallerByte(byte);
  return true;
}

// The one path of every kit read. keys: the caller's sequences and the
// sysop's extended keys come as Key values (ReadKey), or not (ReadByte).
int WaitForKey(bool keys) {
  if (PcExitCode() >= 0) return 0;  // the door is ending: no key comes
  KitInstallInputHooks();
  KitWaitPass();
  for (;;) {
    std::uint16_t word;
    if (KitDecodedKey(word)) return FromKeyWord(word, keys);
    // A caller's sequence waits for its bytes, unless a local key waits: the
    // library's wait then reads it (it gives a caller's byte first, which
    // the sequence takes) and the sequence goes on at the next read.
    if (KitDecoderWaiting() && !LocalKeyPressed()) {
      AwaitSequence();
      continue;
    }
    std::uint8_t byte;
    if (TakeHeld(byte)) {
      if (DecoderTakes(byte, keys)) continue;
      return byte;
    }
    // The wait. A read inside a sysop key's work (the door's hook may read)
    // has its own catch; the outer one is put back after.
    SysopCatch outer = sysopCatch;
    sysopCatch = SysopCatch{keys, false, 0};
    byte = DoorReadKey();
    SysopCatch caught = sysopCatch;
    sysopCatch = outer;
    // A sysop key acted on is no key for the door: wait again, the
    // inactivity time counted afresh.
    if (caught.taken) continue;
    if (caught.key != 0) return FromKeyWord(static_cast<std::uint16_t>(caught.key), keys);
    if (LastKeyFromCaller && DecoderTakes(byte, keys)) continue;
    return byte;
  }
}

// A key read, then handed to the door: the output's paging and the status
// line learn of it first.
int NextKey(bool keys) {
  int key = WaitForKey(keys);
  if (PcExitCode() < 0) KitKeyTaken();
  return key;
}

}  // namespace

std::uint32_t KitNowMs() {
  // A tick is 65536 / 1193180 seconds.
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(BiosTickCount()) * 65536000u / 1193180u);
}

void KitHoldCallerByte(std::uint8_t byte) {
  if (held.count == sizeof held.bytes) return;
  held.bytes[(held.head + held.count) % sizeof held.bytes] = byte;
  ++held.count;
}

bool KitCallerByteNow(std::uint8_t& byte) {
  if (TakeHeld(byte)) return true;
  if (DoorSession.LocalOnly || !SerialCharReady()) return false;
  byte = SerialReadChar();
  return true;
}

void KitOweCursorReports(int count, std::uint32_t sinceMs) {
  lateReports = LateReports{count, sinceMs, CursorReportReader{}};
}

void KitDecodeCallerByte(std::uint8_t byte) {
  KeyDecoder& d = Decoder();
  std::uint8_t queued = d.QueueCount;
  KeyDecoderPush(d, byte, KitNowMs());
  if (!ReportsOwed()) return;
  if (!CursorReportByte(lateReports.reader, byte, [](std::uint8_t) {})) return;
  lateReports.reader = CursorReportReader{};
  --lateReports.owed;
  // The answer's last byte completed a key of the decoder's (or the
  // decoder swallowed the answer as a sequence it does not know).
  if (d.QueueCount > queued) --d.QueueCount;
}

bool KitDecodedKey(std::uint16_t& keyWord) {
  KeyDecoder& d = Decoder();
  KeyDecoderTick(d, KitNowMs());
  return KeyDecoderPop(d, keyWord);
}

bool KitDecoderWaiting() { return KeyDecoderTimeout(Decoder(), KitNowMs()) >= 0; }

void KitDecoderDrain() {
  KeyDecoder& d = Decoder();
  KeyDecoderTick(d, KitNowMs() + kFarPastAnyDelayMs);
  std::uint16_t word;
  while (KeyDecoderPop(d, word)) {
  }
}

// Both hooks run only inside the kit's reads: a door that never reads
// through the kit (QUILLBOX) never has them.
void KitInstallInputHooks() {
  DoorSysopKeyHook = LibrarySysopKey;
  DoorWaitHook = KitWaitPass;
}

void KitInputReset() {
  KitInput = KitInputRecord{};
  callerKeys.ready = false;
  held = HeldBytes{};
  sysopCatch = SysopCatch{};
  KitMessageReset();
  lateReports = LateReports{};
}

std::uint8_t ReadByte() {
  KitNeedStart("ReadByte");
  return static_cast<std::uint8_t>(NextKey(false));
}

int ReadKey() {
  KitNeedStart("ReadKey");
  return NextKey(true);
}

bool KeyWaiting() {
  KitNeedStart("KeyWaiting");
  // While a probe's answers may still come, the sequences that have come
  // are decoded first: a whole late answer is taken out here, so that it
  // is no key waiting that the next read would then wait for in vain.
  if (ReportsOwed()) {
    std::uint8_t byte;
    while (Decoder().QueueCount == 0 && KitCallerByteNow(byte)) {
      if (!KitDecoderWaiting() && byte != kEsc) {
        HoldAgain(byte);
        break;
      }
      KitDecodeCallerByte(byte);
    }
  }
  if (held.count > 0 || Decoder().QueueCount > 0 || KitDecoderWaiting()) return true;
  if (LocalKeyPressed()) return true;
  return !DoorSession.LocalOnly && SerialCharReady();
}

void FlushKeys() {
  KitNeedStart("FlushKeys");
  DoorFlushInput();
  held = HeldBytes{};
  KitDecoderDrain();
}

}  // namespace quillbox
