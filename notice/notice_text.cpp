/*
 * Shows body bytes as Latin-1 text with HTML markup escaped.
 */
#include "notice_text.h"

namespace notice {
QString NoticeLabelText(std::string_view body) {
  return QString::fromLatin1(body.data(), static_cast<qsizetype>(body.size())).toHtmlEscaped();
}
}  // namespace notice
