// Table cases that have a name print as that name, in the test list and in
// failure messages, instead of as raw bytes.
#pragma once

#include <ostream>

// In the unnamed namespace, where the tests keep their case tables, so that
// GoogleTest's printer finds it beside the cases by argument-dependent
// lookup.
namespace {

template <typename T>
  requires requires(const T& c) { c.name; }
void PrintTo(const T& c, std::ostream* os) {
  *os << c.name;
}

}  // namespace
