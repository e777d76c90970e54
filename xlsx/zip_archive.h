#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One file of a zip archive as its central directory lists it.
struct TZipEntry {
  std::string name;
  std::uint16_t method = 0;  // 0 stored, 8 deflated
  std::uint16_t flags = 0;
  std::uint32_t crc = 0;
  std::uint64_t compressedSize = 0;
  std::uint64_t size = 0;
  std::uint64_t localOffset = 0;
};

// A zip archive held in memory, read through its central directory; every
// entry's local header is checked against it (data descriptors, which follow
// the data, need no reading: the directory has their sizes). Throws
// EXlsxError: Damaged for a zip that does not hold together, TooLarge beyond
// the bounds below, NotAWorkbook for what this reader does not read (ZIP64,
// encrypted entries, methods other than stored and deflated).
class TZipArchive {
 public:
  static constexpr std::size_t kMaxEntries = 10000;
  // An entry's unpacked size, and its ratio to the packed size beyond
  // kRatioFloor (a sheet's XML packs 10 to 50 times; a zip bomb 1,000).
  static constexpr std::uint64_t kMaxEntryBytes = 256ull << 20;
  static constexpr std::uint64_t kMaxRatio = 500;
  static constexpr std::uint64_t kRatioFloor = 1ull << 20;

  explicit TZipArchive(std::string bytes);

  const std::vector<TZipEntry>& Entries() const { return entries_; }
  // The entry of that name, ASCII letters in either case (as OOXML names its
  // parts), or null.
  const TZipEntry* Find(std::string_view name) const;
  // The entry's bytes, unpacked and checked against its CRC-32 (unless the
  // archive was made with checkCrc false, as the fuzz target does).
  std::string Extract(const TZipEntry& entry) const;

  void SetCheckCrc(bool check) { checkCrc_ = check; }

 private:
  std::string bytes_;
  std::vector<TZipEntry> entries_;
  bool checkCrc_ = true;
};
