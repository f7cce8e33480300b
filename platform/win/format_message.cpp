/*
 * Formats a printf-style message into a caller's fixed buffer. FormatMessageV walks the format,
 * copies plain text as it stands and cuts out one conversion at a time; the conversion's letter
 * and length modifiers decide which type is taken from the argument list, and FormatOne prints
 * that single value. The pieces gather in a Sink, which drops what goes past the cap, and are
 * copied to the buffer at the end.
 */
#include "platform/win/format_message.h"

#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/win/unicode.h"

namespace win {

namespace {

// Appends with a hard cap; the cap leaves room for the terminator.
struct Sink {
  std::string out;
  std::size_t cap;
  void Add(const char* s, std::size_t n) {
    if (out.size() >= cap) return;
    out.append(s, std::min(n, cap - out.size()));
  }
  void Add(const std::string& s) { Add(s.data(), s.size()); }
};

// Calls snprintf twice: once to measure, once to write into a string with a byte more for the
// terminator, which the last resize cuts off. T must be the type that the conversion in spec
// expects. An error and an empty result both give the empty text.
template <typename T>
std::string FormatOne(const std::string& spec, T value) {
  // spec is built from the caller's format, one conversion at a time.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  const int n = std::snprintf(nullptr, 0, spec.c_str(), value);
  if (n <= 0) return {};
  std::string out(static_cast<std::size_t>(n) + 1, '\0');
  std::snprintf(out.data(), out.size(), spec.c_str(), value);
#pragma GCC diagnostic pop
  out.resize(static_cast<std::size_t>(n));
  return out;
}

}  // namespace

std::size_t FormatMessageV(char* buf, std::size_t size, const char* format, va_list args) {
  if (!buf || size == 0) return 0;
  Sink sink{{}, size - 1};
  if (format) {
    va_list ap;
    // Arguments are taken from a copy, so the caller's own list does not move.
    va_copy(ap, args);
    const char* p = format;
    while (*p) {
      if (*p != '%') {
        const char* q = std::strchr(p, '%');
        std::size_t n = q ? static_cast<std::size_t>(q - p) : std::strlen(p);
        sink.Add(p, n);
        p += n;
        continue;
      }
      const char* start = p++;
      if (*p == '%') {
        sink.Add("%", 1);
        ++p;
        continue;
      }
      // flags, width, precision; '*' is not used by this system's messages
      while (*p && std::strchr("-+ #0", *p)) ++p;
      while (*p >= '0' && *p <= '9') ++p;
      if (*p == '.') {
        ++p;
        while (*p >= '0' && *p <= '9') ++p;
      }
      int longs = 0;
      bool half = false;
      while (*p == 'l' || *p == 'h' || *p == 'z') {
        if (*p == 'l') ++longs;
        if (*p == 'h') half = true;
        if (*p == 'z') longs = 3;
        ++p;
      }
      const char conv = *p;
      // The format ended inside a conversion; the unfinished part is copied, so "50%" prints as
      // "50%".
      if (!conv) {
        sink.Add(start, static_cast<std::size_t>(p - start));
        break;
      }
      ++p;
      std::string spec(start, static_cast<std::size_t>(p - start));
      // printf length modifiers are rebuilt from what we actually pass
      auto base = [&](const char* len) {
        // Strips the length modifiers and puts len before the conversion letter: "%-8lx" with "ll"
        // becomes "%-8x" and then "%-8llx". The letter itself is never stripped, because the loop
        // above has already passed every l, h and z.
        std::string s;
        for (char c : spec) {
          if (c != 'l' && c != 'h' && c != 'z') s.push_back(c);
        }
        s.insert(s.size() - 1, len);
        return s;
      };
      switch (conv) {
        case 'd':
        case 'i':
          if (longs == 3) {
            sink.Add(FormatOne(base("z"), va_arg(ap, std::ptrdiff_t)));
          } else if (longs >= 2) {
            sink.Add(FormatOne(base("ll"), va_arg(ap, long long)));
          } else if (longs == 1) {
            sink.Add(FormatOne(base("l"), va_arg(ap, long)));
          } else {
            // A short arrives promoted to int, so it is read as int and then narrowed here, since
            // the modifier is gone from the rebuilt spec: 70000 under "%hd" prints 4464.
            int v = va_arg(ap, int);
            if (half) v = static_cast<short>(v);
            sink.Add(FormatOne(base(""), v));
          }
          break;
        case 'u':
        case 'x':
        case 'X':
        case 'o':
          if (longs == 3) {
            sink.Add(FormatOne(base("z"), va_arg(ap, std::size_t)));
          } else if (longs >= 2) {
            sink.Add(FormatOne(base("ll"), va_arg(ap, unsigned long long)));
          } else if (longs == 1) {
            sink.Add(FormatOne(base("l"), va_arg(ap, unsigned long)));
          } else {
            unsigned v = va_arg(ap, unsigned);
            if (half) v = static_cast<unsigned short>(v);
            sink.Add(FormatOne(base(""), v));
          }
          break;
        case 'c':
          sink.Add(FormatOne(base(""), va_arg(ap, int)));
          break;
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
          sink.Add(FormatOne(base(""), va_arg(ap, double)));
          break;
        case 'p':
          sink.Add(FormatOne(base(""), va_arg(ap, void*)));
          break;
        case 's':
          if (longs >= 1) {
            // The converted text must outlive the FormatOne call, which gets only a pointer into
            // it. With the 'l' stripped, width and precision count UTF-8 bytes, not UTF-16 units.
            const std::string utf8 = Utf16ToUtf8(va_arg(ap, const char16_t*));
            sink.Add(FormatOne(base(""), utf8.c_str()));
          } else {
            const char* s = va_arg(ap, const char*);
            // Passing null to printf's %s is undefined, so the empty text takes its place.
            sink.Add(FormatOne(base(""), s ? s : ""));
          }
          break;
        default:
          // unknown conversion: copy it as it stands, consume nothing
          sink.Add(spec);
          break;
      }
    }
    va_end(ap);
  }
  // Copied by length, as "%c" with 0 puts a zero byte into the text; that byte counts in the
  // result. The cap of size - 1 leaves the terminator its place.
  std::memcpy(buf, sink.out.data(), sink.out.size());
  buf[sink.out.size()] = '\0';
  return sink.out.size();
}

std::size_t FormatMessage(char* buf, std::size_t size, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::size_t n = FormatMessageV(buf, size, format, ap);
  va_end(ap);
  return n;
}

}  // namespace win
