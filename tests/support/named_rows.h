#pragma once

// The one helper of the table-driven tests: every row type has a `name`, which
// names its test instance (TRowName) and prints the row wherever GoogleTest
// shows a parameter (PrintTo), so that listings show rows by name rather than
// as byte dumps. Row names are PascalCase, as the suites' own names.

#include <gtest/gtest.h>

#include <concepts>
#include <ostream>
#include <string>
#include <string_view>

template <class Row>
concept CNamedRow = requires(const Row& row) {
  { row.name } -> std::convertible_to<std::string_view>;
};

// The last argument of INSTANTIATE_TEST_SUITE_P: each instance named by its row.
struct TRowName {
  template <CNamedRow Row>
  std::string operator()(const testing::TestParamInfo<Row>& info) const {
    return std::string(std::string_view(info.param.name));
  }
};

// Rows live in their test file's unnamed namespace, which is this one in the
// same translation unit: there GoogleTest's printer finds PrintTo by
// argument-dependent lookup, and prefers it, being the more constrained.
namespace {
template <CNamedRow Row>
void PrintTo(const Row& row, std::ostream* os) {
  *os << std::string_view(row.name);
}
}  // namespace
