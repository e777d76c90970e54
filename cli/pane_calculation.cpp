#include "pane_calculation.h"

#include <vector>

#include "errors.h"

const std::array<TQuantityName, kQuantityCount> kQuantities = {{
    {TQuantity::Arc, "arc", "弧长", TEditField::hcedit},
    {TQuantity::Chord, "chord", "弦长", TEditField::xcedit},
    {TQuantity::Radius, "radius", "半径", TEditField::bjedit},
    {TQuantity::Height, "height", "拱高", TEditField::ggedit},
    {TQuantity::Degrees, "degrees", "圆心角角度", TEditField::jdedit},
    {TQuantity::Radians, "radians", "圆心角弧度", TEditField::hdedit},
    {TQuantity::Cut, "cut", "下料量", TEditField::xlledit},
    {TQuantity::Thickness, "thickness", "玻璃厚度", TEditField::blhdedit},
}};

namespace {

TQuantity QuantityOf(TEditField field) {
  for (const TQuantityName& name : kQuantities) {
    if (name.field == field) return name.quantity;
  }
  return TQuantity::Arc;  // unreachable: every field has its quantity
}

// A window without a screen: the fields are texts, the dialogs are recorded,
// the question is answered with No.
class RecordingHost final : public ICalcHost {
 public:
  explicit RecordingHost(const TPaneTexts& given) : texts_(given) {}

  std::string FieldText(TEditField field) const override { return At(texts_, QuantityOf(field)); }
  void SetFieldText(TEditField field, const std::string& text) override {
    At(texts_, QuantityOf(field)) = text;
  }
  std::string DecimalSeparator() const override { return "."; }
  void FetchNotice() override {}
  // Never reached: the question that leads to Clear is answered with No.
  void PerformClear() override {}
  void ShowInformation(const std::string& text, const std::string&) override {
    messages_.push_back(text);
  }
  bool AskYesNo(const std::string& text, const std::string&) override {
    messages_.push_back(text);
    asked_ = true;
    return false;
  }

  const TPaneTexts& Texts() const { return texts_; }
  bool Asked() const { return asked_; }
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
  bool asked_ = false;
};

TPaneStatus StatusOf(TCalcOutcome outcome) {
  switch (outcome) {
    case TCalcOutcome::Solved:
      return TPaneStatus::Solved;
    case TCalcOutcome::NotSolvable:
      return TPaneStatus::NotSolvable;
    case TCalcOutcome::TooMany:
      return TPaneStatus::TooMany;
    case TCalcOutcome::NoAngle:
      return TPaneStatus::NoAngle;
  }
  return TPaneStatus::Error;
}

}  // namespace

TPaneResult CalculatePane(const TPaneTexts& given) {
  RecordingHost host(given);
  TPaneResult result;
  try {
    result.status = StatusOf(Calculate(host, result.records));
    result.message = host.Messages();
  } catch (const EAbort&) {
    // Calculate turns its silent aborts into outcomes; should one escape all
    // the same, what was asked or shown tells which it was.
    result.status = host.Asked() ? TPaneStatus::TooMany : TPaneStatus::NoAngle;
    result.message = host.Messages();
  } catch (const Exception& e) {
    result.status = TPaneStatus::Error;
    result.message = ErrorDisplayText(e.Message());
  }
  result.texts = host.Texts();
  At(result.texts, TQuantity::Thickness) = At(given, TQuantity::Thickness);
  return result;
}

std::string_view StatusName(TPaneStatus status) {
  switch (status) {
    case TPaneStatus::Solved:
      return "solved";
    case TPaneStatus::NotSolvable:
      return "not-solvable";
    case TPaneStatus::TooMany:
      return "too-many";
    case TPaneStatus::NoAngle:
      return "no-angle";
    case TPaneStatus::Error:
      break;
  }
  return "error";
}

int ExitStatus(TPaneStatus status) {
  switch (status) {
    case TPaneStatus::Solved:
      return 0;
    case TPaneStatus::NotSolvable:
      return 1;
    case TPaneStatus::TooMany:
      return 2;
    case TPaneStatus::NoAngle:
      return 3;
    case TPaneStatus::Error:
      break;
  }
  return 4;
}
