#include "door/startup/fatal_error.h"

#include "core/numbers.h"
#include "door/startup/init_arguments.h"
#include "platform/bios.h"
#include "platform/dos.h"
#include "platform/pc.h"

namespace {

// A DOS end-of-file mark within this many bytes of a log's end is where
// appending starts, as DOS's text append does.
constexpr std::uint32_t kEndMarkWindow = 128;
constexpr char kEndMark = 26;

DosHandle logHandle = -1;
bool logLocked = false;
std::uint8_t fatalCode = 0;  // the code being reported, for the log record

// The log record, gathered whole and written in one write: appended so
// (O_APPEND) it stays whole beside the records of other doors even when
// the lock could not be had. Four lines, none longer than a text.
struct LogRecordBuffer {
  char bytes[4 * (Text255::kCapacity + 2)];
  std::uint32_t length = 0;
};
LogRecordBuffer logRecord;

[[noreturn]] void LogFailed(std::string_view what) {
  Text255 log("the error log ");
  log.Append(DoorInitArgs.LogFileName.View());
  PcFileFatal(what, log.View());
}

// Numbers in the report and the log have no leading zeros and no padding.
void AppendDecimal(Text255& line, unsigned value) {
  line.Append(NumberToText(static_cast<std::int32_t>(value), 0).View());
}

void ScreenLine(std::string_view text) {
  ConsoleWrite(text);
  ConsoleWrite("\r\n");
}

void LogWrite(std::string_view text) {
  std::size_t room = sizeof logRecord.bytes - logRecord.length;
  std::size_t n = text.size() < room ? text.size() : room;
  for (std::size_t i = 0; i < n; ++i) logRecord.bytes[logRecord.length + i] = text[i];
  logRecord.length += static_cast<std::uint32_t>(n);
}

void LogLine(std::string_view text) {
  LogWrite(text);
  LogWrite("\r\n");
}

void WriteLogRecord() {
  if (DosWrite(logHandle, logRecord.bytes, logRecord.length) != DosOk) LogFailed("write to");
  logRecord.length = 0;
}

// Opens the log for appending, or makes it when there is none. The make is
// exclusive: a link that leads nowhere is not made into its target, and
// when another door has just made the log (a misconfigured door fails on
// every node at once) it is opened as it stands, never cut. A link that is
// not followed (platform/dos.h) is no log: the new one takes its place,
// and what it points to is left as it is. Then the log is
// locked, and the lock is held from the look at its end until the record
// is written: any number of doors failing at once each add one whole
// record. Where the file system keeps no locks the record is written all
// the same; so it is when another program has held the lock for the
// lock's whole wait, but then the end is not looked at (cutting the log at
// its end mark then could cut a record another door is adding): the
// record goes after whatever the log holds, in one write.
void OpenLog() {
  std::string_view name = DoorInitArgs.LogFileName.View();
  // A log that is there but may not be written (another node's, made
  // without the group's write) is one that cannot be opened; only a name
  // that holds nothing, or a link that leads nowhere, is one that cannot be
  // made. Looked at first, so that the failure's own reason is reported.
  Text255 found;
  bool there = DosFollowLinks(name, found) == DosOk;
  if (DosOpenAppend(name, logHandle) != DosOk) LogFailed(there ? "open" : "create");
  DosError locked = DosLock(logHandle, 0, 0);
  if (locked != DosOk && locked != DosInvalidFunction && locked != DosLockViolation) LogFailed("lock");
  logLocked = locked == DosOk;
  if (locked == DosLockViolation) return;
  // Appending continues after the text, or at a DOS end-of-file mark in
  // the last 128 bytes: the first one there.
  std::uint64_t size = 0;
  if (DosSeekEnd(logHandle, size) != DosOk) LogFailed("seek in");
  std::uint64_t tailStart = size > kEndMarkWindow ? size - kEndMarkWindow : 0;
  char tail[kEndMarkWindow];
  std::uint32_t got = 0;
  if (DosSeek(logHandle, tailStart) != DosOk) LogFailed("seek in");
  if (DosRead(logHandle, tail, static_cast<std::uint32_t>(size - tailStart), got) != DosOk) LogFailed("read");
  std::uint64_t end = tailStart + got;
  for (std::uint32_t i = 0; i < got; ++i) {
    if (tail[i] == kEndMark) {
      end = tailStart + i;
      break;
    }
  }
  if (end < size) {
    if (DosSeek(logHandle, end) != DosOk) LogFailed("seek in");
    if (DosTruncateHere(logHandle) != DosOk) LogFailed("cut");
  }
}

// Lets other doors at the log once its record is whole.
void UnlockLog() {
  if (!logLocked) return;
  logLocked = false;
  if (DosUnlock(logHandle, 0, 0) != DosOk) LogFailed("unlock");
}

// The message of a code, with the text where it belongs; false for the
// codes that have none.
bool MessageFor(std::uint8_t code, std::string_view text, Text255& message) {
  message.Clear();
  switch (code) {
    case 1: message = "Too many command line arguments."; break;
    case 2: message = "Unknown or incorrect argument on command line."; break;
    case 3: message = text; message.Append(" file format not supported yet."); break;
    case 4:
      message = "Unable to find ";
      message.Append(text);
      message.Append(".  Check implementation or notify Sysop.");
      break;
    case 5:
      message = "Error in ";
      message.Append(text);
      message.Append(".  Check implementation.");
      break;
    case 7: message = "Duplicate directives."; break;
    case 8: message = "Path/Filename for Hall of Fame is not valid."; break;
    case 9: message = text; message.Append(" is not a valid path."); break;
    case 10:
      message = "Invalid port setting(s) in ";
      message.Append(text);
      message.Append(".");
      break;
    case 11: message = "Invalid or missing numeric in /X:nn."; break;
    case 12: message = "Hall of Fame limit out of range, must be in 1-19."; break;
    case 13: message = "Invalid or missing value in /C:n.  'n' should be 1-4"; break;
    case 16: message = "/L can not be used with either /C or /I"; break;
    case 17: message = "Invalid format in /I:i:nnnn."; break;
    case 18:
      message = text;
      message.Append(" is not a valid Hexadecimal address in /I statement.");
      break;
    case 19: message = "Invalid numeric in /A:x."; break;
    case 20: message = "/A timeleft should be at least 5."; break;
    case 21: message = "Error reading data file, check documentation for proper switch."; break;
    default: return false;
  }
  return true;
}

}  // namespace

void FatalErrorReset() {
  logHandle = -1;
  logLocked = false;
  fatalCode = 0;
  logRecord.length = 0;
}

void LogFatalError(std::string_view message) {
  // The time is read before the date, each put in the record as soon as it
  // is read.
  DosTime time = DosGetTime();
  Text255 line("Abnormal termination of program at");
  AppendDecimal(line, time.hour);
  line.Append(':');
  AppendDecimal(line, time.minute);
  line.Append(':');
  AppendDecimal(line, time.second);
  line.Append("  ");
  LogWrite(line.View());
  DosDate date = DosGetDate();
  line.Clear();
  AppendDecimal(line, date.month);
  line.Append('/');
  AppendDecimal(line, date.day);
  line.Append('/');
  AppendDecimal(line, date.year);
  line.Append('.');
  LogLine(line.View());
  line = "ERROR ";
  AppendDecimal(line, fatalCode);
  LogLine(line.View());
  ScreenLine(message);
  LogLine(message);
  LogLine("");
  WriteLogRecord();
  UnlockLog();
}

void DoorFatalError(std::uint8_t code, std::string_view text) {
  fatalCode = code;
  Text255 message;
  bool hasMessage = MessageFor(code, text, message);
  // The system log hears of it first, so that it is told even when the
  // error log cannot be written; so does standard error when no local
  // screen shows the report.
  Text255 notice("start-up error ");
  AppendDecimal(notice, code);
  if (hasMessage) {
    notice.Append(": ");
    notice.Append(message.View());
  }
  PcStartupFault(notice.View());
  ConsoleWrite("\x1b[2J");
  OpenLog();

  Text255 line(DoorInitArgs.ProgramName);
  line.Append(" version ");
  line.Append(DoorInitArgs.ProgramVersion.View());
  line.Append('.');
  ScreenLine(line.View());
  ScreenLine("QUILLBOX door library.");
  ScreenLine("Free software; you may copy and share it.");
  ScreenLine("Questions go to your sysop.");
  ScreenLine("");
  ScreenLine("Abnormal termination of program:");
  ScreenLine("");
  line = "ERROR ";
  AppendDecimal(line, code);
  ScreenLine(line.View());

  if (hasMessage) LogFatalError(message.View());

  ScreenLine("");
  line = "Check ";
  line.Append(DoorInitArgs.DocFileName.View());
  line.Append(" for proper installation of this program.");
  ScreenLine(line.View());
  ScreenLine("Report error message to SysOp.");
  ScreenLine("");
  line = "Error saved in ";
  line.Append(DoorInitArgs.LogFileName.View());
  line.Append('.');
  ScreenLine(line.View());
  ScreenLine("Now returning to BBS.");

  UnlockLog();
  if (DosClose(logHandle) != DosOk) LogFailed("close");
  logHandle = -1;
  PcExit(0);
}
