#pragma once

#include <memory>
#include <string>

#include "book/book_database.h"

// Opens the SQLite book at path (UTF-8), creating the file when it does not
// exist (its folder must); WAL journal, foreign keys on, a busy time-out of
// busyMs. A path that exists but is no regular file, a file that is not an
// SQLite database or fails its quick check, is refused (EDatabase Damaged,
// SQLite's reason in the message) and left as it is; no permission or no
// folder is CannotOpen.
std::unique_ptr<IDatabase> OpenSqliteDatabase(const std::string& path, int busyMs = 10000);
