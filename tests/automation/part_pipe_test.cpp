// The two roads of PartPipe, igzip on the deflate stream it finds itself
// and libgsf's own reading through zlib, against each other: the same
// pieces of the same bytes on streams of every kind of block, cut at and
// around the piece size, and a failure on damage.  Where the stream ends
// before the part's declared size libgsf hands out what its buffer held
// and fails a piece later, if at all; igzip fails there.
#include <gsf/gsf.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "DeflatedPart.h"
#include "GsfSupport.h"
#include "PartPipe.h"
#include "WorkbookContents.h"
#include "XlsxBuilder.h"

namespace {

using corvan::automation::GPtr;
using corvan::automation::PartPipe;
using corvan::automation::WorkbookFileError;
using corvan::testing::xlsx::Bytes;
using corvan::testing::xlsx::Zip;
using corvan::testing::xlsx::ZipEntry;

// Packs text as one raw deflate stream: the negative window bits leave out zlib's header and
// trailer, as a zip entry requires. The output is sized by deflateBound with 64 bytes to spare, so
// one call with Z_FINISH must reach the end of the stream; the vector is then cut to the bytes
// really written.
Bytes Deflate(const std::string& text, int level, int strategy) {
  z_stream z{};
  deflateInit2(&z, level, Z_DEFLATED, -15, 9, strategy);
  Bytes out(deflateBound(&z, uLong(text.size())) + 64);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = uInt(text.size());
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(size_t(z.total_out));
  deflateEnd(&z);
  return out;
}

// What one read gave: the bytes handed out, up to the failure if there was one, and the road
// taken. Equality leaves fast out, since the two reads compared are meant to differ there.
struct Outcome {
  std::string bytes;
  bool failed = false;
  bool fast = false;
  bool operator==(const Outcome& o) const { return bytes == o.bytes && failed == o.failed; }
};

// The part xl/worksheets/sheet1.xml of the package, read through a pipe
// on the road asked for.
Outcome ReadPart(const Bytes& zip, bool fast) {
  corvan::automation::InitGsf();
  corvan::automation::QuietGsfLog quiet;
  // FALSE leaves the memory with the caller, so zip has to outlive the input; here it outlives the
  // whole function.
  GPtr<GsfInput> input(gsf_input_memory_new(zip.data(), gsf_off_t(zip.size()), FALSE));
  GPtr<GsfInfile> package(gsf_infile_zip_new(input.get(), nullptr));
  // ASSERT macros need a function returning void, so the check is an EXPECT followed by an early
  // return of an empty outcome.
  EXPECT_TRUE(package);
  if (!package) return {};
  GPtr<GsfInput> xl(gsf_infile_child_by_name(package.get(), "xl"));
  GPtr<GsfInput> sheets(gsf_infile_child_by_name(GSF_INFILE(xl.get()), "worksheets"));
  GPtr<GsfInput> part(gsf_infile_child_by_name(GSF_INFILE(sheets.get()), "sheet1.xml"));
  EXPECT_TRUE(part);
  if (!part) return {};
  Outcome outcome;
  // The switch is static, shared by all pipes, so it is set before the pipe is built.
  PartPipe::AllowFast(fast);
  try {
    PartPipe pipe(part.get(), "worksheet");
    // Noted before the first piece is asked for, so a read that fails later still tells which road
    // it was on.
    outcome.fast = pipe.Fast();
    // An empty piece means the end of the part. Each piece is copied into the outcome before the
    // next is asked for.
    for (std::span<const char> piece = pipe.Next(); !piece.empty(); piece = pipe.Next()) {
      outcome.bytes.append(piece.data(), piece.size());
    }
  } catch (const WorkbookFileError&) {
    outcome.failed = true;
  }
  // Reached after a full read and after a WorkbookFileError alike, so a slow read does not leave
  // igzip switched off for the next one.
  PartPipe::AllowFast(true);
  return outcome;
}

// Checksum and declared size come from the unpacked text, not from the stream, so a test can spoil
// the stream or the size and leave the other fields as they were.
ZipEntry Entry(const Bytes& stream, const std::string& text) {
  return {"xl/worksheets/sheet1.xml", stream, true,
          corvan::testing::xlsx::Crc(Bytes(text.begin(), text.end())), uint32_t(text.size())};
}

// Repetitive text that deflate can pack with matches, the same again for the same seed. It is cut
// to exactly the size asked for, even in the middle of a tag, because the tests compare bytes and
// parse nothing. Size 0 gives an empty text.
std::string SheetText(size_t bytes, uint32_t seed) {
  std::mt19937 random(seed);
  std::string text;
  for (uint32_t r = 1; text.size() < bytes; ++r) {
    text += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"><v>" +
            std::to_string(random() % 100000) + "." + std::to_string(random() % 1000) +
            "</v></c></row>";
    // About one row in 50 is followed by a run of 0 to 299 equal letters, which makes for long
    // matches.
    if (random() % 50 == 0) text += std::string(random() % 300, char('a' + random() % 26));
  }
  text.resize(bytes);
  return text;
}

// Bytes with next to nothing to compress, the opposite of SheetText; each takes the low eight bits
// of one random number.
std::string RandomText(size_t bytes, uint32_t seed) {
  std::mt19937 random(seed);
  std::string text(bytes, '\0');
  for (char& c : text) c = char(random());
  return text;
}

// Reads 8 sizes times 2 texts times 7 ways of packing, 112 streams, once on each road.
TEST(PartPipe, IgzipGivesLibgsfsBytesOnEveryKindOfStream) {
  if (!PartPipe::FastBuilt()) GTEST_SKIP() << "built without ISA-L";
  constexpr size_t kPiece = PartPipe::kPieceBytes;
  const std::vector<size_t> sizes = {0,          1,          kPiece - 1,     kPiece,
                                     kPiece + 1, 3 * kPiece, 3 * kPiece + 7, size_t(1) << 20};
  struct Kind {
    int level, strategy;
  };
  // Level 0 gives stored blocks and Z_FIXED the fixed Huffman codes; Z_HUFFMAN_ONLY packs without
  // matches, and Z_RLE allows only matches at distance one.
  const std::vector<Kind> kinds = {{0, Z_DEFAULT_STRATEGY},
                                   {1, Z_DEFAULT_STRATEGY},
                                   {6, Z_DEFAULT_STRATEGY},
                                   {9, Z_FILTERED},
                                   {6, Z_HUFFMAN_ONLY},
                                   {6, Z_RLE},
                                   {6, Z_FIXED}};
  uint32_t seed = 1;
  for (const size_t size : sizes) {
    for (const bool random : {false, true}) {
      const std::string text = random ? RandomText(size, seed++) : SheetText(size, seed++);
      for (const Kind& kind : kinds) {
        SCOPED_TRACE("size " + std::to_string(size) + (random ? " random" : " sheet") + " level " +
                     std::to_string(kind.level) + " strategy " + std::to_string(kind.strategy));
        const Bytes zip = Zip({Entry(Deflate(text, kind.level, kind.strategy), text)});
        const Outcome fast = ReadPart(zip, true), slow = ReadPart(zip, false);
        // Without these two checks a pipe that fell back to libgsf would be compared with itself
        // and pass.
        EXPECT_TRUE(fast.fast);
        EXPECT_FALSE(slow.fast);
        EXPECT_FALSE(fast.failed);
        EXPECT_TRUE(fast == slow);
        // Equal outcomes could still be wrong in the same way, so the bytes are also held against
        // the text packed.
        EXPECT_EQ(fast.bytes, text);
      }
    }
  }
}

// Each case spoils one thing in a sound entry. igzip has to take the part and fail on it, while
// libgsf's result is checked only where the case states one.
TEST(PartPipe, IgzipFailsWhereTheStreamIsDamaged) {
  if (!PartPipe::FastBuilt()) GTEST_SKIP() << "built without ISA-L";
  const std::string text = SheetText(size_t(600) << 10, 7);
  const Bytes stream = Deflate(text, 6, Z_DEFAULT_STRATEGY);
  struct Case {
    const char* what;
    ZipEntry entry;
    std::optional<bool> libgsfFails;  // unsaid where zlib may read garbage as a stream
  };
  std::vector<Case> cases;
  {
    ZipEntry e = Entry(stream, text);
    for (size_t i = e.data.size() / 2; i < e.data.size() / 2 + 64; ++i) e.data[i] = 0xff;
    cases.push_back({"bytes overwritten", e, std::nullopt});
  }
  {
    ZipEntry e = Entry(stream, text);
    // The lowest bit of a deflate block is its final flag and the next two are its type. Setting
    // both type bits gives type 3, which the format reserves: low bits 101 become 111.
    e.data[0] |= 0x06;
    cases.push_back({"a block of the reserved type", e, true});
  }
  {
    ZipEntry e = Entry(Bytes(stream.begin(), stream.begin() + long(stream.size() / 2)), text);
    cases.push_back({"packed bytes cut in half", e, true});
  }
  {
    // A part declared longer than its stream inflates to.
    ZipEntry e = Entry(stream, text);
    e.declaredSize += 3 * PartPipe::kPieceBytes;
    cases.push_back({"declared longer than the stream", e, true});
  }
  {
    ZipEntry e = Entry(stream, text);
    // The text has 614400 bytes and the entry now claims 614410. libgsf is expected to finish
    // without an error here, igzip to fail.
    e.declaredSize += 10;
    cases.push_back({"ten bytes short in the last piece", e, false});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes zip = Zip({c.entry});
    const Outcome fast = ReadPart(zip, true), slow = ReadPart(zip, false);
    EXPECT_TRUE(fast.fast);
    EXPECT_TRUE(fast.failed);
    // Asks whether an expectation is given, not whether it is true, so the case that expects false
    // is checked too.
    if (c.libgsfFails) {
      EXPECT_EQ(slow.failed, *c.libgsfFails);
    }
  }
  // A part declared shorter than its stream ends at its declared size on
  // both roads.
  ZipEntry shorter = Entry(stream, text);
  // 613400 bytes are declared of the 614400 in the stream; both roads must stop there without
  // taking the rest for damage.
  shorter.declaredSize -= 1000;
  const Bytes zip = Zip({shorter});
  const Outcome fast = ReadPart(zip, true), slow = ReadPart(zip, false);
  EXPECT_FALSE(fast.failed);
  EXPECT_TRUE(fast == slow);
  EXPECT_EQ(fast.bytes, text.substr(0, text.size() - 1000));
}

// ReadPart allows igzip for all three packages, so the flag it reports is the pipe's own choice.
// The bytes must be right on either road.
TEST(PartPipe, OnlyTheOneEntryOfItsNameTakesIgzipsRoad) {
  if (!PartPipe::FastBuilt()) GTEST_SKIP() << "built without ISA-L";
  const std::string text = SheetText(size_t(200) << 10, 3);
  const ZipEntry entry = Entry(Deflate(text, 6, Z_DEFAULT_STRATEGY), text);
  ZipEntry stored = entry;
  // Size and checksum need no change for the stored entry, since they already describe the
  // unpacked text.
  stored.deflated = false;
  stored.data = Bytes(text.begin(), text.end());
  ZipEntry other = entry;
  other.name = "xl/worksheets/sheet2.xml";
  const std::vector<std::pair<std::vector<ZipEntry>, bool>> packages = {
      {{other, entry}, true},   // found among others
      {{entry, entry}, false},  // named twice: which one is libgsf's to say
      {{stored}, false},        // stored as it is
  };
  for (const auto& [entries, fast] : packages) {
    const Bytes zip = Zip(entries);
    const Outcome read = ReadPart(zip, true);
    EXPECT_EQ(read.fast, fast);
    EXPECT_FALSE(read.failed);
    EXPECT_EQ(read.bytes, text);
  }
}

}  // namespace
