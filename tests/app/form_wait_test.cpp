// The Calculate command's wait for the notice: the window repaints and shows
// the busy cursor, input sent meanwhile is dropped, not delayed, and the
// command then solves and writes as usual.
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "app/notice_label.h"
#include "tests/app/form_fixture.h"

namespace {

// A notice fetch that blocks until the test releases it.
class TBlockingPlatform : public TFakePlatform {
 public:
  std::optional<std::string> FetchNoticeBody() override {
    entered = true;
    std::unique_lock lock(mutex_);
    released_.wait(lock, [this] { return open_; });
    return TFakePlatform::FetchNoticeBody();
  }
  void Release() {
    std::lock_guard lock(mutex_);
    open_ = true;
    released_.notify_all();
  }
  std::atomic<bool> entered = false;

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  bool open_ = false;
};

// The eight fields' texts in the order the command reads them.
std::vector<std::string> FieldTextsOf(const TForm1& form) {
  std::vector<std::string> texts;
  for (TField field : kReadOrder) texts.push_back(form.Field(field)->text().toStdString());
  return texts;
}

// Counts the paint events a widget receives.
class TPaintCounter : public QObject {
 public:
  explicit TPaintCounter(QWidget* w) { w->installEventFilter(this); }
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

class WaitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto platform = std::make_unique<TBlockingPlatform>();
    platform_ = platform.get();
    platform_->noticeBody = "notice";
    form_ = std::make_unique<TForm1>(std::move(platform));
    form_->show();
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
  }
  // Runs `during` once the fetch blocks, then `released` each tick until it
  // returns true, then lets the fetch go; the whole command runs from a
  // click on 计算. Never hangs: the fetch is released after 5 s whatever.
  void CalculateWhile(const std::function<void()>& during, const std::function<bool()>& released) {
    QTimer ticks;
    QElapsedTimer clock;
    clock.start();
    bool sent = false;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
      if (clock.elapsed() > 5000) {
        ADD_FAILURE() << "the wait never ended";
        platform_->Release();
        ticks.stop();
        return;
      }
      if (!platform_->entered) return;
      if (!sent) {
        sent = true;
        during();
        return;
      }
      if (released()) {
        platform_->Release();
        ticks.stop();
      }
    });
    ticks.start(10);
    QTest::mouseClick(form_->Button1, Qt::LeftButton);
    EXPECT_TRUE(sent);
  }

  TModalGuard guard_;
  TBlockingPlatform* platform_ = nullptr;
  std::unique_ptr<TForm1> form_;
};

TEST_F(WaitTest, InputDuringTheWaitIsDroppedAndTheResultsAreWritten) {
  form_->bjedit->setText(QStringLiteral("500"));
  form_->jdedit->setText(QStringLiteral("60"));
  QSignalSpy calculates(form_->Button1, &QPushButton::clicked);
  QSignalSpy clears(form_->Button2, &QPushButton::clicked);
  std::optional<Qt::CursorShape> busyCursor;
  CalculateWhile(
      [&] {
        if (const QCursor* cursor = QApplication::overrideCursor()) busyCursor = cursor->shape();
        QWindow* window = form_->windowHandle();
        // Clicks on 清除 and 计算, through the window as the desktop sends them
        // and straight to the buttons.
        QTest::mouseClick(window, Qt::LeftButton, {}, form_->Button2->geometry().center());
        QTest::mouseClick(form_->Button2, Qt::LeftButton);
        QTest::mouseClick(window, Qt::LeftButton, {}, form_->Button1->geometry().center());
        QTest::keyClick(form_->Button1, Qt::Key_Space);
        QTest::keyClick(form_->Button2, Qt::Key_Return);
        // Keys into a field, sent and posted.
        QTest::keyClick(form_->hcedit, Qt::Key_7);
        QCoreApplication::postEvent(
            form_->xcedit, new QKeyEvent(QEvent::KeyPress, Qt::Key_8, Qt::NoModifier, "8"));
        QCoreApplication::postEvent(
            form_->Button2, new QMouseEvent(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5),
                                            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(
            form_->Button2, new QMouseEvent(QEvent::MouseButtonRelease, QPointF(5, 5),
                                            QPointF(5, 5), Qt::LeftButton, {}, Qt::NoModifier));
      },
      [] { return true; });
  QApplication::processEvents();  // anything still queued would act now
  EXPECT_EQ(busyCursor, Qt::WaitCursor);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(clears.count(), 0);
  EXPECT_EQ(calculates.count(), 1);
  EXPECT_EQ(platform_->fetches, 1);
  EXPECT_EQ(FieldTextsOf(*form_),
            (std::vector<std::string>{"523.599", "500.000", "500.000", "66.987", "60.000", "1.0472",
                                      "0.000", ""}));
  EXPECT_EQ(form_->Label11->text(), NoticeLabelText("notice"));
  EXPECT_TRUE(platform_->questions.empty());
  EXPECT_TRUE(platform_->information.empty());
  EXPECT_TRUE(platform_->errors.empty());
}

TEST_F(WaitTest, TheWindowRepaintsWhileItWaits) {
  TPaintCounter counter(form_->Label7);
  int paintsBefore = -1;
  CalculateWhile(
      [&] {
        paintsBefore = counter.paints;
        form_->Label7->update();
      },
      [&] { return counter.paints > paintsBefore; });
  EXPECT_GT(counter.paints, paintsBefore);
}

// The title bar's close button during the wait is dropped like a click: the
// window stays and shows its results.
TEST_F(WaitTest, ACloseRequestDuringTheWaitIsDropped) {
  bool closed = true;
  CalculateWhile([&] { closed = form_->close(); }, [] { return true; });
  EXPECT_FALSE(closed);
  EXPECT_TRUE(form_->isVisible());
  EXPECT_EQ(form_->hcedit->text(), "0.000");  // too few given, written all the same
}

// A click from code while the command runs (the window takes no input) does
// not start a second command.
TEST_F(WaitTest, CalculateIsNeverEnteredTwice) {
  form_->bjedit->setText(QStringLiteral("500"));
  form_->jdedit->setText(QStringLiteral("60"));
  CalculateWhile([&] { form_->Button1->click(); }, [] { return true; });
  EXPECT_EQ(platform_->fetches, 1);
  EXPECT_EQ(form_->hcedit->text(), "523.599");
}

// A fetch that throws on its worker leaves the notice line and lets the
// command go on; the cursor is restored.
TEST_F(WaitTest, AThrowingFetchEndsTheWaitAndTheCommandGoesOn) {
  platform_->fetchThrows = true;
  form_->Label11->setText(QStringLiteral("old"));
  form_->bjedit->setText(QStringLiteral("500"));
  form_->jdedit->setText(QStringLiteral("60"));
  CalculateWhile([] {}, [] { return true; });
  EXPECT_EQ(form_->Label11->text(), "old");
  EXPECT_EQ(form_->hcedit->text(), "523.599");
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(platform_->errors.empty());
}

}  // namespace
