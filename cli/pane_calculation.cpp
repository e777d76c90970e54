/*
 * Runs the window's Calculate command with no window. A recording host stands in for the screen:
 * it holds the field texts the calculation reads and writes, and it collects every message the
 * calculation would show. CalculatePane maps the outcome to a pane status through kPaneStatuses,
 * and it turns the calculation's own exceptions into the Error status with the text the error
 * display would show.
 */
#include "cli/pane_calculation.h"

#include <vector>

#include "calc/errors.h"
#include "common/text_shorten.h"

namespace {

// A window without a screen: the fields are texts, the dialogs are recorded,
// the question is answered with No.
class TRecordingHost final : public ICalcHost {
 public:
  explicit TRecordingHost(const TPaneTexts& given) : texts_(given) {}

  // The calculation reads and writes texts_, which begins as a copy of the given texts.
  std::string FieldText(TField field) const override { return At(texts_, field); }
  void SetFieldText(TField field, const std::string& text) override { At(texts_, field) = text; }
  std::string DecimalSeparator() const override { return "."; }
  void FetchNotice() override {}
  // Never reached: the question that leads to Clear is answered with No.
  void PerformClear() override {}
  void ShowInformation(const std::string& text, const std::string&) override {
    messages_.push_back(text);
  }
  bool AskYesNo(const std::string& text, const std::string&) override {
    messages_.push_back(text);
    // Answering No means the clear the question leads to is never performed; the question's text
    // becomes part of the message.
    return false;
  }

  const TPaneTexts& Texts() const { return texts_; }
  // The messages, in the order they were shown, joined by newlines with none at the end.
  std::string Messages() const {
    std::string joined;
    for (const std::string& m : messages_) {
      if (!joined.empty()) joined += '\n';
      joined += m;
    }
    return joined;
  }

 private:
  TPaneTexts texts_;
  std::vector<std::string> messages_;
};

TPaneStatus StatusOf(TCalcOutcome outcome) {
  // Error's entry has no outcome, so no outcome matches it; every other outcome finds its own
  // entry.
  for (const TPaneStatusInfo& info : kPaneStatuses)
    if (info.outcome == outcome) return info.status;
  return TPaneStatus::Error;  // unreachable: every outcome has its status
}

}  // namespace

std::string Quoted(const std::string& text, std::size_t maxCharacters) {
  return ShortenedText(text, maxCharacters);
}

TPaneResult CalculatePane(const TPaneTexts& given, std::size_t maxQuoted) {
  TRecordingHost host(given);
  TPaneResult result;
  try {
    result.status = StatusOf(Calculate(host, result.records));
    result.message = host.Messages();
  } catch (const EConvertError& e) {
    result.status = TPaneStatus::Error;
    // If quoting shortened the text (its byte length differs), the message is rebuilt around the
    // shortened quote; otherwise the error's own message stands.
    const std::string quoted = Quoted(e.Text(), maxQuoted);
    result.message = ErrorDisplayText(
        quoted.size() == e.Text().size() ? e.Message() : EConvertError::NotANumberMessage(quoted));
  } catch (const Exception& e) {
    result.status = TPaneStatus::Error;
    result.message = ErrorDisplayText(e.Message());
  }
  // The texts are taken after a failure too, so they keep whatever was written before it.
  result.texts = host.Texts();
  // Whatever the calculation wrote to the thickness, the result shows the given text.
  At(result.texts, TField::Thickness) = At(given, TField::Thickness);
  return result;
}
