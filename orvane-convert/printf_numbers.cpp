// The program's own snprintf for formats that are one number. Cairo's SVG and PDF writers print
// every coordinate of a picture through snprintf, and glibc's took half of a picture's
// instructions. The converter defines the fortified entry point, which Cairo calls, so that the
// dynamic linker binds Cairo's calls here; every other format, and every number whose text could
// differ, goes on to glibc's own function.
#include <cstdarg>
#include <cstddef>
#include <optional>

#include "orvane-convert/number_printing.h"

extern "C" {

int __vsnprintf_chk(char* out, std::size_t size, int flag, std::size_t room, const char* format,
                    va_list args);

int __snprintf_chk(char* out, std::size_t size, int flag, std::size_t room, const char* format,
                   ...) {
  va_list args;
  va_start(args, format);
  // A size larger than the buffer is glibc's to report.
  std::optional<int> length;
  if (size <= room) length = orvane::PrintOneNumber(out, size, format, args);
  if (!length) length = __vsnprintf_chk(out, size, flag, room, format, args);
  va_end(args);
  return *length;
}

}  // extern "C"
