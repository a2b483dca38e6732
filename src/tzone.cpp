#include "tzone.h"

#include <Rcpp.h>
#include <tzdb/tzdb.h>

#include <chrono>
#include <cmath>

#include "chronoset_types.h"
#include "entry.h"

namespace chronoset {

namespace {

// Set once tzdb is known to be loaded and to provide the lookup. Until then
// every call tries again, so a failure (tzdb missing, then installed) is not
// remembered.
bool tzdb_ready = false;

SEXP fetch_locate_zone(void*) {
  R_GetCCallable("tzdb", "api_locate_zone");
  R_GetCCallable("tzdb", "api_get_sys_info");
  return R_NilValue;
}

// tzdb's header fetches the lookup in the initialiser of a function-local
// static. If that fetch raised an R error, the long jump would leave the
// static's guard taken and the next call would block on it for good. So the
// fetch must be certain to succeed before the header is reached:
//  - the namespace is loaded through an R call whose error comes back as a
//    C++ exception (tzdb's load hook also points it at its database);
//  - the entry points are then fetched once outside any static, with R's jump
//    caught and replayed after our frames are unwound.
void ensure_tzdb() {
  if (tzdb_ready) return;
  Rcpp::Shield<SEXP> pkg(Rf_mkString("tzdb"));
  Rcpp::Shield<SEXP> call(Rf_lang2(Rf_install("loadNamespace"), pkg));
  Rcpp::Rcpp_eval(call, R_BaseEnv);
  Rcpp::unwindProtect(fetch_locate_zone, nullptr);
  tzdb_ready = true;
}

}  // namespace

bool zone_is_known(const std::string& name) {
  ensure_tzdb();
  const date::time_zone* zone = nullptr;
  return tzdb::locate_zone(name, zone);
}

bool zone_segments(const std::string& name, double lo, double hi, std::vector<double>& begin,
                   std::vector<double>& end, std::vector<double>& offset) {
  ensure_tzdb();
  const date::time_zone* zone = nullptr;
  if (!tzdb::locate_zone(name, zone)) return false;
  using std::chrono::seconds;
  date::sys_info info;
  long long t = static_cast<long long>(std::floor(lo));
  const long long stop_at = static_cast<long long>(std::ceil(hi));
  // A zone changes its offset at most a few times a year, so even ten
  // thousand years stay a small table; the cap only stops a runaway rule.
  for (int guard = 0; guard < 1000000; ++guard) {
    if (!tzdb::get_sys_info(date::sys_seconds(seconds(t)), zone, info)) {
      stop("The time zone database could not describe \"%s\".", name.c_str());
    }
    begin.push_back(static_cast<double>(info.begin.time_since_epoch().count()));
    end.push_back(static_cast<double>(info.end.time_since_epoch().count()));
    offset.push_back(static_cast<double>(info.offset.count()));
    const long long next = info.end.time_since_epoch().count();
    if (next > stop_at || next <= t) break;
    t = next;
  }
  return true;
}

}  // namespace chronoset

// [[Rcpp::export(rng = false)]]
Rcpp::LogicalVector tzone_is_valid_cpp(chronoset::StringArg tzone) {
  return Rcpp::LogicalVector(chronoset::guarded([&]() -> SEXP {
    // NA names no zone; "" is the session's own zone, always usable.
    if (tzone.is_na()) return Rf_ScalarLogical(FALSE);
    const std::string& name = chronoset::Scope::current().make<std::string>(tzone.bytes());
    if (name.empty()) return Rf_ScalarLogical(TRUE);
    return Rf_ScalarLogical(chronoset::zone_is_known(name) ? TRUE : FALSE);
  }));
}
