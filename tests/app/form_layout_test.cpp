// The window as it opens: controls, geometry, texts, fonts, colours, tab
// order, hints, cursors, focus and pictures.
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include "app/app_titles.h"
#include "app/panel.h"
#include "app/picture_box.h"
#include "tests/app/form_fixture.h"

namespace {

enum class TWeight { Regular, Bold };
using enum TWeight;

// One expected control. kind is compared with the meta-object class name, and pointSize and weight
// with the widget's font.
struct TControlRow {
  const char* name;
  const char* kind;    // class name
  const char* parent;  // object name of the parent
  QRect geometry;
  const char* text;  // nullptr: the control has no text
  int pointSize;
  TWeight weight;
  QColor colour;  // text colour; invalid: not a label
};

const QColor kBlack(0, 0, 0);
const QColor kRed(255, 0, 0);
const QColor kNavy(0, 0, 128);
// An invalid colour, used to mark rows whose text colour is not checked.
const QColor kNone;

// In creation order on each parent.
const TControlRow kControls[] = {
    {"Label7",
     "QLabel",
     "Form1",
     {32, 192, 425, 17},
     "输入任意两项，计算其他项。注：圆心角角度和弧度不能同时输入。",
     8,
     Regular,
     kRed},
    {"Label8",
     "QLabel",
     "Form1",
     {130, 12, 247, 28},
     "Quarmo玻璃软件--弯钢计算器",
     12,
     Bold,
     kNavy},
    {"Image1", "TImage", "Form1", {464, 256, 33, 33}, nullptr, 8, Regular, kNone},
    {"Label11", "QLabel", "Form1", {0, 272, 433, 17}, "", 8, Regular, kBlack},
    {"Image2", "TImage", "Form1", {429, 256, 33, 33}, nullptr, 8, Regular, kNone},
    {"Label13", "QLabel", "Form1", {400, 34, 65, 13}, "单位：mm", 8, Regular, kBlack},
    {"Image3", "TImage", "Form1", {96, 8, 33, 33}, nullptr, 8, Regular, kNone},
    {"Button1", "QPushButton", "Form1", {72, 224, 75, 25}, "计算", 8, Regular, kNone},
    {"Button2", "QPushButton", "Form1", {192, 224, 75, 25}, "清除", 8, Regular, kNone},
    {"Button3", "QPushButton", "Form1", {312, 224, 75, 25}, "关闭", 8, Regular, kNone},
    {"Panel1", "TPanel", "Form1", {32, 48, 433, 129}, nullptr, 8, Regular, kNone},
    {"Label1", "QLabel", "Panel1", {32, 8, 33, 21}, "弧长", 10, Bold, kBlack},
    {"Label2", "QLabel", "Panel1", {104, 8, 33, 21}, "弦长", 10, Bold, kBlack},
    {"Label3", "QLabel", "Panel1", {176, 8, 33, 21}, "半径", 10, Bold, kBlack},
    {"Label4", "QLabel", "Panel1", {248, 8, 33, 21}, "拱高", 10, Bold, kBlack},
    {"Label10", "QLabel", "Panel1", {320, 8, 73, 21}, "玻璃厚度", 10, Bold, kBlack},
    {"Label12", "QLabel", "Panel1", {333, 48, 20, 24}, "↓", 14, Regular, kBlack},
    {"Label9", "QLabel", "Panel1", {320, 75, 57, 21}, "下料量", 10, Bold, kBlack},
    {"Label6", "QLabel", "Panel1", {204, 73, 91, 21}, "圆心角弧度", 10, Bold, kBlack},
    {"Label5", "QLabel", "Panel1", {111, 72, 89, 21}, "圆心角角度", 10, Bold, kBlack},
    {"hcedit", "QLineEdit", "Panel1", {32, 32, 73, 21}, "", 8, Regular, kNone},
    {"bjedit", "QLineEdit", "Panel1", {178, 32, 71, 21}, "", 8, Regular, kNone},
    {"ggedit", "QLineEdit", "Panel1", {248, 32, 73, 21}, "", 8, Regular, kNone},
    {"blhdedit", "QLineEdit", "Panel1", {320, 32, 73, 21}, "", 8, Regular, kNone},
    {"xlledit", "QLineEdit", "Panel1", {320, 96, 73, 21}, "", 8, Regular, kNone},
    {"hdedit", "QLineEdit", "Panel1", {200, 95, 95, 21}, "", 8, Regular, kNone},
    {"jdedit", "QLineEdit", "Panel1", {110, 95, 89, 21}, "", 8, Regular, kNone},
    {"xcedit", "QLineEdit", "Panel1", {104, 32, 73, 21}, "", 8, Regular, kNone},
};

// "MS Sans Serif", or where it is not installed the first of its installed
// stand-ins, which show the glyphs either way.
std::string WindowFamily() {
  // If neither the family nor any of its substitutes is installed, the requested name itself is
  // expected.
  const QString family = QStringLiteral("MS Sans Serif");
  const QStringList installed = QFontDatabase::families();
  if (installed.contains(family, Qt::CaseInsensitive)) return family.toStdString();
  for (const QString& standIn : QFont::substitutes(family))
    if (installed.contains(standIn, Qt::CaseInsensitive)) return standIn.toStdString();
  return family.toStdString();
}

// Returns an empty text for panels and pictures; their rows have a null text and skip that check.
QString TextOf(QWidget* w) {
  if (auto* label = qobject_cast<QLabel*>(w)) return label->text();
  if (auto* button = qobject_cast<QPushButton*>(w)) return button->text();
  if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text();
  return {};
}

class LayoutTest : public FormTest {
 protected:
  // The window's members by their names: each must be the control of that name.
  std::vector<std::pair<const char*, QWidget*>> Members() const {
    // Members are listed in a different order from kControls, so the two tests check names and
    // order independently.
    TForm1& f = *form_;
    return {{"Label7", f.Label7},     {"Label8", f.Label8},   {"Button1", f.Button1},
            {"Button2", f.Button2},   {"Button3", f.Button3}, {"Image1", f.Image1},
            {"Label11", f.Label11},   {"Image2", f.Image2},   {"Label13", f.Label13},
            {"Panel1", f.Panel1},     {"hcedit", f.hcedit},   {"Label1", f.Label1},
            {"Label2", f.Label2},     {"Label3", f.Label3},   {"Label4", f.Label4},
            {"bjedit", f.bjedit},     {"ggedit", f.ggedit},   {"Label10", f.Label10},
            {"blhdedit", f.blhdedit}, {"Label12", f.Label12}, {"Label9", f.Label9},
            {"xlledit", f.xlledit},   {"hdedit", f.hdedit},   {"Label6", f.Label6},
            {"Label5", f.Label5},     {"jdedit", f.jdedit},   {"xcedit", f.xcedit},
            {"Image3", f.Image3}};
  }
};

TEST_F(LayoutTest, EveryControlHasItsPlaceTextFontAndColour) {
  for (const TControlRow& row : kControls) {
    SCOPED_TRACE(row.name);
    // Found by object name anywhere under the window, the panel's children included.
    auto* w = form_->findChild<QWidget*>(QString::fromLatin1(row.name));
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(w->metaObject()->className(), row.kind);
    EXPECT_EQ(w->parentWidget()->objectName().toStdString(), row.parent);
    EXPECT_EQ(w->geometry(), row.geometry);
    if (row.text) {
      EXPECT_EQ(TextOf(w).toStdString(), row.text);
    }
    EXPECT_EQ(w->font().family().toStdString(), WindowFamily());
    EXPECT_EQ(w->font().pointSize(), row.pointSize);
    EXPECT_EQ(w->font().bold(), row.weight == Bold);
    // Only label rows carry a valid colour, and it is read from the WindowText role.
    if (row.colour.isValid()) {
      EXPECT_EQ(w->palette().color(QPalette::WindowText), row.colour);
    }
  }
}

TEST_F(LayoutTest, ControlsAreCreatedInOrderAndAreTheWindowsMembers) {
  // children() keeps creation order but also lists non-widget objects, which are filtered out
  // below.
  for (const char* parent : {"Form1", "Panel1"}) {
    SCOPED_TRACE(parent);
    std::vector<std::string> expected, actual;
    for (const TControlRow& row : kControls)
      if (std::string(row.parent) == parent) expected.push_back(row.name);
    QObject* p = std::string(parent) == "Form1" ? static_cast<QObject*>(form_.get())
                                                : static_cast<QObject*>(form_->Panel1);
    for (QObject* child : p->children())
      if (child->isWidgetType()) actual.push_back(child->objectName().toStdString());
    EXPECT_EQ(actual, expected);
  }
  // Each member pointer must be non-null and point at the control of that name.
  for (auto [name, member] : Members()) {
    SCOPED_TRACE(name);
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->objectName().toStdString(), name);
  }
}

TEST_F(LayoutTest, LabelsAreFixedPlainTextAtTheTopLeft) {
  // Pictures show up among the labels and are skipped. Label11 alone is rich text and wraps, since
  // it carries the notice.
  for (QLabel* label : form_->findChildren<QLabel*>()) {
    if (qobject_cast<TImage*>(label)) continue;
    SCOPED_TRACE(label->objectName().toStdString());
    EXPECT_EQ(label->alignment(), Qt::AlignLeft | Qt::AlignTop);
    if (label == form_->Label11) {
      EXPECT_EQ(label->textFormat(), Qt::RichText);
      EXPECT_TRUE(label->wordWrap());
    } else {
      EXPECT_EQ(label->textFormat(), Qt::PlainText);
    }
  }
}

// Every character of three sample texts must exist in the window font.
TEST_F(LayoutTest, TheWindowFontShowsTheChineseTexts) {
  for (QWidget* w : {static_cast<QWidget*>(form_->Label7), static_cast<QWidget*>(form_->Label1),
                     static_cast<QWidget*>(form_->Button1)}) {
    SCOPED_TRACE(w->objectName().toStdString());
    const QFontMetrics metrics(w->font());
    for (QChar c : TextOf(w)) EXPECT_TRUE(metrics.inFont(c)) << QString(c).toStdString();
  }
}

TEST_F(LayoutTest, WindowProperties) {
  EXPECT_EQ(form_->objectName(), "Form1");
  // The caption and kApplicationTitle share the same five-character prefix, each has at least two
  // more characters, and they differ.
  const QString caption = form_->windowTitle();
  EXPECT_TRUE(caption.startsWith(QStringLiteral("弯钢计算-"))) << caption.toStdString();
  EXPECT_GT(caption.size(), 6);
  const QString title = QString::fromUtf8(kApplicationTitle);
  EXPECT_TRUE(title.startsWith(QStringLiteral("弯钢计算-")));
  EXPECT_GT(title.size(), 6);
  EXPECT_NE(caption, title);
  EXPECT_EQ(form_->pos(), QPoint(367, 202));
  EXPECT_EQ(form_->size(), QSize(500, 293));
  // The window background is painted in the button colour.
  EXPECT_EQ(form_->palette().color(QPalette::Window), form_->palette().color(QPalette::Button));
  EXPECT_TRUE(form_->autoFillBackground());
  ASSERT_FALSE(form_->windowIcon().isNull());
  EXPECT_TRUE(form_->windowIcon().availableSizes().contains(QSize(32, 32)));
}

// There are no size limits, and every control keeps its fixed geometry at both a smaller and a
// larger size.
TEST_F(LayoutTest, ResizingMovesNoControlAndShowsNoScrollBars) {
  EXPECT_EQ(form_->minimumSize(), QSize(0, 0));
  EXPECT_EQ(form_->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
  for (QSize size : {QSize(300, 150), QSize(900, 700)}) {
    SCOPED_TRACE(size.width());
    form_->resize(size);
    QApplication::processEvents();
    EXPECT_EQ(form_->size(), size);
    for (const TControlRow& row : kControls)
      EXPECT_EQ(form_->findChild<QWidget*>(QString::fromLatin1(row.name))->geometry(), row.geometry)
          << row.name;
    EXPECT_TRUE(form_->findChildren<QScrollArea*>().isEmpty());
    EXPECT_TRUE(form_->findChildren<QScrollBar*>().isEmpty());
  }
}

TEST_F(LayoutTest, StartsEmptyWithTheFocusOnCalculate) {
  EXPECT_EQ(QApplication::focusWidget(), form_->Button1);
  for (QLineEdit* edit : Fields()) {
    EXPECT_TRUE(edit->text().isEmpty()) << edit->objectName().toStdString();
    EXPECT_FALSE(edit->isReadOnly());
    EXPECT_EQ(edit->maxLength(), 32767);  // QLineEdit's default: no limit of ours
  }
  EXPECT_TRUE(form_->Label11->text().isEmpty());
}

// Focus starts on Button1 through the fixture. Eleven Tabs visit the ten entries and wrap back to
// Button1, and Backtab from there returns to xcedit. Moving through the fields opens no box.
TEST_F(LayoutTest, TabRunsThroughTheButtonsThenThePanelWithTheChordLast) {
  const std::vector<std::string> expected = {"Button2", "Button3",  "hcedit",  "bjedit",
                                             "ggedit",  "blhdedit", "xlledit", "hdedit",
                                             "jdedit",  "xcedit",   "Button1"};
  std::vector<std::string> visited;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    visited.push_back(QApplication::focusWidget()->objectName().toStdString());
  }
  EXPECT_EQ(visited, expected);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget(), form_->xcedit);
  EXPECT_TRUE(platform_->information.empty());
}

TEST_F(LayoutTest, HintsOnlyOnTheLinkPictures) {
  // Covers every descendant, not only direct children.
  for (QWidget* w : form_->findChildren<QWidget*>()) {
    SCOPED_TRACE(w->objectName().toStdString());
    if (w == form_->Image1)
      EXPECT_EQ(w->toolTip().toStdString(), "点击QQ咨询");
    else if (w == form_->Image2)
      EXPECT_EQ(w->toolTip().toStdString(), "点击进入Quarmo玻璃软件官网");
    else
      EXPECT_TRUE(w->toolTip().isEmpty());
  }
  EXPECT_TRUE(form_->toolTip().isEmpty());
}

TEST_F(LayoutTest, HandCursorOnButtonsAndLinksPicturesNeverTakeTheFocus) {
  for (QWidget* w : {static_cast<QWidget*>(form_->Button1), static_cast<QWidget*>(form_->Button2),
                     static_cast<QWidget*>(form_->Button3), static_cast<QWidget*>(form_->Image1),
                     static_cast<QWidget*>(form_->Image2)})
    EXPECT_EQ(w->cursor().shape(), Qt::PointingHandCursor) << w->objectName().toStdString();
  EXPECT_NE(form_->Image3->cursor().shape(), Qt::PointingHandCursor);
  // With no focus, a click on a picture cannot move the focus away from a field.
  for (TImage* image : {form_->Image1, form_->Image2, form_->Image3})
    EXPECT_EQ(image->focusPolicy(), Qt::NoFocus) << image->objectName().toStdString();
}

TEST_F(LayoutTest, PicturesAreShownStretchedOrAtTheirOwnSize) {
  struct TPictureRow {
    const char* name;
    TImage* image;
    QSize size;
    bool stretched;
  };
  // Image1 (45×50) and Image2 (33×34) are scaled into their 33×33 boxes. Image3 keeps its own
  // 32×32 size at the top left and has transparency.
  const TPictureRow rows[] = {
      {.name = "Image1 chat bitmap", .image = form_->Image1, .size = {45, 50}, .stretched = true},
      {.name = "Image2 web JPEG", .image = form_->Image2, .size = {33, 34}, .stretched = true},
      {.name = "Image3 glass-pane icon",
       .image = form_->Image3,
       .size = {32, 32},
       .stretched = false}};
  for (const TPictureRow& row : rows) {
    SCOPED_TRACE(row.name);
    const QPixmap pixmap = row.image->pixmap();
    ASSERT_FALSE(pixmap.isNull());
    EXPECT_EQ(pixmap.size(), row.size);
    EXPECT_EQ(row.image->hasScaledContents(), row.stretched);
  }
  EXPECT_EQ(form_->Image3->alignment(), Qt::AlignLeft | Qt::AlignTop);
  EXPECT_TRUE(form_->Image3->pixmap().hasAlphaChannel());
}

// The pictures are decoded when first painted: the window's own painting
// shows each of them, not an empty box.
TEST_F(LayoutTest, ThePaintedWindowShowsThePictures) {
  // Each picture's box in the grabbed window must hold at least two different pixel colours. The
  // loops stop at the first difference.
  const QImage window = form_->grab().toImage();
  for (TImage* image : {form_->Image1, form_->Image2, form_->Image3}) {
    SCOPED_TRACE(image->objectName().toStdString());
    const QImage box = window.copy(image->geometry());
    const QRgb first = box.pixel(0, 0);
    bool uniform = true;
    for (int y = 0; y < box.height() && uniform; ++y)
      for (int x = 0; x < box.width() && uniform; ++x) uniform = box.pixel(x, y) == first;
    EXPECT_FALSE(uniform);
  }
}

// The controls are made when the window is first shown, after it is asked to
// be mapped: its first paint already shows every one of them. A window not
// shown yet makes them when a field is asked for, and shows them with itself.
TEST(FormStartTest, TheFirstPaintShowsTheControls) {
  // This test has no fixture, so it makes its own guard against a modal dialog.
  TModalGuard guard;
  TForm1 form(std::make_unique<TFakePlatform>());
  struct TFirstPaint : QObject {
    TForm1* form = nullptr;
    int paints = 0;
    bool fieldsShown = false;
    // Returns false so the paint still happens; only the first paint is inspected.
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint && paints++ == 0)
        fieldsShown = form->hcedit != nullptr && form->hcedit->isVisible() &&
                      form->Label7->isVisible() && form->Button1->isVisible();
      return false;
    }
  } first;
  first.form = &form;
  form.installEventFilter(&first);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  // Waits up to 200 × 10 ms = 2 s for a first paint.
  for (int i = 0; i < 200 && first.paints == 0; ++i) QTest::qWait(10);
  ASSERT_GT(first.paints, 0);
  EXPECT_TRUE(first.fieldsShown);
}

TEST(FormStartTest, AFieldAskedForBeforeTheWindowIsShownKeepsItsText) {
  TModalGuard guard;
  TForm1 form(std::make_unique<TFakePlatform>());
  // Asking for a field before the window is shown creates the controls, as the check on xcedit
  // below shows.
  form.SetFieldText(TField::Chord, "800");
  EXPECT_EQ(form.FieldText(TField::Chord), "800");
  ASSERT_NE(form.xcedit, nullptr);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_EQ(form.xcedit->text(), "800");
  for (QWidget* w : form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
  EXPECT_TRUE(form.xcedit->isVisible());
  // Exactly eight edits, so showing the window did not build a second set.
  EXPECT_EQ(form.findChildren<QLineEdit*>().size(), 8);
}

}  // namespace
