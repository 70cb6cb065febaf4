#pragma once

namespace orvane {

// One run of the conversion, from the banner to the result file; runs on the driver thread.
void RunConversionDriver();

}  // namespace orvane
