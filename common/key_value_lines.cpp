#include "common/key_value_lines.h"

#include "common/text_util.h"

void ReadKeyValueLines(std::string_view text, std::size_t maxLine,
                       const std::function<void(const TKeyValueLine&)>& each) {
  int number = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    ++number;
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    // The limit is checked on the raw line, so a CR, a byte order mark and a comment count toward
    // it.
    if (line.size() > maxLine) {
      throw EKeyValueLine(number, "longer than " + std::to_string(maxLine) + " bytes");
    }
    if (number == 1 && line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) {
      line = line.substr(0, hash);
    }
    line = Trim(line);
    if (line.empty()) continue;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      throw EKeyValueLine(number, "'" + std::string(line) + "' is not name = value");
    }
    each({number, line, Trim(line.substr(0, eq)), Trim(line.substr(eq + 1))});
  }
}
