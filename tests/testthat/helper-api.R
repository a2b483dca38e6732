# Fixtures for the user-facing verbs.

# A fixed local time zone keeps local-time output stable, and spares loading
# lubridate a system call to find the zone on machines without one.
if (!nzchar(Sys.getenv("TZ"))) Sys.setenv(TZ = "UTC")

# Date-times on one Monday in UTC, from "HH:MM" texts (NA stays NA).
at <- function(hm, tz = "UTC") {
  as.POSIXct(ifelse(is.na(hm), NA, paste("2024-03-04", hm)), tz = tz, format = "%Y-%m-%d %H:%M")
}

# A span-set vector from elements written as in S(): NA, numeric(0) for an
# empty element, or c(s1, e1, s2, e2, ...) in seconds.
SS <- function(..., tzone = "UTC") new_spanset_record(S(...), tzone)

# The record behind a span-set vector, as S() writes it and the routines
# that take three parts read it.
rec_of <- function(x) as_spanset_record(x)

# The routine arguments an operand stands for, in routine order.
parts_of <- function(x) {
  if (is_spanset(x)) return(unname(rec_of(x)))
  if (inherits(x, "Interval")) return(list(lubridate::int_start(x), lubridate::int_length(x)))
  list(x)
}

new_spanset_record <- getFromNamespace("new_spanset_record", "chronoset")

# Evaluates `code` with the console width set to `width`.
with_width <- function(width, code) {
  old <- options(width = width)
  on.exit(options(old))
  code
}

# Expects `expr` to fail with a condition of `class` whose message holds
# `message` verbatim and whose call is the verb called in `expr`. Those are the
# parts we write; the layout testthat and rlang print around them changes
# between their releases, so it is not compared.
expect_refusal <- function(expr, message, class = "chronoset_error_arg") {
  code <- substitute(expr)
  cnd <- expect_error(expr, class = class)
  if (is.null(cnd)) return(invisible())
  label <- deparse1(code)
  expect(
    grepl(message, conditionMessage(cnd), fixed = TRUE),
    sprintf("`%s` refused with\n  %s\nnot\n  %s", label, conditionMessage(cnd), message)
  )
  called <- conditionCall(cnd)
  expect(
    is.call(called) && identical(called[[1]], code[[1]]),
    sprintf("`%s` refused in the name of `%s`", label, deparse1(called))
  )
  invisible(cnd)
}
