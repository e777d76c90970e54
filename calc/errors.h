#pragma once

#include <exception>
#include <string>
#include <string_view>

// The exceptions a calculation ends with. Message() is the operator-facing text
// (UTF-8); the window shows it through ErrorDisplayText().
class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const std::string& Message() const noexcept { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// A field text that is no number: "'<text>' is not a valid floating point value".
class EConvertError : public Exception {
 public:
  using Exception::Exception;
  // The error of text; Text() gives it back.
  static EConvertError NotANumber(std::string_view text);
  // The message of the error with quoted in place of the text.
  static std::string NotANumberMessage(std::string_view quoted);
  // The field text, when made by NotANumber; empty otherwise.
  const std::string& Text() const noexcept { return text_; }

 private:
  std::string text_;
};

// A trapped floating-point fault.
class EMathError : public Exception {
 public:
  using Exception::Exception;
};

class EInvalidOp : public EMathError {
 public:
  EInvalidOp() : EMathError("Invalid floating point operation") {}
};

class EZeroDivide : public EMathError {
 public:
  EZeroDivide() : EMathError("Floating point division by zero") {}
};

class EOverflow : public EMathError {
 public:
  EOverflow() : EMathError("Floating point overflow") {}
};

// The text of the default error display for an exception message: a full stop
// is appended when the message is not empty and its last character sorts after
// '.' (a letter, a digit, a Chinese character), not after '!', ')' or a blank.
std::string ErrorDisplayText(std::string_view message);
