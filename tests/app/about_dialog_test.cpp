// 关于 bentcalc (F1): its texts, the components table as the build's table
// file has it, its links and Qt's box through the platform, and the window
// left as it was.
#include "app/about_dialog.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "form_fixture.h"

namespace {

// The rows of licenses/components.tsv, which CMake wrote from its table: name,
// part of, version, licence, Debian source, ...
std::vector<std::vector<std::string>> TableRows() {
  // Reads the file that the build's BENTCALC_COMPONENTS_TABLE macro names, one row per line, split
  // at tabs. A file that cannot be read gives no rows, which the size assertion in the table test
  // catches.
  std::ifstream in(BENTCALC_COMPONENTS_TABLE);
  std::vector<std::vector<std::string>> rows;
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> fields;
    std::istringstream fieldStream(line);
    for (std::string field; std::getline(fieldStream, field, '\t');) fields.push_back(field);
    rows.push_back(fields);
  }
  return rows;
}

class AboutDialogTest : public FormTest {
 protected:
  // F1 is sent to the main form, and the dialog is fetched through the form's accessor, which is
  // null when no dialog is open.
  TAboutDialog* PressF1() {
    QTest::keyClick(form_.get(), Qt::Key_F1);
    return form_->AboutDialog();
  }
};

TEST_F(AboutDialogTest, F1OpensItWithTheVersionLicenceAndSource) {
  TAboutDialog* dialog = PressF1();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("关于 bentcalc / About bentcalc"));
  EXPECT_TRUE(dialog->Title()->text().contains(QStringLiteral("bentcalc " BENTCALC_VERSION)));
  EXPECT_TRUE(dialog->Title()->text().contains(QStringLiteral("MIT")));
  const QString licence = dialog->LicenceText()->toPlainText();
  EXPECT_TRUE(
      licence.startsWith(QStringLiteral("bentcalc, the calculator for bent tempered glass")));
  EXPECT_TRUE(licence.contains(QStringLiteral("Permission is hereby granted, free of charge")));
  const QString source = dialog->Source()->text();
  EXPECT_TRUE(source.contains(QStringLiteral("bentcalc-" BENTCALC_VERSION "-src.tar.xz")));
  // The source label must hold an https link; the stream operator prints the text if it does not.
  EXPECT_TRUE(source.contains(QStringLiteral("href=\"https://"))) << source.toStdString();
}

TEST_F(AboutDialogTest, ItsTableIsTheBuildsComponentsTable) {
  TAboutDialog* dialog = PressF1();
  ASSERT_NE(dialog, nullptr);
  const QAbstractItemModel* model = dialog->Components()->model();
  const auto rows = TableRows();
  ASSERT_GE(rows.size(), 1u);
  // Expects one model row per line of the file and four columns, because name and part-of share
  // column 0.
  ASSERT_EQ(model->rowCount(), static_cast<int>(rows.size()));
  ASSERT_EQ(model->columnCount(), 4);
  auto cell = [model](int row, int column) {
    return model->data(model->index(row, column)).toString().toStdString();
  };
  for (int r = 0; r < model->rowCount(); ++r) {
    const auto& row = rows[static_cast<size_t>(r)];
    ASSERT_GE(row.size(), 5u);
    SCOPED_TRACE(row[0]);
    // The part-of field is added in parentheses only when the file has one.
    EXPECT_EQ(cell(r, 0), row[1].empty() ? row[0] : row[0] + " (" + row[1] + ")");
    EXPECT_EQ(cell(r, 1), row[2]);
    EXPECT_EQ(cell(r, 2), row[3]);
    // Column 3 is compared only when the file's fifth field is non-empty.
    if (!row[4].empty()) {
      EXPECT_EQ(cell(r, 3), row[4]);
    }
  }
  // The first row is the program itself, under the MIT licence.
  EXPECT_EQ(cell(0, 0), "bentcalc");
  EXPECT_EQ(cell(0, 2), "MIT");
#ifdef BENTCALC_EXPECT_QT_ROW
  // Qt is linked into every build that has a window.
  bool qtRow = false;
  for (int r = 0; r < model->rowCount(); ++r)
    qtRow = qtRow || (cell(r, 0) == "Qt" && cell(r, 2) == "LGPL-3.0-only");
  EXPECT_TRUE(qtRow);
#endif
}

TEST_F(AboutDialogTest, F1AgainRaisesTheSameDialog) {
  TAboutDialog* first = PressF1();
  ASSERT_NE(first, nullptr);
  // The main window is activated again so that the second F1 reaches the form rather than the open
  // dialog.
  form_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
  EXPECT_EQ(PressF1(), first);
  // The dialog is raised again rather than created again, so the form keeps exactly one.
  EXPECT_EQ(form_->findChildren<TAboutDialog*>().size(), 1);
}

TEST_F(AboutDialogTest, AboutQtAndTheSourceLinkGoThroughThePlatform) {
  TAboutDialog* dialog = PressF1();
  ASSERT_NE(dialog, nullptr);
  dialog->AboutQtButton()->click();
  // platform_ records the owner passed to the about-Qt call and each URL opened, so the test can
  // check both.
  EXPECT_EQ(platform_->aboutQtOwners, std::vector<QWidget*>{dialog});
  // Clicking the link is imitated by emitting the label's linkActivated signal.
  emit dialog->Source()->linkActivated(QStringLiteral("https://example.org/bentcalc/source/"));
  ASSERT_EQ(platform_->opened.size(), 1u);
  EXPECT_EQ(platform_->opened[0], QUrl(QStringLiteral("https://example.org/bentcalc/source/")));
}

TEST_F(AboutDialogTest, CloseEndsTheDialogAndLeavesTheWindowAsItWas) {
  // Records the geometry of each direct child before the dialog opens, for comparison after it
  // closes.
  std::vector<QRect> before;
  for (const QWidget* child : form_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    before.push_back(child->geometry());
  const QSize size = form_->size();
  QPointer<TAboutDialog> dialog = PressF1();
  ASSERT_NE(dialog, nullptr);
  dialog->CloseButton()->click();
  // Deferred deletions are processed so that the QPointer sees the dialog deleted; without this it
  // would still point to a live dialog.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(dialog.isNull());
  EXPECT_EQ(form_->AboutDialog(), nullptr);
  std::vector<QRect> after;
  for (const QWidget* child : form_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    after.push_back(child->geometry());
  // Opening and closing the dialog must leave every child's geometry and the form's size
  // unchanged.
  EXPECT_EQ(after, before);
  EXPECT_EQ(form_->size(), size);
}

}  // namespace
