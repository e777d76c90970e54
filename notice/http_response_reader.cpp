/*
 * Parses one HTTP/1.1 response from bytes that may arrive split in any way. Feed runs Step until
 * the reader is Done or Failed or the input runs out. Each Step consumes input in the current
 * phase: the status line and headers, then a Content-Length body, chunks and trailers, or a body
 * lasting until the close. line_ carries a partial line from one Feed to the next, while the line
 * bound, headBytes_ and bodyBytes_ cap memory. Finish and Fail end the reader, and only a 2xx
 * response without a redirect keeps its body.
 */
#include "notice/http_response_reader.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "common/text_util.h"

namespace notice {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::optional<std::uint64_t> ParseDecimal(std::string_view s) {
  if (s.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : s) {
    if (!IsAsciiDigit(c)) return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Checked before multiplying, so a value past the 64-bit range is rejected instead of
    // wrapping.
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::optional<std::uint64_t> ParseHex(std::string_view s) {
  if (s.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : s) {
    unsigned digit;
    if (IsAsciiDigit(c)) {
      digit = static_cast<unsigned>(c - '0');
    } else if (ToAsciiLower(c) >= 'a' && ToAsciiLower(c) <= 'f') {
      digit = static_cast<unsigned>(ToAsciiLower(c) - 'a' + 10);
    } else {
      return std::nullopt;
    }
    // A value with any of its top four bits set would lose them in the shift; leading zeros still
    // pass.
    if (value > (std::numeric_limits<std::uint64_t>::max() >> 4)) return std::nullopt;
    value = (value << 4) | digit;
  }
  return value;
}

bool HasNul(std::string_view s) {
  return s.find('\0') != std::string_view::npos;
}

}  // namespace

THttpResponseReader::THttpResponseReader(THttpReaderLimits limits) : limits_(limits) {}

std::size_t THttpResponseReader::Feed(std::string_view bytes) {
  const std::size_t size = bytes.size();
  while (state_ == TState::Reading && !bytes.empty()) {
    if (!Step(bytes)) Fail();
  }
  // A failed reader counts the whole input as used. Otherwise bytes after the end of the response
  // are left to the caller: if 100 bytes hold an 80-byte response, Feed returns 80.
  return state_ == TState::Failed ? size : size - bytes.size();
}

void THttpResponseReader::FeedClose() {
  if (state_ != TState::Reading) return;
  if (phase_ == TPhase::UntilClose) {
    // Only a body delimited by the close ends well on it; a close anywhere else fails the
    // response.
    Finish(false);
  } else {
    Fail();
  }
}

// Collects bytes up to the next LF. Returns true with the line (its CR
// dropped) once the LF has been read; false while more bytes are needed. A
// line over the bound fails the reader.
bool THttpResponseReader::TakeLine(std::string_view& in, std::string& line) {
  const std::size_t lf = in.find('\n');
  const std::size_t take = lf == std::string_view::npos ? in.size() : lf;
  // The bound covers the whole line across Feed calls, CR included: with maxLine 64 and 60 bytes
  // held, 10 more bytes without an LF fail.
  if (line_.size() + take > limits_.maxLine) {
    Fail();
    return false;
  }
  line_.append(in.data(), take);
  if (lf == std::string_view::npos) {
    in.remove_prefix(take);
    return false;
  }
  in.remove_prefix(take + 1);
  if (!line_.empty() && line_.back() == '\r') line_.pop_back();
  line.swap(line_);
  line_.clear();
  return true;
}

// Consumes some of the input in the current phase; false on a malformed response.
bool THttpResponseReader::Step(std::string_view& in) {
  switch (phase_) {
    case TPhase::Status:
    case TPhase::Header:
    case TPhase::ChunkSize:
    case TPhase::ChunkEnd:
    case TPhase::Trailer: {
      std::string line;
      // Without a full line the input is used up, so returning true ends the Feed loop; after a
      // failure, false is returned.
      if (!TakeLine(in, line)) return state_ == TState::Reading;
      if (phase_ == TPhase::Status || phase_ == TPhase::Header) {
        // Each head line counts with its LF, so the status line and headers together stay within
        // maxHead.
        headBytes_ += line.size() + 1;
        if (headBytes_ > limits_.maxHead) return false;
      }
      if (HasNul(line)) return false;
      switch (phase_) {
        case TPhase::Status:
          return OnStatusLine(line);
        case TPhase::Header:
          return OnHeaderLine(line);
        case TPhase::ChunkSize:
          return OnChunkSizeLine(line);
        case TPhase::ChunkEnd:
          if (!line.empty()) return false;
          phase_ = TPhase::ChunkSize;
          return true;
        default:  // trailer lines are read and dropped up to the empty one
          // The response ends at the empty line and stays kept alive unless a close was announced.
          if (line.empty()) Finish(!close_);
          return true;
      }
    }
    case TPhase::Length:
    case TPhase::ChunkData: {
      const std::size_t take =
          static_cast<std::size_t>(std::min<std::uint64_t>(remaining_, in.size()));
      if (!AppendBody(in.substr(0, take))) return false;
      in.remove_prefix(take);
      remaining_ -= take;
      if (remaining_ == 0) {
        if (phase_ == TPhase::Length) {
          Finish(!close_);
        } else {
          phase_ = TPhase::ChunkEnd;
        }
      }
      return true;
    }
    case TPhase::UntilClose: {
      if (!AppendBody(in)) return false;
      in.remove_prefix(in.size());
      return true;
    }
  }
  return false;
}

bool THttpResponseReader::OnStatusLine(std::string_view line) {
  // "HTTP/1.1 200 OK": the version, blanks, a three-digit code, the reason.
  if (line.substr(0, 5) != "HTTP/") return false;
  std::size_t pos = line.find(' ');
  if (pos == std::string_view::npos) return false;
  while (pos < line.size() && line[pos] == ' ') ++pos;
  const std::size_t end = std::min(line.find(' ', pos), line.size());
  const std::string_view code = line.substr(pos, end - pos);
  if (code.size() != 3) return false;
  const std::optional<std::uint64_t> value = ParseDecimal(code);
  if (!value) return false;
  status_ = static_cast<int>(*value);
  // Per-response header state is reset because the head of a 100 response comes before the real
  // one.
  close_ = chunked_ = transferEncoding_ = location_ = haveHeader_ = false;
  contentLength_.reset();
  phase_ = TPhase::Header;
  return true;
}

bool THttpResponseReader::OnHeaderLine(std::string_view line) {
  if (!line.empty() && IsBlank(line.front())) {
    // An obsolete continuation line: part of the header before it.
    if (haveHeader_) {
      headerValue_ += ' ';
      headerValue_ += Trim(line);
    }
    return true;
  }
  if (haveHeader_) {
    haveHeader_ = false;
    // A header is acted on only once the next line shows that it has no continuation.
    if (!OnHeader(headerName_, Trim(headerValue_))) return false;
  }
  if (line.empty()) return OnHeadEnd();
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return true;  // not a header: ignored
  headerName_.assign(Trim(line.substr(0, colon)));
  headerValue_.assign(line.substr(colon + 1));
  haveHeader_ = true;
  return true;
}

bool THttpResponseReader::OnHeader(std::string_view name, std::string_view value) {
  if (EqualsIgnoringAsciiCase(name, "Content-Length")) {
    const std::optional<std::uint64_t> length = ParseDecimal(value);
    // Repeated Content-Length headers must agree, so "10" followed by "12" fails.
    if (!length || (contentLength_ && *contentLength_ != *length)) return false;
    contentLength_ = length;
  } else if (EqualsIgnoringAsciiCase(name, "Transfer-Encoding")) {
    transferEncoding_ = true;
    while (!value.empty()) {
      const std::size_t comma = std::min(value.find(','), value.size());
      // chunked counts anywhere in the list, as in "gzip, chunked".
      if (EqualsIgnoringAsciiCase(Trim(value.substr(0, comma)), "chunked")) chunked_ = true;
      value.remove_prefix(std::min(comma + 1, value.size()));
    }
  } else if (EqualsIgnoringAsciiCase(name, "Location")) {
    if (!value.empty()) location_ = true;
  } else if (EqualsIgnoringAsciiCase(name, "Connection") ||
             EqualsIgnoringAsciiCase(name, "Proxy-Connection")) {
    if (EqualsIgnoringAsciiCase(value, "close")) close_ = true;
  } else if (EqualsIgnoringAsciiCase(name, "Set-Cookie")) {
    setCookies_.emplace_back(value);
  }
  return true;
}

bool THttpResponseReader::OnHeadEnd() {
  if (status_ == 100) {  // interim: the real status line follows
    phase_ = TPhase::Status;
    return true;
  }
  // Both framings at once: the response could end where the sender of one of
  // them did not mean it to, and the rest would pass for the next response.
  if (transferEncoding_ && contentLength_) return false;
  // Any Location header makes the response a redirect, so a 200 with Location is not a success,
  // and its body, if any, is read but not kept.
  const bool redirect = (status_ >= 300 && status_ < 400 && status_ != 304) || location_;
  success_ = !redirect && status_ >= 200 && status_ < 300;
  if (status_ < 200) {  // another interim or a protocol switch: nothing this client can follow
    Finish(false);
    return true;
  }
  if (status_ == 204 || status_ == 304) {
    Finish(!close_);
  } else if (contentLength_ && *contentLength_ > 0) {
    // A declared body over maxBody fails before any of its bytes is read.
    if (*contentLength_ > limits_.maxBody) return false;
    remaining_ = *contentLength_;
    phase_ = TPhase::Length;
  } else if (chunked_) {
    phase_ = TPhase::ChunkSize;
  } else if (!contentLength_) {
    if (success_) {
      phase_ = TPhase::UntilClose;
    } else {
      Finish(false);  // a failing body that runs until the close is not worth waiting for
    }
  } else {
    Finish(!close_);
  }
  return true;
}

bool THttpResponseReader::OnChunkSizeLine(std::string_view line) {
  const std::size_t semicolon = std::min(line.find(';'), line.size());  // extensions ignored
  const std::optional<std::uint64_t> size = ParseHex(Trim(line.substr(0, semicolon)));
  if (!size) return false;
  if (*size == 0) {
    phase_ = TPhase::Trailer;
    return true;
  }
  // bodyBytes_ never exceeds maxBody, so the subtraction cannot wrap: with maxBody 256 and 200
  // bytes read, a chunk of 0x40 = 64 bytes fails.
  if (*size > limits_.maxBody - bodyBytes_) return false;
  remaining_ = *size;
  phase_ = TPhase::ChunkData;
  return true;
}

bool THttpResponseReader::AppendBody(std::string_view bytes) {
  // Bytes of a failing response count toward maxBody too, though they are not stored.
  if (bytes.size() > limits_.maxBody - bodyBytes_) return false;
  bodyBytes_ += bytes.size();
  if (success_) body_.append(bytes);
  return true;
}

void THttpResponseReader::Finish(bool keepAlive) {
  state_ = TState::Done;
  keepAlive_ = keepAlive;
  line_.clear();
  // No more lines are read after Finish, so the line buffer's memory is released.
  line_.shrink_to_fit();
}

void THttpResponseReader::Fail() {
  state_ = TState::Failed;
  success_ = keepAlive_ = false;
  line_.clear();
  line_.shrink_to_fit();
  body_.clear();
  body_.shrink_to_fit();
}

}  // namespace notice
