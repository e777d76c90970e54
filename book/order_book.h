#pragma once

// The order book: a shop's customers, their orders, each order's positions
// (a mark, its shape as the pane sheet takes it, build-up, quantity), one
// pane a piece with its status, every inspection of a pane, and an event log
// of every change. Each call is one transaction: it is done whole or not at
// all. Texts are kept as typed (UTF-8); times are UTC, "2026-12-17T20:31:05Z".

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "book/book_database.h"

// The bounds of what a book takes, each refused with a message naming it: the
// positions of an order, the pieces of a position, and the longest texts in
// characters (a record in bytes).
inline constexpr std::size_t kMaxPositions = 10000;
inline constexpr std::int64_t kMaxQuantity = 10000;
inline constexpr std::size_t kMaxOrderNumber = 40;
inline constexpr std::size_t kMaxName = 200;  // a customer, a user, an inspector
inline constexpr std::size_t kMaxMark = 40;
inline constexpr std::size_t kMaxRemarks = 2000;
inline constexpr std::size_t kMaxShapeText = 20000;  // a profile, a drawing's chain
inline constexpr std::size_t kMaxOptionText = 200;   // a quantity, glass, legs, a file's name
inline constexpr std::size_t kMaxRecordBytes = 32 * 1024 * 1024;

enum class TShapeKind { Pair, Profile, Ellipse, Drawing };

// "pair", "profile", "ellipse", "drawing"; and back (unset for another word).
std::string_view ShapeKindName(TShapeKind kind);
std::optional<TShapeKind> ParseShapeKind(std::string_view text);

// A pane's life: planned → cut → bent → inspected → passed | failed → remade,
// and a remade pane is cut again.
enum class TPaneState { Planned, Cut, Bent, Inspected, Passed, Failed, Remade };

std::string_view PaneStateName(TPaneState state);
std::optional<TPaneState> ParsePaneState(std::string_view text);
// Whether a pane may go from one state to the other: one step on, passed or
// failed from bent or inspected, a passed pane failed on a later inspection.
bool CanMove(TPaneState from, TPaneState to);

// A position as typed: the shape (a pair of the curve's quantities by their
// field names, "arc", "height"; a profile text; an ellipse "SPAN,RISE"; a
// drawing's chain as a profile text with the file's name, its SHA-256 and
// which chain) and the sheet's options, each text as the sheet takes it.
struct TPositionInput {
  std::string mark;
  TShapeKind kind = TShapeKind::Pair;
  std::string firstName, firstText, secondName, secondText;  // the pair
  std::string profile;  // profile, ellipse or the drawing's chain
  std::string fitTolerance;
  std::string drawingFile, drawingHash, drawingChain;
  std::string face, glass, legs, paneHeight;
  std::int64_t quantity = 1;
  std::string remarks;
  // The row's line in the file it was read from, for messages; 0 for none.
  long line = 0;
};

struct TPane {
  std::string code;  // "SO-2026-118-03-2": order, position, piece
  std::int64_t piece = 0;
  TPaneState status = TPaneState::Planned;
  std::optional<std::string> verdict;  // the last inspection's: "pass", "fail", "incomplete"
  std::int64_t version = 0;
  std::string changedAt, changedBy;
};

struct TPosition {
  std::int64_t seq = 0;  // 1, 2, ... in the order
  TPositionInput input;
  std::int64_t version = 0;
  std::string changedAt, changedBy;
  std::vector<TPane> panes;
};

struct TOrder {
  std::string number, customer, status, due;
  std::string createdAt, createdBy;
  std::int64_t version = 0;
  std::vector<TPosition> positions;
};

struct TOrderSummary {
  std::string number, customer, status, due, createdAt;
  std::int64_t positions = 0, panes = 0, passed = 0, failed = 0;
};

struct TInspectionEntry {
  std::string verdict, inspector, at;
  std::string record;  // the inspection as `check --format json` writes it
};

// A pane with its position and every inspection, oldest first (the last is
// current).
struct TPaneDetail {
  TPane pane;
  std::string order;
  TPosition position;  // without its panes
  std::vector<TInspectionEntry> inspections;
};

struct TEvent {
  std::string at, user, entity, key, action, before, after;
};

// What the inspection of a pane stores: its verdict ("pass", "fail" or
// "incomplete", which passes nothing), who measured and the record.
struct TNewInspection {
  std::string verdict, inspector, record;
};

// A value the book does not take (too long, out of bounds, a duplicate, a
// move the pane's life does not allow), or a name it does not hold.
class EBook : public Exception {
 public:
  enum class TKind { Invalid, NotFound };
  EBook(TKind kind, std::string message) : Exception(std::move(message)), kind_(kind) {}
  TKind Kind() const noexcept { return kind_; }

 private:
  TKind kind_;
};

// A change refused because the row changed since the version it was based
// on: who changed it last and when.
class EConflict : public Exception {
 public:
  EConflict(std::string what, std::int64_t based, std::int64_t current, std::string by,
            std::string at);
  const std::string& What() const noexcept { return what_; }
  std::int64_t Based() const noexcept { return based_; }
  std::int64_t Current() const noexcept { return current_; }
  const std::string& By() const noexcept { return by_; }
  const std::string& At() const noexcept { return at_; }

 private:
  std::string what_, by_, at_;
  std::int64_t based_, current_;
};

// The time of a change, replaced in the tests.
class IClock {
 public:
  virtual ~IClock() = default;
  virtual std::string Now() const = 0;  // UTC, "2026-12-17T20:31:05Z"
};

class TSystemClock final : public IClock {
 public:
  std::string Now() const override;
};

// A change of a position's options: each one given replaces the stored one
// (an empty text clears it); the shape and the mark stay.
struct TPositionChange {
  std::optional<std::int64_t> quantity;
  std::optional<std::string> face, glass, legs, paneHeight, remarks;
};

// Checks a row before it is added (the front end computes its sheet); throws
// to refuse it, and the whole import with it.
using TRowCheck = std::function<void(const TPositionInput&)>;

class TOrderBook {
 public:
  // Opens the book on db, creating or upgrading its tables (MigrateSchema);
  // every change is made by user at clock's time.
  TOrderBook(std::unique_ptr<IDatabase> db, const IClock& clock, std::string user);

  IDatabase& Database() { return *db_; }

  // A new order of the customer (added when the book has none of that name).
  // The number: 1 to 40 of the letters A-Z a-z, the digits and - _ . ; due
  // as typed (empty for none). Throws EBook Invalid for a bad or existing number.
  void AddOrder(const std::string& number, const std::string& customer, const std::string& due);

  // The import: adds the rows to the order as its next positions, each with
  // its panes (quantity of them, planned), in one transaction: every row is
  // checked (the book's bounds, a mark new to the order, then check) before
  // any is kept, and the first bad one refuses them all. Returns the
  // positions added. Throws EBook NotFound for no such order, EBook Invalid
  // naming the row's line (or mark), what check throws.
  std::vector<TPosition> ImportPositions(const std::string& order,
                                         std::span<const TPositionInput> rows,
                                         const TRowCheck& check);

  // Changes the position marked mark in the order, in one transaction with
  // its event (the fields changed, before and after). More pieces add planned
  // panes numbered on from the last; fewer remove planned panes, the highest
  // pieces first, and are refused when too few panes are still planned.
  // check sees the changed row. Returns the position with its panes. Throws
  // EBook NotFound, EBook Invalid, EConflict (basedOn as SetPaneStatus's).
  TPosition ChangePosition(const std::string& order, const std::string& mark,
                           const TPositionChange& change, std::optional<std::int64_t> basedOn,
                           const TRowCheck& check);

  std::vector<TOrderSummary> ListOrders();
  // The order with every position and pane. Throws EBook NotFound.
  TOrder Order(const std::string& number);
  TPaneDetail Pane(const std::string& code);

  // Moves the pane to state. basedOn: the version the caller read; a change
  // since then is refused (EConflict). Throws EBook NotFound, EBook Invalid
  // for a move CanMove refuses.
  TPane SetPaneStatus(const std::string& code, TPaneState state,
                      std::optional<std::int64_t> basedOn);

  // Stores an inspection of the pane and sets its status by the verdict
  // (passed, failed; inspected for an incomplete one): the pane must be bent
  // or further. Throws as SetPaneStatus.
  TPane RecordInspection(const std::string& code, const TNewInspection& inspection,
                         std::optional<std::int64_t> basedOn);

  // The changes of one entity ("order", "position", "pane"), oldest first.
  std::vector<TEvent> Events(const std::string& entity, const std::string& key);

 private:
  std::unique_ptr<IDatabase> db_;
  const IClock& clock_;
  std::string user_;
};

// The pane's code: "SO-2026-118" position 3 piece 2 is "SO-2026-118-03-2".
std::string PaneCode(std::string_view order, std::int64_t seq, std::int64_t piece);
