# Whatever R code passes, every routine gives a result or a clear R error.
# Each row breaks one argument of an otherwise valid call. Vectors have at
# least 17 values so that an overread would leave R's small-vector pools and
# show under a sanitizer.

registered <- function() {
  r <- getDLLRegisteredRoutines("chronoset")$.Call
  sub("^_chronoset_", "", names(r))
}

test_that("the routine table lists every registered routine", {
  expect_setequal(names(routine_kinds), registered())
})

test_that("every malformed call is an R error with a clear message", {
  rows <- unlist(lapply(intersect(names(routine_kinds), registered()), malformed_rows),
                 recursive = FALSE)
  for (row in rows) {
    f <- cpp(sub(" .*", "", row$label))
    err <- tryCatch({ do.call(f, row$args); NULL }, error = function(e) conditionMessage(e))
    expect(!is.null(err), sprintf("%s: no error", row$label))
    if (!is.null(row$msg) && !is.null(err)) {
      expect(identical(err, row$msg), sprintf("%s:\n  got: %s\n  want: %s", row$label, err, row$msg))
    }
  }
})

test_that("NA strings are accepted where a string is expected", {
  for (routine in intersect(names(routine_kinds), registered())) {
    kinds <- routine_kinds[[routine]]
    # a zone name and its policies have no default to fall back on
    if (!"str" %in% kinds || routine %in% names(fixed_strings)) next
    args <- valid_call(routine)
    args[vapply(args, function(a) identical(a, "[]") || identical(a, "UTC"), logical(1))] <- list(NA_character_)
    expect_no_error(do.call(cpp(routine), args))
  }
})

test_that("no routine changes its inputs, attributes included", {
  for (routine in intersect(names(routine_kinds), registered())) {
    args <- valid_call(routine)
    args <- lapply(args, function(a) { if (is.double(a)) attr(a, "tag") <- "mine"; a })
    copies <- lapply(args, function(a) unserialize(serialize(a, NULL)))
    do.call(cpp(routine), args)
    expect(identical(args, copies), paste(routine, "changed an input"))
  }
})

test_that("every routine takes operands of size 0 and 1, all missing or all empty, on either side", {
  # Vectors of 17 values leave R's small-vector pools, so that an overread
  # past the shapes of size 17 shows under a sanitizer too.
  rows <- unlist(lapply(intersect(names(routine_kinds), registered()), edge_calls, n = 17), recursive = FALSE)
  for (row in rows) {
    copies <- unserialize(serialize(row$args, NULL))
    err <- tryCatch({ do.call(cpp(sub(" .*", "", row$label)), row$args); NULL }, error = conditionMessage)
    expect(is.null(err), sprintf("%s: %s", row$label, err))
    expect(identical(row$args, copies), paste(row$label, "changed an input"))
  }
})
