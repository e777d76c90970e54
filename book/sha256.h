#pragma once

#include <string>
#include <string_view>

// The SHA-256 of bytes as 64 lower-case hex digits: what a position keeps of
// the drawing its chain was read from, to tell a changed drawing later.
std::string Sha256Hex(std::string_view bytes);
