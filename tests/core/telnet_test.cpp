/*
 * Drives the telnet side of a caller's line: bytes go in through Receive, which returns what
 * remains as data, and answers gather in the line's reply buffer until Replies takes them. One
 * TelnetLine is shared, so the tests that use it begin with TelnetStart. The start itself queues
 * an offer, and most tests take that away first so that only answers to their own input are
 * compared. Tables cover the data, the option negotiation and the terminal's name and window size.
 * Encoding toward the caller is tested apart, without a line.
 */
#include "core/telnet.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "tests/support/case_names.h"

namespace {

// The record is large; each test has its own.
TelnetLine line;

// Takes ints so that command codes above 127, zeros and character literals can stand in one list.
// A zero is stored like any other byte and does not end the string.
std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

// Feeds the caller's bytes; returns the data the door sees.
std::string Receive(const std::string& bytes) {
  // One byte more than the input, so the vector is never empty and data() points to real storage
  // even when no bytes are fed.
  std::vector<std::uint8_t> data(bytes.size() + 1);
  std::size_t n = TelnetReceive(line, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                                data.data());
  return std::string(reinterpret_cast<const char*>(data.data()), n);
}

// The replies waiting, taken.
std::string Replies() {
  // The copy must come before TelnetReplySent, which removes that many bytes from the front of the
  // buffer.
  std::string s(reinterpret_cast<const char*>(line.reply), line.replyCount);
  TelnetReplySent(line, line.replyCount);
  return s;
}

// A negotiation is three bytes: IAC, one of WILL, WONT, DO or DONT, and the option. A
// subnegotiation runs from IAC SB to IAC SE, and a 255 inside it is doubled.
constexpr int IAC = 255, WILL = 251, WONT = 252, DO = 253, DONT = 254, SB = 250, SE = 240;
constexpr int BINARY = 0, ECHO = 1, SGA = 3, TTYPE = 24, NAWS = 31, LINEMODE = 34;

// The order of the three commands is pinned too; the test that sends the replies in part counts on
// it.
TEST(Telnet, TheStartOffersEchoSuppressGoAheadAndBinary) {
  TelnetStart(line);
  EXPECT_EQ(Replies(), Bytes({IAC, WILL, ECHO, IAC, WILL, SGA, IAC, WILL, BINARY}));
}

struct ReceiveCase {
  // Becomes part of the test's name, so it has to be unique within its table and made of letters
  // and digits.
  const char* name;
  std::string in;
  std::string data;
};

class TelnetReceiveData : public ::testing::TestWithParam<ReceiveCase> {};

TEST_P(TelnetReceiveData, LeavesOnlyTheCallersKeys) {
  TelnetStart(line);
  Replies();
  EXPECT_EQ(Receive(GetParam().in), GetParam().data);
  // Byte by byte, as a slow line delivers it, the same.
  TelnetStart(line);
  std::string one;
  // What one byte means may depend on the one before, so the line has to remember it between
  // calls. For CR NUL, the first call returns the CR at once and the second returns nothing. A CR
  // held back to see what follows would be missing at the end of LoneCrStays.
  for (char c : GetParam().in) one += Receive(std::string(1, c));
  EXPECT_EQ(one, GetParam().data);
}

// NUL and LF are dropped only right after a CR; alone they are data. In a subnegotiation a doubled
// IAC belongs to the body, so the bytes after it are still swallowed and only IAC SE brings the
// line back to data.
INSTANTIATE_TEST_SUITE_P(
    Cases, TelnetReceiveData,
    ::testing::Values(
        ReceiveCase{"Plain", "hello", "hello"},
        ReceiveCase{"DoubledIacIsOne255", Bytes({'a', IAC, IAC, 'b'}), Bytes({'a', 255, 'b'})},
        ReceiveCase{"CrNulIsCr", Bytes({'a', 13, 0, 'b'}), Bytes({'a', 13, 'b'})},
        ReceiveCase{"CrLfIsCr", "a\r\nb", "a\rb"},
        ReceiveCase{"LoneCrStays", "a\rb\r\r", "a\rb\r\r"},
        ReceiveCase{"LfAloneStays", "a\nb", "a\nb"},
        ReceiveCase{"NulAloneStays", Bytes({'a', 0, 'b'}), Bytes({'a', 0, 'b'})},
        ReceiveCase{"NegotiationGoes",
                    Bytes({IAC, DO, ECHO, 'y', IAC, WILL, NAWS, IAC, DONT, LINEMODE, IAC, WONT, TTYPE}),
                    "y"},
        ReceiveCase{"SubnegotiationGoes",
                    Bytes({'a', IAC, SB, NAWS, 0, 80, 0, 24, IAC, SE, 'b'}), "ab"},
        ReceiveCase{"IacIacInsideSubnegotiationGoesToo",
                    Bytes({IAC, SB, NAWS, 0, IAC, IAC, 0, 24, IAC, SE, 'z'}), "z"},
        ReceiveCase{"OtherCommandsGo", Bytes({'a', IAC, 241, IAC, 246, IAC, 249, IAC, 244, 'b'}), "ab"},
        ReceiveCase{"NegotiationBetweenCrAndNul", Bytes({13, IAC, DO, SGA, 'x'}), Bytes({13, 'x'})}),
    [](const auto& info) { return info.param.name; });

struct NegotiationCase {
  const char* name;
  std::string in;       // after the start and its offer
  // Empty means that the line must stay silent.
  std::string replies;
};

class TelnetNegotiation : public ::testing::TestWithParam<NegotiationCase> {};

TEST_P(TelnetNegotiation, AnswersOnlyWhatChangesTheState) {
  TelnetStart(line);
  // Only the bytes of the offer are taken away. The line still counts it as made, which is why a
  // DO for ECHO in the cases is an answer and gets no reply.
  Replies();
  EXPECT_EQ(Receive(GetParam().in), "");
  EXPECT_EQ(Replies(), GetParam().replies);
}

// Replying only to a change keeps two ends from acknowledging each other forever. The caller's own
// options were not part of the offer, so its first WILL SGA is new and gets a DO, while the second
// changes nothing and gets none. A refusal changes no state, so it is repeated for each request.
INSTANTIATE_TEST_SUITE_P(
    Cases, TelnetNegotiation,
    ::testing::Values(
        // Answers to the offer are not answered.
        NegotiationCase{"OfferTaken", Bytes({IAC, DO, ECHO, IAC, DO, SGA, IAC, DO, BINARY}), ""},
        NegotiationCase{"OfferRefused", Bytes({IAC, DONT, ECHO, IAC, DONT, BINARY}), ""},
        NegotiationCase{"DoTwiceIsNotAnsweredTwice", Bytes({IAC, DO, ECHO, IAC, DO, ECHO}), ""},
        // A DONT once the option is on turns it off, once.
        NegotiationCase{"DontAfterDo", Bytes({IAC, DO, ECHO, IAC, DONT, ECHO, IAC, DONT, ECHO}),
                        Bytes({IAC, WONT, ECHO})},
        // Asked again after refusing: taken, and said so.
        NegotiationCase{"DoAfterRefusal", Bytes({IAC, DONT, ECHO, IAC, DO, ECHO}), Bytes({IAC, WILL, ECHO})},
        // Other options on our side are refused, every time asked.
        NegotiationCase{"DoOtherIsRefused", Bytes({IAC, DO, TTYPE, IAC, DO, 200}),
                        Bytes({IAC, WONT, TTYPE, IAC, WONT, 200})},
        NegotiationCase{"DontOtherIsQuiet", Bytes({IAC, DONT, TTYPE}), ""},
        // The caller's side.
        NegotiationCase{"WillOtherIsRefused", Bytes({IAC, WILL, NAWS, IAC, WILL, TTYPE}),
                        Bytes({IAC, DONT, NAWS, IAC, DONT, TTYPE})},
        NegotiationCase{"WillEchoIsRefused", Bytes({IAC, WILL, ECHO}), Bytes({IAC, DONT, ECHO})},
        NegotiationCase{"WontOtherIsQuiet", Bytes({IAC, WONT, NAWS}), ""},
        NegotiationCase{"WillSgaAndBinaryAreTakenOnce",
                        Bytes({IAC, WILL, SGA, IAC, WILL, BINARY, IAC, WILL, SGA}),
                        Bytes({IAC, DO, SGA, IAC, DO, BINARY})},
        NegotiationCase{"WontAfterWill", Bytes({IAC, WILL, BINARY, IAC, WONT, BINARY, IAC, WONT, BINARY}),
                        Bytes({IAC, DO, BINARY, IAC, DONT, BINARY})}),
    [](const auto& info) { return info.param.name; });

TEST(Telnet, AFloodOfRequestsFillsTheRepliesAndNoMore) {
  TelnetStart(line);
  Replies();
  std::string flood;
  // The 200 requests would bring 600 bytes of refusals if all were kept.
  for (int i = 0; i < 200; ++i) flood += Bytes({IAC, WILL, NAWS});
  // The key after the flood still arrives: a full reply buffer costs replies, not the caller's
  // data.
  EXPECT_EQ(Receive(flood + "k"), "k");
  std::string replies = Replies();
  // The buffer is filled to its last byte, and the oldest replies are the ones kept, as the next
  // check shows.
  EXPECT_EQ(replies.size(), kTelnetReplySize);
  EXPECT_EQ(replies.substr(0, 3), Bytes({IAC, DONT, NAWS}));
}

TEST(Telnet, RepliesSentInPartLeaveTheRest) {
  TelnetStart(line);
  // The count is in bytes, not commands. Four bytes take IAC WILL ECHO and the IAC of the next
  // command, so the rest starts in the middle of one.
  TelnetReplySent(line, 4);
  EXPECT_EQ(Replies(), Bytes({WILL, SGA, IAC, WILL, BINARY}));
}

// The line sends replies only whole: a room cuts before the command that
// does not fit, never inside it.
TEST(Telnet, WholeRepliesStopBeforeACommandThatDoesNotFit) {
  const std::string doTtype = Bytes({IAC, DO, TTYPE});
  const std::string send = Bytes({IAC, SB, TTYPE, 1, IAC, SE});
  const std::string willEcho = Bytes({IAC, WILL, ECHO});
  // The doubled IAC in the body must not be read as the start of IAC SE. The command is 8 bytes
  // long, so a room of 7 lets nothing go.
  const std::string iacInside = Bytes({IAC, SB, TTYPE, 0, IAC, IAC, IAC, SE});
  const struct {
    std::string replies;
    std::size_t room;
    std::size_t whole;
  } cases[] = {
      {doTtype + send + willEcho, 2, 0},   {doTtype + send + willEcho, 3, 3},
      {doTtype + send + willEcho, 8, 3},   {doTtype + send + willEcho, 9, 9},
      {doTtype + send + willEcho, 11, 9},  {doTtype + send + willEcho, 100, 12},
      {iacInside + willEcho, 7, 0},        {iacInside + willEcho, 8, 8},
      {"", 100, 0},
  };
  for (const auto& c : cases) {
    TelnetStart(line);
    // Overwrites the offer that the start queued, so the buffer holds exactly the case's bytes.
    line.replyCount = c.replies.size();
    for (std::size_t i = 0; i < c.replies.size(); ++i) line.reply[i] = static_cast<std::uint8_t>(c.replies[i]);
    EXPECT_EQ(TelnetWholeReplies(line, c.room), c.whole) << c.replies.size() << " bytes, room " << c.room;
  }
}

// A line that wants to know the caller's terminal.
struct TerminalCase {
  const char* name;
  std::string in;        // after the question
  std::string replies;
  TelnetTypeAnswer answer;
  std::string type;
  // Both stay 0 until the caller reports a size.
  int columns, rows;
};

class TelnetTerminal : public ::testing::TestWithParam<TerminalCase> {};

TEST_P(TelnetTerminal, IsAskedForAndTold) {
  TelnetStart(line);
  Replies();
  // Asking after the start makes the caller's later WILL an answer to our DO. Without this call
  // the same WILL is refused, as the test of an unasked line shows.
  TelnetAskTerminal(line);
  EXPECT_EQ(Replies(), Bytes({IAC, DO, TTYPE, IAC, DO, NAWS}));
  EXPECT_EQ(Receive(GetParam().in), "k");  // the caller's key among it all
  EXPECT_EQ(Replies(), GetParam().replies);
  EXPECT_EQ(line.typeAnswer, GetParam().answer);
  EXPECT_EQ(std::string(line.terminalType.View()), GetParam().type);
  EXPECT_EQ(line.windowColumns, GetParam().columns);
  EXPECT_EQ(line.windowRows, GetParam().rows);
}

// After TTYPE, 1 asks for the name and 0 gives it. The line sends the first form, and Is builds
// the caller's answer.
const std::string kSend = Bytes({IAC, SB, TTYPE, 1, IAC, SE});
std::string Is(const std::string& name) { return Bytes({IAC, SB, TTYPE, 0}) + name + Bytes({IAC, SE}); }

// The window size comes as two numbers of two bytes, high byte first: 0, 132 is 132 columns. In
// the case with 255, the doubled IAC counts as one byte, so 1, 255 is 256 + 255 = 511. A name of
// 50 letters is cut to 40 and still counts as given.
INSTANTIATE_TEST_SUITE_P(
    Cases, TelnetTerminal,
    ::testing::Values(
        // WILL answers our DO: not answered again, and the name is asked for.
        TerminalCase{"Named", Bytes({IAC, WILL, TTYPE, IAC, WILL, NAWS}) + "k" + Is("XTERM-256COLOR"), kSend,
                     TelnetTypeNamed, "XTERM-256COLOR", 0, 0},
        TerminalCase{"WindowSize", Bytes({IAC, WILL, NAWS, IAC, SB, NAWS, 0, 132, 0, 43, IAC, SE}) + "k", "",
                     TelnetTypeAwaited, "", 132, 43},
        TerminalCase{"WindowSizeWith255", Bytes({IAC, SB, NAWS, 1, IAC, IAC, 0, 24, IAC, SE, 'k'}), "",
                     TelnetTypeAwaited, "", 511, 24},
        TerminalCase{"Refused", Bytes({IAC, WONT, TTYPE, IAC, WONT, NAWS, 'k'}), "", TelnetTypeRefused, "", 0, 0},
        TerminalCase{"LongNameIsCut", Bytes({IAC, WILL, TTYPE}) + Is(std::string(50, 'A')) + "k", kSend,
                     TelnetTypeNamed, std::string(40, 'A'), 0, 0},
        TerminalCase{"SendIsNoName", Bytes({IAC, SB, TTYPE, 1, IAC, SE, 'k'}), "", TelnetTypeAwaited, "", 0, 0}),
    [](const auto& info) { return info.param.name; });

TEST(Telnet, UnaskedTheTerminalOptionsStayRefused) {
  TelnetStart(line);
  Replies();
  // The name and the size are well formed, yet they are swallowed without being stored because the
  // line never asked for them.
  EXPECT_EQ(Receive(Bytes({IAC, WILL, TTYPE}) + Is("xterm") + Bytes({IAC, SB, NAWS, 0, 80, 0, 24, IAC, SE})), "");
  EXPECT_EQ(Replies(), Bytes({IAC, DONT, TTYPE}));
  EXPECT_EQ(line.typeAnswer, TelnetTypeAwaited);
  EXPECT_EQ(line.windowColumns, 0);
}

TEST(Telnet, EncodeDoubles255AndNeverSplitsAPair) {
  const std::uint8_t door[] = {'a', 255, 'b', 255};
  std::uint8_t out[8];
  std::size_t taken = 0;
  // The return value counts bytes written and taken counts bytes read. They differ by one for each
  // 255 that was doubled.
  EXPECT_EQ(TelnetEncode(door, 4, out, sizeof out, taken), 6u);
  EXPECT_EQ(taken, 4u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 6), Bytes({'a', 255, 255, 'b', 255, 255}));
  // Room for "a", one half of the pair: the 255 waits for the next call.
  EXPECT_EQ(TelnetEncode(door, 4, out, 2, taken), 1u);
  EXPECT_EQ(taken, 1u);
  // Room for 5 holds a, the pair and b, 4 bytes. The one left over cannot take the last pair, so
  // taken is 3 and the next call would start at that 255.
  EXPECT_EQ(TelnetEncode(door, 4, out, 5, taken), 4u);
  EXPECT_EQ(taken, 3u);
}

}  // namespace
