// The door's own random numbers: a generator apart from the PC's, whose
// fixed sequence the library's line noise (F9) keeps. The same sequence in
// every run until the door seeds it; a seed of 0 is the host's random
// source.
#include "kit/kit_internal.h"
#include "platform/bios.h"
#include "platform/dos.h"
#include "platform/pc.h"
#include "quillbox/door.h"

namespace quillbox {

namespace {

constexpr std::uint64_t kFixedSeed = 0x51554C4C424F5821u;

std::uint64_t state = 0;
bool seeded = false;

// splitmix64: spreads any seed, 0 included, over the whole state.
std::uint64_t Mix(std::uint64_t z) {
  z += 0x9E3779B97F4A7C15u;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

// xorshift64*: the state is never 0 once mixed from a seed.
std::uint32_t Next() {
  if (!seeded) {
    state = Mix(kFixedSeed) | 1u;
    seeded = true;
  }
  state ^= state >> 12;
  state ^= state << 25;
  state ^= state >> 27;
  return static_cast<std::uint32_t>((state * 0x2545F4914F6CDD1Du) >> 32);
}

}  // namespace

std::uint32_t Random(std::uint32_t bound) {
  KitNeedStart("Random");
  if (bound == 0) return 0;
  // Draws below the largest multiple of bound, so every value is as likely.
  std::uint32_t limit = static_cast<std::uint32_t>(-bound) % bound;
  for (;;) {
    std::uint32_t r = Next();
    if (r >= limit) return r % bound;
  }
}

void SeedRandom(std::uint32_t seed) {
  KitNeedStart("SeedRandom");
  std::uint64_t value = seed;
  // 0: a seed of the host's random source (getrandom), so that doors
  // started together on several nodes deal apart. A host without one
  // leaves the clock, to the hundredth and the tick.
  std::uint32_t high = 0;
  std::uint32_t low = 0;
  if (seed == 0 && PcUnpredictable(high) && PcUnpredictable(low)) {
    value = (static_cast<std::uint64_t>(high) << 32) | low;
  } else if (seed == 0) {
    DosTime time = DosGetTime();
    DosDate date = DosGetDate();
    value = (static_cast<std::uint64_t>(BiosTickCount()) << 32) ^
            (((date.year * 12u + date.month) * 31u + date.day) * 8640000u +
             ((time.hour * 60u + time.minute) * 60u + time.second) * 100u + time.hundredths);
  }
  state = Mix(value) | 1u;
  seeded = true;
}

}  // namespace quillbox
