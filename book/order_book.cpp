/*
 * Keeps the order book: orders with their customers, positions numbered within an order, and one
 * pane per piece of each position. Each pane moves through states from planned to remade, with
 * inspections and an events log of every change. Every public method opens its own TTransaction on
 * the IDatabase, checks its input, and commits only at the end, so any throw rolls the whole call
 * back. Writers that take basedOn compare it with the row's version. They then update only WHERE
 * the version still matches, and treat a changed-row count other than one as an EConflict naming
 * who changed the row. The constructor migrates the schema first, so each later call finds the
 * current tables.
 */
#include "book/order_book.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>
#include <set>

#include "book/book_schema.h"
#include "common/utf8.h"

namespace {

// Maps each shape kind to the text stored in positions.shape_kind; ShapeKindName and
// ParseShapeKind both search it, so a kind needs an entry here to round-trip.
constexpr std::array kShapeKinds = {std::pair{TShapeKind::Pair, std::string_view("pair")},
                                    std::pair{TShapeKind::Profile, std::string_view("profile")},
                                    std::pair{TShapeKind::Ellipse, std::string_view("ellipse")},
                                    std::pair{TShapeKind::Drawing, std::string_view("drawing")}};

// Indexed by the TPaneState value: PaneStateName and ParsePaneState rely on the enum's values
// being 0 to 6 in exactly this order.
constexpr std::array<std::string_view, 7> kStateNames = {"planned", "cut",    "bent",  "inspected",
                                                         "passed",  "failed", "remade"};

// The six quantities a pair may name, as the window's fields are called.
constexpr std::array<std::string_view, 6> kPairNames = {"arc",    "chord",   "radius",
                                                        "height", "degrees", "radians"};

using TParams = std::vector<TDbValue>;

// A NULL column reads as the empty text, the inverse of Nullable, which stores an empty text as
// NULL.
std::string Text(const std::optional<std::string>& cell) {
  return cell.value_or("");
}

// NULL reads as 0; a non-numeric text would make std::stoll throw.
std::int64_t Number(const std::optional<std::string>& cell) {
  return cell ? std::stoll(*cell) : 0;
}

// Empty optional fields are stored as NULL, so the book cannot tell an empty text from an absent
// one.
TDbValue Nullable(const std::string& text) {
  if (text.empty()) return std::monostate{};
  return text;
}

std::string Where(const TPositionInput& row) {
  if (row.line > 0) return "line " + std::to_string(row.line);
  return "position '" + row.mark + "'";
}

// A text's characters, refusing what is no UTF-8 and control characters.
void CheckText(const std::string& what, const std::string& text, std::size_t most, bool needed) {
  // When the text is not needed, an empty text passes and the loop below does nothing.
  if (needed && text.empty()) throw EBook(EBook::TKind::Invalid, what + " is empty");
  std::size_t characters = 0;
  // Counts characters, not bytes: a letter of two UTF-8 bytes counts once against most.
  for (std::string_view rest = text; !rest.empty();) {
    const TUtf8Character c = FirstValidUtf8Character(rest);
    // A single byte at 0x80 or above that decodes only as the replacement character is refused;
    // the size test keeps a replacement character of more than one byte from being refused here.
    if (c.code == kReplacementCharacter && c.size == 1 &&
        static_cast<unsigned char>(rest[0]) >= 0x80) {
      throw EBook(EBook::TKind::Invalid, what + " is not UTF-8 text");
    }
    // Refuses tab, newline and every other code below 0x20, and DEL.
    if (c.code < 0x20 || c.code == 0x7F) {
      throw EBook(EBook::TKind::Invalid, what + " holds a control character");
    }
    rest.remove_prefix(c.size);
    ++characters;
  }
  // The length is checked after the whole text is scanned, so a bad byte or a control character is
  // reported before an overlong text.
  if (characters > most) {
    throw EBook(EBook::TKind::Invalid, what + " is longer than " + std::to_string(most) +
                                           " characters (" + std::to_string(characters) + ")");
  }
}

void CheckOrderNumber(const std::string& number) {
  // Measured in bytes, which equals characters because the loop below allows ASCII only; the
  // message shows at most kMaxOrderNumber bytes of an overlong number.
  if (number.empty() || number.size() > kMaxOrderNumber) {
    throw EBook(EBook::TKind::Invalid, "order number '" + number.substr(0, kMaxOrderNumber) +
                                           "': 1 to " + std::to_string(kMaxOrderNumber) +
                                           " characters");
  }
  // Any other byte, including spaces and non-ASCII letters, refuses the number.
  for (char c : number) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '_' || c == '.';
    if (!ok) {
      throw EBook(EBook::TKind::Invalid,
                  "order number '" + number + "': only letters A-Z, digits and - _ . are allowed");
    }
  }
}

// Checks one position row, for both ImportPositions and ChangePosition; each message starts with
// Where(row).
void CheckRow(const TPositionInput& row) {
  const std::string where = Where(row);
  CheckText(where + ": the mark", row.mark, kMaxMark, true);
  switch (row.kind) {
    case TShapeKind::Pair:
      // A pair names two of kPairNames with their texts, e.g. radius with 1200 and arc with 850;
      // both texts must be non-empty.
      for (const auto& [name, text] : {std::pair{&row.firstName, &row.firstText},
                                       std::pair{&row.secondName, &row.secondText}}) {
        bool known = false;
        for (std::string_view n : kPairNames) known = known || *name == n;
        if (!known) throw EBook(EBook::TKind::Invalid, where + ": '" + *name + "' is no quantity");
        CheckText(where + ": " + *name, *text, kMaxOptionText, true);
      }
      // The same name twice would give one quantity, not two, so equal names are refused.
      if (row.firstName == row.secondName) {
        throw EBook(EBook::TKind::Invalid, where + ": " + row.firstName + " given twice");
      }
      break;
    case TShapeKind::Profile:
    case TShapeKind::Ellipse:
    case TShapeKind::Drawing:
      // The other kinds keep their whole shape in profile, named in messages after the kind, e.g.
      // "the ellipse".
      CheckText(where + ": the " + std::string(ShapeKindName(row.kind)), row.profile, kMaxShapeText,
                true);
      break;
  }
  CheckText(where + ": the fit tolerance", row.fitTolerance, kMaxOptionText, false);
  CheckText(where + ": the drawing's file", row.drawingFile, kMaxOptionText, false);
  CheckText(where + ": the drawing's hash", row.drawingHash, kMaxOptionText, false);
  CheckText(where + ": the drawing's chain", row.drawingChain, kMaxOptionText, false);
  CheckText(where + ": the face", row.face, kMaxOptionText, false);
  CheckText(where + ": the glass", row.glass, kMaxOptionText, false);
  CheckText(where + ": the legs", row.legs, kMaxOptionText, false);
  CheckText(where + ": the pane height", row.paneHeight, kMaxOptionText, false);
  CheckText(where + ": the remarks", row.remarks, kMaxRemarks, false);
  // The quantity fixes how many panes the position gets: each piece from 1 to quantity gets its
  // own pane row.
  if (row.quantity < 1 || row.quantity > kMaxQuantity) {
    throw EBook(EBook::TKind::Invalid, where + ": the quantity " + std::to_string(row.quantity) +
                                           " is not from 1 to " + std::to_string(kMaxQuantity));
  }
}

// The columns of a position, in the order PositionOf reads them.
constexpr std::string_view kPositionColumns =
    "p.seq, p.mark, p.shape_kind, p.first_name, p.first_text, p.second_name, p.second_text, "
    "p.profile, p.fit_tolerance, p.drawing_file, p.drawing_hash, p.drawing_chain, p.face, "
    "p.glass, p.legs, p.pane_height, p.quantity, p.remarks, p.version, p.changed_at, "
    "p.changed_by";

// Reads the columns in kPositionColumns order starting at at, so a query that selects other
// columns first passes their count; ReadPositionRow passes 1 for p.id.
TPosition PositionOf(const TDbRow& r, std::size_t at = 0) {
  TPosition p;
  // next() advances at on each call, so the assignments below must keep the column order.
  auto next = [&]() -> const std::optional<std::string>& { return r[at++]; };
  p.seq = Number(next());
  p.input.mark = Text(next());
  // An unknown shape_kind text falls back to Pair rather than failing the read.
  p.input.kind = ParseShapeKind(Text(next())).value_or(TShapeKind::Pair);
  p.input.firstName = Text(next());
  p.input.firstText = Text(next());
  p.input.secondName = Text(next());
  p.input.secondText = Text(next());
  p.input.profile = Text(next());
  p.input.fitTolerance = Text(next());
  p.input.drawingFile = Text(next());
  p.input.drawingHash = Text(next());
  p.input.drawingChain = Text(next());
  p.input.face = Text(next());
  p.input.glass = Text(next());
  p.input.legs = Text(next());
  p.input.paneHeight = Text(next());
  p.input.quantity = Number(next());
  p.input.remarks = Text(next());
  p.version = Number(next());
  p.changedAt = Text(next());
  p.changedBy = Text(next());
  return p;
}

constexpr std::string_view kPaneColumns =
    "pa.code, pa.piece, pa.status, pa.verdict, pa.version, pa.changed_at, pa.changed_by";

// Reads the seven kPaneColumns from at onwards; an unknown status text reads as Planned.
TPane PaneOf(const TDbRow& r, std::size_t at = 0) {
  TPane pane;
  pane.code = Text(r[at]);
  pane.piece = Number(r[at + 1]);
  pane.status = ParsePaneState(Text(r[at + 2])).value_or(TPaneState::Planned);
  // Kept as optional: a pane never inspected has a NULL verdict.
  pane.verdict = r[at + 3];
  pane.version = Number(r[at + 4]);
  pane.changedAt = Text(r[at + 5]);
  pane.changedBy = Text(r[at + 6]);
  return pane;
}

// "mark=W1 quantity=4 …": a position as its event records it.
std::string Describe(const TPositionInput& row) {
  // Only set optional fields are listed; whenever a drawing file is given, its hash follows it.
  std::string text = "mark=" + row.mark + " shape=" + std::string(ShapeKindName(row.kind));
  if (row.kind == TShapeKind::Pair) {
    text += " " + row.firstName + "=" + row.firstText + " " + row.secondName + "=" + row.secondText;
  } else {
    text += " profile=" + row.profile;
  }
  if (!row.drawingFile.empty())
    text += " drawing=" + row.drawingFile + " sha256=" + row.drawingHash;
  if (!row.face.empty()) text += " face=" + row.face;
  if (!row.glass.empty()) text += " glass=" + row.glass;
  if (!row.legs.empty()) text += " legs=" + row.legs;
  if (!row.paneHeight.empty()) text += " pane_height=" + row.paneHeight;
  text += " quantity=" + std::to_string(row.quantity);
  return text;
}

}  // namespace

// An unlisted kind is named "pair", the same default PositionOf uses on reading.
std::string_view ShapeKindName(TShapeKind kind) {
  for (const auto& [k, name] : kShapeKinds) {
    if (k == kind) return name;
  }
  return "pair";
}

std::optional<TShapeKind> ParseShapeKind(std::string_view text) {
  for (const auto& [k, name] : kShapeKinds) {
    if (name == text) return k;
  }
  return std::nullopt;
}

std::string_view PaneStateName(TPaneState state) {
  // No range check: the value must be one of the seven states.
  return kStateNames[static_cast<std::size_t>(state)];
}

std::optional<TPaneState> ParsePaneState(std::string_view text) {
  for (std::size_t i = 0; i < kStateNames.size(); ++i) {
    if (kStateNames[i] == text) return static_cast<TPaneState>(i);
  }
  return std::nullopt;
}

// Planned to cut to bent, then to inspected or straight to passed or failed; a passed pane may
// still fail, and a failed one is remade and cut again. Every other move, including staying in the
// same state, returns false.
bool CanMove(TPaneState from, TPaneState to) {
  using S = TPaneState;
  switch (from) {
    case S::Planned:
      return to == S::Cut;
    case S::Cut:
      return to == S::Bent;
    case S::Bent:
      return to == S::Inspected || to == S::Passed || to == S::Failed;
    case S::Inspected:
      return to == S::Passed || to == S::Failed;
    case S::Passed:
      return to == S::Failed;
    case S::Failed:
      return to == S::Remade;
    case S::Remade:
      return to == S::Cut;
  }
  // Reached only for a value outside the enum.
  return false;
}

// The position's seq is padded to at least two digits, the piece is not: order A7, seq 3, piece 12
// gives "A7-03-12"; seq 140 stays "140".
std::string PaneCode(std::string_view order, std::int64_t seq, std::int64_t piece) {
  std::string position = std::to_string(seq);
  if (position.size() < 2) position.insert(0, 2 - position.size(), '0');
  return std::string(order) + "-" + position + "-" + std::to_string(piece);
}

EConflict::EConflict(std::string what, std::int64_t based, std::int64_t current, std::string by,
                     std::string at)
    : Exception(what + " was changed by " + by + " at " + at + " (version " +
                std::to_string(current) + "; this change was based on version " +
                std::to_string(based) + ")"),
      what_(std::move(what)),
      by_(std::move(by)),
      at_(std::move(at)),
      based_(based),
      current_(current) {}

std::string TSystemClock::Now() const {
  // Whole seconds in UTC, ending e.g. "T08:05:09Z"; two changes in one second share a stamp, and
  // the fixed-width text sorts in time order.
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
#ifdef _WIN32
  // gmtime_s and gmtime_r fill the caller's buffer, unlike std::gmtime, which returns shared
  // static storage.
  gmtime_s(&utc, &now);
#else
  gmtime_r(&now, &utc);
#endif
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

TOrderBook::TOrderBook(std::unique_ptr<IDatabase> db, const IClock& clock, std::string user)
    : db_(std::move(db)), clock_(clock), user_(std::move(user)) {
  // The user name is stamped on every row written, so it is checked once here; a book of a newer
  // schema fails here with ESchemaTooNew.
  CheckText("the user name", user_, kMaxName, true);
  MigrateSchema(*db_);
}

void TOrderBook::AddOrder(const std::string& number, const std::string& customer,
                          const std::string& due) {
  // All input is checked before the transaction, so an invalid order never touches the database.
  CheckOrderNumber(number);
  CheckText("the customer", customer, kMaxName, true);
  CheckText("the due date", due, kMaxOptionText, false);
  const std::string now = clock_.Now();
  TTransaction transaction(*db_);
  // Tested inside the write transaction, so a second writer adding the same number waits and then
  // sees this one's order.
  if (!db_->Query("SELECT 1 FROM orders WHERE number = ?", TParams{number}).empty()) {
    throw EBook(EBook::TKind::Invalid, "order " + number + " is in the book already");
  }
  // A customer is found by exact name or created; both queries yield a row whose first column is
  // the id, so found[0][0] serves either branch.
  std::vector<TDbRow> found =
      db_->Query("SELECT id FROM customers WHERE name = ?", TParams{customer});
  if (found.empty()) {
    found = db_->Query(
        "INSERT INTO customers (name, created_at, created_by) VALUES (?, ?, ?) RETURNING id",
        TParams{customer, now, user_});
  }
  // A new order starts open at version 1, created and changed by the same user at the same time.
  db_->Query(
      "INSERT INTO orders (number, customer_id, status, due, created_at, created_by, version, "
      "changed_at, changed_by) VALUES (?, ?, 'open', ?, ?, ?, 1, ?, ?)",
      TParams{number, Number(found[0][0]), Nullable(due), now, user_, now, user_});
  // after_value reads e.g. "customer=Name due=…", with the due part left out when no due date was
  // given.
  db_->Query(
      "INSERT INTO events (at, by_user, entity, entity_key, action, before_value, after_value) "
      "VALUES (?, ?, 'order', ?, 'add', NULL, ?)",
      TParams{now, user_, number, "customer=" + customer + (due.empty() ? "" : " due=" + due)});
  transaction.Commit();
}

std::vector<TPosition> TOrderBook::ImportPositions(const std::string& order,
                                                   std::span<const TPositionInput> rows,
                                                   const TRowCheck& check) {
  // Every row is checked before the transaction starts, so one bad row aborts the import before
  // any database work.
  for (const TPositionInput& row : rows) CheckRow(row);
  const std::string now = clock_.Now();
  TTransaction transaction(*db_);
  // The order's row locked on a server, so that two imports into one order
  // number their positions one after the other.
  const std::vector<TDbRow> orderRow = db_->Query(
      db_->Engine() == TEngine::Postgres ? "SELECT id FROM orders WHERE number = ? FOR UPDATE"
                                         : "SELECT id FROM orders WHERE number = ?",
      TParams{order});
  if (orderRow.empty()) throw EBook(EBook::TKind::NotFound, "no order " + order + " in the book");
  const std::int64_t orderId = Number(orderRow[0][0]);
  std::set<std::string> marks;
  // last is the highest seq in use, so new positions continue after it: with seqs 1, 2 and 5
  // present, two new rows get 6 and 7.
  std::int64_t last = 0;
  for (const TDbRow& r :
       db_->Query("SELECT mark, seq FROM positions WHERE order_id = ?", TParams{orderId})) {
    marks.insert(Text(r[0]));
    last = std::max(last, Number(r[1]));
  }
  // Counts existing positions plus every imported row, before duplicates within the import are
  // looked for.
  if (marks.size() + rows.size() > kMaxPositions) {
    throw EBook(EBook::TKind::Invalid, "order " + order + " would have " +
                                           std::to_string(marks.size() + rows.size()) +
                                           " positions: at most " + std::to_string(kMaxPositions));
  }
  for (const TPositionInput& row : rows) {
    // marks starts with the order's stored marks, so this catches both a mark already in the order
    // and one repeated within the import.
    if (!marks.insert(row.mark).second) {
      throw EBook(EBook::TKind::Invalid, Where(row) + ": order " + order +
                                             " has a position marked '" + row.mark + "' already");
    }
    // The caller's check runs after the duplicate test for each row and may throw to abort the
    // whole import.
    if (check) check(row);
  }
  // All rows are inserted in this one transaction, so the import adds every position or none.
  std::vector<TPosition> added;
  added.reserve(rows.size());
  for (const TPositionInput& row : rows) {
    TPosition& p = added.emplace_back();
    p.seq = ++last;
    p.input = row;
    p.version = 1;
    p.changedAt = now;
    p.changedBy = user_;
    // RETURNING id yields the new position's key, which its pane rows below reference.
    const std::vector<TDbRow> id = db_->Query(
        "INSERT INTO positions (order_id, seq, mark, shape_kind, first_name, first_text, "
        "second_name, second_text, profile, fit_tolerance, drawing_file, drawing_hash, "
        "drawing_chain, face, glass, legs, pane_height, quantity, remarks, version, changed_at, "
        "changed_by) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?) "
        "RETURNING id",
        TParams{orderId,
                p.seq,
                row.mark,
                std::string(ShapeKindName(row.kind)),
                Nullable(row.firstName),
                Nullable(row.firstText),
                Nullable(row.secondName),
                Nullable(row.secondText),
                Nullable(row.profile),
                Nullable(row.fitTolerance),
                Nullable(row.drawingFile),
                Nullable(row.drawingHash),
                Nullable(row.drawingChain),
                Nullable(row.face),
                Nullable(row.glass),
                Nullable(row.legs),
                Nullable(row.paneHeight),
                row.quantity,
                Nullable(row.remarks),
                now,
                user_});
    const std::int64_t positionId = Number(id[0][0]);
    // One planned pane per piece, numbered from 1: quantity 3 at seq 4 of order A7 gives A7-04-1,
    // A7-04-2 and A7-04-3.
    for (std::int64_t piece = 1; piece <= row.quantity; ++piece) {
      TPane& pane = p.panes.emplace_back();
      pane.code = PaneCode(order, p.seq, piece);
      pane.piece = piece;
      pane.version = 1;
      pane.changedAt = now;
      pane.changedBy = user_;
      db_->Query(
          "INSERT INTO panes (code, position_id, piece, status, version, changed_at, changed_by) "
          "VALUES (?, ?, ?, 'planned', 1, ?, ?)",
          TParams{pane.code, positionId, piece, now, user_});
    }
    // The event key is order/mark, the same key ChangePosition logs under, so Events finds a
    // position's whole history.
    db_->Query(
        "INSERT INTO events (at, by_user, entity, entity_key, action, before_value, after_value) "
        "VALUES (?, ?, 'position', ?, 'add', NULL, ?)",
        TParams{now, user_, order + "/" + row.mark, Describe(row)});
  }
  transaction.Commit();
  return added;
}

namespace {

// The position's row by its order and mark, with its id; or EBook NotFound.
std::pair<std::int64_t, TPosition> ReadPositionRow(IDatabase& db, const std::string& order,
                                                   const std::string& mark) {
  // Joins through orders so one query finds the position by the order's number; p.id comes first,
  // hence PositionOf at 1.
  const std::vector<TDbRow> found =
      db.Query("SELECT p.id, " + std::string(kPositionColumns) +
                   " FROM positions p JOIN orders o ON p.order_id = o.id"
                   " WHERE o.number = ? AND p.mark = ?",
               TParams{order, mark});
  // A second query runs only on failure, to tell a missing order from a missing mark.
  if (found.empty()) {
    if (db.Query("SELECT 1 FROM orders WHERE number = ?", TParams{order}).empty()) {
      throw EBook(EBook::TKind::NotFound, "no order " + order + " in the book");
    }
    throw EBook(EBook::TKind::NotFound,
                "order " + order + " has no position marked '" + mark + "'");
  }
  return {Number(found[0][0]), PositionOf(found[0], 1)};
}

// " name=before" and " name=after" for a field that changes.
void AddChange(std::string& before, std::string& after, std::string_view name,
               const std::string& from, const std::string& to) {
  // Unchanged fields add nothing; quantity 4 to 6 gives before "quantity=4" and after
  // "quantity=6", with any further fields appended after a space.
  if (from == to) return;
  before += std::string(before.empty() ? "" : " ") + std::string(name) + "=" + from;
  after += std::string(after.empty() ? "" : " ") + std::string(name) + "=" + to;
}

}  // namespace

TPosition TOrderBook::ChangePosition(const std::string& order, const std::string& mark,
                                     const TPositionChange& change,
                                     std::optional<std::int64_t> basedOn, const TRowCheck& check) {
  const std::string now = clock_.Now();
  TTransaction transaction(*db_);
  const auto [positionId, old] = ReadPositionRow(*db_, order, mark);
  const std::string what = "position " + order + "/" + mark;
  // basedOn is the version the caller last saw; without it, the change applies to whatever is
  // current.
  if (basedOn && *basedOn != old.version) {
    throw EConflict(what, *basedOn, old.version, old.changedBy, old.changedAt);
  }
  TPositionInput row = old.input;
  row.line = 0;
  if (change.quantity) row.quantity = *change.quantity;
  if (change.face) row.face = *change.face;
  if (change.glass) row.glass = *change.glass;
  if (change.legs) row.legs = *change.legs;
  if (change.paneHeight) row.paneHeight = *change.paneHeight;
  if (change.remarks) row.remarks = *change.remarks;
  // The merged row is checked as a whole, so a new quantity or text is held to the same limits as
  // an import.
  CheckRow(row);
  if (check) check(row);

  // The panes as they are, to add to or take planned ones from.
  std::vector<TPane> panes;
  for (const TDbRow& r : db_->Query("SELECT " + std::string(kPaneColumns) +
                                        " FROM panes pa WHERE pa.position_id = ? ORDER BY pa.piece",
                                    TParams{positionId})) {
    panes.push_back(PaneOf(r));
  }
  const auto have = static_cast<std::int64_t>(panes.size());
  std::vector<std::string> removed;
  // Fewer pieces remove planned panes from the highest piece down, stopping once enough are found:
  // with five panes, quantity 3 and piece 5 already cut, pieces 4 and 3 go and 1, 2 and 5 stay.
  if (row.quantity < have) {
    for (auto p = panes.rbegin(); p != panes.rend() && have - std::ssize(removed) > row.quantity;
         ++p) {
      if (p->status == TPaneState::Planned) removed.push_back(p->code);
    }
    // Too few planned panes: with five panes, three past planned and quantity 2, three would
    // remain, so the message says it cannot have fewer than 3 pieces.
    if (have - std::ssize(removed) > row.quantity) {
      const std::int64_t started = have - std::count_if(panes.begin(), panes.end(), [](auto& p) {
                                     return p.status == TPaneState::Planned;
                                   });
      throw EBook(EBook::TKind::Invalid, what + ": " + std::to_string(started) + " of its " +
                                             std::to_string(have) +
                                             " panes are past planned: it cannot have fewer than " +
                                             std::to_string(started) + " pieces");
    }
  }

  // WHERE version = old.version makes the write miss if another user changed the row between the
  // read above and here.
  db_->Query(
      "UPDATE positions SET face = ?, glass = ?, legs = ?, pane_height = ?, quantity = ?, "
      "remarks = ?, version = version + 1, changed_at = ?, changed_by = ? "
      "WHERE id = ? AND version = ?",
      TParams{Nullable(row.face), Nullable(row.glass), Nullable(row.legs), Nullable(row.paneHeight),
              row.quantity, Nullable(row.remarks), now, user_, positionId, old.version});
  // No row changed means the version moved on; the row is read again so the conflict names who
  // changed it and to which version.
  if (db_->Changes() != 1) {
    const TPosition current = ReadPositionRow(*db_, order, mark).second;
    throw EConflict(what, old.version, current.version, current.changedBy, current.changedAt);
  }
  const auto logPane = [&](const std::string& code, const char* action, const TDbValue& before,
                           const TDbValue& after) {
    db_->Query(
        "INSERT INTO events (at, by_user, entity, entity_key, action, before_value, after_value) "
        "VALUES (?, ?, 'pane', ?, ?, ?, ?)",
        TParams{now, user_, code, std::string(action), before, after});
  };
  // Each removed pane is deleted and logged under its own code, before any new panes are added.
  for (const std::string& code : removed) {
    db_->Query("DELETE FROM panes WHERE code = ?", TParams{code});
    logPane(code, "remove", std::string("planned"), std::monostate{});
  }
  // New pieces number on after the highest piece read: panes 1, 2 and 5 with quantity raised to 5
  // add pieces 6 and 7.
  std::int64_t piece = panes.empty() ? 0 : panes.back().piece;
  for (std::int64_t n = have; n < row.quantity; ++n) {
    const std::string code = PaneCode(order, old.seq, ++piece);
    db_->Query(
        "INSERT INTO panes (code, position_id, piece, status, version, changed_at, changed_by) "
        "VALUES (?, ?, ?, 'planned', 1, ?, ?)",
        TParams{code, positionId, piece, now, user_});
    logPane(code, "add", std::monostate{}, std::string("planned"));
  }
  // before and after list only the fields that differ, in a fixed order.
  std::string before, after;
  AddChange(before, after, "quantity", std::to_string(old.input.quantity),
            std::to_string(row.quantity));
  AddChange(before, after, "face", old.input.face, row.face);
  AddChange(before, after, "glass", old.input.glass, row.glass);
  AddChange(before, after, "legs", old.input.legs, row.legs);
  AddChange(before, after, "pane_height", old.input.paneHeight, row.paneHeight);
  AddChange(before, after, "remarks", old.input.remarks, row.remarks);
  db_->Query(
      "INSERT INTO events (at, by_user, entity, entity_key, action, before_value, after_value) "
      "VALUES (?, ?, 'position', ?, 'change', ?, ?)",
      TParams{now, user_, order + "/" + mark, before, after});
  // Read back inside the transaction, so the returned position shows its new version and its panes
  // after removal and addition.
  TPosition changed = ReadPositionRow(*db_, order, mark).second;
  for (const TDbRow& r : db_->Query("SELECT " + std::string(kPaneColumns) +
                                        " FROM panes pa WHERE pa.position_id = ? ORDER BY pa.piece",
                                    TParams{positionId})) {
    changed.panes.push_back(PaneOf(r));
  }
  transaction.Commit();
  return changed;
}

std::vector<TOrderSummary> TOrderBook::ListOrders() {
  // A read transaction, so the counts come from one consistent state even while another program
  // writes.
  TTransaction transaction(*db_, TAccess::Read);
  std::vector<TOrderSummary> list;
  // Each order's counts come from correlated subqueries; an order without positions shows 0 for
  // all of them.
  for (const TDbRow& r :
       db_->Query("SELECT o.number, c.name, o.status, o.due, o.created_at,"
                  " (SELECT COUNT(*) FROM positions p WHERE p.order_id = o.id),"
                  " (SELECT COUNT(*) FROM panes pa JOIN positions p ON pa.position_id = p.id"
                  "  WHERE p.order_id = o.id),"
                  " (SELECT COUNT(*) FROM panes pa JOIN positions p ON pa.position_id = p.id"
                  "  WHERE p.order_id = o.id AND pa.status = 'passed'),"
                  " (SELECT COUNT(*) FROM panes pa JOIN positions p ON pa.position_id = p.id"
                  "  WHERE p.order_id = o.id AND pa.status = 'failed')"
                  " FROM orders o JOIN customers c ON o.customer_id = c.id ORDER BY o.number")) {
    list.push_back({Text(r[0]), Text(r[1]), Text(r[2]), Text(r[3]), Text(r[4]), Number(r[5]),
                    Number(r[6]), Number(r[7]), Number(r[8])});
  }
  // Commit only ends the read transaction; nothing was written.
  transaction.Commit();
  return list;
}

TOrder TOrderBook::Order(const std::string& number) {
  // One read transaction covers the order, its positions and its panes, so they match each other.
  TTransaction transaction(*db_, TAccess::Read);
  const std::vector<TDbRow> found = db_->Query(
      "SELECT o.id, o.number, c.name, o.status, o.due, o.created_at, o.created_by, o.version "
      "FROM orders o JOIN customers c ON o.customer_id = c.id WHERE o.number = ?",
      TParams{number});
  if (found.empty()) throw EBook(EBook::TKind::NotFound, "no order " + number + " in the book");
  const TDbRow& r = found[0];
  TOrder order{Text(r[1]), Text(r[2]), Text(r[3]),   Text(r[4]),
               Text(r[5]), Text(r[6]), Number(r[7]), {}};
  const std::int64_t orderId = Number(r[0]);
  for (const TDbRow& p : db_->Query("SELECT " + std::string(kPositionColumns) +
                                        " FROM positions p WHERE p.order_id = ? ORDER BY p.seq",
                                    TParams{orderId})) {
    order.positions.push_back(PositionOf(p));
  }
  // Panes come sorted by seq and piece and are matched to the positions, sorted by seq, with one
  // cursor that only moves forward, so the merge takes a single pass.
  std::size_t at = 0;
  for (const TDbRow& pr : db_->Query("SELECT p.seq, " + std::string(kPaneColumns) +
                                         " FROM panes pa JOIN positions p ON pa.position_id = p.id"
                                         " WHERE p.order_id = ? ORDER BY p.seq, pa.piece",
                                     TParams{orderId})) {
    const std::int64_t seq = Number(pr[0]);
    while (at < order.positions.size() && order.positions[at].seq != seq) ++at;
    // A pane whose seq matches no remaining position ends the merge.
    if (at == order.positions.size()) break;
    order.positions[at].panes.push_back(PaneOf(pr, 1));
  }
  transaction.Commit();
  return order;
}

TPaneDetail TOrderBook::Pane(const std::string& code) {
  TTransaction transaction(*db_, TAccess::Read);
  // Columns: pa.id, o.number, the seven pane columns, then the position columns, hence the offsets
  // 2 and 9 below.
  const std::vector<TDbRow> found =
      db_->Query("SELECT pa.id, o.number, " + std::string(kPaneColumns) + ", " +
                     std::string(kPositionColumns) +
                     " FROM panes pa JOIN positions p ON pa.position_id = p.id"
                     " JOIN orders o ON p.order_id = o.id WHERE pa.code = ?",
                 TParams{code});
  if (found.empty()) throw EBook(EBook::TKind::NotFound, "no pane " + code + " in the book");
  TPaneDetail detail;
  detail.order = Text(found[0][1]);
  detail.pane = PaneOf(found[0], 2);
  detail.position = PositionOf(found[0], 9);
  // Inspections in insertion order, oldest first.
  for (const TDbRow& r : db_->Query(
           "SELECT verdict, inspector, inspected_at, record FROM inspections WHERE pane_id = ? "
           "ORDER BY id",
           TParams{Number(found[0][0])})) {
    detail.inspections.push_back({Text(r[0]), Text(r[1]), Text(r[2]), Text(r[3])});
  }
  transaction.Commit();
  return detail;
}

namespace {

// A pane with its database id, which WritePane needs to address the row.
struct TPaneRow {
  std::int64_t id = 0;
  TPane pane;
};

TPaneRow ReadPaneRow(IDatabase& db, const std::string& code) {
  const std::vector<TDbRow> found =
      db.Query("SELECT pa.id, " + std::string(kPaneColumns) + " FROM panes pa WHERE pa.code = ?",
               TParams{code});
  if (found.empty()) throw EBook(EBook::TKind::NotFound, "no pane " + code + " in the book");
  return {Number(found[0][0]), PaneOf(found[0], 1)};
}

// The pane's status and verdict written over the version read, or the
// conflict with whoever changed it since.
void WritePane(IDatabase& db, const TPaneRow& row, TPaneState state,
               const std::optional<std::string>& verdict, const std::string& now,
               const std::string& user) {
  // Without a new verdict the stored one is kept, so a status change after an inspection leaves
  // its verdict in place.
  const TDbValue verdictValue =
      verdict ? TDbValue(*verdict)
              : (row.pane.verdict ? TDbValue(*row.pane.verdict) : TDbValue(std::monostate{}));
  db.Query(
      "UPDATE panes SET status = ?, verdict = ?, version = version + 1, changed_at = ?, "
      "changed_by = ? WHERE id = ? AND version = ?",
      TParams{std::string(PaneStateName(state)), verdictValue, now, user, row.id,
              row.pane.version});
  // Exactly one row means the version read still held; otherwise the pane is read again for the
  // conflict's message.
  if (db.Changes() == 1) return;
  const TPaneRow current = ReadPaneRow(db, row.pane.code);
  throw EConflict("pane " + row.pane.code, row.pane.version, current.pane.version,
                  current.pane.changedBy, current.pane.changedAt);
}

// Compares the caller's version with the one just read; WritePane catches a change made after this
// read.
void CheckBase(const TPaneRow& row, std::optional<std::int64_t> basedOn) {
  if (basedOn && *basedOn != row.pane.version) {
    throw EConflict("pane " + row.pane.code, *basedOn, row.pane.version, row.pane.changedBy,
                    row.pane.changedAt);
  }
}

// CanMove decides; the message names both states, e.g. "pane A7-03-1 is planned: it cannot become
// bent".
void CheckMove(const TPane& pane, TPaneState to) {
  if (!CanMove(pane.status, to)) {
    throw EBook(EBook::TKind::Invalid, "pane " + pane.code + " is " +
                                           std::string(PaneStateName(pane.status)) +
                                           ": it cannot become " + std::string(PaneStateName(to)));
  }
}

}  // namespace

TPane TOrderBook::SetPaneStatus(const std::string& code, TPaneState state,
                                std::optional<std::int64_t> basedOn) {
  // The time is taken before the transaction, so the whole call stamps one instant.
  const std::string now = clock_.Now();
  TTransaction transaction(*db_);
  // A stale basedOn is reported as a conflict before an illegal move is reported.
  const TPaneRow row = ReadPaneRow(*db_, code);
  CheckBase(row, basedOn);
  CheckMove(row.pane, state);
  WritePane(*db_, row, state, std::nullopt, now, user_);
  db_->Query(
      "INSERT INTO events (at, by_user, entity, entity_key, action, before_value, after_value) "
      "VALUES (?, ?, 'pane', ?, 'status', ?, ?)",
      TParams{now, user_, code, std::string(PaneStateName(row.pane.status)),
              std::string(PaneStateName(state))});
  // Read again so the caller gets the new version to base its next change on.
  TPane pane = ReadPaneRow(*db_, code).pane;
  transaction.Commit();
  return pane;
}

TPane TOrderBook::RecordInspection(const std::string& code, const TNewInspection& inspection,
                                   std::optional<std::int64_t> basedOn) {
  // The verdict text picks the state; any other text throws from within the conditional before
  // anything is read.
  const TPaneState state =
      inspection.verdict == "pass"   ? TPaneState::Passed
      : inspection.verdict == "fail" ? TPaneState::Failed
      : inspection.verdict == "incomplete"
          ? TPaneState::Inspected
          : throw EBook(EBook::TKind::Invalid,
                        "verdict '" + inspection.verdict + "' is not pass, fail or incomplete");
  CheckText("the inspector", inspection.inspector, kMaxName, true);
  // Measured in bytes, unlike the character counts of CheckText; the record is not checked as
  // text.
  if (inspection.record.size() > kMaxRecordBytes) {
    throw EBook(EBook::TKind::Invalid, "the inspection record is longer than " +
                                           std::to_string(kMaxRecordBytes) + " bytes");
  }
  const std::string now = clock_.Now();
  TTransaction transaction(*db_);
  const TPaneRow row = ReadPaneRow(*db_, code);
  CheckBase(row, basedOn);
  using S = TPaneState;
  const S from = row.pane.status;
  // Does not use CanMove: any pane from bent on may be inspected again, so a failed pane can pass
  // and a passed one can pass again.
  if (from != S::Bent && from != S::Inspected && from != S::Passed && from != S::Failed) {
    throw EBook(EBook::TKind::Invalid, "pane " + code + " is " + std::string(PaneStateName(from)) +
                                           ": only a bent pane can be inspected");
  }
  // The verdict goes on the pane and, below, into its own inspection row; the inspections keep
  // every verdict while the pane keeps only the last.
  WritePane(*db_, row, state, inspection.verdict, now, user_);
  db_->Query(
      "INSERT INTO inspections (pane_id, verdict, inspector, inspected_at, record) "
      "VALUES (?, ?, ?, ?, ?)",
      TParams{row.id, inspection.verdict, inspection.inspector, now, inspection.record});
  db_->Query(
      "INSERT INTO events (at, by_user, entity, entity_key, action, before_value, after_value) "
      "VALUES (?, ?, 'pane', ?, 'inspect', ?, ?)",
      TParams{now, user_, code, std::string(PaneStateName(from)),
              std::string(PaneStateName(state)) + " verdict=" + inspection.verdict +
                  " inspector=" + inspection.inspector});
  TPane pane = ReadPaneRow(*db_, code).pane;
  transaction.Commit();
  return pane;
}

std::vector<TEvent> TOrderBook::Events(const std::string& entity, const std::string& key) {
  TTransaction transaction(*db_, TAccess::Read);
  std::vector<TEvent> events;
  // Ordered by id, so events come back in the order they were written, even when several share one
  // second's stamp.
  for (const TDbRow& r : db_->Query(
           "SELECT at, by_user, entity, entity_key, action, before_value, after_value FROM events "
           "WHERE entity = ? AND entity_key = ? ORDER BY id",
           TParams{entity, key})) {
    events.push_back(
        {Text(r[0]), Text(r[1]), Text(r[2]), Text(r[3]), Text(r[4]), Text(r[5]), Text(r[6])});
  }
  transaction.Commit();
  return events;
}
