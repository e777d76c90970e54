#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "calc/calculate.h"

// A window stand-in for the Calculate command: the eight field texts in a map
// (absent means empty) and every dialog, fetch, clear and field write recorded
// in order as one line of text each:
//   "information <title>: <text>", "question <title>: <text>", "fetch",
//   "clear", "set <field>=<text>".
// The question is answered with answerYes. Reads are logged apart, in reads.
class TRecordingHost : public ICalcHost {
 public:
  std::map<TField, std::string> fields;
  std::string separator = ".";
  bool answerYes = false;
  // Runs inside FetchNotice, e.g. to leave floating-point state behind.
  std::function<void()> onFetch;

  std::vector<std::string> events;
  mutable std::vector<TField> reads;

  std::string FieldText(TField field) const override {
    reads.push_back(field);
    const auto it = fields.find(field);
    return it == fields.end() ? std::string() : it->second;
  }

  void SetFieldText(TField field, const std::string& text) override {
    fields[field] = text;
    events.push_back("set " + std::string(FieldInfo(field).control) + "=" + text);
  }

  std::string DecimalSeparator() const override { return separator; }

  void FetchNotice() override {
    events.push_back("fetch");
    if (onFetch) onFetch();
  }

  // As the window's Clear: empties seven fields, leaves the thickness alone.
  void PerformClear() override {
    events.push_back("clear");
    for (TField field : {TField::Arc, TField::Chord, TField::Radius, TField::Height,
                         TField::Degrees, TField::Radians, TField::Cut}) {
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
  std::string Text(TField field) const {
    const auto it = fields.find(field);
    return it == fields.end() ? std::string() : it->second;
  }
};
