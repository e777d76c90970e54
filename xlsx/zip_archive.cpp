/*
 * Reads a zip archive held in memory. The constructor finds the end record by scanning back from
 * the end, refuses ZIP64 and multi-disk archives, and reads each central directory record into a
 * TZipEntry while checking that it stays inside the directory. Find looks an entry up by name.
 * Extract checks the entry's flags, method and size bounds, follows its local header to the data,
 * and returns the stored or inflated bytes with an optional CRC-32 check. Every field is
 * little-endian and read from bytes_, which the archive owns.
 */
#include "xlsx/zip_archive.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

#include "common/text_util.h"
#include "xlsx/xlsx_error.h"

namespace {

// These are the record signatures as little-endian 32-bit values, and the fixed sizes of the end,
// central and local records before their variable parts.
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kCentralSize = 46;
constexpr std::size_t kLocalSize = 30;

[[noreturn]] void Damaged(const std::string& why) {
  throw EXlsxError(EXlsxError::TKind::Damaged, "the zip archive is damaged: " + why);
}

// Reads little-endian; the caller guarantees that both bytes are in range.
std::uint32_t Read16(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8;
}

std::uint32_t Read32(std::string_view bytes, std::size_t at) {
  return Read16(bytes, at) | Read16(bytes, at + 2) << 16;
}

// A name fit for a message: its printable ASCII, at most 100 bytes.
std::string Shown(std::string_view name) {
  std::string shown;
  // Bytes of 0x80 and above fail the test whether char is signed or not, so they show as '?'.
  for (char c : name.substr(0, 100)) shown += (c >= 0x20 && c < 0x7F) ? c : '?';
  if (name.size() > 100) shown += "...";
  return shown;
}

}  // namespace

TZipArchive::TZipArchive(std::string bytes) : bytes_(std::move(bytes)) {
  const std::string_view data(bytes_);
  if (data.size() < kEndSize) Damaged("too short for its end record");
  // The end record is the last 22 bytes, or fewer than 65,535 before them
  // (its comment).
  std::size_t end = std::string_view::npos;
  // The end record starts at most 22 + 65,535 bytes before the file's end. For a 100-byte file,
  // the loop tries offsets 78 down to 0.
  const std::size_t lowest = data.size() > kEndSize + 0xFFFF ? data.size() - kEndSize - 0xFFFF : 0;
  for (std::size_t at = data.size() - kEndSize + 1; at-- > lowest;) {
    // The comment length must reach exactly to the file's end. This skips signature bytes that
    // happen to lie inside data or a comment; the candidate nearest the end wins.
    if (Read32(data, at) == kEndSignature && at + kEndSize + Read16(data, at + 20) == data.size()) {
      end = at;
      break;
    }
  }
  if (end == std::string_view::npos) Damaged("no end record");
  // A ZIP64 locator is 20 bytes and sits right before the end record.
  if (end >= 20 && Read32(data, end - 20) == kZip64LocatorSignature) {
    throw EXlsxError(
        EXlsxError::TKind::NotAWorkbook,
        "a ZIP64 archive, which this reader does not read (a workbook is far smaller)");
  }
  if (Read16(data, end + 4) != 0 || Read16(data, end + 6) != 0) {
    Damaged("an archive split over several disks");
  }
  const std::size_t count = Read16(data, end + 10);
  const std::size_t directorySize = Read32(data, end + 12);
  const std::size_t directoryAt = Read32(data, end + 16);
  if (count > kMaxEntries) {
    throw EXlsxError(EXlsxError::TKind::TooLarge, "the zip archive has " + std::to_string(count) +
                                                      " entries, more than the reader's " +
                                                      std::to_string(kMaxEntries));
  }
  // The test is written with subtractions so it cannot overflow. The directory must end at or
  // before the end record.
  if (directoryAt > end || directorySize > end - directoryAt) {
    Damaged("the central directory lies outside the file");
  }
  std::size_t at = directoryAt;
  const std::size_t directoryEnd = directoryAt + directorySize;
  entries_.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    // at never passes directoryEnd, because each earlier record was checked to fit, so this
    // subtraction cannot wrap.
    if (directoryEnd - at < kCentralSize || Read32(data, at) != kCentralSignature) {
      Damaged("central directory entry " + std::to_string(i + 1) + " is cut short");
    }
    TZipEntry entry;
    entry.flags = static_cast<std::uint16_t>(Read16(data, at + 8));
    entry.method = static_cast<std::uint16_t>(Read16(data, at + 10));
    entry.crc = Read32(data, at + 16);
    entry.compressedSize = Read32(data, at + 20);
    entry.size = Read32(data, at + 24);
    const std::size_t nameSize = Read16(data, at + 28);
    const std::size_t extraSize = Read16(data, at + 30);
    const std::size_t commentSize = Read16(data, at + 32);
    entry.localOffset = Read32(data, at + 42);
    if (directoryEnd - at - kCentralSize < nameSize + extraSize + commentSize) {
      Damaged("central directory entry " + std::to_string(i + 1) + " is cut short");
    }
    entry.name.assign(data.substr(at + kCentralSize, nameSize));
    at += kCentralSize + nameSize + extraSize + commentSize;
    // An all-ones value in these 32-bit fields means the real value sits in a ZIP64 extra field.
    if (entry.size == 0xFFFFFFFF || entry.compressedSize == 0xFFFFFFFF ||
        entry.localOffset == 0xFFFFFFFF) {
      throw EXlsxError(EXlsxError::TKind::NotAWorkbook,
                       "a ZIP64 archive, which this reader does not read (a workbook is far "
                       "smaller)");
    }
    entries_.push_back(std::move(entry));
  }
}

// Searches linearly; with duplicate names, the first in directory order is found.
const TZipEntry* TZipArchive::Find(std::string_view name) const {
  for (const TZipEntry& entry : entries_) {
    if (EqualsIgnoringAsciiCase(entry.name, name)) return &entry;
  }
  return nullptr;
}

std::string TZipArchive::Extract(const TZipEntry& entry) const {
  const std::string_view data(bytes_);
  const std::string name = "'" + Shown(entry.name) + "'";
  // Bit 0 of the general-purpose flags marks encryption.
  if (entry.flags & 0x0001) {
    throw EXlsxError(EXlsxError::TKind::NotAWorkbook,
                     "the zip entry " + name + " is encrypted, which this reader does not read");
  }
  if (entry.method != 0 && entry.method != 8) {
    throw EXlsxError(EXlsxError::TKind::NotAWorkbook,
                     "the zip entry " + name + " is packed by method " +
                         std::to_string(entry.method) +
                         ", which this reader does not read (only stored and deflated)");
  }
  if (entry.size > kMaxEntryBytes) {
    throw EXlsxError(EXlsxError::TKind::TooLarge,
                     "the zip entry " + name + " unpacks to " + std::to_string(entry.size) +
                         " bytes, more than the reader's " + std::to_string(kMaxEntryBytes));
  }
  // Entries of 1 MiB or less skip this check. For 100 MiB stated and 100 KiB packed, 104,857,600 /
  // 500 = 209,715 exceeds 102,400, so the entry is refused before anything is unpacked.
  if (entry.size > kRatioFloor && entry.size / kMaxRatio > entry.compressedSize) {
    throw EXlsxError(EXlsxError::TKind::TooLarge,
                     "the zip entry " + name + " unpacks to more than " +
                         std::to_string(kMaxRatio) +
                         " times its packed size (a zip bomb?), beyond the reader's bound");
  }
  if (entry.method == 0 && entry.size != entry.compressedSize) {
    Damaged("the stored entry " + name + " has two sizes");
  }
  const std::size_t local = entry.localOffset;
  if (local > data.size() || data.size() - local < kLocalSize ||
      Read32(data, local) != kLocalSignature) {
    Damaged("the entry " + name + " has no local header where the directory says");
  }
  const std::size_t nameSize = Read16(data, local + 26);
  const std::size_t extraSize = Read16(data, local + 28);
  // The local name must match the directory's byte for byte. The local extra length may differ
  // from the central one, so start uses the local one.
  if (data.size() - local - kLocalSize < nameSize + extraSize ||
      data.substr(local + kLocalSize, nameSize) != entry.name) {
    Damaged("the entry " + name + "'s local header names another file");
  }
  const std::size_t start = local + kLocalSize + nameSize + extraSize;
  if (entry.compressedSize > data.size() - start) Damaged("the entry " + name + " is cut short");
  const std::string_view packed = data.substr(start, entry.compressedSize);

  std::string out;
  if (entry.method == 0) {
    out.assign(packed);
  } else {
    // The buffer is sized from the stated size, which fits uInt after the bound above. -MAX_WBITS
    // selects raw deflate with no zlib header.
    out.resize(entry.size);
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) throw std::bad_alloc();
    // One byte of room past the stated size shows an entry that unpacks to more.
    char spare = 0;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    z.avail_in = static_cast<uInt>(packed.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    int result = inflate(&z, Z_FINISH);
    // Output filled before the stream ended. If inflate then writes the spare byte, the entry
    // holds more than stated. If it finishes without writing, the result is Z_STREAM_END.
    if (result == Z_BUF_ERROR && z.avail_out == 0) {
      z.next_out = reinterpret_cast<Bytef*>(&spare);
      z.avail_out = 1;
      result = inflate(&z, Z_FINISH);
      if (z.avail_out == 0) result = Z_DATA_ERROR;
    }
    // total_out is read before inflateEnd, and it must equal the stated size, so a stream that
    // ends early fails as well.
    const uLong produced = z.total_out;
    inflateEnd(&z);
    if (result != Z_STREAM_END || produced != entry.size) {
      Damaged("the entry " + name + " does not unpack to its stated " + std::to_string(entry.size) +
              " bytes");
    }
  }
  if (checkCrc_) {
    uLong crc = crc32(0L, Z_NULL, 0);
    std::size_t done = 0;
    while (done < out.size()) {
      // crc32 takes uInt lengths, so bytes are fed in pieces of at most 1 GiB. Within
      // kMaxEntryBytes that is a single piece.
      const std::size_t piece = std::min<std::size_t>(out.size() - done, 1u << 30);
      crc = crc32(crc, reinterpret_cast<const Bytef*>(out.data() + done), static_cast<uInt>(piece));
      done += piece;
    }
    // Compares against the CRC from the central directory, not the local header.
    if (crc != entry.crc) Damaged("the entry " + name + " fails its CRC-32 check");
  }
  return out;
}
