#pragma once

// The book's tables and their migrations: schema_version holds the version a
// book is at; each migration takes it one step further, in order, inside the
// transaction that opens the book.

#include "book/book_database.h"

// The newest schema this program knows.
inline constexpr int kSchemaVersion = 2;

// A book of a newer schema than this program knows: Message() names both
// versions.
class ESchemaTooNew : public Exception {
 public:
  ESchemaTooNew(int book, int known);
  int BookVersion() const noexcept { return book_; }

 private:
  int book_;
};

// Brings the database to version upTo (kSchemaVersion unless a test asks for
// an older book): creates the tables of a new book, upgrades an older one in
// place, all in one transaction; returns the version the book was at (0 for a
// new one). Throws ESchemaTooNew for a newer book, untouched; EDatabase.
int MigrateSchema(IDatabase& db, int upTo = kSchemaVersion);

// The version the book is at, 0 for an empty database.
int SchemaVersionOf(IDatabase& db);
