#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "calc/errors.h"
#include "cli/pane_calculation.h"

// The command-line options of bentcalc-cli and its subcommands: switches such
// as "--help", and options "--name VALUE" or "--name=VALUE".

// A command line that cannot be run: Message() says what is wrong, in one line.
class EUsageError : public Exception {
 public:
  using Exception::Exception;
};

// A value cannot be the next option: "--" followed by a letter.
bool LooksLikeOption(std::string_view arg);

// A switch (the whole argument, such as "--help" or "-h") and the flag it sets.
struct TSwitch {
  std::string_view arg;
  bool* flag;
};

// Where the value of the option called name (without "--") goes; null when
// there is no such option.
using TOptionSlot = std::function<std::optional<std::string>*(std::string_view name)>;

// Sets the flag of every switch in args and stores every option's value in its
// slot. Throws EUsageError, naming the argument: "unknown option '-x'",
// "unexpected argument 'x'", "unknown option '--name'", "option '--name' needs a
// value" (none follows, or the next argument looks like an option), "option
// '--name' given twice" (its slot holds a value already).
void ParseLongOptions(const std::vector<std::string>& args, std::span<const TSwitch> switches,
                      const TOptionSlot& slotOf);

// An option's name without its dashes, and where its value goes.
using TNamedSlot = std::pair<std::string_view, std::optional<std::string>*>;

// ParseLongOptions for a command on a curve: the six quantities by their
// field names (--arc … --radians) into curve, the named options into their
// slots. Returns which quantities were given (an empty value too); throws as
// ParseLongOptions does. firstQuantity, when given, gets the first argument
// that names a given quantity ("--chord"), for the messages that say what a
// profile cannot go with; "" when none was given.
std::array<bool, kFieldCount> ParseCurveOptions(const std::vector<std::string>& args,
                                                std::span<const TSwitch> switches,
                                                std::span<const TNamedSlot> options,
                                                TPaneTexts& curve,
                                                std::string* firstQuantity = nullptr);
