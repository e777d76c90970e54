#pragma once

#include <string>
#include <string_view>

// The bytes as code points of code page 936 (GBK); a byte that starts no valid
// sequence becomes U+FFFD and decoding goes on with the next byte. Each input
// byte yields at most one code point. Throws nothing but std::bad_alloc.
std::u32string DecodeGbk(std::string_view bytes);
