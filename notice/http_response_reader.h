#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace notice {

// Bounds of what one response may make the reader hold.
struct THttpReaderLimits {
  std::size_t maxLine = 16384;  // bytes of a head or chunk-size line before its LF, CR counted
  std::size_t maxHead = 1024 * 1024;  // status and header lines of one response, interim heads too
  std::size_t maxBody = 1024 * 1024;  // decoded body bytes
};

// Incremental reader of one HTTP/1.1 response to a GET. It is fed the bytes
// as they arrive, in pieces of any size, and told when the server closed the
// connection; the outcome does not depend on how the bytes were split.
//
// Lines end at LF, a CR before it dropped. An interim 100 response is skipped.
// The exchange fails when the response is a redirect (a 3xx other than 304, or
// any non-empty Location), has a status outside the 200s or no numeric status,
// or is malformed: a line longer than maxLine, a NUL byte in the head, a head
// cut off by the close, a Content-Length that is not a plain decimal number or
// two that differ, a Transfer-Encoding together with a Content-Length, a bad or overflowing chunk
// size, a body longer than maxBody or cut off by the close. The body of a failing status is still
// read (and dropped) so that the connection stays in step for the next exchange.
class THttpResponseReader {
 public:
  enum class TState {
    Reading,  // wants more bytes or the close
    Done,     // the response has been read completely
    Failed,   // malformed, over a bound, or cut off: the connection is unusable
  };

  explicit THttpResponseReader(THttpReaderLimits limits = {});

  // Feeds the next bytes received. Returns how many of them belong to this
  // response: all of them while it is being read or once it has failed,
  // fewer when it ends within them.
  std::size_t Feed(std::string_view bytes);

  // The server closed the connection: ends a body that runs until the close,
  // fails a response that is not complete yet.
  void FeedClose();

  TState State() const { return state_; }

  // True when the response is complete and its status makes the fetch succeed.
  bool Succeeded() const { return state_ == TState::Done && success_; }

  // The body, chunking removed; meaningful when Succeeded().
  const std::string& Body() const { return body_; }
  std::string TakeBody() { return std::move(body_); }

  // True when the response is complete, ended by its own framing, and neither
  // its Connection nor its Proxy-Connection is "close".
  bool KeepAlive() const { return state_ == TState::Done && keepAlive_; }

  // The values of every Set-Cookie line read so far, in order, failing
  // responses and interim heads included.
  const std::vector<std::string>& SetCookies() const { return setCookies_; }

  // The final status code, or 0 before it is known.
  int Status() const { return status_; }

 private:
  enum class TPhase { Status, Header, Length, ChunkSize, ChunkData, ChunkEnd, Trailer, UntilClose };

  bool TakeLine(std::string_view& in, std::string& line);
  bool OnStatusLine(std::string_view line);
  bool OnHeaderLine(std::string_view line);
  bool OnHeader(std::string_view name, std::string_view value);
  bool OnHeadEnd();
  bool OnChunkSizeLine(std::string_view line);
  bool AppendBody(std::string_view bytes);
  bool Step(std::string_view& in);
  void Finish(bool keepAlive);
  void Fail();

  THttpReaderLimits limits_;
  TState state_ = TState::Reading;
  TPhase phase_ = TPhase::Status;
  std::string line_;  // the line being read, without its LF
  std::size_t headBytes_ = 0;
  std::size_t bodyBytes_ = 0;
  std::uint64_t remaining_ = 0;  // bytes left of a Content-Length body or a chunk

  int status_ = 0;
  bool success_ = false;
  bool keepAlive_ = false;
  bool close_ = false;
  bool chunked_ = false;
  bool transferEncoding_ = false;
  bool location_ = false;
  std::optional<std::uint64_t> contentLength_;
  std::string headerName_;  // the header line waiting for possible continuation lines
  std::string headerValue_;
  bool haveHeader_ = false;

  std::string body_;
  std::vector<std::string> setCookies_;
};

}  // namespace notice
