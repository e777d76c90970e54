#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// `bentcalc-cli book`, given the arguments after "book": the subcommand
// (order add, position add, import, list, show, pane, status, sheets, check,
// export), its arguments, then its options; every one takes --book URL|FILE
// (else BENTCALC_BOOK, else the user's SQLite book), --user NAME (else
// BENTCALC_USER, else the login name) and --format text|csv|json. One
// transaction a command. The report on out and 0 (check: 7 or 8 as the
// verdict); otherwise one message on err and
// - 10 a change refused because another user changed the row since the
//   version it was based on (who and when named);
// - 11 no such order, position or pane;
// - 1 to 5 a position whose shape gives no sheet, as `sheet` would end;
// - 64 a bad option or value, a bound exceeded, a move a pane may not make;
// - 65 a damaged book, a book of a newer schema, a CSV that is no list;
// - 66 a book or file that cannot be opened (a server that refuses us);
// - 69 a build without the order book;
// - 73 a sheet or template that cannot be written; 74 the book or the output.
int RunBookCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                   std::ostream& err);

// The help of the book's subcommands, also part of `bentcalc-cli --help`.
std::string_view BookHelp();
