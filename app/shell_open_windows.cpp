// The Windows shell opens the link, as Explorer would: the web address in the
// default browser, tencent:// in the QQ client that registered the scheme.
#include <windows.h>
// After windows.h:
#include <shellapi.h>

#include <QString>
#include <QUrl>

#include "app/shell_open.h"

bool OpenInShell(const QUrl& url) {
  const std::wstring target = url.toString(QUrl::FullyEncoded).toStdWString();
  // Values above 32 mean success.
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  return result > 32;
}
