#pragma once

#include <cstdint>

#include "support/text.h"

namespace orvane {

// The numeric value at the start of a text, in the extended format, rounded to nearest; 0 when
// the text holds no number. Radix-prefixed texts (&H, &O, &B) with too many digits raise 6 and
// give 0. Runs even while an ErrorNumber is pending.
long double TextToNumber(const Text& text);

enum class IntegerForm {
  kSigned,    // a blank for 0 and positive values, "-" for negative ones, then the digits
  kUnsigned,  // a blank, then the digits of the value taken as unsigned 32-bit
};

Text IntegerToText(std::int32_t value, IntegerForm form = IntegerForm::kSigned);

// TextToNumber relies on the x87 unit computing with a 64-bit significand. The precision is a
// per-thread setting: the driver calls this on its own thread at its start.
void CheckExtendedPrecision();

// Whether the calling thread's x87 unit computes with a 64-bit significand (always true where
// long double is not the x87 format).
bool ExtendedPrecisionActive();

}  // namespace orvane
