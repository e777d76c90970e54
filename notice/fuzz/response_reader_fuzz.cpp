// libFuzzer target of the response reader. The first input byte picks how the
// rest is split into pieces and whether the close follows; the reader must
// reach the same outcome as when it gets the rest in one piece, stay within
// its bounds, and never crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "notice/http_response_reader.h"

namespace {

// Small bounds so that short inputs reach every limit.
notice::THttpReaderLimits SmallLimits() {
  notice::THttpReaderLimits limits;
  limits.maxLine = 64;
  limits.maxHead = 512;
  limits.maxBody = 256;
  return limits;
}

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t mode = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const bool close = (mode & 0x80) != 0;

  notice::THttpResponseReader whole(SmallLimits());
  const std::size_t wholeUsed = whole.Feed(bytes);
  if (close) whole.FeedClose();

  notice::THttpResponseReader pieces(SmallLimits());
  std::size_t piecesUsed = 0;
  std::uint32_t state = mode | 1u;
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t piece = 1;
    if ((mode & 0x7f) != 0) {
      state = state * 1103515245u + 12345u;
      piece = 1 + (state >> 16) % (mode & 0x7f);
    }
    piece = std::min(piece, bytes.size() - at);
    const std::size_t used = pieces.Feed(bytes.substr(at, piece));
    Check(used <= piece);
    piecesUsed += used;
    at += piece;
  }
  if (close) pieces.FeedClose();

  Check(whole.State() == pieces.State());
  Check(wholeUsed == piecesUsed);
  Check(whole.Succeeded() == pieces.Succeeded());
  Check(whole.KeepAlive() == pieces.KeepAlive());
  Check(whole.Status() == pieces.Status());
  Check(whole.SetCookies() == pieces.SetCookies());
  if (whole.Succeeded()) Check(whole.Body() == pieces.Body());
  Check(whole.Body().size() <= SmallLimits().maxBody);
  Check(wholeUsed <= bytes.size());
  if (whole.State() == notice::THttpResponseReader::TState::Reading)
    Check(wholeUsed == bytes.size());

  // The same bytes under the real bounds must not crash either.
  notice::THttpResponseReader defaults;
  defaults.Feed(bytes);
  if (close) defaults.FeedClose();
  return 0;
}
