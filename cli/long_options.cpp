/*
 * Parses command-line arguments into switch flags and option slots, then specialises that for
 * commands on a curve. ParseLongOptions walks the arguments once, left to right. A switch must
 * match a whole argument; any other argument must start with "--" and name a slot that the
 * caller's lookup supplies. ParseCurveOptions supplies a lookup serving the geometric fields by
 * name and the caller's named options, then copies the given field values into the pane's texts.
 */
#include "cli/long_options.h"

#include "calc/fields.h"
#include "common/text_util.h"

bool LooksLikeOption(std::string_view arg) {
  // "--5" and "-5" can still be values, while "--chord" cannot.
  return arg.size() > 2 && arg.starts_with("--") && IsAsciiLetter(arg[2]);
}

void ParseLongOptions(const std::vector<std::string>& args, std::span<const TSwitch> switches,
                      const TOptionSlot& slotOf) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    bool isSwitch = false;
    for (const TSwitch& s : switches) {
      // Every switch is compared, and a repeated switch just sets its flag again, unlike a
      // repeated option.
      if (arg == s.arg) {
        *s.flag = true;
        isSwitch = true;
      }
    }
    if (isSwitch) continue;
    if (!arg.starts_with("--")) {
      throw EUsageError{arg.starts_with("-") ? "unknown option '" + arg + "'"
                                             : "unexpected argument '" + arg + "'"};
    }
    const std::size_t equals = arg.find('=');
    // For "--arc=5", '=' is at index 5, so the name is the 5 − 2 = 3 characters after the dashes,
    // "arc". Without '=', npos takes the rest.
    const std::string name = arg.substr(2, equals == std::string::npos ? equals : equals - 2);
    std::optional<std::string>* slot = slotOf(name);
    if (slot == nullptr) throw EUsageError{"unknown option '--" + name + "'"};
    std::optional<std::string> value;
    if (equals != std::string::npos) {
      // An empty value still counts as given: "--arc=" stores "".
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size() && !LooksLikeOption(args[i + 1])) {
      // The next argument is consumed even when it starts with one dash, so a negative number can
      // follow an option.
      value = args[++i];
    } else {
      throw EUsageError{"option '--" + name + "' needs a value"};
    }
    // The value is read first, so "--arc 1 --arc 2" fails at the second "--arc".
    if (slot->has_value()) throw EUsageError{"option '--" + name + "' given twice"};
    *slot = std::move(value);
  }
}

std::array<bool, kFieldCount> ParseCurveOptions(const std::vector<std::string>& args,
                                                std::span<const TSwitch> switches,
                                                std::span<const TNamedSlot> options,
                                                TPaneTexts& curve, std::string* firstQuantity) {
  // The curve's quantities only: the cutting fields are not a curve's.
  std::array<std::optional<std::string>, kFieldCount> given;
  // Only Geometric fields answer by their name; any other name goes to the caller's options, and
  // otherwise it is unknown.
  ParseLongOptions(args, switches, [&](std::string_view name) -> std::optional<std::string>* {
    for (const TFieldInfo& info : kFields) {
      if (info.kind == TFieldKind::Geometric && name == info.name) {
        return &given[FieldIndex(info.field)];
      }
    }
    for (const auto& [option, slot] : options) {
      if (name == option) return slot;
    }
    return nullptr;
  });
  std::array<bool, kFieldCount> named{};
  for (std::size_t i = 0; i < kFieldCount; ++i) {
    named[i] = given[i].has_value();
    if (given[i]) curve[i] = *given[i];
  }
  if (firstQuantity) {
    firstQuantity->clear();
    // The arguments are scanned again in order and compared with "--" plus each given quantity's
    // name, so the earliest such argument wins.
    for (const std::string& arg : args) {
      for (const TFieldInfo& info : kFields) {
        if (firstQuantity->empty() && info.kind == TFieldKind::Geometric &&
            named[FieldIndex(info.field)] && arg == "--" + std::string(info.name)) {
          *firstQuantity = arg;
        }
      }
    }
  }
  return named;
}
