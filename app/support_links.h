#pragma once

#include <QUrl>
#include <string_view>

// The QQ chat link "tencent://message/?uin=<number>&Site=<name>&Menu=yes". The
// name (UTF-8) travels percent-encoded in the query, as the desktop's open
// operation expects an encoded URL; nothing else of the link is changed.
QUrl ChatLink(std::string_view qqNumber, std::string_view siteName);

// The web site link: "http://" and the bare host name, since the desktop's open
// operation needs a full address.
QUrl WebSiteLink(std::string_view hostName);
