/*
 * Checks the order book on both database engines. Each parameterized test gets a fresh SQLite file
 * or PostgreSQL schema from TBookPlace, and opens one TOrderBook per user, each on its own
 * connection, with a clock the test sets. Together the tests cover importing orders and positions,
 * pane numbering, the pane life cycle and inspections, and changing positions in place. They also
 * cover version checks between two connections, input bounds, and schema upgrade and refusal.
 * SQLite-only tests check that damaged files are refused and left untouched, a PostgreSQL test
 * checks how passwords are handled, and a last test checks SHA-256 digests.
 */
#include "book/order_book.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <sstream>
#include <thread>

#include "book/book_schema.h"
#include "book/sha256.h"
#include "tests/book/book_engines.h"
#include "tests/support/named_rows.h"

namespace {

using book_test::TBookPlace;
using book_test::TEngineRow;
using book_test::TFixedClock;
using testing::HasSubstr;
using testing::Not;

// Builds a valid Pair-shaped row with an arc and a height as text and a glass build-up. The
// default quantity of 2 makes an import yield two panes, numbered -1 and -2.
TPositionInput PairRow(const std::string& mark, std::int64_t quantity = 2) {
  TPositionInput row;
  row.mark = mark;
  row.kind = TShapeKind::Pair;
  row.firstName = "arc";
  row.firstText = "1000";
  row.secondName = "height";
  row.secondText = "200";
  row.glass = "6+1.52+6";
  row.quantity = quantity;
  return row;
}

// The engine comes from GetParam() in the constructor, so every test owns a separate file or
// schema, which is removed when place_ is destroyed.
class OrderBookTest : public testing::TestWithParam<TEngineRow> {
 protected:
  OrderBookTest() : place_(GetParam().engine) {}

  // Every call opens a new connection through place_.Open(), so two books opened here act as two
  // users. All of them share clock_, so setting clock_.now changes the time stamped on their later
  // changes.
  std::unique_ptr<TOrderBook> Open(const std::string& user) {
    return std::make_unique<TOrderBook>(place_.Open(), clock_, user);
  }

  TBookPlace place_;
  TFixedClock clock_;
};

TEST_P(OrderBookTest, KeepsAnOrderItsPositionsAndPanesAsTyped) {
  auto book = Open("anna");
  book->AddOrder("SO-2026-118", "玻璃幕墙 Ltd", "2027-01-15");
  TPositionInput profile;
  profile.mark = "W2 北";
  profile.kind = TShapeKind::Profile;
  profile.profile = "L50 A700/90 L50";
  profile.face = "concave";
  profile.quantity = 1;
  profile.remarks = "edge polished";
  TPositionInput ellipse;
  ellipse.mark = "W3";
  ellipse.kind = TShapeKind::Ellipse;
  ellipse.profile = "2000,600";
  ellipse.fitTolerance = "0.2";
  ellipse.quantity = 3;
  TPositionInput pair = PairRow("W1");
  pair.firstText = "1000.0";
  pair.legs = "50,0";
  pair.paneHeight = "1200";
  const std::vector<TPositionInput> rows = {pair, profile, ellipse};
  // An empty check leaves only the book's own bounds. A pane code joins the order number, the
  // position's seq padded to two digits and the piece number, so the third position, with quantity
  // 3, has its last pane at -03-3.
  const std::vector<TPosition> added = book->ImportPositions("SO-2026-118", rows, {});
  ASSERT_EQ(added.size(), 3u);
  EXPECT_EQ(added[2].panes.back().code, "SO-2026-118-03-3");

  // Reading through a second user's new connection shows that the import was committed and is not
  // only visible on the connection that made it.
  const TOrder order = Open("bo")->Order("SO-2026-118");
  EXPECT_EQ(order.customer, "玻璃幕墙 Ltd");
  EXPECT_EQ(order.due, "2027-01-15");
  EXPECT_EQ(order.status, "open");
  EXPECT_EQ(order.createdBy, "anna");
  ASSERT_EQ(order.positions.size(), 3u);
  const TPosition& w1 = order.positions[0];
  EXPECT_EQ(w1.seq, 1);
  EXPECT_EQ(w1.input.mark, "W1");
  EXPECT_EQ(w1.input.kind, TShapeKind::Pair);
  EXPECT_EQ(w1.input.firstText, "1000.0");  // as typed
  EXPECT_EQ(w1.input.secondName, "height");
  EXPECT_EQ(w1.input.legs, "50,0");
  EXPECT_EQ(w1.input.paneHeight, "1200");
  EXPECT_EQ(w1.input.glass, "6+1.52+6");
  ASSERT_EQ(w1.panes.size(), 2u);
  EXPECT_EQ(w1.panes[0].code, "SO-2026-118-01-1");
  EXPECT_EQ(w1.panes[1].code, "SO-2026-118-01-2");
  EXPECT_EQ(w1.panes[0].status, TPaneState::Planned);
  EXPECT_EQ(w1.panes[0].changedBy, "anna");
  EXPECT_EQ(order.positions[1].input.mark, "W2 北");
  EXPECT_EQ(order.positions[1].input.profile, "L50 A700/90 L50");
  EXPECT_EQ(order.positions[1].input.face, "concave");
  EXPECT_EQ(order.positions[1].input.remarks, "edge polished");
  EXPECT_EQ(order.positions[2].input.kind, TShapeKind::Ellipse);
  EXPECT_EQ(order.positions[2].input.fitTolerance, "0.2");
  // Pane counts add up as 2 for W1, 1 for W2 and 3 for W3, giving the 6 that ListOrders reports.
  EXPECT_EQ(order.positions[2].panes.size(), 3u);

  const std::vector<TOrderSummary> list = book->ListOrders();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].positions, 3);
  EXPECT_EQ(list[0].panes, 6);

  // Position events are keyed by order number and mark joined with '/', and their after text keeps
  // the values exactly as typed.
  const std::vector<TEvent> events = book->Events("position", "SO-2026-118/W1");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].user, "anna");
  EXPECT_EQ(events[0].action, "add");
  EXPECT_THAT(events[0].after, HasSubstr("arc=1000.0 height=200"));
}

TEST_P(OrderBookTest, ANextImportNumbersOnAndRefusesAMarkTwice) {
  auto book = Open("anna");
  book->AddOrder("A1", "Acme", "");
  book->ImportPositions("A1", std::vector{PairRow("W1")}, {});
  const std::vector<TPosition> next = book->ImportPositions("A1", std::vector{PairRow("W2")}, {});
  // Seq numbering continues after the positions already stored, so the first row of the second
  // import gets seq 2 and pane code A1-02-1.
  EXPECT_EQ(next[0].seq, 2);
  EXPECT_EQ(next[0].panes[0].code, "A1-02-1");
  TPositionInput again = PairRow("W1");
  // With a line set, the error names the input line; the W4 case has no line, so its error names
  // the position by mark instead.
  again.line = 7;
  EXPECT_THAT(
      [&] {
        book->ImportPositions("A1", std::vector{PairRow("W3"), again}, {});
      },
      testing::ThrowsMessage<EBook>("line 7: order A1 has a position marked 'W1' already"));
  EXPECT_THAT(
      [&] {
        book->ImportPositions("A1", std::vector{PairRow("W4"), PairRow("W4")}, {});
      },
      testing::ThrowsMessage<EBook>("position 'W4': order A1 has a position marked 'W4' already"));
  // Each refused import keeps none of its rows: W3 came before the duplicate in its batch but was
  // not stored, and neither W4 was, which leaves W1 and W2.
  EXPECT_EQ(book->Order("A1").positions.size(), 2u);  // W3 and W4 not kept
  EXPECT_THAT([&] { book->AddOrder("A1", "Other", ""); },
              testing::ThrowsMessage<EBook>("order A1 is in the book already"));
}

TEST_P(OrderBookTest, AnImportRefusedByItsCheckKeepsNoRow) {
  auto book = Open("anna");
  book->AddOrder("A1", "Acme", "");
  std::vector<TPositionInput> rows = {PairRow("W1"), PairRow("W2"), PairRow("W3")};
  // The check throws on the third row. Because the import is refused as a whole, the first two
  // rows are not stored either and no event is logged.
  const auto check = [](const TPositionInput& row) {
    if (row.mark == "W3") throw EBook(EBook::TKind::Invalid, "W3 gives no pane");
  };
  EXPECT_THAT([&] { book->ImportPositions("A1", rows, check); },
              testing::ThrowsMessage<EBook>("W3 gives no pane"));
  EXPECT_TRUE(book->Order("A1").positions.empty());
  EXPECT_TRUE(book->Events("position", "A1/W1").empty());
}

TEST_P(OrderBookTest, NamesWhatItDoesNotHold) {
  auto book = Open("anna");
  EXPECT_THAT([&] { book->Order("NOPE"); },
              testing::ThrowsMessage<EBook>("no order NOPE in the book"));
  EXPECT_THAT([&] { book->Pane("NOPE-01-1"); },
              testing::ThrowsMessage<EBook>("no pane NOPE-01-1 in the book"));
  EXPECT_THAT([&] { book->SetPaneStatus("NOPE-01-1", TPaneState::Cut, std::nullopt); },
              testing::ThrowsMessage<EBook>("no pane NOPE-01-1 in the book"));
  EXPECT_THAT([&] { book->ImportPositions("NOPE", std::vector{PairRow("W1")}, {}); },
              testing::ThrowsMessage<EBook>("no order NOPE in the book"));
  // Besides the message, the kind must be NotFound, which tells a missing order or pane apart from
  // invalid input.
  try {
    book->Order("NOPE");
  } catch (const EBook& e) {
    EXPECT_EQ(e.Kind(), EBook::TKind::NotFound);
  }
}

TEST_P(OrderBookTest, APaneGoesThroughItsLifeAndEveryStepIsLogged) {
  auto book = Open("anna");
  book->AddOrder("A1", "Acme", "");
  book->ImportPositions("A1", std::vector{PairRow("W1", 1)}, {});
  // Moving the clock here stamps every later change with this time, in changedAt and in the
  // events.
  clock_.now = "2026-12-17T09:00:00Z";
  book->SetPaneStatus("A1-01-1", TPaneState::Cut, std::nullopt);
  // From Cut, the shown transitions go only to Bent, so Passed is refused with the current and the
  // requested state in the message.
  EXPECT_THAT([&] { book->SetPaneStatus("A1-01-1", TPaneState::Passed, std::nullopt); },
              testing::ThrowsMessage<EBook>("pane A1-01-1 is cut: it cannot become passed"));
  // A pane's version is 1 after import, and each accepted change adds 1: planned to cut makes 2
  // and cut to bent makes 3. Passing 2 matches the stored version, so the change is accepted.
  const TPane bent = book->SetPaneStatus("A1-01-1", TPaneState::Bent, 2);
  EXPECT_EQ(bent.version, 3);
  EXPECT_EQ(bent.changedAt, "2026-12-17T09:00:00Z");
  // A fail verdict on a bent pane sets its status to Failed and its verdict to the given word. The
  // record text is stored as given.
  const TPane failed =
      book->RecordInspection("A1-01-1", {"fail", "chen", R"({"verdict": "fail"})"}, std::nullopt);
  EXPECT_EQ(failed.status, TPaneState::Failed);
  EXPECT_EQ(failed.verdict, "fail");
  // A failed pane must be remade and cut again, and then bent, before it can be inspected again.
  book->SetPaneStatus("A1-01-1", TPaneState::Remade, std::nullopt);
  book->SetPaneStatus("A1-01-1", TPaneState::Cut, std::nullopt);
  EXPECT_THAT(
      [&] {
        book->RecordInspection("A1-01-1", {"pass", "chen", "{}"}, std::nullopt);
      },
      testing::ThrowsMessage<EBook>("pane A1-01-1 is cut: only a bent pane can be inspected"));
  book->SetPaneStatus("A1-01-1", TPaneState::Bent, std::nullopt);
  clock_.now = "2026-12-17T10:00:00Z";
  book->RecordInspection("A1-01-1", {"pass", "chen", R"({"verdict": "pass"})"}, std::nullopt);

  const TPaneDetail pane = book->Pane("A1-01-1");
  EXPECT_EQ(pane.order, "A1");
  EXPECT_EQ(pane.position.input.mark, "W1");
  EXPECT_EQ(pane.pane.status, TPaneState::Passed);
  EXPECT_EQ(pane.pane.verdict, "pass");
  // Both inspections are kept in the order they were made, and the pane's verdict follows the last
  // one.
  ASSERT_EQ(pane.inspections.size(), 2u);  // every inspection kept, the last current
  EXPECT_EQ(pane.inspections[0].verdict, "fail");
  EXPECT_EQ(pane.inspections[1].verdict, "pass");
  EXPECT_EQ(pane.inspections[1].at, "2026-12-17T10:00:00Z");
  EXPECT_EQ(pane.inspections[1].record, R"({"verdict": "pass"})");

  const std::vector<TEvent> events = book->Events("pane", "A1-01-1");
  std::vector<std::string> steps;
  // Only the first six characters of after are kept, which cuts any text after the state name. The
  // longest state that appears in after (failed, remade or passed) has six letters. Import adds no
  // pane event, so the log starts at the first cut.
  for (const TEvent& e : events) steps.push_back(e.before + ">" + e.after.substr(0, 6));
  EXPECT_THAT(steps, testing::ElementsAre("planned>cut", "cut>bent", "bent>failed", "failed>remade",
                                          "remade>cut", "cut>bent", "bent>passed"));
  // Each event carries the user of the book that made the change and the clock time at that
  // moment.
  EXPECT_EQ(events.back().user, "anna");
  EXPECT_EQ(events.back().at, "2026-12-17T10:00:00Z");
}

TEST_P(OrderBookTest, AnIncompleteInspectionPassesNothing) {
  auto book = Open("anna");
  book->AddOrder("A1", "Acme", "");
  book->ImportPositions("A1", std::vector{PairRow("W1", 1)}, {});
  book->SetPaneStatus("A1-01-1", TPaneState::Cut, std::nullopt);
  book->SetPaneStatus("A1-01-1", TPaneState::Bent, std::nullopt);
  // An incomplete verdict moves a bent pane to Inspected, not to Passed or Failed. Any verdict
  // other than the three words is refused.
  const TPane pane = book->RecordInspection("A1-01-1", {"incomplete", "chen", "{}"}, std::nullopt);
  EXPECT_EQ(pane.status, TPaneState::Inspected);
  EXPECT_EQ(pane.verdict, "incomplete");
  EXPECT_THAT(
      [&] {
        book->RecordInspection("A1-01-1", {"ok", "chen", "{}"}, std::nullopt);
      },
      testing::ThrowsMessage<EBook>("verdict 'ok' is not pass, fail or incomplete"));
}

// Two users on two connections: the second change, based on the version the
// first one changed, is refused with who changed it and when.
TEST_P(OrderBookTest, ASecondChangeBasedOnAnOldVersionIsRefused) {
  auto anna = Open("anna");
  anna->AddOrder("A1", "Acme", "");
  anna->ImportPositions("A1", std::vector{PairRow("W1", 1)}, {});
  TFixedClock boClock;
  boClock.now = "2026-12-17T11:30:00Z";
  TOrderBook bo(place_.Open(), boClock, "bo");
  // read is the version both users see before either one changes the pane: 1 after import.
  const std::int64_t read = anna->Pane("A1-01-1").pane.version;
  EXPECT_EQ(bo.Pane("A1-01-1").pane.version, read);
  // The second user's change matches the stored version, so it is accepted and the version becomes
  // 2.
  bo.SetPaneStatus("A1-01-1", TPaneState::Cut, read);
  // The first user's change is still based on version 1, so it is refused as EConflict. The
  // message names who made the newer change, when, the current version and the version this change
  // was based on.
  EXPECT_THAT([&] { anna->SetPaneStatus("A1-01-1", TPaneState::Cut, read); },
              testing::ThrowsMessage<EConflict>(
                  "pane A1-01-1 was changed by bo at 2026-12-17T11:30:00Z (version 2; this "
                  "change was based on version 1)"));
  // Inspections pass through the same version check as status changes.
  EXPECT_THAT(
      [&] {
        anna->RecordInspection("A1-01-1", {"pass", "anna", "{}"}, read);
      },
      testing::Throws<EConflict>());
  const TPaneDetail pane = anna->Pane("A1-01-1");
  EXPECT_EQ(pane.pane.status, TPaneState::Cut);
  EXPECT_EQ(pane.pane.changedBy, "bo");
  // Only the accepted change was logged.
  EXPECT_EQ(anna->Events("pane", "A1-01-1").size(), 1u);
}

std::vector<std::string> Codes(const TPosition& position) {
  std::vector<std::string> codes;
  // Pane codes in the order the book returns them, for comparing a position's panes as one list.
  for (const TPane& pane : position.panes) codes.push_back(pane.code);
  return codes;
}

// A position's options changed in place: more pieces add planned panes
// numbered on, fewer take planned ones from the highest piece down and are
// refused when the panes past planned would not fit; every change logged.
TEST_P(OrderBookTest, AChangedPositionAddsOrRemovesPlannedPanesOnly) {
  auto book = Open("anna");
  book->AddOrder("A1", "Acme", "");
  book->ImportPositions("A1", std::vector{PairRow("W1", 3)}, {});
  // Cutting piece 2 leaves a pane past planned in the middle of the position, which limits what a
  // later shrink may take.
  book->SetPaneStatus("A1-01-2", TPaneState::Cut, std::nullopt);

  TPositionChange more;
  more.quantity = 5;
  more.glass = "8";
  more.remarks = "edge polished";
  // Expected version 1 matches the freshly imported position. The change adds pieces 4 and 5 as
  // planned panes, raises the version to 2 and keeps every shape field the change does not set.
  TPosition p = book->ChangePosition("A1", "W1", more, 1, {});
  EXPECT_EQ(p.version, 2);
  EXPECT_EQ(p.input.quantity, 5);
  EXPECT_EQ(p.input.glass, "8");
  EXPECT_EQ(p.input.firstText, "1000");  // the shape stays
  EXPECT_THAT(Codes(p),
              testing::ElementsAre("A1-01-1", "A1-01-2", "A1-01-3", "A1-01-4", "A1-01-5"));

  TPositionChange fewer;
  fewer.quantity = 2;
  // nullopt skips the version check. Going from 5 to 2 pieces removes planned panes 5, 4 and 3;
  // the cut piece 2 and the still-planned piece 1 remain.
  p = book->ChangePosition("A1", "W1", fewer, std::nullopt, {});
  // The cut piece 2 stays, planned 5, 4, 3 go.
  EXPECT_THAT(Codes(p), testing::ElementsAre("A1-01-1", "A1-01-2"));
  EXPECT_EQ(p.panes[1].status, TPaneState::Cut);
  book->SetPaneStatus("A1-01-1", TPaneState::Cut, std::nullopt);
  TPositionChange one;
  one.quantity = 1;
  // Both remaining panes are now cut, so going to 1 piece would have to remove a pane past
  // planned. The change is refused, and the message gives how many panes are past planned and the
  // least quantity allowed.
  EXPECT_THAT([&] { book->ChangePosition("A1", "W1", one, std::nullopt, {}); },
              testing::ThrowsMessage<EBook>(
                  "position A1/W1: 2 of its 2 panes are past planned: it cannot have fewer "
                  "than 2 pieces"));
  // Growing back to 5 adds piece numbers 3 to 5 again after the highest piece kept.
  p = book->ChangePosition("A1", "W1", more, std::nullopt, {});
  EXPECT_THAT(Codes(p),
              testing::ElementsAre("A1-01-1", "A1-01-2", "A1-01-3", "A1-01-4", "A1-01-5"));

  // A change the front end's check refuses keeps nothing.
  TPositionChange glass;
  glass.glass = "bad";
  EXPECT_THAT(
      [&] {
        // The check receives the row as it would be after the change, so it can refuse the new
        // glass. The change is then refused and nothing is stored.
        book->ChangePosition("A1", "W1", glass, std::nullopt, [](const TPositionInput& row) {
          if (row.glass == "bad") throw EBook(EBook::TKind::Invalid, "no such glass");
        });
      },
      testing::ThrowsMessage<EBook>("no such glass"));
  TPositionChange none;
  none.quantity = 0;
  EXPECT_THAT(
      [&] { book->ChangePosition("A1", "W1", none, std::nullopt, {}); },
      testing::ThrowsMessage<EBook>("position 'W1': the quantity 0 is not from 1 to 10000"));
  // These two calls show the order of the checks: a missing order is reported before a missing
  // mark, and a missing mark before the bad quantity.
  EXPECT_THAT([&] { book->ChangePosition("A1", "W9", none, std::nullopt, {}); },
              testing::ThrowsMessage<EBook>("order A1 has no position marked 'W9'"));
  EXPECT_THAT([&] { book->ChangePosition("A9", "W1", none, std::nullopt, {}); },
              testing::ThrowsMessage<EBook>("no order A9 in the book"));

  const TPosition kept = book->Order("A1").positions.at(0);
  // The three accepted changes (grow, shrink, grow) each added 1 to the initial version 1. The
  // refused changes added nothing.
  EXPECT_EQ(kept.version, 4);
  EXPECT_EQ(kept.input.glass, "8");
  const std::vector<TEvent> events = book->Events("position", "A1/W1");
  // One add event from the import plus one change event for each accepted change.
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[1].action, "change");
  // A change event lists only the fields the change sets, old values in before and new values in
  // after. The shrink set only the quantity, so events[2] shows only that.
  EXPECT_EQ(events[1].before, "quantity=3 glass=6+1.52+6 remarks=");
  EXPECT_EQ(events[1].after, "quantity=5 glass=8 remarks=edge polished");
  EXPECT_EQ(events[2].before, "quantity=5");
  EXPECT_EQ(events[2].after, "quantity=2");
  const std::vector<TEvent> removed = book->Events("pane", "A1-01-4");
  // Pane A1-01-4 was added, then removed while planned, then added again, so its log holds three
  // events with the removal in the middle.
  ASSERT_EQ(removed.size(), 3u);
  EXPECT_EQ(removed[1].action, "remove");
  EXPECT_EQ(removed[1].before, "planned");
}

// Two users on two connections change one position: the second change, based
// on the version the first one changed, is refused with who and when, and
// changes nothing.
TEST_P(OrderBookTest, ASecondPositionChangeBasedOnAnOldVersionIsRefused) {
  auto anna = Open("anna");
  anna->AddOrder("A1", "Acme", "");
  anna->ImportPositions("A1", std::vector{PairRow("W1", 2)}, {});
  TFixedClock boClock;
  boClock.now = "2026-12-17T11:30:00Z";
  TOrderBook bo(place_.Open(), boClock, "bo");
  // Both users start from version 1 of the position.
  const std::int64_t read = anna->Order("A1").positions.at(0).version;
  TPositionChange boChange;
  boChange.quantity = 3;
  // The second user's change matches the stored version: it adds a third planned pane and raises
  // the version to 2.
  bo.ChangePosition("A1", "W1", boChange, read, {});
  TPositionChange annaChange;
  annaChange.quantity = 1;
  annaChange.glass = "10";
  EXPECT_THAT([&] { anna->ChangePosition("A1", "W1", annaChange, read, {}); },
              testing::ThrowsMessage<EConflict>(
                  "position A1/W1 was changed by bo at 2026-12-17T11:30:00Z (version 2; this "
                  "change was based on version 1)"));
  const TPosition p = anna->Order("A1").positions.at(0);
  // Nothing of the refused change is kept: the quantity and pane count come from the second user's
  // change, and the glass is still the imported one.
  EXPECT_EQ(p.input.quantity, 3);
  EXPECT_EQ(p.input.glass, "6+1.52+6");
  EXPECT_EQ(p.panes.size(), 3u);
  EXPECT_EQ(p.changedBy, "bo");
  // Two events: the import's add and the second user's change.
  EXPECT_EQ(anna->Events("position", "A1/W1").size(), 2u);
}

// Two connections changing one pane at once, each based on what it read: no
// change is lost, every one refused is a conflict, and the versions and the
// event log count exactly the changes made.
TEST_P(OrderBookTest, TwoConnectionsAtOnceLoseNoChange) {
  Open("anna")->AddOrder("A1", "Acme", "");
  Open("anna")->ImportPositions("A1", std::vector{PairRow("W1", 1)}, {});
  // Maps each status to one the life cycle accepts, cycling planned, cut, bent, failed, remade,
  // cut and so on. Every attempt is then a legal move, and only a version conflict can refuse it.
  const auto next = [](TPaneState s) {
    using S = TPaneState;
    switch (s) {
      case S::Planned:
      case S::Remade:
        return S::Cut;
      case S::Cut:
        return S::Bent;
      case S::Bent:
        return S::Failed;
      default:
        return S::Remade;
    }
  };
  // Each thread writes only its own slot, indexed by t, and the counts are read only after join.
  std::array<int, 2> made{}, refused{};
  std::vector<std::thread> threads;
  for (int t = 0; t < 2; ++t) {
    // Each thread has its own clock and its own TOrderBook on a separate connection, named user0
    // or user1.
    threads.emplace_back([&, t] {
      TFixedClock clock;
      TOrderBook book(place_.Open(), clock, "user" + std::to_string(t));
      for (int i = 0; i < 60; ++i) {
        // Reading the pane and then changing it with the version just read is a read-modify-write.
        // If the other thread changes the pane in between, EConflict is raised. Only EConflict is
        // caught here.
        const TPane pane = book.Pane("A1-01-1").pane;
        try {
          book.SetPaneStatus("A1-01-1", next(pane.status), pane.version);
          ++made[t];
        } catch (const EConflict&) {
          ++refused[t];
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  auto book = Open("anna");
  const TPane pane = book->Pane("A1-01-1").pane;
  // The version starts at 1 and each accepted change adds exactly 1, so a lost update would show
  // as a version below 1 plus all changes made. The event count must equal the changes made, since
  // the import logs no pane event.
  EXPECT_EQ(pane.version, 1 + made[0] + made[1]);
  EXPECT_EQ(book->Events("pane", "A1-01-1").size(), static_cast<std::size_t>(made[0] + made[1]));
  // Each of the 60 attempts of thread 0 is counted either as made or as refused.
  EXPECT_EQ(made[0] + refused[0], 60);
  EXPECT_GT(made[0] + made[1], 0);
}

struct TBadRow {
  const char* name;
  // Edits a valid row into the case under test. An empty message means the edited row must be
  // accepted.
  std::function<void(TPositionInput&)> change;
  const char* message;
};

class OrderBookBounds : public OrderBookTest {};

TEST_P(OrderBookBounds, RefusesEachBoundWithItsMessage) {
  const TBadRow rows[] = {
      {"EmptyMark", [](TPositionInput& r) { r.mark = ""; }, "line 4: the mark is empty"},
      {"LongMark", [](TPositionInput& r) { r.mark = std::string(41, 'x'); },
       "line 4: the mark is longer than 40 characters (41)"},
      {"ChineseMarkOfFortyFits",
       [](TPositionInput& r) {
         r.mark.clear();
         // Forty copies of a three-byte UTF-8 character: the 40-character limit counts characters,
         // not bytes, so these 120 bytes fit.
         for (int i = 0; i < 40; ++i) r.mark += "窗";
       },
       ""},
      {"ControlCharacter", [](TPositionInput& r) { r.mark = "W\n1"; },
       "line 4: the mark holds a control character"},
      {"NotUtf8", [](TPositionInput& r) { r.remarks = "\xff"; },
       "line 4: the remarks is not UTF-8 text"},
      {"LongRemarks", [](TPositionInput& r) { r.remarks = std::string(2001, 'r'); },
       "line 4: the remarks is longer than 2000 characters (2001)"},
      {"NoQuantity", [](TPositionInput& r) { r.quantity = 0; },
       "line 4: the quantity 0 is not from 1 to 10000"},
      {"TooManyPieces", [](TPositionInput& r) { r.quantity = 10001; },
       "line 4: the quantity 10001 is not from 1 to 10000"},
      {"UnknownQuantity", [](TPositionInput& r) { r.firstName = "span"; },
       "line 4: 'span' is no quantity"},
      {"PairTwice", [](TPositionInput& r) { r.secondName = "arc"; }, "line 4: arc given twice"},
      {"EmptyProfile", [](TPositionInput& r) { r.kind = TShapeKind::Profile; },
       "line 4: the profile is empty"},
      {"LongGlass", [](TPositionInput& r) { r.glass = std::string(201, '6'); },
       "line 4: the glass is longer than 200 characters (201)"},
  };
  auto book = Open("anna");
  book->AddOrder("A1", "Acme", "");
  for (const TBadRow& bad : rows) {
    SCOPED_TRACE(bad.name);
    TPositionInput row = PairRow(std::string("M") + bad.name);
    row.line = 4;
    bad.change(row);
    // An empty message text marks the row that must be accepted.
    if (*bad.message == 0) {
      EXPECT_NO_THROW(book->ImportPositions("A1", std::vector{row}, {}));
    } else {
      EXPECT_THAT([&] { book->ImportPositions("A1", std::vector{row}, {}); },
                  testing::ThrowsMessage<EBook>(bad.message));
    }
  }
  EXPECT_THAT([&] { book->AddOrder("A/1", "Acme", ""); },
              testing::ThrowsMessage<EBook>(
                  "order number 'A/1': only letters A-Z, digits and - _ . are allowed"));
  // The message shows only the first 40 characters of a number that is too long.
  EXPECT_THAT([&] { book->AddOrder(std::string(41, 'A'), "Acme", ""); },
              testing::ThrowsMessage<EBook>("order number '" + std::string(40, 'A') +
                                            "': 1 to 40 characters"));
  EXPECT_THAT([&] { book->AddOrder("A2", std::string(201, 'c'), ""); },
              testing::ThrowsMessage<EBook>("the customer is longer than 200 characters (201)"));
}

TEST_P(OrderBookBounds, AnOrderHoldsAtMostTenThousandPositions) {
  auto book = Open("anna");
  book->AddOrder("A1", "Acme", "");
  std::vector<TPositionInput> rows;
  // 9999 single-pane positions, one below the limit.
  for (int i = 1; i <= 9999; ++i) rows.push_back(PairRow("P" + std::to_string(i), 1));
  book->ImportPositions("A1", rows, {});
  EXPECT_THAT(
      [&] {
        // Two more rows would reach 10001. The count of stored plus new rows is checked before
        // anything is stored, so X1 is not kept and can be added next.
        book->ImportPositions("A1", std::vector{PairRow("X1"), PairRow("X2")}, {});
      },
      testing::ThrowsMessage<EBook>("order A1 would have 10001 positions: at most 10000"));
  book->ImportPositions("A1", std::vector{PairRow("X1", 1)}, {});
  const TOrder order = book->Order("A1");
  EXPECT_EQ(order.positions.size(), 10000u);
  // At seq 10000 the code has five digits: the two-digit padding is a minimum width and does not
  // cut longer numbers.
  EXPECT_EQ(order.positions.back().panes[0].code, "A1-10000-1");
}

class OrderBookSchema : public OrderBookTest {};

// An older book is upgraded in place, its data kept; a newer one refused.
TEST_P(OrderBookSchema, AnOlderBookIsUpgradedInPlace) {
  {
    const std::unique_ptr<IDatabase> db = place_.Open();
    // On an empty database, MigrateSchema is expected to return 0 and leave the schema at version
    // 1.
    EXPECT_EQ(MigrateSchema(*db, 1), 0);
    EXPECT_EQ(SchemaVersionOf(*db), 1);
    // A version 1 book's order, written as that version wrote it.
    db->Query("INSERT INTO customers (name, created_at, created_by) VALUES ('Acme', 't', 'u')");
    db->Query(
        "INSERT INTO orders (number, customer_id, status, created_at, created_by, version, "
        "changed_at, changed_by) SELECT 'OLD1', id, 'open', 't', 'u', 1, 't', 'u' FROM customers");
  }
  auto book = Open("anna");
  // Opening a TOrderBook upgrades the schema to kSchemaVersion. The old order is still readable
  // and can take new positions.
  EXPECT_EQ(SchemaVersionOf(book->Database()), kSchemaVersion);
  EXPECT_EQ(book->Order("OLD1").customer, "Acme");
  book->ImportPositions("OLD1", std::vector{PairRow("W1")}, {});
  EXPECT_EQ(book->Order("OLD1").positions.size(), 1u);
}

TEST_P(OrderBookSchema, ANewerBookIsRefusedAndLeftAsItIs) {
  {
    auto book = Open("anna");
    book->AddOrder("A1", "Acme", "");
  }
  // A raw connection marks the book as a schema version newer than this code knows.
  place_.Open()->Query("UPDATE schema_version SET version = 99");
  // Opening the book must throw ESchemaTooNew and must not try to migrate.
  EXPECT_THAT([&] { Open("anna"); },
              testing::ThrowsMessage<ESchemaTooNew>(
                  "the book is at schema version 99; this bentcalc knows versions up to 2: use a "
                  "newer bentcalc"));
  const std::unique_ptr<IDatabase> db = place_.Open();
  // The refused book is untouched: its version is still 99 and its order is still there.
  EXPECT_EQ(SchemaVersionOf(*db), 99);
  EXPECT_EQ(db->Query("SELECT number FROM orders").size(), 1u);
}

// Each of the three suites runs once for each engine row in kEngines.
INSTANTIATE_TEST_SUITE_P(Engines, OrderBookTest, testing::ValuesIn(book_test::kEngines),
                         TRowName());
INSTANTIATE_TEST_SUITE_P(Engines, OrderBookBounds, testing::ValuesIn(book_test::kEngines),
                         TRowName());
INSTANTIATE_TEST_SUITE_P(Engines, OrderBookSchema, testing::ValuesIn(book_test::kEngines),
                         TRowName());

// What SQLite refuses to open as a book, each left byte for byte as it was.
struct TDamagedRow {
  const char* name;
  std::function<void(const std::filesystem::path&)> make;
  const char* reason;
};

class SqliteBook : public testing::Test {
 protected:
  // Only SQLite is used here, so the fixture is not parameterized.
  TBookPlace place_{TEngine::Sqlite};
  TFixedClock clock_;
};

std::string Bytes(const std::filesystem::path& path) {
  // Reads a whole file in binary, so a file can be compared byte for byte before and after an
  // open.
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(SqliteBook, ADamagedFileIsRefusedWithSqlitesReasonAndNeverReplaced) {
  const std::filesystem::path good = place_.Dir() / "good.sqlite";
  {
    TOrderBook book(OpenSqliteDatabase(good.string()), clock_, "anna");
    book.AddOrder("A1", "Acme", "");
    std::vector<TPositionInput> rows;
    // 300 positions with 3 panes each make the file span many pages, so cutting or overwriting the
    // file hits stored data.
    for (int i = 0; i < 300; ++i) rows.push_back(PairRow("P" + std::to_string(i), 3));
    book.ImportPositions("A1", rows, {});
  }
  const TDamagedRow rows[] = {
      {"NotADatabase",
       [](const std::filesystem::path& p) {
         // A file of 4096 'x' bytes has no database header at all.
         std::ofstream(p, std::ios::binary) << std::string(4096, 'x');
       },
       "file is not a database"},
      {"Truncated",
       [&](const std::filesystem::path& p) {
         const std::string bytes = Bytes(good);
         // Keeps only the first half of a good book's bytes.
         std::ofstream(p, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
       },
       "database disk image is malformed"},
      {"PagesOverwritten",
       [&](const std::filesystem::path& p) {
         std::string bytes = Bytes(good);
         // Overwrites one byte at the start of each 4096-byte step, from the second step on.
         for (std::size_t i = 4096; i < bytes.size(); i += 4096) bytes[i] = '\x55';
         std::ofstream(p, std::ios::binary) << bytes;
       },
       "damaged: *** in database main *** Page"},
  };
  for (const TDamagedRow& row : rows) {
    SCOPED_TRACE(row.name);
    const std::filesystem::path path = place_.Dir() / (std::string(row.name) + ".sqlite");
    row.make(path);
    const std::string before = Bytes(path);
    try {
      // Damage may show only on a later read, so the open, the list and the order read all sit
      // inside the try. Reaching ADD_FAILURE means none of them threw.
      TOrderBook book(OpenSqliteDatabase(path.string()), clock_, "anna");
      book.ListOrders();
      book.Order("A1");
      ADD_FAILURE() << "a damaged book was opened";
    } catch (const EDatabase& e) {
      EXPECT_EQ(e.Kind(), EDatabase::TKind::Damaged);
      // The message must name the file's path and the reason.
      EXPECT_THAT(e.Message(), HasSubstr(path.string()));
      EXPECT_THAT(e.Message(), HasSubstr(row.reason));
    }
    // Whether refused or not, the file must be exactly as it was before the attempt.
    EXPECT_EQ(Bytes(path), before);
  }
  std::filesystem::create_directory(place_.Dir() / "folder.sqlite");
  // A folder with a book's name is refused as not a regular file, with the path quoted in the
  // message.
  EXPECT_THAT([&] { OpenSqliteDatabase((place_.Dir() / "folder.sqlite").string()); },
              testing::ThrowsMessage<EDatabase>("'" + (place_.Dir() / "folder.sqlite").string() +
                                                "': not a regular file"));
  // A path inside a missing folder must throw EDatabase; its message is not checked.
  EXPECT_THAT([&] { OpenSqliteDatabase((place_.Dir() / "no" / "such.sqlite").string()); },
              testing::Throws<EDatabase>());
}

class PostgresLogin : public testing::Test {};

TEST_F(PostgresLogin, APasswordComesFromThePasswordFileOnlyAndIsNeverShown) {
  const book_test::TCluster cluster = book_test::Cluster();
  std::string password;
  {
    std::ifstream in(cluster.passfile);
    std::string line;
    std::getline(in, line);
    // The password is the text after the last colon on the first line of the password file.
    password = line.substr(line.rfind(':') + 1);
  }
  // Sixteen or more characters keep the "not in the message" checks below meaningful.
  ASSERT_GE(password.size(), 16u);
  // Through the password file (SCRAM): connected.
  EXPECT_NO_THROW(OpenPostgresDatabase(cluster.url)->Query("SELECT 1"));
  // A URL that carries one is refused before connecting, the password unsaid.
  std::string url = cluster.url;
  // Inserting ":password" before '@' puts the password into the user part of the URL.
  url.insert(url.find('@'), ":" + password);
  try {
    OpenPostgresDatabase(url);
    ADD_FAILURE() << "a URL with a password was taken";
  } catch (const EDatabase& e) {
    EXPECT_THAT(e.Message(), HasSubstr("the URL carries a password"));
    // The refusal must not repeat the password.
    EXPECT_THAT(e.Message(), Not(HasSubstr(password)));
  }
  // Without the file, or with a wrong password in it: refused by the server.
  const std::filesystem::path wrong = std::filesystem::temp_directory_path() /
                                      ("bentcalc_wrong_pgpass_" + std::to_string(::getpid()));
  {
    // The right user with a wrong password. Only the owner may read the file, since libpq ignores
    // a password file that others can read.
    std::ofstream(wrong) << "*:*:*:bentcalc_admin:not-the-" << password.substr(0, 3) << "\n";
    std::filesystem::permissions(
        wrong, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  }
  // Both a wrong password and a missing password file must fail with CannotOpen. The message names
  // the server URL but never the password.
  for (const std::string& file : {wrong.string(), std::string("/nonexistent/pgpass")}) {
    SCOPED_TRACE(file);
    setenv("PGPASSFILE", file.c_str(), 1);
    try {
      OpenPostgresDatabase(cluster.url);
      ADD_FAILURE() << "connected without the password";
    } catch (const EDatabase& e) {
      EXPECT_EQ(e.Kind(), EDatabase::TKind::CannotOpen);
      EXPECT_THAT(e.Message(), HasSubstr("postgresql://bentcalc_admin@localhost/postgres"));
      EXPECT_THAT(e.Message(), Not(HasSubstr(password)));
    }
  }
  // Restores the cluster's password file so later tests in this process can connect, then removes
  // the temporary file.
  setenv("PGPASSFILE", cluster.passfile.c_str(), 1);
  std::filesystem::remove(wrong);
}

}  // namespace

namespace {

struct TDigestRow {
  const char* name;
  std::string bytes;
  const char* hex;
};

// The published test vectors, across the one- and two-block paddings.
TEST(Sha256, GivesThePublishedDigests) {
  // The inputs cover an empty message, a short one, one whose padding needs a second block, and a
  // long one.
  const TDigestRow rows[] = {
      {"Empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"Abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"FiftySixBytes", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"MillionA", std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const TDigestRow& row : rows) {
    SCOPED_TRACE(row.name);
    // Sha256Hex must give the digest as lowercase hex.
    EXPECT_EQ(Sha256Hex(row.bytes), row.hex);
  }
}

}  // namespace
