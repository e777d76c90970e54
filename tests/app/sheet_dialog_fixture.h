#pragma once

// The pane sheet dialog opened from the window, with its desktop requests
// recorded, for its tests: the sheet, the profile and the inspection.

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringList>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>
#include <new>
#include <regex>
#include <string>
#include <vector>

#include "app/dxf_importer.h"
#include "app/sheet_dialog.h"
#include "app/sheet_dialog_platform.h"
#include "calc/field_number.h"
#include "drawing/template_drawing.h"
#include "tests/app/form_fixture.h"

namespace sheet_dialog_test {

// Answers the dialog's desktop requests as told, recording them.
class TFakeSheetPlatform : public ISheetDialogPlatform {
 public:
  QString SaveFileName(QWidget*, const QString& title, const QString& filter,
                       const QString& suggested) override {
    saveRequests.push_back({title, filter, suggested});
    return saveAs;
  }
  std::unique_ptr<QPagedPaintDevice> ChoosePrinter(QWidget*, const QString& title) override {
    ++printRequests;
    printTitles.push_back(title);
    if (printTo.isEmpty()) return nullptr;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setFullPage(true);
    printer->setOutputFileName(printTo);
    printer->setPageSize(QPageSize(printerPaper));
    printer->setPageOrientation(printerOrientation);
    return printer;
  }
  std::string Today() override { return today; }
  void SetClipboardText(const QString& text) override {
    if (clipboardOutOfMemory) throw std::bad_alloc();
    clipboard.push_back(text);
  }
  QString OpenFileName(QWidget*, const QString& title, const QString& filter) override {
    openRequests.push_back({title, filter, QString()});
    return openPath;
  }
  std::optional<int> ChooseDxfChain(QWidget*, const TDxfChainList& list) override {
    chainLists.push_back(list);
    return chainChoice;
  }
  QString FurnaceFolder() override { return furnaceFolder; }
  QString ChosenFurnace() override { return chosenFurnace; }
  void KeepChosenFurnace(const QString& choice) override { chosenFurnace = choice; }

  struct TSaveRequest {
    QString title, filter, suggested;
  };
  std::vector<TSaveRequest> saveRequests;
  QString saveAs;  // empty: cancelled
  int printRequests = 0;
  std::vector<QString> printTitles;    // the print dialogs' titles, in turn
  std::string today = TemplateDate();  // the date the papers print
  QString printTo;                     // empty: cancelled
  QPageSize::PageSizeId printerPaper = QPageSize::A4;
  QPageLayout::Orientation printerOrientation = QPageLayout::Portrait;
  std::vector<QString> clipboard;
  bool clipboardOutOfMemory = false;
  std::vector<TSaveRequest> openRequests;  // their suggested names empty
  QString openPath;                        // empty: cancelled
  std::vector<TDxfChainList> chainLists;
  std::optional<int> chainChoice;  // none: cancelled
  QString furnaceFolder;           // empty: none, the examples alone
  QString chosenFurnace;           // as the settings keep it
};

// The PDF's creation time is the one byte run that differs between two
// writes of the same drawing.
inline std::string WithoutDates(std::string bytes) {
  static const std::regex date(R"(/CreationDate \(D:[0-9Z+\-']*\))");
  return std::regex_replace(bytes, date, "/CreationDate ()");
}

inline QString Fixed3(double value) {
  return QString::fromStdString(FormatFieldNumber(value, "0.000"));
}

// The window's fields a test calculates with; null ones stay empty.
struct TWindowCurve {
  const char* arc = nullptr;
  const char* chord = nullptr;
  const char* degrees = nullptr;
  const char* thickness = nullptr;
};

// The number of pages of a PDF and their size ("595 x 842") as pdfinfo reads them.
inline int PdfPages(const QString& pdf, QString* size) {
  QProcess info;
  info.start(QStringLiteral("pdfinfo"), {pdf});
  info.waitForFinished(30000);
  const QString out = QString::fromUtf8(info.readAllStandardOutput());
  const QRegularExpressionMatch pages =
      QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(out);
  *size = QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+ x [0-9.]+)"))
              .match(out)
              .captured(1);
  return pages.hasMatch() ? pages.captured(1).toInt() : -1;
}

inline QString PdfText(const QString& pdf) {
  QProcess text;
  text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
  text.waitForFinished(30000);
  return QString::fromUtf8(text.readAllStandardOutput());
}

// A cell as the view shows it, whether items or a model hold it.
inline QString Cell(const QTableView* table, int row, int col) {
  const QModelIndex index = table->model()->index(row, col);
  return index.isValid() ? index.data().toString() : QStringLiteral("<none>");
}
inline int Rows(const QTableView* table) {
  return table->model()->rowCount();
}

// Opens the cell's editor, selects its text and types text key by key, as
// the operator does; the editor stays open for the caller to look at what
// followed each keystroke, or to close with Return.
inline QLineEdit* StartTyping(QTableView* table, int row, int col, const QString& text) {
  const QModelIndex index = table->model()->index(row, col);
  table->setCurrentIndex(index);
  table->edit(index);
  // A closed editor lingers, hidden, until the event loop deletes it.
  QList<QLineEdit*> editors = table->viewport()->findChildren<QLineEdit*>();
  editors.removeIf([](const QLineEdit* e) { return e->isHidden(); });
  EXPECT_EQ(editors.size(), 1) << "row " << row << " col " << col;
  if (editors.size() != 1) return nullptr;
  QLineEdit* editor = editors.front();
  editor->selectAll();
  if (text.isEmpty()) QTest::keyClick(editor, Qt::Key_Delete);
  QTest::keyClicks(editor, text);
  return editor;
}
inline void TypeInCell(QTableView* table, int row, int col, const QString& text) {
  if (QLineEdit* editor = StartTyping(table, row, col, text))
    QTest::keyClick(editor, Qt::Key_Return);
}

class TSheetDialogFixture : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    auto platform = std::make_unique<TFakeSheetPlatform>();
    sheetPlatform_ = platform.get();
    form_->SetSheetDialogPlatform(std::move(platform));
    ASSERT_TRUE(scratch_.isValid());
  }

  void CalculateInWindow(const TWindowCurve& curve) {
    form_->Button2->click();
    auto set = [](QLineEdit* field, const char* text) {
      if (text != nullptr) field->setText(QString::fromUtf8(text));
    };
    set(form_->hcedit, curve.arc);
    set(form_->xcedit, curve.chord);
    set(form_->jdedit, curve.degrees);
    set(form_->blhdedit, curve.thickness);
    form_->Button1->click();
    ASSERT_TRUE(platform_->errors.empty());
  }
  TSheetDialog* OpenedDialog(const TWindowCurve& curve) {
    CalculateInWindow(curve);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    TSheetDialog* dialog = form_->SheetDialog();
    EXPECT_NE(dialog, nullptr);
    return dialog;
  }

  std::string Path(const char* name) const { return scratch_.filePath(name).toStdString(); }

  TFakeSheetPlatform* sheetPlatform_ = nullptr;
  QTemporaryDir scratch_;
};

// While open() runs, the modal dialog it opens: its visible buttons' texts,
// then answer(dialog); whatever stays open is cancelled, so nothing hangs.
inline QStringList ButtonsOfModal(
    const std::function<void()>& open,
    const std::function<void(QDialog*)>& answer = [](QDialog* dialog) { dialog->reject(); }) {
  QStringList texts;
  QTimer::singleShot(50, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    for (const QPushButton* button : dialog->findChildren<QPushButton*>())
      if (button->isVisibleTo(dialog)) texts << button->text();
    answer(dialog);
  });
  QTimer guard;
  QObject::connect(&guard, &QTimer::timeout, [] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
  });
  guard.start(2000);
  open();
  return texts;
}

}  // namespace sheet_dialog_test
