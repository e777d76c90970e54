// The desktop's handler through Qt (xdg-open and the portal on Linux).
#include <QDesktopServices>
#include <QUrl>

#include "app/shell_open.h"

bool OpenInShell(const QUrl& url) {
  return QDesktopServices::openUrl(url);
}
