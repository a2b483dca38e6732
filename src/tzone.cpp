#include "tzone.h"

#include <Rcpp.h>
#include <tzdb/tzdb.h>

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
  return R_NilValue;
}

// tzdb's header fetches the lookup in the initialiser of a function-local
// static. If that fetch raised an R error, the long jump would leave the
// static's guard taken and the next call would block on it for good. So the
// fetch must be certain to succeed before the header is reached:
//  - the namespace is loaded through an R call whose error comes back as a
//    C++ exception (tzdb's load hook also points it at its database);
//  - the entry point is then fetched once outside any static, with R's jump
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
