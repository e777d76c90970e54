#include "app/form1.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <exception>
#include <string_view>
#include <utility>

#include "app/about_dialog.h"
#include "app/app_titles.h"
#include "app/desktop_platform.h"
#include "app/input_blocking_wait.h"
#include "app/key_filter.h"
#include "app/notice_label.h"
#include "app/panel.h"
#include "app/picture_box.h"
#include "app/screen_placement.h"
#include "app/sheet_dialog.h"
#include "app/sheet_dialog_platform.h"
#include "app/support_links.h"
#include "app/support_settings.h"
#include "calc/errors.h"
#include "calc/messages.h"
#include "drawing/pdf/platform_fonts.h"

namespace {

constexpr const char kWindowFontFamily[] = "MS Sans Serif";

// "MS Sans Serif" is a Windows font without Chinese; a family that shows the
// Chinese texts stands in for it where it is missing, and for the characters it
// lacks (on Windows the system's Chinese fonts first).
void InstallFontSubstitutes() {
  UsePlatformFonts();
  if (QFont::substitutes(kWindowFontFamily).isEmpty())
    QFont::insertSubstitutions(
        kWindowFontFamily, {
#ifdef _WIN32
                               "Microsoft YaHei", "SimSun",
#endif
                               "WenQuanYi Micro Hei", "Noto Sans CJK SC", "Droid Sans Fallback"});
}

// The window's family as installed: where "MS Sans Serif" is missing, its
// first installed stand-in. The glyphs are the stand-in's either way, but for
// a missing family Qt sorts every font for fallbacks (fontconfig's FcFontSort)
// at each of the window's sizes before its first paint.
QString InstalledWindowFamily() {
  const QString family = QString::fromLatin1(kWindowFontFamily);
  const QStringList installed = QFontDatabase::families();
  if (installed.contains(family, Qt::CaseInsensitive)) return family;
  for (const QString& standIn : QFont::substitutes(family))
    if (installed.contains(standIn, Qt::CaseInsensitive)) return standIn;
  return family;
}

template <class W>
W* NewControl(QWidget* parent, std::string_view name, QRect geometry) {
  auto* w = new W(parent);
  w->setObjectName(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
  w->setGeometry(geometry);
  return w;
}

// A fixed-size label, its text plain and at the top left, as the window draws
// its captions.
QLabel* NewLabel(QWidget* parent, std::string_view name, QRect geometry, std::string_view text) {
  auto* label = NewControl<QLabel>(parent, name, geometry);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  return label;
}

QLineEdit* NewEdit(QWidget* parent, TField field, QRect geometry) {
  auto* edit = NewControl<QLineEdit>(parent, FieldInfo(field).control, geometry);
  // Dropped text would enter without the key filter, like no typed text can.
  edit->setAcceptDrops(false);
  return edit;
}

QPushButton* NewButton(QWidget* parent, const char* name, QRect geometry, const char* text) {
  auto* button = NewControl<QPushButton>(parent, name, geometry);
  button->setText(QString::fromUtf8(text));
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

TImage* NewImage(QWidget* parent, const char* name, QRect geometry, const char* picture,
                 bool stretch) {
  auto* image = NewControl<TImage>(parent, name, geometry);
  image->SetPicture(QString::fromLatin1(picture), stretch);
  return image;
}

void SetFont(QWidget* w, int pointSize, bool bold) {
  QFont font = w->font();
  font.setPointSize(pointSize);
  font.setBold(bold);
  w->setFont(font);
}

void SetTextColour(QWidget* w, const QColor& colour) {
  QPalette palette = w->palette();
  palette.setColor(QPalette::WindowText, colour);
  w->setPalette(palette);
}

// Enter, Return and the keypad's Enter click the focused button, as Space
// does; a key held down clicks once.
class TEnterClicksButton : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    if (!key->isAutoRepeat()) static_cast<QPushButton*>(watched)->click();
    return true;
  }
};

// How long a window that has no frame yet is watched for the one its window
// manager adds: 20 times 50 ms.
constexpr std::chrono::milliseconds kFramePollInterval{50};
constexpr int kFramePolls = 20;

const QColor kRed(0xFF, 0x00, 0x00);
const QColor kNavy(0x00, 0x00, 0x80);

}  // namespace

TForm1::TForm1(std::unique_ptr<IFormPlatform> platform) : platform_(std::move(platform)) {
  if (!platform_) platform_ = std::make_unique<TDesktopPlatform>(this);
  InstallFontSubstitutes();
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QString::fromUtf8(kWindowCaption));
  // The application's icon is the same picture, decoded once.
  const QIcon applicationIcon = QApplication::windowIcon();
  setWindowIcon(applicationIcon.isNull() ? PictureIcon(QString::fromLatin1(kGlassPanePicture))
                                         : applicationIcon);
  QFont font(QString::fromLatin1(kWindowFontFamily));
  font.setPointSize(8);
  setFont(font);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, palette.color(QPalette::Button));
  setPalette(palette);
  setAutoFillBackground(true);
  move(367, 202);
  resize(500, 293);

  ConnectSheetDialog();
  ConnectAboutDialog();
  decimalSeparator_ = platform_->DecimalSeparator();
}

TForm1::~TForm1() = default;

void TForm1::setVisible(bool visible) {
  QWidget::setVisible(visible);
  // The fields lay out their text when they are made, which reads the fonts,
  // and every control costs its share: made once the window has been asked
  // to be mapped, they are there for its first paint all the same.
  if (visible) CreateControls();
}

void TForm1::CreateControls() {
  if (controlsMade_) return;
  controlsMade_ = true;
  QFont windowFont = font();
  windowFont.setFamilies({InstalledWindowFamily()});
  setFont(windowFont);
  Label7 = NewLabel(this, "Label7", {32, 192, 425, 17},
                    "输入任意两项，计算其他项。注：圆心角角度和弧度不能同时输入。");
  SetTextColour(Label7, kRed);
  Label8 = NewLabel(this, "Label8", {130, 12, 247, 28}, "Quarmo玻璃软件--弯钢计算器");
  SetFont(Label8, 12, true);
  SetTextColour(Label8, kNavy);
  Image1 = NewImage(this, "Image1", {464, 256, 33, 33}, ":/pictures/chat_bubble.bmp", true);
  Image1->setToolTip(QStringLiteral("点击QQ咨询"));
  Image1->setCursor(Qt::PointingHandCursor);
  Label11 = NewControl<QLabel>(this, "Label11", {0, 272, 433, 17});
  Label11->setTextFormat(Qt::RichText);
  Label11->setTextInteractionFlags(Qt::NoTextInteraction);
  Label11->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Label11->setWordWrap(true);
  Image2 = NewImage(this, "Image2", {429, 256, 33, 33}, ":/pictures/globe.jpg", true);
  Image2->setToolTip(QStringLiteral("点击进入Quarmo玻璃软件官网"));
  Image2->setCursor(Qt::PointingHandCursor);
  Label13 = NewLabel(this, "Label13", {400, 34, 65, 13}, "单位：mm");
  Image3 = NewImage(this, "Image3", {96, 8, 33, 33}, kGlassPanePicture, false);
  Button1 = NewButton(this, "Button1", {72, 224, 75, 25}, "计算");
  Button2 = NewButton(this, "Button2", {192, 224, 75, 25}, "清除");
  Button3 = NewButton(this, "Button3", {312, 224, 75, 25}, "关闭");
  Panel1 = NewControl<TPanel>(this, "Panel1", {32, 48, 433, 129});

  Label1 = NewLabel(Panel1, "Label1", {32, 8, 33, 21}, FieldInfo(TField::Arc).caption);
  Label2 = NewLabel(Panel1, "Label2", {104, 8, 33, 21}, FieldInfo(TField::Chord).caption);
  Label3 = NewLabel(Panel1, "Label3", {176, 8, 33, 21}, FieldInfo(TField::Radius).caption);
  Label4 = NewLabel(Panel1, "Label4", {248, 8, 33, 21}, FieldInfo(TField::Height).caption);
  Label10 = NewLabel(Panel1, "Label10", {320, 8, 73, 21}, FieldInfo(TField::Thickness).caption);
  Label12 = NewLabel(Panel1, "Label12", {333, 48, 20, 24}, "↓");
  SetFont(Label12, 14, false);
  Label9 = NewLabel(Panel1, "Label9", {320, 75, 57, 21}, FieldInfo(TField::Cut).caption);
  Label6 = NewLabel(Panel1, "Label6", {204, 73, 91, 21}, FieldInfo(TField::Radians).caption);
  Label5 = NewLabel(Panel1, "Label5", {111, 72, 89, 21}, FieldInfo(TField::Degrees).caption);
  for (QLabel* caption : {Label1, Label2, Label3, Label4, Label10, Label9, Label6, Label5})
    SetFont(caption, 10, true);
  auto newEdit = [this](TField field, QRect geometry) {
    return fields_[FieldIndex(field)] = NewEdit(Panel1, field, geometry);
  };
  hcedit = newEdit(TField::Arc, {32, 32, 73, 21});
  bjedit = newEdit(TField::Radius, {178, 32, 71, 21});
  ggedit = newEdit(TField::Height, {248, 32, 73, 21});
  blhdedit = newEdit(TField::Thickness, {320, 32, 73, 21});
  xlledit = newEdit(TField::Cut, {320, 96, 73, 21});
  hdedit = newEdit(TField::Radians, {200, 95, 95, 21});
  jdedit = newEdit(TField::Degrees, {110, 95, 89, 21});
  xcedit = newEdit(TField::Chord, {104, 32, 73, 21});

  QWidget* const tabOrder[] = {Button1,  Button2, Button3, hcedit, bjedit, ggedit,
                               blhdedit, xlledit, hdedit,  jdedit, xcedit};
  for (std::size_t i = 1; i < std::size(tabOrder); ++i) setTabOrder(tabOrder[i - 1], tabOrder[i]);
  BindEvents();
  Button1->setFocus();
  // Made after the window was shown, they are shown with it.
  if (isVisible())
    for (QWidget* control : {static_cast<QWidget*>(Label7), static_cast<QWidget*>(Label8),
                             static_cast<QWidget*>(Image1), static_cast<QWidget*>(Label11),
                             static_cast<QWidget*>(Image2), static_cast<QWidget*>(Label13),
                             static_cast<QWidget*>(Image3), static_cast<QWidget*>(Button1),
                             static_cast<QWidget*>(Button2), static_cast<QWidget*>(Button3),
                             static_cast<QWidget*>(Panel1)})
      control->show();
}

void TForm1::BindEvents() {
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(Button1); });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(Button2); });
  connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(Button3); });
  connect(Image1, &TImage::clicked, this, [this] { Image1Click(Image1); });
  connect(Image2, &TImage::clicked, this, [this] { Image2Click(Image2); });

  // The fields' change events and the form's create event do nothing.
  keyFilter_ = new TKeyFilter(
      [this](QObject*, char32_t& key) {
        try {
          FilterFieldKey(key);
        } catch (...) {
          key = 0;  // nothing may escape into the event loop
        }
      },
      this);
  for (QLineEdit* edit : fields_) edit->installEventFilter(keyFilter_);
  auto* enterClicks = new TEnterClicksButton(this);
  for (QPushButton* button : {Button1, Button2, Button3}) button->installEventFilter(enterClicks);
  // Any edit of a geometric field, the Calculate command's own writes
  // included, makes the kept curve stale until that command succeeds.
  for (const TFieldInfo& info : kFields)
    if (info.kind == TFieldKind::Geometric)
      connect(fields_[FieldIndex(info.field)], &QLineEdit::textChanged, this,
              [this] { solvedStale_ = true; });
}

QLineEdit* TForm1::Field(TField field) const {
  // A window not shown yet makes its controls when a field is first asked for.
  if (!controlsMade_) const_cast<TForm1*>(this)->CreateControls();
  return fields_[FieldIndex(field)];
}

void TForm1::FilterFieldKey(char32_t& key) {
  if (IsAcceptedFieldChar(key)) return;
  platform_->ShowInformation(QString::fromUtf8(msg::kEnterDigits),
                             QString::fromUtf8(msg::kInputErrorTitle));
  key = 0;
}

void TForm1::Button3Click(QObject*) {
  // Posted, as a quit request: the loop ends after this handler has returned.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

void TForm1::Button2Click(QObject*) {
  for (TField field : kReadOrder)
    if (field != TField::Thickness && !Field(field)->text().isEmpty()) Field(field)->clear();
}

void TForm1::Button1Click(QObject*) {
  if (calculating_) return;
  calculating_ = true;
  const auto done = qScopeGuard([this] { calculating_ = false; });
  std::string error;
  try {
    TCalcRecords records;
    if (Calculate(*this, records) == TCalcOutcome::Solved) {
      solved_ = records;
      solvedStale_ = false;
      if (sheetDialog_) sheetDialog_->SetCurve(records);
    }
    return;
  } catch (const Exception& e) {
    error = e.Message();
  } catch (const std::exception& e) {
    error = e.what();
  } catch (...) {
    return;
  }
  try {
    platform_->ShowError(QString::fromStdString(ErrorDisplayText(error)));
  } catch (...) {
    // The error display itself failed (out of memory): nothing more to show.
  }
}

void TForm1::ConnectSheetDialog() {
  auto* f2 = new QShortcut(QKeySequence(Qt::Key_F2), this);
  f2->setContext(Qt::WindowShortcut);
  connect(f2, &QShortcut::activated, this, &TForm1::OpenSheetDialog);
  // Reaches the window from its free area only: the fields keep their own menu.
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("SheetMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(QString::fromUtf8("加工单与样板… (F2)"), this, &TForm1::OpenSheetDialog);
    menu->popup(mapToGlobal(at));
  });
}

void TForm1::OpenSheetDialog() {
  try {
    if (!solved_ || solvedStale_) {
      platform_->ShowInformation(QString::fromUtf8(kCalculateFirst),
                                 QString::fromUtf8(msg::kQuestionTitle));
      return;
    }
    if (!sheetDialog_) {
      if (!sheetPlatform_) sheetPlatform_ = std::make_unique<TDesktopSheetPlatform>();
      sheetDialog_ = new TSheetDialog(*sheetPlatform_, this);
      sheetDialog_->SetCurve(*solved_);
    }
    sheetDialog_->show();
    sheetDialog_->raise();
    sheetDialog_->activateWindow();
  } catch (...) {
    // Nothing may escape into the event loop; the dialog stays as it was.
  }
}

void TForm1::ConnectAboutDialog() {
  auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
  f1->setContext(Qt::WindowShortcut);
  connect(f1, &QShortcut::activated, this, &TForm1::OpenAboutDialog);
}

void TForm1::OpenAboutDialog() {
  try {
    if (!aboutDialog_) {
      aboutDialog_ = new TAboutDialog(*platform_, this);
      aboutDialog_->setAttribute(Qt::WA_DeleteOnClose);
    }
    aboutDialog_->show();
    aboutDialog_->raise();
    aboutDialog_->activateWindow();
  } catch (...) {
    // Nothing may escape into the event loop.
  }
}

TAboutDialog* TForm1::AboutDialog() const {
  return aboutDialog_;
}

void TForm1::SetSheetDialogPlatform(std::unique_ptr<ISheetDialogPlatform> platform) {
  sheetPlatform_ = std::move(platform);
}

TSheetDialog* TForm1::SheetDialog() const {
  return sheetDialog_;
}

void TForm1::Image1Click(QObject*) {
  platform_->OpenUrl(ChatLink(SupportQQNumber, SupportSiteName));
}

void TForm1::Image2Click(QObject*) {
  platform_->OpenUrl(WebSiteLink(WebSiteAddress));
}

std::string TForm1::FieldText(TField field) const {
  return Field(field)->text().toStdString();
}

void TForm1::SetFieldText(TField field, const std::string& text) {
  Field(field)->setText(QString::fromStdString(text));
}

std::string TForm1::DecimalSeparator() const {
  return decimalSeparator_.toStdString();
}

void TForm1::FetchNotice() {
  try {
    std::optional<std::string> body;
    RunWithoutInput(*this, [this, &body] { body = platform_->FetchNoticeBody(); });
    if (body) {
      CreateControls();
      Label11->setText(NoticeLabelText(*body));
    }
  } catch (...) {
    // Best effort: a failed fetch leaves the notice line as it was.
  }
}

void TForm1::PerformClear() {
  CreateControls();
  Button2->click();
}

void TForm1::ShowInformation(const std::string& text, const std::string& title) {
  platform_->ShowInformation(QString::fromStdString(text), QString::fromStdString(title));
}

bool TForm1::AskYesNo(const std::string& text, const std::string& title) {
  return platform_->AskYesNo(QString::fromStdString(text), QString::fromStdString(title));
}

void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (placed_) return;
  placed_ = true;
  KeepOnScreen();
  // Where the window manager frames the window only once it is mapped (X11),
  // the frame's size is known a moment later: the window is placed again
  // then, once.
  QWindow* window = windowHandle();
  if (window == nullptr || !window->frameMargins().isNull()) return;
  auto* poll = new QTimer(this);
  poll->setInterval(kFramePollInterval);
  connect(poll, &QTimer::timeout, this, [this, poll, window, polls = 0]() mutable {
    const bool framed = !window->frameMargins().isNull();
    if (framed) KeepOnScreen();
    if (framed || ++polls >= kFramePolls) {
      poll->stop();
      poll->deleteLater();
    }
  });
  poll->start();
}

void TForm1::KeepOnScreen() {
  QWindow* window = windowHandle();
  const QScreen* screen = this->screen();
  if (window == nullptr || screen == nullptr) return;
  // The window's own frame, as the platform reports it now; the widget's copy
  // may lag behind the window manager.
  const QRect frame = window->frameGeometry();
  const QPoint place = FramePositionOnScreen(frame, screen->availableGeometry());
  if (place == frame.topLeft()) return;
  // Before the native window is shown, the widget's position is the one it
  // takes, and the native window is told that it is the frame's (as for the
  // first position) so that a window manager framing it later keeps it.
  if (!window->isVisible()) move(place);
  window->setFramePosition(place);
}

void TForm1::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LocaleChange) decimalSeparator_ = platform_->DecimalSeparator();
  QWidget::changeEvent(event);
}
