# The registered .Call interface as other code calls it: scripts and other
# packages reach these routines by name, with these arguments, so whatever
# options the verbs gain, the names, argument counts and conversion messages
# below stay as they are.

test_that("the routines keep their registered names and argument counts", {
  interface <- read.table(header = TRUE, text = "
    routine                          args
    spanset_start_cpp                3
    spanset_end_cpp                  3
    intvl_start_cpp                  3
    intvl_end_cpp                    3
    spanset_points_cpp               3
    spanset_length_cpp               3
    spanset_lengths_cpp              3
    as_spanset_intvl_cpp             2
    as_spanset_range_cpp             2
    as_spanset_point_cpp             1
    spanset_sift_cpp                 3
    intvl_sift_cpp                   2
    spanset_complement_cpp           3
    intvl_complement_cpp             2
    spanset_invert_cpp               4
    intvl_invert_cpp                 3
    spanset_spanset_intersect_cpp    7
    spanset_intvl_intersect_cpp      6
    intvl_spanset_intersect_cpp      6
    intvl_intvl_intersect_cpp        5
    spanset_spanset_union_cpp        6
    spanset_intvl_union_cpp          5
    intvl_spanset_union_cpp          5
    intvl_intvl_union_cpp            4
    spanset_spanset_setdiff_cpp      6
    spanset_intvl_setdiff_cpp        5
    intvl_spanset_setdiff_cpp        5
    intvl_intvl_setdiff_cpp          4
    spanset_spanset_within_cpp       7
    spanset_intvl_within_cpp         6
    intvl_spanset_within_cpp         6
    intvl_intvl_within_cpp           5
    point_spanset_within_cpp         5
    point_intvl_within_cpp           4
    spanset_spanset_overlaps_cpp     7
    spanset_intvl_overlaps_cpp       6
    intvl_spanset_overlaps_cpp       6
    intvl_intvl_overlaps_cpp         5
    spanset_squash_cpp               4
    intvl_squash_cpp                 3
    range_squash_cpp                 3
    spanset_squash_by_cpp            5
    intvl_squash_by_cpp              4
    range_squash_by_cpp              4
    tzone_is_valid_cpp               1
    spanset_unnest_cpp               6
    intvl_unnest_cpp                 5
  ")
  registered <- getDLLRegisteredRoutines("chronoset")$.Call
  name <- paste0("_chronoset_", interface$routine)
  found <- vapply(name, function(r) if (is.null(registered[[r]])) NA_integer_ else registered[[r]]$numParameters,
                  integer(1))
  wrong <- which(is.na(found) | found != interface$args)
  expect_identical(sprintf("%s is registered with %s arguments, not %d", name[wrong],
                           ifelse(is.na(found[wrong]), "no", found[wrong]), interface$args[wrong]),
                   character())
  # called by name with exactly these arguments, as other code does
  expect_identical(.Call("_chronoset_intvl_squash_cpp", .POSIXct(c(0, 5), "UTC"), c(10, 10), FALSE,
                         PACKAGE = "chronoset"),
                   S(c(0, 15)))
})

test_that("each argument kind converts, and refuses, with the same messages", {
  # One routine per kind, the argument under test in first place where it can
  # be; every other argument is valid whatever the value's length.
  carrier <- list(
    integer = function(v) cpp("spanset_length_cpp")(v, rep(list(NULL), length(v)), rep(list(NULL), length(v))),
    double = function(v) cpp("intvl_sift_cpp")(rep(0, length(v)), v),
    POSIXct = function(v) cpp("as_spanset_point_cpp")(v),
    list = function(v) cpp("spanset_length_cpp")(rep(NA_integer_, length(v)), v, v),
    string = function(v) cpp("intvl_intvl_intersect_cpp")(0, 1, 0, 1, v),
    logical = function(v) cpp("range_squash_cpp")(0, 1, v)
  )
  not_compatible <- function(type, target) {
    sprintf("Not compatible with requested type: [type=%s; target=%s].", type, target)
  }
  # `message` NA: converts, and the call goes through.
  case <- function(kind, input, value, message) list(kind = kind, input = input, value = value, message = message)
  cases <- list(
    case("integer",  "NULL",           NULL,                  not_compatible("NULL", "integer")),
    case("integer",  "length 0",       integer(),             NA),
    case("integer",  "length 2",       c(NA, NA),             NA),
    case("integer",  "character",      c("1", "2"),           not_compatible("character", "integer")),
    case("integer",  "list",           list(1L),              not_compatible("list", "integer")),
    case("integer",  "NA",             NA_integer_,           NA),
    case("double",   "NULL",           NULL,                  not_compatible("NULL", "double")),
    case("double",   "length 0",       double(),              NA),
    case("double",   "length 2",       c(1, 2),               NA),
    case("double",   "character",      "1",                   not_compatible("character", "double")),
    case("double",   "NA",             NA_real_,              NA),
    case("POSIXct",  "NULL",           NULL,                  not_compatible("NULL", "double")),
    case("POSIXct",  "length 0",       .POSIXct(double()),    NA),
    case("POSIXct",  "length 2",       .POSIXct(c(1, 2)),     NA),
    case("POSIXct",  "character",      c("1", "2"),           not_compatible("character", "double")),
    case("POSIXct",  "list",           list(1),               not_compatible("list", "double")),
    case("POSIXct",  "NA",             .POSIXct(NA_real_),    NA),
    case("list",     "NULL",           NULL,                  NA),
    case("list",     "length 0",       list(),                NA),
    case("list",     "length 2",       list(NULL, 1),         NA),
    case("list",     "atomic",         c(1, 2),               NA),
    case("list",     "external pointer", new("externalptr"),  "Could not convert using R function: as.list."),
    case("list",     "NA",             list(NA),              NA),
    case("string",   "NULL",           NULL,                  "Expecting a single string value: [type=NULL; extent=0]."),
    case("string",   "length 0",       character(),           "Expecting a single string value: [type=character; extent=0]."),
    case("string",   "length 2",       c("[]", "()"),         NA),
    case("string",   "integer",        1L,                    "Expecting a single string value: [type=integer; extent=1]."),
    case("string",   "list",           list("[]"),            "Expecting a single string value: [type=list; extent=1]."),
    case("string",   "NA",             NA_character_,         NA),
    case("logical",  "NULL",           NULL,                  "Expecting a single value: [extent=0]."),
    case("logical",  "length 0",       logical(),             "Expecting a single value: [extent=0]."),
    case("logical",  "length 2",       c(TRUE, FALSE),        "Expecting a single value: [extent=2]."),
    case("logical",  "length 2 character", c("a", "b"),       "Expecting a single value: [extent=2]."),
    case("logical",  "character",      "TRUE",                not_compatible("character", "logical")),
    case("logical",  "list",           list(TRUE),            not_compatible("list", "logical")),
    case("logical",  "NA",             NA,                    NA)
  )
  # The same values as ALTREP vectors (R's own wrapper class), where R makes one.
  altrep <- function(v) {
    if (!is.atomic(v) || is.null(v)) return(NULL)
    w <- .Internal(wrap_meta(v, 0L, 0L))
    attributes(w) <- attributes(v)
    w
  }
  for (row in cases) {
    for (form in c("ordinary", "ALTREP")) {
      v <- row$value
      if (form == "ALTREP") {
        v <- altrep(v)
        if (is.null(v)) next
      }
      label <- sprintf("%s argument, %s, %s", row$kind, row$input, form)
      got <- tryCatch({ carrier[[row$kind]](v); NA_character_ }, error = conditionMessage)
      expect_identical(got, as.character(row$message), label = label)
    }
  }
  # A call passed where a list goes is taken as a value, never evaluated.
  ran <- FALSE
  expect_identical(cpp("spanset_length_cpp")(rep(NA_integer_, 3), quote(ran <- TRUE), list(NULL, NULL, NULL)),
                   rep(NA_real_, 3))
  expect_false(ran)
})
