#pragma once

#include "registry.h"

namespace Metrics {

/// The process's memory, descriptors and CPU, under the usual process collector's names, read
/// from /proc when scraped.
void collectProcess(Exposition &out);

} // namespace Metrics
