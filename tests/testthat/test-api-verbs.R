# Each verb against the routine it calls, then the behaviour the R layer adds
# on top (time zones, recycling, groups, choices passed through).

# Asymmetric operands, so that swapped arguments or a wrong routine show.
ss_x <- SS(NA, numeric(0), c(1, 10), c(1, 3, 5, 7), c(2, 2, 4, 9), tzone = "Asia/Tokyo")
ss_y <- SS(c(3, 4), c(2, 6), c(3, 4), c(2, 6), c(4, 4, 8, 20))
points_x <- .POSIXct(c(NA, 1, 3, 5, 7), tz = "Asia/Tokyo")

# The set verbs call the normal-form routines wherever a span set takes part.
routine_of <- function(kinds, op) {
  exact <- op %in% c("union", "intersect", "setdiff", "complement", "invert", "sift") &&
    "spanset" %in% kinds
  paste(c(kinds, op, if (exact) "exact", "cpp"), collapse = "_")
}

expect_result <- function(got, want, tzone) {
  if (is_spanset(got)) {
    expect_identical(rec_of(got), want)
    expect_identical(attr(got, "tzone"), tzone)
  } else {
    expect_identical(got, want)
  }
}

test_that("two-operand verbs call the routine of their pairing, operands in order", {
  skip_if_not_installed("lubridate")
  iv_x <- lubridate::interval(.POSIXct(c(NA, 5, 10, 1, 9), "Asia/Tokyo"), .POSIXct(c(1, 2, 1, 6, 9), "Asia/Tokyo"))
  iv_y <- lubridate::interval(.POSIXct(c(3, 6, 4, 2, 0), "UTC"), .POSIXct(c(4, 2, 3, 6, NA), "UTC"))
  operands <- list(spanset = list(ss_x, ss_y), intvl = list(iv_x, iv_y))
  verbs <- list(
    list(span_union, "union", list()),
    list(span_intersect, "intersect", list(), "[]"),
    list(span_intersect, "intersect", list(bounds = "()"), "()"),
    list(span_setdiff, "setdiff", list()),
    list(span_within, "within", list(), "[]"),
    list(span_within, "within", list(bounds = "()"), "()"),
    list(span_overlaps, "overlaps", list(), "[]"),
    list(span_overlaps, "overlaps", list(bounds = "()"), "()")
  )
  for (v in verbs) {
    for (kx in names(operands)) {
      for (ky in names(operands)) {
        x <- operands[[kx]][[1]]
        y <- operands[[ky]][[2]]
        routine <- routine_of(c(kx, ky), v[[2]])
        want <- do.call(cpp(routine), c(parts_of(x), parts_of(y), v[-(1:3)]))
        got <- do.call(v[[1]], c(list(x, y), v[[3]]))
        expect_result(got, want, "Asia/Tokyo")
      }
    }
  }
  # points on the left of within
  for (ky in names(operands)) {
    y <- operands[[ky]][[2]]
    for (b in c("[]", "()")) {
      want <- do.call(cpp(paste0("point_", ky, "_within_cpp")), c(list(points_x), parts_of(y), b))
      expect_identical(span_within(points_x, y, bounds = b), want)
    }
  }
})

test_that("one-operand verbs call the routine of their operand kind", {
  skip_if_not_installed("lubridate")
  iv_x <- lubridate::interval(.POSIXct(c(NA, 5, 10, 1, 9), "Asia/Tokyo"), .POSIXct(c(1, 2, 1, 6, 9), "Asia/Tokyo"))
  tz <- "Asia/Tokyo"
  groups <- list(c(3L, 1L), c(2L, 4L, 5L), integer())
  verbs <- list(
    list(span_complement, "complement", list(), list()),
    list(span_invert, "invert", list(), list("hole")),
    list(span_invert, "invert", list(on_hole = "inf"), list("inf")),
    list(span_sift, "sift", list(), list()),
    list(span_squash, "squash", list(), list(FALSE)),
    list(span_squash, "squash", list(na_rm = TRUE), list(TRUE)),
    list(span_squash_by, "squash_by", list(by = groups, na_rm = TRUE), list(groups, TRUE)),
    list(span_start, "start", list(), list(tz)),
    list(span_end, "end", list(), list(tz)),
    list(span_unnest, "unnest", list(), list(tz, "keep", FALSE)),
    list(span_unnest, "unnest", list(on_empty = "drop", with_size = TRUE), list(tz, "drop", TRUE))
  )
  for (v in verbs) {
    for (x in list(ss_x, iv_x)) {
      kind <- if (is_spanset(x)) "spanset" else "intvl"
      parts <- parts_of(x)
      # start and end read one list of the record only
      if (kind == "spanset" && v[[2]] == "start") parts <- parts[1:2]
      if (kind == "spanset" && v[[2]] == "end") parts <- parts[c(1, 3)]
      want <- do.call(cpp(routine_of(kind, v[[2]])), c(parts, v[[4]]))
      # The verb hands out the positions as integers.
      if (v[[2]] == "unnest") want$key <- as.integer(want$key)
      expect_result(do.call(v[[1]], c(list(x), v[[3]])), want, tz)
    }
  }
  # points squash as ranges from each point to itself
  expect_result(span_squash(points_x, na_rm = TRUE), cpp("range_squash_cpp")(points_x, points_x, TRUE), tz)
  expect_result(span_squash_by(points_x, groups), cpp("range_squash_by_cpp")(points_x, points_x, groups, FALSE), tz)

  rec <- rec_of(ss_x)
  expect_identical(span_points(ss_x), cpp("spanset_points_cpp")(rec$size, rec$starts, tz))
  expect_identical(span_length(ss_x), cpp("spanset_length_cpp")(rec$size, rec$starts, rec$ends))
  expect_identical(span_lengths(ss_x), cpp("spanset_lengths_cpp")(rec$size, rec$starts, rec$ends))
  expect_identical(tzone_is_valid("Asia/Tokyo"), cpp("tzone_is_valid_cpp")("Asia/Tokyo"))
})

test_that("set verbs give what the user asked for", {
  x <- SS(c(1, 10))
  y <- SS(c(3, 4))
  expect_identical(rec_of(span_setdiff(x, y)), S(c(1, 3, 4, 10)))
  expect_identical(rec_of(span_setdiff(y, x)), S(numeric(0)))
  expect_identical(rec_of(span_intersect(SS(c(1, 5)), SS(c(5, 9)))), S(c(5, 5)))
  expect_identical(rec_of(span_intersect(SS(c(1, 5)), SS(c(5, 9)), bounds = "()")), S(numeric(0)))
  # "na" reaches the routine as a value other than "hole" or "inf"
  holes <- SS(numeric(0), c(1, 2, 4, 5))
  expect_identical(rec_of(span_invert(holes, on_hole = "na")), S(NA, c(2, 4)))
  expect_identical(rec_of(span_invert(holes, on_hole = "inf")), S(c(-Inf, Inf), c(2, 4)))
})

test_that("relations treat points on an edge by the bounds", {
  p <- .POSIXct(c(1, 3, 5, NA), tz = "UTC")
  office <- SS(c(1, 5))
  expect_identical(span_within(p, office), c(TRUE, TRUE, TRUE, NA))
  expect_identical(span_within(p, office, bounds = "()"), c(FALSE, TRUE, FALSE, NA))
  expect_identical(span_overlaps(SS(c(0, 1), c(5, 6), c(2, 3)), office, bounds = "()"), c(FALSE, FALSE, TRUE))
})

test_that("operands recycle by vctrs' rule and results take the first non-local time zone", {
  one <- SS(c(0, 1), tzone = "")
  three <- SS(c(2, 3), NA, numeric(0), tzone = "Europe/Berlin")
  u <- span_union(one, three)
  expect_identical(rec_of(u), S(c(0, 1, 2, 3), NA, c(0, 1)))
  expect_identical(attr(u, "tzone"), "Europe/Berlin")
  expect_identical(attr(span_union(three, SS(c(0, 1))), "tzone"), "Europe/Berlin")
  expect_identical(span_overlaps(three, one), c(FALSE, NA, FALSE))

  # size 0 against size 1 is size 0; against a larger size an error
  expect_identical(rec_of(span_union(spanset(), one)), S())
  expect_identical(span_within(.POSIXct(double(), "UTC"), one), logical())
  expect_error(span_union(spanset(), three), class = "vctrs_error_incompatible_size")
})

test_that("read-back verbs stamp the time zone of x", {
  x <- SS(c(0, 3600, 7200, 10800), numeric(0), NA, tzone = "Asia/Tokyo")
  expect_identical(span_start(x), .POSIXct(c(0, NA, NA), tz = "Asia/Tokyo"))
  expect_identical(span_end(x), .POSIXct(c(10800, NA, NA), tz = "Asia/Tokyo"))
  expect_identical(span_length(x), c(7200, 0, NA))
  df <- span_unnest(x, on_empty = "drop", with_size = TRUE)
  expect_named(df, c("key", "start", "end", "size"))
  expect_identical(df$key, c(1L, 1L, 3L))
  expect_identical(df$start, .POSIXct(c(0, 7200, NA), tz = "Asia/Tokyo"))
  expect_identical(df$size, c(2L, 2L, NA))
  expect_identical(nrow(span_unnest(x)), 4L)

  skip_if_not_installed("lubridate")
  iv <- lubridate::interval(at("10:00", "Asia/Tokyo"), at("08:00", "Asia/Tokyo"))
  expect_identical(span_start(iv), at("08:00", "Asia/Tokyo"))
  expect_identical(span_end(iv), at("10:00", "Asia/Tokyo"))
})

test_that("squash_by groups by sorted distinct values or by position lists", {
  x <- SS(c(1, 2), c(2, 3), c(5, 6), NA, c(10, 11))
  by <- c("b", "a", "b", NA, "a")
  expect_identical(rec_of(span_squash_by(x, by)), S(c(2, 3, 10, 11), c(1, 2, 5, 6), NA))
  expect_identical(rec_of(span_squash_by(x, factor(by, levels = c("b", "a")))), S(c(1, 2, 5, 6), c(2, 3, 10, 11), NA))
  expect_identical(
    rec_of(span_squash_by(x, data.frame(g = c(1, 1, 1, 2, 2), h = c(1, 1, 2, 2, 2)), na_rm = TRUE)),
    S(c(1, 3), c(5, 6), c(10, 11))
  )
  # doubles are taken as positions; an empty group is NA
  expect_identical(rec_of(span_squash_by(x, list(c(3, 1, 2), integer(), 4:5), na_rm = TRUE)),
                   S(c(1, 3, 5, 6), NA, c(10, 11)))
  expect_identical(rec_of(span_squash_by(x, list())), S())
})

test_that("span_size() counts spans, with NA for NA and 0 for empty", {
  expect_identical(span_size(SS(c(1, 2, 5, 6), c(3, 4), NA, numeric())), c(2L, 1L, NA, 0L))
  expect_identical(span_size(span_intersect(SS(c(1, 2)), SS(c(5, 6)))), 0L)
})

test_that("span_unnest() keys rows by integer positions", {
  expect_identical(span_unnest(SS(numeric(), c(1, 2, 5, 6)))$key, c(1L, 2L, 2L))
})

test_that("a missing operand is reported against the verb the user called", {
  x <- SS(c(1, 2))
  err <- tryCatch(span_union(x), error = identity)
  expect_match(conditionMessage(err), "`y` is absent but must be supplied.", fixed = TRUE)
  expect_identical(conditionCall(err)[[1]], quote(span_union))
})

test_that("span_squash_by() orders string keys byte by byte and can return them", {
  x <- SS(c(1, 2), c(3, 4), c(5, 6), c(7, 8), c(9, 10))
  by <- c("b", "a", "B", "A", NA)
  res <- span_squash_by(x, by, keys = TRUE)
  expect_identical(res$by, c("A", "B", "a", "b", NA))
  expect_identical(res$spans, span_squash_by(x, by))
  expect_identical(span_start(res$spans), span_start(x)[c(4, 3, 2, 1, 5)])
  withr_locale <- Sys.getlocale("LC_COLLATE")
  on.exit(Sys.setlocale("LC_COLLATE", withr_locale))
  if (nzchar(Sys.setlocale("LC_COLLATE", "C.UTF-8"))) {
    expect_identical(span_squash_by(x, by, keys = TRUE)$by, c("A", "B", "a", "b", NA))
  }
  expect_identical(span_squash_by(x, list(g = 1:2, h = 3L), keys = TRUE)$group, c("g", "h"))
  df <- span_squash_by(x, data.frame(p = c(1, 1, 2, 2, 2), q = c("u", "v", "u", "u", "u")), keys = TRUE)
  expect_named(df, c("p", "q", "spans"))
  expect_identical(span_size(df$spans), c(1L, 1L, 3L))
})

test_that("span_squash_by() keys name their column after `by` and stay with their spans", {
  at <- function(x) as.POSIXct(x, tz = "UTC")
  # Collation-sorted names would hand bob Zed's afternoon.
  shifts <- data.frame(person = c("bob", "Zed", "\u00e9mile"))
  shifts$when <- spanset(at(c("2024-01-01 09:00", "2024-01-01 14:00", "2024-01-01 18:00")),
                         at(c("2024-01-01 10:00", "2024-01-01 15:00", "2024-01-01 19:00")))
  person <- shifts$person
  forms <- list(
    person = span_squash_by(shifts$when, shifts$person, keys = TRUE),
    person = span_squash_by(shifts$when, shifts[["person"]], keys = TRUE),
    person = span_squash_by(shifts$when, person, keys = TRUE),
    person = span_squash_by(shifts$when, shifts["person"], keys = TRUE),
    group = span_squash_by(shifts$when, toupper(shifts$person), keys = TRUE),
    group = span_squash_by(shifts$when, c("bob", "Zed", "\u00e9mile"), keys = TRUE)
  )
  for (i in seq_along(forms)) {
    res <- forms[[i]]
    expect_named(res, c(names(forms)[[i]], "spans"))
    own <- shifts$when[match(tolower(res[[1]]), tolower(shifts$person))]
    expect_identical(res$spans, own, info = i)
  }
  spans <- person
  expect_named(span_squash_by(shifts$when, spans, keys = TRUE), c("group", "spans"))
  expect_named(span_squash_by(shifts$when, list(1:2, 3L), keys = TRUE), c("group", "spans"))
})

test_that("the docs pair span_squash_by() results with the keys it returns", {
  # Source files are there when the tests run from a checkout.
  root <- test_path("..", "..")
  docs <- file.path(root, c("README.md", "tools/walkthrough.R", "vignettes/chronoset.Rmd"))
  docs <- docs[file.exists(docs)]
  skip_if(length(docs) == 0, "no package sources")
  for (f in docs) {
    expect_false(any(grepl("sort(unique(", readLines(f, warn = FALSE), fixed = TRUE)), label = f)
    kept <- grep("<- span_squash_by(", readLines(f, warn = FALSE), fixed = TRUE, value = TRUE)
    expect_true(all(grepl("keys = TRUE", kept, fixed = TRUE)), label = paste(f, kept, collapse = "\n"))
  }
})

test_that("span_unnest() of a data frame carries its other columns along", {
  x <- SS(c(1, 2, 3, 4), numeric(0), NA, c(5, 6))
  df <- data.frame(person = c("b", "a", "c", "d"), team = 1:4)
  df$when <- x
  long <- span_unnest(df, with_size = TRUE)
  plain <- span_unnest(x, with_size = TRUE)
  expect_named(long, c("person", "team", "key", "start", "end", "size"))
  expect_identical(long$person, df$person[plain$key])
  expect_identical(long$team, df$team[plain$key])
  expect_identical(as.list(long[3:6]), as.list(plain))
  dropped <- span_unnest(df, on_empty = "drop")
  expect_identical(dropped$person, c("b", "b", "c", "d"))
  if (requireNamespace("tibble", quietly = TRUE)) {
    expect_s3_class(span_unnest(tibble::as_tibble(df)), "tbl_df")
  }
  busy <- span_squash_by(x, c("u", "v", "u", "v"), keys = TRUE, na_rm = TRUE)
  expect_identical(span_unnest(busy)$group, c("u", "u", "v"))
  expect_error(span_unnest(df["person"]), "one span-set column to unnest, not 0", class = "chronoset_error_arg")
  df$key <- 1
  expect_error(span_unnest(df), "has a column `key`", class = "chronoset_error_arg")
})

test_that("span_squash() and span_squash_by() take na.rm as base R spells it", {
  x <- SS(c(1, 2), NA, c(2, 5))
  expect_identical(span_squash(x, na.rm = TRUE), span_squash(x, na_rm = TRUE))
  expect_identical(span_squash(x, na.rm = FALSE), SS(NA))
  expect_identical(span_squash_by(x, c(1, 1, 2), na.rm = TRUE), span_squash_by(x, c(1, 1, 2), na_rm = TRUE))
  expect_error(span_squash(x, na.rm = NA), "`na.rm` must be TRUE or FALSE")
})
