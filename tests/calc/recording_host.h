#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "calculate.h"

inline const char* FieldName(TEditField field) {
  switch (field) {
    case TEditField::hcedit:
      return "hcedit";
    case TEditField::xcedit:
      return "xcedit";
    case TEditField::bjedit:
      return "bjedit";
    case TEditField::ggedit:
      return "ggedit";
    case TEditField::jdedit:
      return "jdedit";
    case TEditField::hdedit:
      return "hdedit";
    case TEditField::blhdedit:
      return "blhdedit";
    case TEditField::xlledit:
      return "xlledit";
  }
  return "?";
}

// A window stand-in for the Calculate command: the eight field texts in a map
// (absent means empty) and every dialog, fetch, clear and field write recorded
// in order as one line of text each:
//   "information <title>: <text>", "question <title>: <text>", "fetch",
//   "clear", "set <field>=<text>".
// The question is answered with answerYes. Reads are logged apart, in reads.
class TRecordingHost : public ICalcHost {
 public:
  std::map<TEditField, std::string> fields;
  std::string separator = ".";
  bool answerYes = false;
  // Runs inside FetchNotice, e.g. to leave floating-point state behind.
  std::function<void()> onFetch;

  std::vector<std::string> events;
  mutable std::vector<TEditField> reads;

  std::string FieldText(TEditField field) const override {
    reads.push_back(field);
    const auto it = fields.find(field);
    return it == fields.end() ? std::string() : it->second;
  }

  void SetFieldText(TEditField field, const std::string& text) override {
    fields[field] = text;
    events.push_back(std::string("set ") + FieldName(field) + "=" + text);
  }

  std::string DecimalSeparator() const override { return separator; }

  void FetchNotice() override {
    events.push_back("fetch");
    if (onFetch) onFetch();
  }

  // As the window's Clear: empties seven fields, leaves the thickness alone.
  void PerformClear() override {
    events.push_back("clear");
    for (TEditField field :
         {TEditField::hcedit, TEditField::xcedit, TEditField::bjedit, TEditField::ggedit,
          TEditField::jdedit, TEditField::hdedit, TEditField::xlledit}) {
      fields[field].clear();
    }
  }

  void ShowInformation(const std::string& text, const std::string& title) override {
    events.push_back("information " + title + ": " + text);
  }

  bool AskYesNo(const std::string& text, const std::string& title) override {
    events.push_back("question " + title + ": " + text);
    return answerYes;
  }

  // The field's current text ("" when never set).
  std::string Text(TEditField field) const {
    const auto it = fields.find(field);
    return it == fields.end() ? std::string() : it->second;
  }
};
