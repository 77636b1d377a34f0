// make_sample_log: writes a user log of fictional but plausible TBBS users,
// for demonstrations and tests.
//
//   make_sample_log OUTPUT.BBS COUNT [SEED]
//
// The same count and seed give the same bytes on every machine: the tool has
// its own generator and uses no library distribution.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr std::size_t kUserRecordSize = 512;
constexpr std::uint64_t kDefaultSeed = 1995;

// splitmix64: tiny, and fully defined by its arithmetic.
struct Random {
  std::uint64_t state;
  std::uint64_t Next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // A value from low to high inclusive.
  int Between(int low, int high) {
    return low + static_cast<int>(Next() % static_cast<std::uint64_t>(high - low + 1));
  }
  std::uint8_t Byte() { return static_cast<std::uint8_t>(Next() & 0xFF); }
  bool Chance(int percent) { return Between(1, 100) <= percent; }
  template <std::size_t N>
  const char* Pick(const char* const (&list)[N]) {
    return list[Between(0, static_cast<int>(N) - 1)];
  }
};

// cp437 letters appear as their DOS codes (\x81 is u-umlaut, \x82 e-acute,
// \x94 o-umlaut, \xA4 n-tilde), as a user of the day would have typed them.
const char* const kFirstNames[] = {
    "JOHN",  "MARY",     "ROBERT",    "LINDA",   "JAMES",    "SUSAN",      "MICHAEL", "KAREN",
    "DAVID", "DEBBIE",   "STEVE",     "LISA",    "MARK",     "NANCY",      "KEVIN",   "DONNA",
    "BRIAN", "PATRICIA", "J\x81RGEN", "REN\x82", "BJ\x94RN", "PE\xA4\x41", "GARY",    "CINDY"};
const char* const kLastNames[] = {"HOLLOWAY",  "PRESTON",   "WEXLER",    "MCALLISTER", "BRANDT",
                                  "OKAFOR",    "LINDQVIST", "FAIRBANKS", "DUQUESNE",   "TRAN",
                                  "ABERNATHY", "KOWALSKI",  "M\x81LLER", "SANTOS",     "PENHALIGON",
                                  "VOSS",      "GRAYSON",   "NAKAMURA",  "O'BRIEN",    "ESPINOZA"};
const char* const kTowns[] = {"MAPLE FALLS",       "CEDAR JUNCTION", "NORTH HAVERLY",
                              "PINE BLUFF HOLLOW", "EASTON MILLS",   "SILVER CREEK",
                              "LAKE WINNOMA",      "FORT ADDISON",   "GRANITE SPRINGS",
                              "WILLOW BEND",       "PORT CALLOWAY",  "HARTWELL"};
const char* const kStates[] = {"FL", "GA", "TX", "OH", "MN", "OR",
                               "NY", "AZ", "NC", "WI", "CO", "PA"};
const char* const kStreets[] = {"OAK ST",       "ELM AVE", "BIRCH RD",  "MILL LN",     "RIVER DR",
                                "HIGHLAND AVE", "MAIN ST", "LAUREL CT", "SUNSET BLVD", "QUARRY RD"};
const char* const kComputers[] = {"IBM PC/XT",    "AT&T 6300",      "TANDY 1000", "COMPAQ 386/20",
                                  "AMIGA 500",    "ATARI ST",       "MAC PLUS",   "C-128",
                                  "ZENITH Z-248", "486DX/33 CLONE", "APPLE IIGS", "KAYPRO 2"};
const char* const kComments[] = {
    "Sysop's friend from the user group meeting",
    "Looking for FidoNet echo access",
    "Runs a TBBS board of his own in the next county",
    "Ham radio operator, wants the packet files",
    "Validated by voice call",
    "Asked for more download time",
    "Lost password twice, reset by sysop",
    "Plays the door games every night",
    "",
};

struct Record {
  std::uint8_t bytes[kUserRecordSize] = {};

  void Put(std::size_t offset, std::uint8_t value) { bytes[offset] = value; }
  void PutWord(std::size_t offset, unsigned value) {
    bytes[offset] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[offset + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
  }
  void PutWordMsbFirst(std::size_t offset, unsigned value) {
    bytes[offset] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
    bytes[offset + 1] = static_cast<std::uint8_t>(value & 0xFF);
  }
  void PutLong(std::size_t offset, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::uint8_t>(bits >> (8 * i));
  }
  // Month, day, year - 1900: the user log's date order.
  void PutDate(std::size_t offset, int year, int month, int day) {
    Put(offset, static_cast<std::uint8_t>(month));
    Put(offset + 1, static_cast<std::uint8_t>(day));
    Put(offset + 2, static_cast<std::uint8_t>(year - 1900));
  }
  void PutTime(std::size_t offset, int hour, int minute) {
    Put(offset, static_cast<std::uint8_t>(hour));
    Put(offset + 1, static_cast<std::uint8_t>(minute));
  }
  // NUL-separated texts from `offset`, each cut so that all fit in `size`.
  void PutTexts(std::size_t offset, std::size_t size, const std::string* texts, int count) {
    std::size_t at = offset;
    for (int i = 0; i < count; ++i) {
      for (char c : texts[i]) {
        if (at >= offset + size - 1) break;
        bytes[at++] = static_cast<std::uint8_t>(c);
      }
      if (at < offset + size) bytes[at++] = 0;
    }
  }
  void PutChars(std::size_t offset, const char* text, std::size_t count) {
    std::memcpy(bytes + offset, text, count);
  }
};

std::string Digits(Random& r, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += static_cast<char>('0' + r.Between(0, 9));
  return s;
}

std::string TwoDigits(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", value % 100);
  return text;
}

void PutRandomDate(Random& r, Record& rec, std::size_t offset, int first_year, int last_year) {
  const int year = r.Between(first_year, last_year);
  const int month = r.Between(1, 12);
  const int day = r.Between(1, 28);
  rec.PutDate(offset, year, month, day);
}

std::int32_t RandomByteCount(Random& r, int max_kilobytes) {
  const int kilobytes = r.Between(0, max_kilobytes);
  const int rest = r.Between(0, 1023);
  return kilobytes * 1024 + rest;
}

Record MakeUser(Random& r, int index) {
  Record rec;
  // Every draw is a statement of its own: the order in which a compiler
  // evaluates the operands of one expression is not fixed.
  const std::string first_name = r.Pick(kFirstNames);
  const std::string last_name = r.Pick(kLastNames);
  const std::string name = first_name + " " + last_name;
  const std::string town = r.Pick(kTowns);
  const std::string state = r.Pick(kStates);
  const std::string place = town + ", " + state;
  const std::string names[2] = {name, place};
  rec.PutTexts(0, 50, names, 2);

  // Password: up to eight letters, NUL-padded like the log stores it.
  const int password_length = r.Between(4, 8);
  for (int i = 0; i < password_length; ++i)
    rec.Put(50 + i, static_cast<std::uint8_t>('A' + r.Between(0, 25)));

  const std::uint8_t levels[] = {5, 10, 20, 30, 50, 100};
  const bool sysop = index == 0;
  rec.Put(58, sysop ? 255 : levels[r.Between(0, 5)]);
  rec.Put(59, r.Byte());
  rec.Put(60, r.Byte());
  rec.Put(61, static_cast<std::uint8_t>(r.Between(0, 120)));
  rec.Put(62, static_cast<std::uint8_t>(r.Byte() & 0x47));
  const std::uint8_t screen_lines[] = {24, 25, 43, 50};
  rec.Put(63, screen_lines[r.Between(0, 3)]);

  // Area code and exchange, in two pieces of three.
  const std::string phone = Digits(r, 3) + "555";
  rec.PutChars(64, phone.data(), 3);
  rec.PutChars(130, phone.data() + 3, 3);

  rec.PutWord(67, static_cast<unsigned>(r.Between(1, sysop ? 9000 : 2500)));
  rec.Put(69, static_cast<std::uint8_t>(r.Between(0, 30)));
  rec.PutWord(70, static_cast<unsigned>(r.Between(0, 1200)));
  rec.Put(72, static_cast<std::uint8_t>(r.Byte() & 0x7F));
  rec.Put(73, static_cast<std::uint8_t>(r.Between(3, 12) * 10));

  // Ten date and time groups: the first call, the last call, then the
  // latest uploads and downloads; an unused group stays zero.
  const int first_year = r.Between(1984, 1993);
  const int used_groups = r.Between(2, 10);
  for (int k = 0; k < used_groups; ++k) {
    const std::size_t at = 74 + 5 * static_cast<std::size_t>(k);
    const int year = k == 0 ? first_year : r.Between(first_year, 1995);
    PutRandomDate(r, rec, at, year, year);
    const int hour = r.Between(0, 23);
    const int minute = r.Between(0, 59);
    rec.PutTime(at + 3, hour, minute);
  }

  // Birth date as text, MM-DD-YY, spread over three places.
  const int birth_month = r.Between(1, 12);
  const int birth_day = r.Between(1, 28);
  const int birth_year = r.Between(35, 78);
  const std::string born =
      TwoDigits(birth_month) + "-" + TwoDigits(birth_day) + "-" + TwoDigits(birth_year);
  rec.PutChars(124, born.data(), 4);
  rec.PutChars(159, born.data() + 4, 3);
  rec.PutChars(241, born.data() + 7, 1);

  rec.Put(128, r.Byte());
  rec.Put(129, r.Byte());
  rec.PutWordMsbFirst(133, static_cast<unsigned>(r.Between(0, 9999)));
  rec.PutLong(135, RandomByteCount(r, 40000));  // bytes uploaded
  rec.PutLong(139, RandomByteCount(r, 90000));  // bytes downloaded
  rec.PutLong(143, r.Between(-500, 5000));      // credit, may be owed
  rec.Put(147, static_cast<std::uint8_t>(r.Between(0, 255)));
  rec.Put(148, static_cast<std::uint8_t>(r.Between(0, 60)));
  rec.PutWord(149, static_cast<unsigned>(r.Between(0, 400)));
  rec.PutWord(151, static_cast<unsigned>(r.Between(0, 3000)));
  rec.PutWord(153, static_cast<unsigned>(r.Between(0, 65535)));
  rec.Put(155, static_cast<std::uint8_t>(r.Between(0, 99)));
  rec.PutWord(156, static_cast<unsigned>(r.Between(0, 500)));
  rec.Put(158, static_cast<std::uint8_t>(r.Between(0, 150)));
  rec.PutWord(162, static_cast<unsigned>(r.Between(0, 20000)));
  rec.Put(164, static_cast<std::uint8_t>(r.Between(0, 20)));
  rec.PutLong(165, r.Between(0, 2000000));
  rec.Put(169, static_cast<std::uint8_t>(r.Between(0, 15)));

  // Comment: the first text counts; what follows its NUL is old junk.
  const std::string comment[2] = {r.Pick(kComments), "OLD NOTE"};
  rec.PutTexts(170, 64, comment, 2);

  rec.PutWord(234, static_cast<unsigned>(r.Between(0, 1500)));
  rec.PutWord(236, static_cast<unsigned>(r.Between(0, 1500)));
  rec.Put(238, static_cast<std::uint8_t>(r.Byte() & 0xC0));
  rec.Put(239, static_cast<std::uint8_t>(r.Between(0, 99)));
  rec.Put(240, static_cast<std::uint8_t>(r.Between(0, 99)));
  rec.Put(242, static_cast<std::uint8_t>(r.Byte() & 0xF3));
  PutRandomDate(r, rec, 243, 1995, 1997);  // subscription expiry
  rec.Put(246, static_cast<std::uint8_t>(r.Byte() & 0x03));
  const char terminals[] = {'A', 'V', 'T', 'N', '\0'};
  rec.Put(247, static_cast<std::uint8_t>(terminals[r.Between(0, 4)]));
  rec.Put(248, r.Byte());  // never read by the export
  rec.Put(249, r.Byte());
  rec.PutWord(250, static_cast<unsigned>(r.Between(0, 65535)));
  rec.PutLong(252, r.Between(-100000, 100000));

  // Address block: seven texts, the last ones sometimes left out.
  const std::string house = std::to_string(r.Between(10, 9999));
  const std::string street = r.Pick(kStreets);
  const std::string phone_prefix = std::string("(").append(phone, 0, 3).append(") 555-");
  // Braced initialisers are evaluated in order.
  const std::string address[7] = {
      house + " " + street,
      town,
      state + " " + Digits(r, 5),
      phone_prefix + Digits(r, 4),
      r.Chance(60) ? phone_prefix + Digits(r, 4) : "",
      r.Pick(kComputers),
      r.Chance(50) ? std::string("REFERRED BY ") + r.Pick(kFirstNames) : "",
  };
  rec.PutTexts(256, 128, address, r.Chance(80) ? 7 : 5);

  rec.Put(384, r.Byte());  // never read by the export
  rec.Put(385, r.Byte());
  for (std::size_t k = 0; k < 18; ++k) {
    rec.PutWord(386 + 3 * k, static_cast<unsigned>(r.Between(0, 4000)));
    rec.Put(388 + 3 * k, static_cast<std::uint8_t>(r.Between(0, 99)));
  }
  PutRandomDate(r, rec, 440, 1986, 1995);
  return rec;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: make_sample_log OUTPUT.BBS COUNT [SEED]\n");
    return 2;
  }
  char* end = nullptr;
  const long count = std::strtol(argv[2], &end, 10);
  if (*end != '\0' || count < 0) {
    std::fprintf(stderr, "make_sample_log: COUNT must be a whole number\n");
    return 2;
  }
  std::uint64_t seed = kDefaultSeed;
  if (argc == 4) {
    seed = std::strtoull(argv[3], &end, 10);
    if (*end != '\0') {
      std::fprintf(stderr, "make_sample_log: SEED must be a whole number\n");
      return 2;
    }
  }
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  Random random{seed};
  bool ok = true;
  for (long i = 0; i < count && ok; ++i) {
    const Record rec = MakeUser(random, static_cast<int>(i));
    ok = std::fwrite(rec.bytes, 1, sizeof rec.bytes, out) == sizeof rec.bytes;
  }
  if (std::fclose(out) != 0 || !ok) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
