// Time-zone names checked against the zone database of the tzdb package.
#ifndef CHRONOSET_TZONE_H
#define CHRONOSET_TZONE_H

#include <string>

namespace chronoset {

// Whether tzdb knows the zone `name` (which must not be empty). Raises an R
// error, and leaves nothing half-done, when tzdb cannot be loaded.
bool zone_is_known(const std::string& name);

}  // namespace chronoset

#endif
