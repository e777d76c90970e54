// The Calculate button end to end: the fields in, the command, the results,
// the dialogs and the notice line through the window.
#include <QSignalSpy>
#include <map>

#include "app/notice_label.h"
#include "tests/app/form_fixture.h"

namespace {

using TTexts = std::map<std::string, std::string>;  // field name -> text

// Wraps one expected dialog call in a one-element list, so a comparison against it also fails when
// a box is shown twice or under another title.
std::vector<TBoxCall> OneBox(const char* text, const char* title) {
  return {{QString::fromUtf8(text), QString::fromUtf8(title)}};
}

class CalculateTest : public FormTest {
 protected:
  // Finds each field by its object name, so the keys must be names from Fields(); fields left out
  // of the map keep whatever text they had.
  void Type(const TTexts& texts) {
    for (const auto& [name, text] : texts)
      form_->findChild<QLineEdit*>(QString::fromStdString(name))
          ->setText(QString::fromStdString(text));
  }
  // Keys all eight texts by object name, so two maps compare equal only if every field matches,
  // the thickness included, whatever order the fields are listed in.
  TTexts Texts() const {
    TTexts texts;
    for (QLineEdit* edit : Fields())
      texts[edit->objectName().toStdString()] = edit->text().toStdString();
    return texts;
  }
  // Clears the fields, the thickness too, and types the texts.
  void Retype(const TTexts& texts) {
    // The Clear button leaves the thickness alone, so it is emptied by hand; a thickness left from
    // an earlier row would change the cutting length.
    form_->Button2->click();
    form_->blhdedit->clear();
    Type(texts);
  }
  // A real mouse press and release, not click(), so the button's whole input path runs.
  void ClickCalculate() { QTest::mouseClick(form_->Button1, Qt::LeftButton); }
};

TEST_F(CalculateTest, SolvedPairsWriteSevenFieldsAndKeepTheThickness) {
  struct TRow {
    const char* name;
    TTexts typed;
    TTexts expected;
  };
  // First row worked through: angle 500/1000 = 0.5 rad = 28.648°, chord 2·1000·sin 0.25 = 494.808,
  // height 1000·(1 − cos 0.25) = 31.088, cutting length (1000 − 10/2)·0.5 = 497.500. Second row:
  // radius (400² + 100²)/(2·100) = 850, and the blanks around 800 are accepted. Fourth row: chord
  // 500 at 60° gives radius 500 and arc 500·1.0472 = 523.599.
  const TRow rows[] = {
      {"arc 500, radius 1000, thickness 10",
       {{"hcedit", "500"}, {"bjedit", "1000"}, {"blhdedit", "10"}},
       {{"hcedit", "500.000"},
        {"xcedit", "494.808"},
        {"bjedit", "1000.000"},
        {"ggedit", "31.088"},
        {"jdedit", "28.648"},
        {"hdedit", "0.5000"},
        {"xlledit", "497.500"},
        {"blhdedit", "10"}}},
      {"chord 800, height 100, blanks around the chord",
       {{"xcedit", " 800 "}, {"ggedit", "100"}},
       {{"hcedit", "832.927"},
        {"xcedit", "800.000"},
        {"bjedit", "850.000"},
        {"ggedit", "100.000"},
        {"jdedit", "56.145"},
        {"hdedit", "0.9799"},
        {"xlledit", "0.000"},
        {"blhdedit", ""}}},
      {"arc 1000, height 200, thickness 12 (angle search)",
       {{"hcedit", "1000"}, {"ggedit", "200"}, {"blhdedit", "12"}, {"jdedit", "0"}},
       {{"hcedit", "1000.000"},
        {"xcedit", "883.872"},
        {"bjedit", "588.270"},
        {"ggedit", "200.000"},
        {"jdedit", "97.397"},
        {"hdedit", "1.6999"},
        {"xlledit", "989.801"},
        {"blhdedit", "12"}}},
      {"cutting length without thickness is written back",
       {{"bjedit", "500"}, {"jdedit", "60"}, {"xlledit", "123"}},
       {{"hcedit", "523.599"},
        {"xcedit", "500.000"},
        {"bjedit", "500.000"},
        {"ggedit", "66.987"},
        {"jdedit", "60.000"},
        {"hdedit", "1.0472"},
        {"xlledit", "123.000"},
        {"blhdedit", ""}}},
  };
  // In the third row the typed angle 0 counts as not given, so arc and height are the pair and no
  // question is asked. The typed cutting length 123 without a thickness comes back as 123.000,
  // while an empty one comes back as 0.000.
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.name);
    form_->Button2->click();
    form_->blhdedit->clear();
    // Reset for each row, so every row shows exactly one notice fetch per Calculate.
    platform_->fetches = 0;
    Type(row.typed);
    ClickCalculate();
    EXPECT_EQ(Texts(), row.expected);
    EXPECT_EQ(platform_->fetches, 1);
  }
  // Checked after the loop, so no row may have opened any dialog.
  EXPECT_TRUE(platform_->information.empty());
  EXPECT_TRUE(platform_->questions.empty());
  EXPECT_TRUE(platform_->errors.empty());
}

TEST_F(CalculateTest, EmptyFieldsAreTooFewAndAreWrittenAsZeros) {
  // With all eight fields empty, the seven results become zeros, with four decimals for the
  // radians field. The thickness stays empty. The notice is still fetched once even though there
  // is nothing to solve.
  ClickCalculate();
  EXPECT_EQ(platform_->information, OneBox("已知项不够，请重输！", "输入错误"));
  EXPECT_EQ(FieldTexts(), (std::vector<std::string>{"0.000", "0.000", "0.000", "0.000", "0.000",
                                                    "0.0000", "0.000", ""}));
  EXPECT_EQ(platform_->fetches, 1);
  EXPECT_TRUE(platform_->errors.empty());
}

TEST_F(CalculateTest, ThreeGivenAskFirstAndYesClearsThroughTheClearButton) {
  struct TRow {
    const char* name;
    bool answer;
    std::vector<std::string> after;
    int clears;
  };
  // Arc, chord and radius make three known values, so the question comes first and nothing is
  // fetched. Yes clears the seven fields by clicking Clear, which the spy sees, and the thickness
  // 4 survives. No leaves every typed text in place.
  const TRow rows[] = {
      {.name = "Yes", .answer = true, .after = {"", "", "", "", "", "", "", "4"}, .clears = 1},
      {.name = "No", .answer = false, .after = {"1", "2", "3", "", "", "", "9", "4"}, .clears = 0},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.name);
    // The same platform serves both rows, so the earlier row's question is dropped.
    platform_->questions.clear();
    platform_->answer = row.answer;
    Type({{"hcedit", "1"}, {"xcedit", "2"}, {"bjedit", "3"}, {"xlledit", "9"}, {"blhdedit", "4"}});
    // Made after typing, so it counts only the clicks caused by the command.
    QSignalSpy clears(form_->Button2, &QPushButton::clicked);
    ClickCalculate();
    EXPECT_EQ(platform_->questions,
              OneBox("只要两个条件就行，请先清0再计算，是否现在清0？", "提示"));
    EXPECT_EQ(FieldTexts(), row.after);
    EXPECT_EQ(clears.count(), row.clears);
    EXPECT_EQ(platform_->fetches, 0);
    EXPECT_TRUE(platform_->information.empty());
    EXPECT_TRUE(platform_->errors.empty());
    // Empties the seven fields so the No row starts like the Yes row. The thickness is typed again
    // anyway.
    form_->Button2->click();
  }
}

TEST_F(CalculateTest, ErrorsGoToTheErrorDisplayWithTheFullStopAndWriteNothing) {
  struct TRow {
    const char* name;
    TTexts typed;
    const char* shown;
  };
  // "1" followed by 400 zeros is 1e400, far above the largest double (about 1.8e308). In the
  // second row bjedit comes third in Fields order, before xlledit and blhdedit, so its text is the
  // one reported.
  const TRow rows[] = {
      {"two points",
       {{"hcedit", "1.2.3"}, {"bjedit", "100"}},
       "'1.2.3' is not a valid floating point value."},
      {"first bad field in reading order",
       {{"xlledit", "x"}, {"blhdedit", "y"}, {"bjedit", "1 2"}},
       "'1 2' is not a valid floating point value."},
      {"overflow of a double",
       {{"hcedit", "1" + std::string(400, '0')}, {"bjedit", "100"}},
       "Floating point overflow."},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.name);
    // All eight fields are emptied, the thickness too, so nothing from the previous row is read.
    for (QLineEdit* edit : Fields()) edit->clear();
    platform_->errors.clear();
    platform_->fetches = 0;
    Type(row.typed);
    // The snapshot proves that a failed read writes no field at all.
    const TTexts before = Texts();
    ClickCalculate();
    // Exactly one error, and the message ends with a full stop.
    EXPECT_EQ(platform_->errors, std::vector<QString>{QString::fromStdString(row.shown)});
    EXPECT_EQ(Texts(), before);
    EXPECT_TRUE(platform_->information.empty());
  }
}

TEST_F(CalculateTest, NoAngleFoundShowsItsMessageAndWritesNothing) {
  // A chord of 1100 is longer than an arc of 1000, and a chord is never longer than its arc, so no
  // angle exists.
  Type({{"hcedit", "1000"}, {"xcedit", "1100"}});
  // A body is set so the notice line shows that the fetch ran before the solve failed.
  platform_->noticeBody = "abc";
  ClickCalculate();
  EXPECT_EQ(platform_->information, OneBox("计算错误，请重输！", "输入错误"));
  EXPECT_EQ(FieldTexts(), (std::vector<std::string>{"1000", "1100", "", "", "", "", "", ""}));
  EXPECT_TRUE(platform_->errors.empty());
  EXPECT_EQ(form_->Label11->text(), NoticeLabelText("abc"));  // fetched before solving
}

TEST_F(CalculateTest, TheNoticeBodyBecomesTheNoticeLineAndAFailedFetchLeavesIt) {
  const QString shown = NoticeLabelText("abc & <b>x</b>");
  struct TRow {
    const char* name;
    std::optional<std::string> body;
    bool fetchThrows;
    QString notice;  // Label11 afterwards
  };
  // The rows share state and run in order. The first row sets the notice line, the next two pass
  // only because that text is still there, and the last one empties it.
  const TRow rows[] = {
      {.name = "body shown", .body = "abc & <b>x</b>", .fetchThrows = false, .notice = shown},
      {.name = "failed fetch leaves it",
       .body = std::nullopt,
       .fetchThrows = false,
       .notice = shown},
      {.name = "throwing fetch leaves it",
       .body = std::nullopt,
       .fetchThrows = true,
       .notice = shown},
      {.name = "empty body empties it", .body = "", .fetchThrows = false, .notice = QString()},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.name);
    platform_->noticeBody = row.body;
    platform_->fetchThrows = row.fetchThrows;
    platform_->fetches = 0;
    // Chord 500 at 60° gives arc 523.599, whatever the fetch does.
    Retype({{"bjedit", "500"}, {"jdedit", "60"}});
    ClickCalculate();
    EXPECT_EQ(form_->Label11->text(), row.notice);
    EXPECT_EQ(form_->hcedit->text(), "523.599");  // the calculation went on
    EXPECT_EQ(platform_->fetches, 1);
  }
  EXPECT_TRUE(platform_->errors.empty());
  EXPECT_TRUE(platform_->questions.empty());
}

TEST_F(CalculateTest, TheRegionalSeparatorIsReadAgainWhenTheLocaleChanges) {
  // The platform now reports a comma, but the form keeps the separator it read when it was built
  // until a locale change event arrives. So "1.5" still reads, and 500·1.5 = 750.
  platform_->decimalSeparator = QStringLiteral(",");
  Retype({{"bjedit", "500"}, {"hdedit", "1.5"}});
  ClickCalculate();  // still the point read at start
  EXPECT_EQ(form_->hcedit->text(), "750.000");

  // After the event the separator is read again. The point is rejected, the comma is accepted, and
  // results are written with a comma too.
  QEvent change(QEvent::LocaleChange);
  QApplication::sendEvent(form_.get(), &change);
  Retype({{"bjedit", "500"}, {"hdedit", "1.5"}});
  ClickCalculate();
  EXPECT_EQ(platform_->errors,
            std::vector<QString>{QStringLiteral("'1.5' is not a valid floating point value.")});
  Retype({{"bjedit", "500"}, {"hdedit", "1,5"}});
  ClickCalculate();
  EXPECT_EQ(form_->hcedit->text(), "750,000");
  EXPECT_EQ(form_->hdedit->text(), "1,5000");
}

TEST_F(CalculateTest, AnyOtherFailureIsShownAndStaysInsideTheHandler) {
  // Empty fields make the too-few box the first dialog. Its exception is caught inside the handler
  // and shown with a full stop appended. hcedit stays empty, unlike the zeros in the empty-fields
  // test, so the box comes before the zeros would be written.
  platform_->informationThrows = true;  // the too-few box fails
  ClickCalculate();
  EXPECT_EQ(platform_->errors, std::vector<QString>{QStringLiteral("information box failed.")});
  EXPECT_TRUE(form_->hcedit->text().isEmpty());
}

}  // namespace
