/*
 * Shared set-up for the window tests: FormTest builds a TForm1 around a TFakePlatform, shows it
 * and waits until it is active, while a TModalGuard runs beside it. The window owns the platform
 * through the pointer it is given, and the test keeps only a raw pointer. Through it a test reads
 * the recorded boxes, questions, errors, opened links and fetch count, and sets the answer, the
 * throws, the notice body and the separator used on later calls. Fields() fixes the order in which
 * field texts are compared as lists.
 */
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/form1.h"
#include "app/form_platform.h"

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}

struct TBoxCall {
  QString text;
  QString title;
  friend bool operator==(const TBoxCall&, const TBoxCall&) = default;
  // Lets gtest print both strings when two box calls differ.
  friend void PrintTo(const TBoxCall& box, std::ostream* os) {
    *os << "{\"" << box.text.toStdString() << "\", \"" << box.title.toStdString() << "\"}";
  }
};

// Records what the window asks of the desktop; answers as told.
class TFakePlatform : public IFormPlatform {
 public:
  // Records the call before throwing, so a failed box still appears in information.
  void ShowInformation(const QString& text, const QString& title) override {
    information.push_back({text, title});
    if (informationThrows) throw std::runtime_error("information box failed");
  }
  bool AskYesNo(const QString& text, const QString& title) override {
    questions.push_back({text, title});
    return answer;
  }
  void ShowError(const QString& text) override { errors.push_back(text); }
  void OpenUrl(const QUrl& url) override { opened.push_back(url); }
  void ShowAboutQt(QWidget* owner) override { aboutQtOwners.push_back(owner); }
  std::optional<std::string> FetchNoticeBody() override {
    // Counted before any throw, so a throwing fetch still counts as one.
    ++fetches;
    if (fetchThrows) throw std::runtime_error("fetch failed");
    return noticeBody;
  }
  QString DecimalSeparator() const override { return decimalSeparator; }

  std::vector<TBoxCall> information;
  std::vector<TBoxCall> questions;
  std::vector<QString> errors;
  std::vector<QUrl> opened;
  std::vector<QWidget*> aboutQtOwners;
  int fetches = 0;
  bool answer = false;
  bool informationThrows = false;
  bool fetchThrows = false;
  std::optional<std::string> noticeBody;
  QString decimalSeparator = QStringLiteral(".");
};

// Fails the running test at once when a modal dialog opens, and closes it so
// that the test goes on instead of hanging.
class TModalGuard {
 public:
  // Polls every 10 ms. A timer only fires while events are processed, which a modal dialog's own
  // event loop does.
  TModalGuard() {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [] {
      if (QWidget* modal = QApplication::activeModalWidget()) {
        ADD_FAILURE() << "an unexpected modal dialog opened: \""
                      << modal->windowTitle().toStdString() << "\"";
        if (auto* dialog = qobject_cast<QDialog*>(modal))
          dialog->reject();
        else
          modal->close();
      }
    });
    timer_.start();
  }

 private:
  QTimer timer_;
};

// The window with a recording platform, shown and active, focus on Button1.
class FormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto platform = std::make_unique<TFakePlatform>();
    // The raw pointer is taken before the move, because the unique_ptr is empty afterwards.
    platform_ = platform.get();
    form_ = std::make_unique<TForm1>(std::move(platform));
    form_->show();
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
  }
  // platform_ dangles once the window is gone.
  void TearDown() override { form_.reset(); }

  // The eight fields in the order the Calculate command reads them.
  std::vector<QLineEdit*> Fields() const {
    return {form_->hcedit, form_->xcedit, form_->bjedit,  form_->ggedit,
            form_->jdedit, form_->hdedit, form_->xlledit, form_->blhdedit};
  }
  std::vector<std::string> FieldTexts() const {
    std::vector<std::string> texts;
    for (QLineEdit* edit : Fields()) texts.push_back(edit->text().toStdString());
    return texts;
  }

  // Declared before form_, so it is built first and destroyed last, guarding the window's whole
  // life.
  TModalGuard guard_;
  TFakePlatform* platform_ = nullptr;
  std::unique_ptr<TForm1> form_;
};
