// The telnet line. The first byte n says how many of the next bytes cut the
// caller's stream (n % 32 of them; each, plus one, is the length of a
// piece); the rest is the stream. It is taken four ways, each on a fresh
// line: whole with nothing sent; in the pieces with nothing sent; a byte at
// a time with every reply sent at once; in the pieces, decoded in place,
// part of the replies sent after each piece (the cut bytes say how much)
// and the rest at the end. The data must be the same every way, and so must
// the replies as far as none was dropped for want of room (and the ones
// kept when some were are the first). The stream is also encoded as door
// bytes, with the pieces' sizes as the room: every 255 comes out doubled.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/telnet.h"
#include "fuzz/fuzz_support.h"

namespace {

using Bytes = std::basic_string<std::uint8_t>;

// What one way of taking the stream gave.
struct Taken {
  Bytes data;
  Bytes sent;     // replies sent while taking it, in order
  Bytes pending;  // replies still in line.reply at the end
  bool dropped = false;  // a reply may have been dropped for want of room
};

TelnetLine line;

// A reply may be dropped only while the reply room is nearly full: a piece
// that ends with room for a whole one more dropped none.
bool NearlyFull(const TelnetLine& l) { return l.replyCount + 3 > kTelnetReplySize; }

// Replies are whole option commands (while none has been sent in part).
void CheckReplies(const TelnetLine& l) {
  if (l.replyCount > kTelnetReplySize) FuzzFinding("replies over their room");
  if (l.replyCount % 3 != 0) FuzzFinding("replies that are not whole commands");
  for (std::size_t i = 0; i < l.replyCount; i += 3) {
    std::uint8_t verb = l.reply[i + 1];
    if (l.reply[i] != TelnetIac || verb < TelnetWill || verb > TelnetDont) {
      FuzzFinding("a reply that is no option command");
    }
  }
}

void Receive(TelnetLine& l, const std::uint8_t* bytes, std::size_t count, Taken& taken) {
  std::vector<std::uint8_t> data(count + 1);
  std::size_t n = TelnetReceive(l, bytes, count, data.data());
  if (n > count) FuzzFinding("more data than bytes");
  taken.data.append(data.data(), n);
  CheckReplies(l);
  if (NearlyFull(l)) taken.dropped = true;
}

void SendAll(TelnetLine& l, Bytes& sent) {
  sent.append(l.reply, l.replyCount);
  TelnetReplySent(l, l.replyCount);
  if (l.replyCount != 0) FuzzFinding("replies left after all were sent");
}

Taken Whole(const Bytes& stream) {
  Taken t;
  TelnetStart(line);
  Receive(line, stream.data(), stream.size(), t);
  t.pending.assign(line.reply, line.replyCount);
  return t;
}

Taken InPieces(const Bytes& stream, const std::vector<std::size_t>& pieces) {
  Taken t;
  TelnetStart(line);
  std::size_t at = 0;
  for (std::size_t i = 0; at < stream.size(); i = (i + 1) % pieces.size()) {
    std::size_t n = pieces[i] < stream.size() - at ? pieces[i] : stream.size() - at;
    Receive(line, stream.data() + at, n, t);
    at += n;
  }
  t.pending.assign(line.reply, line.replyCount);
  return t;
}

Taken ByteAtATime(const Bytes& stream) {
  Taken t;
  TelnetStart(line);
  SendAll(line, t.sent);
  for (std::uint8_t b : stream) {
    Receive(line, &b, 1, t);
    SendAll(line, t.sent);
  }
  return t;
}

Taken InPlaceSendingSome(const Bytes& stream, const std::vector<std::size_t>& pieces) {
  Taken t;
  TelnetStart(line);
  Bytes copy = stream;
  std::size_t at = 0;
  for (std::size_t i = 0; at < copy.size(); i = (i + 1) % pieces.size()) {
    std::size_t n = pieces[i] < copy.size() - at ? pieces[i] : copy.size() - at;
    std::size_t got = TelnetReceive(line, copy.data() + at, n, copy.data() + at);
    if (got > n) FuzzFinding("more data than bytes");
    t.data.append(copy.data() + at, got);
    if (line.replyCount > kTelnetReplySize) FuzzFinding("replies over their room");
    if (NearlyFull(line)) t.dropped = true;
    std::size_t send = pieces[i] % (line.replyCount + 1);
    std::size_t before = line.replyCount;
    t.sent.append(line.reply, send);
    TelnetReplySent(line, send);
    if (line.replyCount != before - send) FuzzFinding("a partial send left the wrong count");
    at += n;
  }
  SendAll(line, t.sent);
  return t;
}

void CheckEncode(const Bytes& door, const std::vector<std::size_t>& pieces) {
  Bytes expected;
  for (std::uint8_t b : door) {
    expected += b;
    if (b == TelnetIac) expected += b;
  }
  Bytes out;
  std::size_t at = 0;
  std::uint8_t room[258];
  for (std::size_t i = 0; at < door.size(); i = (i + 1) % pieces.size()) {
    std::size_t capacity = pieces[i] + 1;  // 2 to 257: room for a doubled 255 at least
    std::size_t taken = 99999;
    std::size_t n = TelnetEncode(door.data() + at, door.size() - at, room, capacity, taken);
    if (n > capacity || taken > door.size() - at) FuzzFinding("an encoding past its room");
    if (taken == 0 && capacity >= 2) FuzzFinding("an encoding that made no progress");
    if (taken == 0) continue;
    out.append(room, n);
    at += taken;
  }
  if (out != expected) FuzzFinding("an encoding that is not the bytes with 255 doubled");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::size_t cuts = data[0] % 32;
  if (cuts > size - 1) cuts = size - 1;
  std::vector<std::size_t> pieces;
  for (std::size_t i = 0; i < cuts; ++i) pieces.push_back(static_cast<std::size_t>(data[1 + i]) + 1);
  if (pieces.empty()) pieces.push_back(1);
  Bytes stream(data + 1 + cuts, size - 1 - cuts);

  Taken whole = Whole(stream);
  Taken pieced = InPieces(stream, pieces);
  Taken single = ByteAtATime(stream);
  Taken inPlace = InPlaceSendingSome(stream, pieces);

  if (pieced.data != whole.data || single.data != whole.data || inPlace.data != whole.data) {
    FuzzFinding("the data depends on where the stream was cut");
  }
  // Taken a byte at a time, nothing is ever dropped: every other way gives
  // the same replies, or the first of them when the room filled.
  const Bytes& all = single.sent;
  if (single.dropped) FuzzFinding("a reply dropped while every reply was sent at once");
  if (pieced.pending != whole.pending) FuzzFinding("the replies depend on where the stream was cut");
  if (whole.pending != all.substr(0, whole.pending.size())) {
    FuzzFinding("the replies kept are not the first ones");
  }
  if (!whole.dropped && whole.pending != all) FuzzFinding("a reply lost with room left");
  if (!inPlace.dropped && inPlace.sent != all) FuzzFinding("replies sent in parts differ");

  CheckEncode(stream, pieces);
  return 0;
}
