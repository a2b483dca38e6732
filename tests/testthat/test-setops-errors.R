# Malformed input to any set routine is an R error naming the argument, never
# a read outside an R vector.

setops_routines <- c(paste0(pair_routines, "_cpp"),
                     paste0(c("spanset_sift", "intvl_sift", "spanset_complement",
                              "intvl_complement", "spanset_invert", "intvl_invert"), "_cpp"))

# A valid one-element value for each argument, by the role its name gives it.
valid_arg <- function(nm) {
  switch(sub("^[xy]_", "", nm),
         size = 1L, starts = list(1), ends = list(2), start = 1, span = 1,
         bounds = "[]", on_hole = "hole")
}

# Broken values for each role, with a piece of the message they must raise.
broken_args <- function(nm) {
  role <- sub("^[xy]_", "", nm)
  tick <- function(fmt) sprintf(fmt, nm)
  switch(role,
    size = list(list(-1L, tick("`%s[1]` is -1")),
                list(2L, tick("has 1 value but `%s[1]` is 2")),
                list(c(1L, 1L), tick("has 1 element but `%s` has 2"))),
    starts = list(list(list("a"), tick("`%s[[1]]` must be a double vector, not of type character")),
                  list(list(1L), tick("`%s[[1]]` must be a double vector, not of type integer")),
                  list(list(), tick("`%s` has 0 elements"))),
    ends = list(list(list(c(2, 3)), tick("`%s[[1]]` has 2 values")),
                list(list(NULL), tick("`%s[[1]]` must be a double vector, not of type NULL"))),
    start = list(list(c(1, 2), tick("but `%s` has 2"))),
    span = list(list(numeric(0), tick("`%s` has 0 values"))),
    bounds = ,
    on_hole = list(list(character(0), "Expecting a single string value"),
                   list(1L, "Expecting a single string value"))
  )
}

test_that("every malformed argument of every routine is an R error naming it", {
  for (r in setops_routines) {
    f <- cpp(r)
    args <- lapply(names(formals(f)), valid_arg)
    names(args) <- names(formals(f))
    expect_no_error(do.call(f, args))
    for (nm in names(args)) {
      for (b in broken_args(nm)) {
        bad <- args
        bad[nm] <- list(b[[1]])
        expect_error(do.call(f, bad), b[[2]], fixed = TRUE,
                     label = sprintf("%s with a broken `%s`", r, nm))
      }
    }
  }
})

test_that("lengths that cannot be recycled name the arguments carrying them", {
  operand <- list(spanset = function(n) unname(do.call(S, rep(list(c(1, 2)), n))),
                  intvl = function(n) list(rep(1, n), rep(1, n)))
  for (r in pair_routines) {
    parts <- strsplit(r, "_")[[1]]
    extra <- if (parts[3] == "intersect") list("[]") else list()
    x_name <- if (parts[1] == "spanset") "x_size" else "x_start"
    y_name <- if (parts[2] == "spanset") "y_size" else "y_start"
    expect_error(do.call(cpp(paste0(r, "_cpp")),
                         c(operand[[parts[1]]](2), operand[[parts[2]]](3), extra)),
                 sprintf("`%s` has 2 elements and `%s` has 3", x_name, y_name), fixed = TRUE)
  }
})

test_that("a fault further in reports its 1-based element, also on the recycled side", {
  u <- cpp("spanset_spanset_union_cpp")
  expect_error(u(c(1L, 1L, 1L), list(1, 1, "a"), list(2, 2, 2), 1L, list(0), list(3)),
               "`x_starts[[3]]`", fixed = TRUE)
  expect_error(u(c(1L, 1L), list(1, 1), list(2, 2), 2L, list(c(0, 5)), list(3)),
               "`y_ends[[1]]` has 1 value but `y_size[1]` is 2", fixed = TRUE)
  expect_error(cpp("spanset_invert_cpp")(c(NA, -3L), list(NULL, NULL), list(NULL, NULL), "hole"),
               "`size[2]` is -3", fixed = TRUE)
})
