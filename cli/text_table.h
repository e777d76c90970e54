#pragma once

// Aligned text columns for the reports on a terminal.

#include <string>
#include <string_view>
#include <vector>

// Columns on a terminal: two for the wide East Asian characters, one for
// every other character.
std::size_t DisplayWidth(std::string_view text);

// Rows with their columns padded to the widest cell, two spaces apart, and
// no trailing blanks.
std::string Table(const std::vector<std::vector<std::string>>& rows);
