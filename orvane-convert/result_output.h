#pragma once

#include <string>

#include "conversion/analysed_pattern.h"
#include "orvane-convert/batch_status.h"
#include "orvane-convert/noise_report.h"
#include "orvane-convert/table_conversion.h"

// An output made of every result of a call beside the result files themselves (the report): the
// writer tells it each result written and each refusal, in the order of the call.
namespace orvane {

// A result once its file is written, with what has been told of it.
struct WrittenResult {
  const std::string& table;
  const std::string& name;  // RESULT as given, or its path in --out-dir
  const ConvertedResult& result;
  const AnalysedPattern& pattern;
  const NoiseReport* noise;  // with --gt
};

class ResultOutput {
 public:
  virtual ~ResultOutput() = default;
  virtual void Written(const WrittenResult& result) = 0;
  // A table, a section or a file refused, with the message the run prints for it.
  virtual void Refused(const std::string& table, const BatchFailure& failure) = 0;
};

}  // namespace orvane
