#pragma once
// A new host string holding first followed by all of second. Works for the
// host string stand-ins (which Append) and for std::basic_string.
template <typename S>
S ConcatStrings(const S& first, const S& second) {
  S result(first);
  if constexpr (requires { result.Append(second); }) {
    result.Append(second);
  } else {
    result.append(second);
  }
  return result;
}
