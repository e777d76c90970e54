#pragma once

#include <algorithm>
#include <streambuf>
#include <string>

// An output that takes its first room bytes and fails every write after, as a
// disk does that fills half-way.
class TFullAfter : public std::streambuf {
 public:
  explicit TFullAfter(std::size_t room) : room_(room) {}
  const std::string& Written() const { return written_; }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    if (written_.size() >= room_) return traits_type::eof();
    written_ += traits_type::to_char_type(c);
    return c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    const std::size_t take = std::min(static_cast<std::size_t>(n), room_ - written_.size());
    written_.append(s, take);
    return static_cast<std::streamsize>(take);
  }

 private:
  std::size_t room_;
  std::string written_;
};
