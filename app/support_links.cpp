/*
 * Builds the QQ chat and web site links by percent-encoding the given UTF-8 pieces into one byte
 * string and parsing it strictly as an already encoded URL.
 */
#include "app/support_links.h"

#include <QByteArray>

namespace {
QByteArray Bytes(std::string_view text) {
  return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}
}  // namespace

QUrl ChatLink(std::string_view qqNumber, std::string_view siteName) {
  const QByteArray encoded = "tencent://message/?uin=" + QUrl::toPercentEncoding(Bytes(qqNumber)) +
                             "&Site=" + QUrl::toPercentEncoding(Bytes(siteName)) + "&Menu=yes";
  // In StrictMode a malformed result gives an invalid QUrl rather than a corrected one.
  return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

QUrl WebSiteLink(std::string_view hostName) {
  return QUrl::fromEncoded("http://" + Bytes(hostName), QUrl::StrictMode);
}
