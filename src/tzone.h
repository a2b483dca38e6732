// Time-zone names checked against the zone database of the tzdb package.
#ifndef CHRONOSET_TZONE_H
#define CHRONOSET_TZONE_H

#include <string>
#include <vector>

namespace chronoset {

// Whether tzdb knows the zone `name` (which must not be empty). Raises an R
// error, and leaves nothing half-done, when tzdb cannot be loaded.
bool zone_is_known(const std::string& name);

// The stretches of constant UTC offset of zone `name` that cover the UTC
// seconds [lo, hi], appended in order: stretch k runs from begin[k]
// (inclusive) to end[k] at local time = UTC + offset[k]. The first and last
// stretches may reach far beyond lo and hi. False for an unknown zone.
bool zone_segments(const std::string& name, double lo, double hi, std::vector<double>& begin,
                   std::vector<double>& end, std::vector<double>& offset);

}  // namespace chronoset

#endif
