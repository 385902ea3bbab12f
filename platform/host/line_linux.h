// The Linux backends of the caller's lines (inside platform/host only).
//
// The flow of a line, stage by stage, the same order both ways:
//
//   device   line_tty.cpp, line_socket.cpp: the descriptor (a tty, a pty,
//            a socket, stdio), its modes, its carrier
//   telnet   telnet.h, on a telnet: line: commands off what comes in,
//            every 255 doubled in what goes out (LineRead, LineWrite)
//   charset  line_terminal.cpp, DOOR_TERMINAL: a UTF-8 caller's text and
//            keys to and from code page 437, key sequences held whole, the
//            probe of DOOR_TERMINAL=auto (around the two above, in the
//            host table's lineRead and lineWrite)
//   UART     platform/pc_ports.cpp: RBR one byte at a time, the transmit
//            queue in large writes
//
// How it works
// - Each COM port's line is named by DOOR_COM1..DOOR_COM4 (default
//   /dev/ttyS0../dev/ttyS3): a path to a tty device, a pty or a Unix
//   socket, or fd:N for a descriptor the BBS passed open (a socket or a
//   tty), or stdio for the door's own standard input and output (how Linux
//   BBS software hands a native door its caller: a pty from forkpty(),
//   often left in cooked mode, or a socket). A "telnet:" in front (as in
//   telnet:fd:N) says the line speaks telnet (telnet.h): the protocol is
//   taken off what the caller sends and put on what the door sends. It is
//   opened when the UART asks (Host.lineOpen), not before.
// - A tty whose driver answers TIOCMGET is a modem line (line_tty.cpp): DCD,
//   RI, DSR and CTS come from TIOCMGET, DTR and RTS go out through
//   TIOCMBIS/TIOCMBIC, so DTR low really hangs a modem up.
// - A pty or a socket has no modem lines (line_tty.cpp, line_socket.cpp):
//   carrier and DSR are "the other end has not hung up" (end of input, EIO,
//   POLLHUP, a failed write, or a SIGHUP for our controlling terminal); CTS
//   is "writable now"; dropping DTR hangs the connection up (a pty is
//   closed, a socket shut down both ways). A stdio pty is let go by
//   putting /dev/null in its place on the standard descriptors, so that
//   no later open takes descriptor 0 or 1.
// - Before DTR drops and at the close, the line is drained: what the
//   telnet layer holds goes, then the kernel's output queue is waited on
//   until it is empty (TIOCOUTQ on a tty: a serial driver's buffer;
//   SIOCOUTQ on a socket: TCP's unacknowledged bytes, a Unix socket's
//   bytes its reader has not read), bounded, cut short by a signal or a
//   hang-up. A pty counts nothing (TIOCOUTQ is always 0 and tcdrain returns
//   at once, whatever its reader has not read): the door waits for its
//   reader to read the last write instead (an edge-triggered epoll sees the
//   wake-up each read gives the pty's writers), then gives the reader a
//   turn to pass it on. A server that ends the connection when its child
//   ends (inetutils telnetd) drops what it has not read or sent by then.
// - A TCP socket runs with Nagle off (TCP_NODELAY), so an echo is not held
//   back waiting for the next byte; the option is put back at the close.
// - A Unix stream socket is written a page at a time at the most: it frees
//   its buffer one write at a time, once the reader has taken all of that
//   write, and reports room (POLLOUT) only when three quarters of its
//   buffer are free. With small writes, a reader that takes a page shows as
//   room for a write, which the idle step tries at every wake.
// - Every open line is watched for a hang-up at every wait, whether or not
//   input or room is wanted of it (POLLHUP, POLLERR; a socket's end of
//   input, POLLRDHUP); a line found hung up before a wait ends that wait at
//   once, so that the write or read that reports it comes without delay.
// - Every tty is made raw (input, output and local flags; no XON/XOFF, as
//   the 8250 has none); its speed and character format (c_cflag) are never
//   touched. The descriptor is made non-blocking. Both are put back as they
//   were when the line closes, on every way out of the process.
#pragma once

#include <poll.h>
#include <termios.h>

#include "platform/host/host.h"
#include "core/telnet.h"

enum LinuxLineKind : std::uint8_t {
  LinuxLineNone,   // not open
  LinuxLineModem,  // a tty with real modem lines
  LinuxLinePty,    // a tty without them: a pty, a console
  LinuxLineSocket,
};

constexpr std::size_t kTelnetOutSize = 8192;

struct LinuxLine {
  LinuxLineKind kind;
  bool stdio;            // standard input (fd) and output (outFd)
  bool telnet;           // the line speaks telnet
  int fd;                // read from; -1 once closed
  int outFd;             // written to: fd, or 1 for stdio
  bool hungUp;           // the other end is gone, or we hung up
  bool controlling;      // a tty that is the process's controlling terminal
  int readerWatch;       // a pty: epoll on its output for its reader's reads; -1: none
  bool readerBehind;     // a pty: the reader has not read the door's last write
  bool termiosSaved;
  termios original;      // the tty's modes before we made it raw
  bool flagsSaved;
  int originalFlags;     // file status flags before O_NONBLOCK
  bool outFlagsSaved;    // stdio: the same for standard output
  int originalOutFlags;
  bool unixStream;       // a Unix stream socket: written a page at a time
  bool noDelaySaved;     // a TCP socket: TCP_NODELAY as it was
  int originalNoDelay;
  std::size_t telnetOutCount;  // bytes in telnetOut
  bool telnetOutFull;    // the socket took less than it was given: no write
                         // is tried again before a poll finds it writable
  // The telnet layer, last: a line that is not telnet never touches its
  // pages (TelnetStart sets the state up; telnetOut holds bytes only up to
  // telnetOutCount).
  TelnetLine telnetState;
  std::uint8_t telnetOut[kTelnetOutSize];  // encoded, not yet written
};

extern LinuxLine LinuxLines[4];

// Fills the line entries of the host table.
void LinuxLinesInstall(HostTable& host);
// Adds the lines the idle step waits on; comOf[k] gets the COM index of
// fds[k]. Returns how many were added.
int LinuxLinePollFds(pollfd* fds, int* comOf, int capacity, HostWaitLines lines);
// Takes in what poll() said: a line that reports a hang-up counts as hung
// up. Returns the lines that can take output (bit n: COM n+1).
std::uint8_t LinuxLineAfterPoll(const pollfd* fds, const int* comOf, int count);
// The open lines of `lines` (read or write) that have hung up already: the
// wait has something to report at once (bit n: COM n+1).
std::uint8_t LinuxLinesGone(HostWaitLines lines);
// Puts every open line back as the door found it: tty modes, TCP_NODELAY
// and the descriptor's flags (O_NONBLOCK off again on a descriptor the BBS
// passed or on standard input and output). Async-signal-safe, for the
// crash handler.
void LinuxLinesRestoreModes();
// True when fd is the file one of the COM ports is wired to (DOOR_COMn):
// a stdio line's standard input or output, a passed descriptor, a device's
// path. What is written to it would reach a caller.
bool LinuxIsACallersLine(int fd);
// Standard input or output was closed when the door started (/dev/null
// holds its place now): it is no caller's line.
extern bool LinuxStdinClosed;
extern bool LinuxStdoutClosed;

// tty backend (line_tty.cpp)
bool LinuxTtyPrepare(LinuxLine& line, Text79& reason);
std::uint8_t LinuxTtyModemStatus(LinuxLine& line);
void LinuxTtyModemControl(LinuxLine& line, std::uint8_t lines);
void LinuxTtyRestore(LinuxLine& line);
bool LinuxTtyIsControlling(const LinuxLine& line);

// socket backend (line_socket.cpp)
bool LinuxSocketConnect(const char* path, int& fd, Text79& reason);
void LinuxSocketHangUp(LinuxLine& line);
// Nagle off on a TCP socket (the old setting kept); a Unix stream socket
// noted as one.
void LinuxSocketPrepare(LinuxLine& line);
void LinuxSocketRestore(LinuxLine& line);

// Shared by both: carrier and CTS of a line without modem lines.
std::uint8_t LinuxStreamModemStatus(LinuxLine& line);

// A SIGHUP (host_linux.cpp): a controlling-terminal line shows the hang-up;
// the terminal's hang-up hangs up the lines that are the controlling
// terminal (true when one is); one sent by a process hangs up every open
// line (true when one is open).
bool LinuxLinesControllingShowsHangUp();
bool LinuxLinesTakeTerminalHangUp();
bool LinuxLinesHangUpAll();

// The charset stage (line_terminal.cpp): puts itself between the host
// table and the lines' own entries for open, read, write and close, and
// fills lineSetTerminal and lineTerminal.
void LinuxTerminalInstall(HostTable& host);
// The line's output waits for the probe's verdict: the door's bytes stay in
// the transmit queue, so the idle wait does not wait for room. A probe
// whose time is up is decided first.
bool LinuxTerminalHoldsOutput(int com);
// Milliseconds until a line's charset stage must look again (a held ESC,
// the probe's time), -1 for none: the idle wait is no longer.
int LinuxTerminalsDueMs();
