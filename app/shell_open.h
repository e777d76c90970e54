#pragma once

class QUrl;

// Hands url to the desktop's handler of its scheme (the browser, the QQ
// client) without waiting for it; false when none took it.
bool OpenInShell(const QUrl& url);
