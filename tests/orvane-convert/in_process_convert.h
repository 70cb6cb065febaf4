#pragma once

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "orvane-convert/batch_convert.h"

namespace orvane::testing {

// What one in-process run of orvane-convert gave: its status and its two output streams.
struct Conversion {
  int status;
  std::string out;
  std::string err;
};

// Runs orvane-convert's logic with args (the program's name left out), as main would.
inline Conversion Convert(const std::vector<std::string>& args) {
  const std::vector<std::string_view> views(args.begin(), args.end());
  std::ostringstream out;
  std::ostringstream err;
  const int status = RunBatchConvert(views, out, err);
  return {status, out.str(), err.str()};
}

}  // namespace orvane::testing
