#include "calc/errors.h"

std::string ErrorDisplayText(std::string_view message) {
  std::string text(message);
  // Compared as unsigned bytes: the last byte of a UTF-8 multi-byte character
  // is 0x80 or above, so a Chinese character gets its full stop too.
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
  return text;
}

EConvertError EConvertError::NotANumber(std::string_view text) {
  EConvertError error(NotANumberMessage(text));
  error.text_ = text;
  return error;
}

std::string EConvertError::NotANumberMessage(std::string_view quoted) {
  // Appended piece by piece: GCC 12 at -O3 takes "'" + std::string for an
  // overlapping copy (-Wrestrict).
  std::string message = "'";
  message.append(quoted).append("' is not a valid floating point value");
  return message;
}
