#pragma once

#include <memory>
#include <string>

#include "book/book_database.h"

// True for a book named by a PostgreSQL URL ("postgresql://…", "postgres://…").
bool IsPostgresUrl(std::string_view book);

// Connects to the PostgreSQL book at url as libpq reads it: the password
// from libpq's own means (PGPASSFILE or ~/.pgpass, a service file), TLS as
// sslmode and the server agree, at most connectTimeoutS seconds to connect
// unless the URL says otherwise. A URL that carries a password is refused
// before any connection (EDatabase CannotOpen), the password never quoted;
// messages name the URL without it.
std::unique_ptr<IDatabase> OpenPostgresDatabase(const std::string& url, int connectTimeoutS = 10);
