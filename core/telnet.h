// The telnet protocol on a caller's line: what the modem did for a dial-up
// caller, done for a caller on a telnet connection. A pure core: bytes in,
// bytes out; the socket is line_socket.cpp's.
//
// How it works
// - From the caller (TelnetReceive): IAC (255) starts a command (RFC 854).
//   IAC IAC is one 255 data byte; WILL/WONT/DO/DONT take one option byte
//   and are answered here; IAC SB ... IAC SE (RFC 855) is dropped whole;
//   every other command (NOP, DM, BRK, IP, AO, AYT, EC, EL, GA) is dropped.
//   CR NUL and CR LF are one CR, as a terminal's Enter reached the modem.
// - To the caller (TelnetEncode): every 255 goes out doubled.
// - Options, one state per side as RFC 1143 keeps them, so that no answer
//   is ever answered again:
//     our side, offered at the start: ECHO (RFC 857: the door echoes what
//     it wants seen), SUPPRESS-GO-AHEAD (RFC 858) and BINARY
//     (TRANSMIT-BINARY, RFC 856: code page 437 passes 8 bits wide). A DO
//     for one of them is taken; a DONT turns it off. A DO for any other
//     option is refused with WONT.
//     the caller's side: WILL SUPPRESS-GO-AHEAD and WILL BINARY are taken
//     with DO; WILL of anything else (ECHO included: two echoing ends would
//     loop) is refused with DONT.
//   A request that confirms the state an option already has gets no reply.
// - The caller's terminal, asked only when the line wants to know it
//   (TelnetAskTerminal): DO TERMINAL-TYPE (RFC 1091) and DO NAWS (RFC
//   1073). A WILL TERMINAL-TYPE is answered with SB TERMINAL-TYPE SEND, and
//   the name that comes back in SB TERMINAL-TYPE IS is kept; SB NAWS gives
//   the window's columns and rows. A WONT for either is the caller's no.
//   Without the question, both stay refused as any other option is.
// - Replies collect in `reply` for the line to send before its next data,
//   each command whole (TelnetWholeReplies); when that is full (a caller
//   that floods requests) further replies are dropped rather than wait.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/text.h"

// Commands (RFC 854) and the options this line speaks of.
enum TelnetByte : std::uint8_t {
  TelnetSe = 240,    // end of subnegotiation
  TelnetSb = 250,    // start of subnegotiation
  TelnetWill = 251,
  TelnetWont = 252,
  TelnetDo = 253,
  TelnetDont = 254,
  TelnetIac = 255,
  TelnetBinary = 0,            // TRANSMIT-BINARY, RFC 856
  TelnetEcho = 1,              // ECHO, RFC 857
  TelnetSuppressGoAhead = 3,   // SUPPRESS-GO-AHEAD, RFC 858
  TelnetTerminalType = 24,     // TERMINAL-TYPE, RFC 1091
  TelnetWindowSize = 31,       // NAWS, RFC 1073
  TelnetIs = 0,                // TERMINAL-TYPE's subnegotiation verbs
  TelnetSend = 1,
};

enum TelnetPhase : std::uint8_t {
  TelnetData,        // plain data
  TelnetAfterCr,     // a CR was passed on: a NUL or LF right after it goes
  TelnetCommand,     // after IAC
  TelnetOption,      // after IAC and a verb: the option byte comes
  TelnetSub,         // inside IAC SB ...
  TelnetSubIac,      // inside a subnegotiation, after IAC
};

constexpr std::size_t kTelnetReplySize = 96;
// A subnegotiation kept to be read: the option, TERMINAL-TYPE's verb and
// a name of up to 40 characters (RFC 1091's longest).
constexpr std::size_t kTelnetSubSize = 42;

// What the caller has said of its terminal type.
enum TelnetTypeAnswer : std::uint8_t {
  TelnetTypeAwaited,   // asked, nothing yet (or never asked)
  TelnetTypeRefused,   // WONT TERMINAL-TYPE
  TelnetTypeNamed,     // SB TERMINAL-TYPE IS came: terminalType holds it
};

struct TelnetLine {
  TelnetPhase phase;
  std::uint8_t verb;          // WILL, WONT, DO or DONT awaiting its option
  bool usOn[256];             // our side of each option is enabled
  bool usAsked[256];          // we offered it and no answer came yet
  bool himOn[256];            // the caller's side of each option is enabled
  bool himAsked[256];         // we asked the caller with DO and no answer came yet
  bool terminalAsked;         // TelnetAskTerminal was called: TTYPE and NAWS are welcome
  std::uint8_t reply[kTelnetReplySize];
  std::size_t replyCount;
  std::uint8_t sub[kTelnetSubSize];  // the subnegotiation being read, IAC IAC as one 255
  std::size_t subCount;       // bytes of it, counted past kTelnetSubSize too
  TelnetTypeAnswer typeAnswer;
  Text<40> terminalType;      // the name of SB TERMINAL-TYPE IS, as the caller spelt it
  std::uint16_t windowColumns;  // from SB NAWS; 0 until told
  std::uint16_t windowRows;
};

// A fresh connection: every option off, and the offer of ECHO,
// SUPPRESS-GO-AHEAD and BINARY waiting in `reply`.
void TelnetStart(TelnetLine& line);
// Asks the caller for its terminal type and window size (DO TERMINAL-TYPE,
// DO NAWS, added to `reply`).
void TelnetAskTerminal(TelnetLine& line);
// Takes count bytes from the caller; writes the data bytes among them to
// `data` (which may be `bytes` itself: never more than count) and returns
// how many. Replies are added to line.reply.
std::size_t TelnetReceive(TelnetLine& line, const std::uint8_t* bytes, std::size_t count,
                          std::uint8_t* data);
// Encodes door bytes for the caller into out (capacity bytes): each 255
// doubled. Stops before a byte whose encoding does not fit; `taken` says
// how many door bytes went in. Returns the bytes written to out.
std::size_t TelnetEncode(const std::uint8_t* bytes, std::size_t count, std::uint8_t* out,
                         std::size_t capacity, std::size_t& taken);
// How many of line.reply's first bytes are whole commands that fit in
// room bytes together: a command cut short, with data sent between its
// parts, is an error to the caller's telnet.
std::size_t TelnetWholeReplies(const TelnetLine& line, std::size_t room);
// Removes the first n bytes of line.reply (they have been sent).
void TelnetReplySent(TelnetLine& line, std::size_t n);
