#include "core/telnet.h"

#include <initializer_list>
#include <string_view>

namespace {

constexpr std::uint8_t kCr = 13;
constexpr std::uint8_t kLf = 10;
constexpr std::uint8_t kNul = 0;

// Options the door runs with on its side.
bool WantedOnOurSide(std::uint8_t option) {
  return option == TelnetEcho || option == TelnetSuppressGoAhead || option == TelnetBinary;
}

// Options the door lets the caller's side run with.
bool AllowedOnCallersSide(std::uint8_t option) {
  return option == TelnetSuppressGoAhead || option == TelnetBinary;
}

// The options asked of the caller's side when the line wants its terminal.
bool AboutTheTerminal(std::uint8_t option) {
  return option == TelnetTerminalType || option == TelnetWindowSize;
}

// A whole reply, or nothing when it does not fit.
void ReplyBytes(TelnetLine& line, std::initializer_list<std::uint8_t> bytes) {
  if (line.replyCount + bytes.size() > kTelnetReplySize) return;
  for (std::uint8_t b : bytes) line.reply[line.replyCount++] = b;
}

void Reply(TelnetLine& line, std::uint8_t verb, std::uint8_t option) { ReplyBytes(line, {TelnetIac, verb, option}); }

// The end of a subnegotiation: what it tells of the caller's terminal.
void TakeSubnegotiation(TelnetLine& line) {
  if (!line.terminalAsked || line.subCount == 0) return;
  std::size_t n = line.subCount < kTelnetSubSize ? line.subCount : kTelnetSubSize;
  if (line.sub[0] == TelnetTerminalType && n >= 2 && line.sub[1] == TelnetIs) {
    line.terminalType = std::string_view(reinterpret_cast<const char*>(line.sub + 2), n - 2);
    line.typeAnswer = TelnetTypeNamed;
  } else if (line.sub[0] == TelnetWindowSize && line.subCount == 5) {
    line.windowColumns = static_cast<std::uint16_t>(line.sub[1] << 8 | line.sub[2]);
    line.windowRows = static_cast<std::uint16_t>(line.sub[3] << 8 | line.sub[4]);
  }
}

void KeepSubByte(TelnetLine& line, std::uint8_t b) {
  if (line.subCount < kTelnetSubSize) line.sub[line.subCount] = b;
  if (line.subCount <= kTelnetSubSize) ++line.subCount;
}

// RFC 1143, without the queue: the door never changes its mind while a
// request of its own is out.
void Negotiate(TelnetLine& line, std::uint8_t verb, std::uint8_t option) {
  switch (verb) {
    case TelnetDo:
      if (line.usOn[option]) return;
      if (!WantedOnOurSide(option)) {
        Reply(line, TelnetWont, option);
        return;
      }
      line.usOn[option] = true;
      if (line.usAsked[option]) {
        line.usAsked[option] = false;  // the answer to our offer
      } else {
        Reply(line, TelnetWill, option);
      }
      return;
    case TelnetDont:
      if (line.usOn[option]) {
        line.usOn[option] = false;
        Reply(line, TelnetWont, option);
      }
      line.usAsked[option] = false;  // our offer refused: nothing to say
      return;
    case TelnetWill:
      if (line.himOn[option]) return;
      if (AllowedOnCallersSide(option) || (line.terminalAsked && AboutTheTerminal(option))) {
        line.himOn[option] = true;
        if (line.himAsked[option]) {
          line.himAsked[option] = false;  // the answer to our question
        } else {
          Reply(line, TelnetDo, option);
        }
        // RFC 1091: the name comes when asked for.
        if (option == TelnetTerminalType) {
          ReplyBytes(line, {TelnetIac, TelnetSb, TelnetTerminalType, TelnetSend, TelnetIac, TelnetSe});
        }
      } else {
        Reply(line, TelnetDont, option);
      }
      return;
    case TelnetWont:
      line.himAsked[option] = false;  // our question refused: nothing to say
      if (option == TelnetTerminalType && line.terminalAsked && line.typeAnswer == TelnetTypeAwaited) {
        line.typeAnswer = TelnetTypeRefused;
      }
      if (line.himOn[option]) {
        line.himOn[option] = false;
        Reply(line, TelnetDont, option);
      }
      return;
    default:
      return;
  }
}

}  // namespace

void TelnetStart(TelnetLine& line) {
  line = TelnetLine{};
  for (std::uint8_t option : {TelnetEcho, TelnetSuppressGoAhead, TelnetBinary}) {
    line.usAsked[option] = true;
    Reply(line, TelnetWill, option);
  }
}

void TelnetAskTerminal(TelnetLine& line) {
  line.terminalAsked = true;
  for (std::uint8_t option : {TelnetTerminalType, TelnetWindowSize}) {
    if (line.himOn[option] || line.himAsked[option]) continue;
    line.himAsked[option] = true;
    Reply(line, TelnetDo, option);
  }
}

std::size_t TelnetReceive(TelnetLine& line, const std::uint8_t* bytes, std::size_t count,
                          std::uint8_t* data) {
  std::size_t out = 0;
  for (std::size_t i = 0; i < count; ++i) {
    std::uint8_t b = bytes[i];
    switch (line.phase) {
      case TelnetAfterCr:
        line.phase = TelnetData;
        if (b == kNul || b == kLf) break;
        [[fallthrough]];
      case TelnetData:
        if (b == TelnetIac) {
          line.phase = TelnetCommand;
        } else {
          data[out++] = b;
          if (b == kCr) line.phase = TelnetAfterCr;
        }
        break;
      case TelnetCommand:
        if (b == TelnetIac) {
          data[out++] = b;
          line.phase = TelnetData;
        } else if (b == TelnetWill || b == TelnetWont || b == TelnetDo || b == TelnetDont) {
          line.verb = b;
          line.phase = TelnetOption;
        } else if (b == TelnetSb) {
          line.phase = TelnetSub;
          line.subCount = 0;
        } else {
          line.phase = TelnetData;  // NOP, DM, BRK, IP, AO, AYT, EC, EL, GA
        }
        break;
      case TelnetOption:
        Negotiate(line, line.verb, b);
        line.phase = TelnetData;
        break;
      case TelnetSub:
        if (b == TelnetIac) {
          line.phase = TelnetSubIac;
        } else {
          KeepSubByte(line, b);
        }
        break;
      case TelnetSubIac:
        // IAC SE ends it; IAC IAC is a 255 inside it.
        if (b == TelnetSe) {
          line.phase = TelnetData;
          TakeSubnegotiation(line);
        } else {
          if (b == TelnetIac) KeepSubByte(line, b);
          line.phase = TelnetSub;
        }
        break;
    }
  }
  return out;
}

std::size_t TelnetEncode(const std::uint8_t* bytes, std::size_t count, std::uint8_t* out,
                         std::size_t capacity, std::size_t& taken) {
  std::size_t n = 0;
  taken = 0;
  while (taken < count) {
    std::uint8_t b = bytes[taken];
    std::size_t need = b == TelnetIac ? 2 : 1;
    if (n + need > capacity) break;
    out[n++] = b;
    if (b == TelnetIac) out[n++] = b;
    ++taken;
  }
  return n;
}

std::size_t TelnetWholeReplies(const TelnetLine& line, std::size_t room) {
  std::size_t whole = 0;
  const std::size_t count = line.replyCount;
  while (whole + 1 < count) {
    std::size_t end = whole + 3;  // IAC, a verb, its option
    if (line.reply[whole + 1] == TelnetSb) {
      // IAC SB ... IAC SE, with IAC IAC inside as one data byte.
      end = whole + 2;
      while (end + 1 < count && !(line.reply[end] == TelnetIac && line.reply[end + 1] == TelnetSe)) {
        end += line.reply[end] == TelnetIac ? 2 : 1;
      }
      end += 2;
    }
    if (end > count || end > room) break;
    whole = end;
  }
  return whole;
}

void TelnetReplySent(TelnetLine& line, std::size_t n) {
  if (n >= line.replyCount) {
    line.replyCount = 0;
    return;
  }
  for (std::size_t i = n; i < line.replyCount; ++i) line.reply[i - n] = line.reply[i];
  line.replyCount -= n;
}
