/*
 * Reads one page of a TopSpeed file from a Source and rebuilds its records. The header's sizes are
 * checked against each other and against the block. A page above the leaves yields its child
 * pointers. A body stored shorter than its decoded size is run-length expanded. Each record, which
 * may share a prefix with the one before it, is rebuilt whole into page.bytes. Every check that
 * fails writes its reason, prefixed with the page's offset in hex, to `why` and returns false, so
 * a damaged page is reported and never read past.
 */
#include "platform/tps/page_read.h"

#include <cstring>

#include "platform/tps/bytes.h"
#include "platform/tps/format.h"

namespace tps {

namespace {

// Upper-case hex with an "h" suffix, built from the low digit up: 0x1A0 gives "1A0h". The do-while
// makes 0 give "0h".
std::string hex(std::uint64_t v) {
  static const char digits[] = "0123456789ABCDEF";
  std::string s;
  do {
    s.insert(s.begin(), digits[v & 15]);
    v >>= 4;
  } while (v != 0);
  return s + "h";
}

// A count of the run-length stream: one byte, or two when the high bit is set.
bool read_count(std::string_view in, std::size_t& at, std::size_t& count) {
  if (at >= in.size()) return false;
  const auto b = static_cast<unsigned char>(in[at++]);
  if ((b & 0x80) == 0) {
    count = b;
    return true;
  }
  if (at >= in.size()) return false;
  count = (b & 0x7Fu) + static_cast<std::size_t>(static_cast<unsigned char>(in[at++])) * 128;
  return true;
}

// Splits the decoded body into `count` records, rebuilding each whole.
bool parse_records(std::string_view body, std::size_t count, DecodedPage& page,
                   std::size_t& plain, std::string& why) {
  page.records.clear();
  page.bytes.clear();
  page.bytes.reserve(body.size() + 64 * count);
  std::size_t at = 0;
  // Declared outside the loop because a record whose flags omit a length or header length keeps
  // the previous record's values.
  std::uint16_t length = 0, header = 0;
  std::size_t previous_start = 0, previous_length = 0;
  // The sum of every record's overhead plus its length. read_page checks it against the header's
  // plain size.
  plain = 0;
  for (std::size_t r = 0; r < count; ++r) {
    if (at >= body.size()) {
      why = "the record stream ends after " + std::to_string(r) + " of " +
            std::to_string(count) + " records";
      return false;
    }
    const auto flags = static_cast<unsigned char>(body[at++]);
    if (flags & format::kRecHasLength) {
      if (body.size() - at < 2) { why = "a record length runs past the page"; return false; }
      length = bytes::u16le(body.data() + at);
      at += 2;
    }
    if (flags & format::kRecHasHeaderLength) {
      if (body.size() - at < 2) { why = "a header length runs past the page"; return false; }
      header = bytes::u16le(body.data() + at);
      at += 2;
    }
    const std::size_t copy = flags & format::kRecCopyMask;
    // `copy` is the prefix taken from the previous record. It cannot exceed that record's length
    // or this one's. For the first record previous_length is 0, so any shared prefix fails.
    if (copy > previous_length || copy > length) {
      why = "record " + std::to_string(r) + " shares " + std::to_string(copy) +
            " bytes of a shorter record";
      return false;
    }
    if (header > length) {
      why = "record " + std::to_string(r) + " has a header longer than itself";
      return false;
    }
    const std::size_t tail = length - copy;
    if (body.size() - at < tail) {
      why = "record " + std::to_string(r) + " runs past the page";
      return false;
    }
    const std::size_t start = page.bytes.size();
    // The shared prefix is copied from the previous record's rebuilt bytes and the rest comes from
    // the stream. A record of length 10 sharing 4 bytes takes 6 bytes from the body.
    page.bytes.append(page.bytes, previous_start, copy);
    page.bytes.append(body.data() + at, tail);
    at += tail;
    page.records.push_back({static_cast<std::uint32_t>(start), length, header});
    // Record headers must be in non-decreasing order within a page.
    if (r > 0 && compare_headers(page.header(r - 1), page.header(r)) > 0) {
      why = "record " + std::to_string(r) + " is out of order";
      return false;
    }
    previous_start = start;
    previous_length = length;
    plain += format::kRecordOverhead + length;
  }
  // Bytes left after the counted records mean the count and the stream disagree.
  if (at != body.size()) {
    why = "the record stream has " + std::to_string(body.size() - at) + " bytes left over";
    return false;
  }
  return true;
}

}  // namespace

// The stream alternates a literal run and a repeat count, each count in read_count's form. The
// repeat copies the last byte written, so counts 3, "abc", 2 give "abccc". Succeeds only when
// exactly `expected` bytes come out.
bool rle_decode(std::string_view in, std::size_t expected, std::string& out) {
  // Written in place into the page's size: the runs are short, and growing
  // the text run by run would cost more than copying them.
  out.resize(expected);
  char* const p = out.data();
  std::size_t n = 0;
  std::size_t at = 0;
  while (at < in.size()) {
    std::size_t skip = 0;
    if (!read_count(in, at, skip)) return false;
    if (skip > in.size() - at || skip > expected - n) return false;
    if (skip != 0) std::memcpy(p + n, in.data() + at, skip);
    n += skip;
    at += skip;
    // The stream may end after a literal run, with no repeat count.
    if (at >= in.size()) break;
    std::size_t repeat = 0;
    if (!read_count(in, at, repeat)) return false;
    if (repeat > expected - n) return false;
    if (repeat != 0) {
      // A repeat before any byte has nothing to copy.
      if (n == 0) return false;
      std::memset(p + n, p[n - 1], repeat);
      n += repeat;
    }
  }
  out.resize(n);
  return n == expected;
}

// Compares the common prefix bytewise as unsigned bytes; when it is equal, the shorter one sorts
// first, so "ab" < "abc". Returns only -1, 0 or 1.
int compare_headers(std::string_view a, std::string_view b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  const int c = n == 0 ? 0 : std::memcmp(a.data(), b.data(), n);
  if (c != 0) return c < 0 ? -1 : 1;
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool read_page(Source& source, std::uint64_t offset, std::uint64_t block_begin,
               std::uint64_t block_end, DecodedPage& page, std::string& why) {
  const std::string where = "page at " + hex(offset) + ": ";
  unsigned char h[format::kPageHeaderSize];
  if (offset < block_begin || offset + sizeof h > block_end || !source.read(offset, sizeof h, h)) {
    why = where + "lies outside the file's blocks";
    return false;
  }
  const std::uint32_t self = bytes::u32le(h + format::kPgSelf);
  const std::size_t disk = bytes::u16le(h + format::kPgDiskSize);
  const std::size_t decoded = bytes::u16le(h + format::kPgDecodedSize);
  const std::size_t plain_size = bytes::u16le(h + format::kPgPlainSize);
  const std::size_t count = bytes::u16le(h + format::kPgCount);
  const std::uint8_t level = h[format::kPgLevel];
  // The offset stored in the page must equal where it was read, which catches a pointer into the
  // wrong place.
  if (self != offset) { why = where + "its self offset reads " + hex(self); return false; }
  if (disk < format::kPageHeaderSize || disk > decoded) {
    why = where + "its sizes do not fit together";
    return false;
  }
  if (offset + disk > block_end) { why = where + "runs past its block"; return false; }
  if (count == 0) { why = where + "holds no records"; return false; }
  // Child pointers come first in the body, uncompressed, one per record; only pages with a level
  // above 0 have them.
  const std::size_t pointers = level > 0 ? count * format::kChildSize : 0;
  if (format::kPageHeaderSize + pointers > disk) {
    why = where + "its child pointers run past the page";
    return false;
  }
  std::string& raw = page.body;
  raw.resize(disk - format::kPageHeaderSize);
  if (!source.read(offset + format::kPageHeaderSize, raw.size(), raw.data())) {
    why = where + "cannot be read";
    return false;
  }
  page.offset = offset;
  page.level = level;
  page.children.clear();
  for (std::size_t c = 0; c < count && level > 0; ++c)
    page.children.push_back(bytes::u32le(raw.data() + 4 * c));

  // The size the record stream must decode to: the decoded page size minus the header and the
  // child pointers.
  const std::size_t expected = decoded - format::kPageHeaderSize - pointers;
  std::string_view stream = std::string_view(raw).substr(pointers);
  std::string_view body;
  // Equal disk and decoded sizes mean the stream is stored plain and is used in place.
  if (disk == decoded) {
    body = stream;
  } else {
    if (!rle_decode(stream, expected, page.unpacked)) {
      why = where + "its run-length coding is damaged";
      return false;
    }
    body = page.unpacked;
  }
  std::size_t plain = 0;
  std::string reason;
  if (!parse_records(body, count, page, plain, reason)) {
    why = where + reason;
    return false;
  }
  if (format::kPageHeaderSize + plain + pointers != plain_size) {
    why = where + "its record sizes do not add up";
    return false;
  }
  return true;
}

}  // namespace tps
