# at_least and gap of the squash verbs, span_pad() and span_filter(), as
# properties against plain references over one generator.

test_that("squash with at_least matches the intersections it stands for", {
  set.seed(20240601)
  for (rep in 1:60) {
    x <- rand_ss(sample(0:6, 1))
    for (na_rm in c(FALSE, TRUE)) {
      info <- paste(deparse(unS(rec_of(x))), collapse = " ")
      expect_identical(span_squash(x, na_rm, at_least = 1), span_squash(x, na_rm), info = info)
      expect_identical(span_squash(x, na_rm, at_least = "all"), ref_all(x, na_rm), info = info)
      for (k in 2:7) {
        expect_identical(span_squash(x, na_rm, at_least = k), ref_at_least(x, k, na_rm),
                         info = paste(info, "k =", k))
      }
    }
  }
})

test_that("an element counts once where two of its own spans touch", {
  x <- SS(c(1, 3, 3, 5), c(3, 3), c(2, 4))
  expect_identical(span_squash(x[1], at_least = 2), SS(numeric(0)))
  expect_identical(span_squash(x[1:2], at_least = 2), SS(c(3, 3)))
  expect_identical(span_squash(x, at_least = 2), SS(c(2, 4)))
  expect_identical(span_squash(x, at_least = 3), SS(c(3, 3)))
  # touching elements meet in an instant, which a gap then joins onward
  y <- SS(c(0, 2), c(2, 4, 5, 6), c(5, 9))
  expect_identical(span_squash(y, at_least = 2), SS(c(2, 2, 5, 6)))
  expect_identical(span_squash(y, at_least = 2, gap = 3), SS(c(2, 6)))
  expect_identical(span_squash(y, at_least = 2, gap = 2.5), SS(c(2, 2, 5, 6)))
  expect_identical(span_squash(y, at_least = "all"), SS(numeric(0)))
  # a repeated element counts as often as it is in the vector
  expect_identical(span_squash_by(y[c(1, 1, 2, 3, 3)], list(1:2, 3:5), at_least = 2),
                   SS(c(0, 2), c(5, 9)))
})

test_that("open bounds keep only what the insides of at_least elements cover", {
  set.seed(20240638)
  # Without a gap that is the closed result less its isolated instants: a
  # piece of positive length is covered inside but for finitely many points.
  for (rep in 1:60) {
    x <- rand_ss(sample(0:8, 1))
    for (na_rm in c(FALSE, TRUE)) {
      for (k in list(1, 2, 3, "all")) {
        expect_identical(span_squash(x, na_rm, at_least = k, bounds = "()"),
                         span_sift(span_squash(x, na_rm, at_least = k)),
                         info = paste(deparse(unS(rec_of(x))), collapse = " ", "k =", k))
      }
    }
  }
  # a rota: back to back, and one shift inside another
  P <- function(h) .POSIXct(h * 3600, "UTC")
  rota <- lubridate::interval(P(c(6, 14, 22, 8)), P(c(14, 22, 30, 12)))
  expect_identical(span_squash(rota, at_least = 2), SS(c(8, 12, 14, 14, 22, 22) * 3600))
  expect_identical(span_squash(rota, at_least = 2, bounds = "()"), SS(c(8, 12) * 3600))
  expect_identical(span_squash_by(rota, c(1, 1, 1, 2), at_least = 2, bounds = "()"),
                   SS(numeric(0), numeric(0)))
  expect_identical(span_squash_by(rota, c(1, 1, 1, 2), at_least = 2), SS(c(14, 14, 22, 22) * 3600, numeric(0)))
  # points are instants, which hold no inside
  expect_identical(span_squash(P(c(1, 1, 2)), at_least = 2, bounds = "()"), SS(numeric(0)))
  expect_identical(span_squash(P(c(1, 1, 2)), bounds = "()"), SS(numeric(0)))
  expect_identical(span_squash(P(c(1, 1, 2)), at_least = 2), SS(c(3600, 3600)))
  cases <- list(
    # where the count falls short at one point, both sides still make one span
    list(SS(c(0, 10), c(0, 5), c(5, 10)), 2, 0, c(0, 10)),
    list(SS(c(0, 10), c(0, 5), c(5, 10)), 3, 0, numeric(0)),
    # an element counts once where two of its own spans touch
    list(SS(c(0, 5, 5, 10), c(4, 6)), 2, 0, c(4, 6)),
    # instants are gone before a gap could join across them
    list(SS(c(0, 2), c(2, 4, 5, 6), c(5, 9)), 2, 3, c(5, 6)),
    list(SS(c(0, 2, 3, 4), c(1, 5)), 2, 0.5, c(1, 2, 3, 4)),
    list(SS(c(0, 2, 3, 4), c(1, 5)), 2, 1, c(1, 4)),
    list(SS(c(-Inf, -Inf, 0, Inf), c(-Inf, -Inf, 0, Inf)), 2, 0, c(0, Inf)),
    list(SS(c(-Inf, 0, Inf, Inf), c(-Inf, 0, Inf, Inf)), "all", 1e300, c(-Inf, 0))
  )
  for (cs in cases) {
    expect_identical(span_squash(cs[[1]], at_least = cs[[2]], gap = cs[[3]], bounds = "()"), SS(cs[[4]]),
                     info = paste(deparse(cs), collapse = " "))
  }
  expect_error(span_squash(rota, bounds = "(]"), '`bounds` must be one of "[]" or "()"', fixed = TRUE,
               class = "chronoset_error_arg")
  expect_error(span_squash_by(rota, 1:4, bounds = NA), "^`bounds` must", class = "chronoset_error_arg")
})

test_that("gap joins like padding by half of it and shrinking back", {
  set.seed(20240602)
  # Quarter seconds and a gap of 9/8: every sum is exact and no gap between
  # spans equals the gap.
  g <- 1.125
  h <- g / 2
  for (rep in 1:40) {
    x <- rand_ss(sample(1:8, 1))
    vals <- function(m) sort(sample(0:120, m, replace = TRUE) / 4)
    for (i in which(!is.na(x) & span_size(x) > 0)) {
      x[i] <- SS(vals(2 * span_size(x[i])))
    }
    for (k in list(1, 2, "all")) {
      plain <- span_squash(x, na_rm = TRUE, at_least = k)
      expect_identical(span_squash(x, na_rm = TRUE, gap = g, at_least = k),
                       span_pad(span_pad(plain, h, h), -h, -h),
                       info = paste(deparse(unS(rec_of(x))), collapse = " "))
    }
  }
  expect_identical(span_squash(SS(c(0, 1), c(3, 4)), gap = 2), SS(c(0, 4)))
  expect_identical(span_squash(SS(c(0, 1), c(3, 4)), gap = lubridate::dseconds(1.5)), SS(c(0, 1, 3, 4)))
  expect_identical(span_squash(SS(c(-Inf, -Inf), c(0, 1), c(Inf, Inf)), gap = Inf), SS(c(-Inf, Inf)))
  expect_identical(span_squash(SS(c(-Inf, -Inf), c(0, 1), c(Inf, Inf)), gap = 1e300),
                   SS(c(-Inf, -Inf, 0, 1, Inf, Inf)))
})

test_that("grouped squash equals the whole-vector squash of each group", {
  set.seed(20240603)
  for (rep in 1:30) {
    x <- rand_ss(sample(1:12, 1))
    by <- sample(letters[1:3], length(x), replace = TRUE)
    groups <- split(seq_along(x), by)
    for (opt in list(list(1, 0), list(2, 0), list("all", 0), list(2, 4), list("all", 2.5), list(1, 3),
                     list(2, 0, "()"), list("all", 2.5, "()"), list(1, 0, "()"))) {
      bounds <- if (length(opt) == 3) opt[[3]] else "[]"
      for (na_rm in c(FALSE, TRUE)) {
        want <- do.call(c, lapply(unname(groups), function(i) {
          span_squash(x[i], na_rm, gap = opt[[2]], at_least = opt[[1]], bounds = bounds)
        }))
        expect_identical(span_squash_by(x, by, na_rm, gap = opt[[2]], at_least = opt[[1]], bounds = bounds), want)
        expect_identical(span_squash_by(x, unname(groups), na_rm, gap = opt[[2]], at_least = opt[[1]],
                                        bounds = bounds),
                         want)
      }
    }
  }
})

test_that("at_least on many spans matches a count at every end point", {
  set.seed(20240604)
  # 3000 spans take the radix sort; wide spans make deep overlaps.
  for (width in c(50, 5000)) {
    s <- round(runif(3000, 0, 1e4), 1)
    e <- s + round(rexp(3000, 1 / width), 1)
    e[1:30] <- s[1:30]
    for (k in c(2, 3, 10)) {
      iv <- lubridate::interval(.POSIXct(s, "UTC"), .POSIXct(e, "UTC"))
      closed <- span_squash(iv, at_least = k)
      expect_identical(unS(rec_of(closed)), list(ref_depth(s, e, k)))
      expect_identical(span_squash(iv, at_least = k, bounds = "()"), span_sift(closed))
    }
  }
})

test_that("span_pad() pads the pieces of each element and keeps normal form", {
  set.seed(20240605)
  amounts <- c(-3, -1, -0.5, 0, 0.5, 1, 3)
  for (rep in 1:40) {
    x <- rand_ss(sample(1:10, 1))
    b <- sample(amounts, length(x), replace = TRUE)
    a <- sample(amounts, length(x), replace = TRUE)
    got <- span_pad(x, b, a)
    expect_identical(unS(rec_of(got)), Map(ref_pad, unS(rec_of(x)), b, a))
    expect_identical(got, span_squash_by(got, seq_along(got)))
    # zero pads leave normal form as it is
    xn <- span_union(x, x)
    expect_identical(span_pad(xn), xn)
  }
  # an instant goes under any negative total pad, also at the ends of time
  expect_identical(span_pad(SS(c(5, 5), c(Inf, Inf), c(-Inf, 0)), -1, 0.5), SS(numeric(0), numeric(0), c(-Inf, 0.5)))
  expect_identical(span_pad(SS(c(5, 5), c(-Inf, -Inf)), 1, -1), SS(c(4, 4), c(-Inf, -Inf)))
  expect_identical(span_pad(SS(c(1.7e9, 1.7e9)), -1e-9, 0), SS(numeric(0)))
})

test_that("span_filter() keeps exactly the spans whose length is in range", {
  set.seed(20240606)
  for (rep in 1:40) {
    x <- span_union(rand_ss(sample(1:10, 1)), SS(numeric(0)))
    lo <- sample(c(-Inf, 0, 0.5, 2, 10), 1)
    hi <- sample(c(0, 2, 10, Inf), 1)
    got <- span_filter(x, lo, hi)
    len <- span_lengths(x)
    want <- Map(function(el, l) {
      if (ref_is_na(el) || ref_count(el) == 0) return(el)
      keep <- l >= lo & l <= hi
      ref_spans(ref_starts(el)[keep], ref_ends(el)[keep])
    }, unS(rec_of(x)), len)
    expect_identical(unS(rec_of(got)), want)
  }
  # touching spans are one span of their joint length
  expect_identical(span_filter(SS(c(0, 2, 2, 3, 5, 5)), 3), SS(c(0, 3)))
  expect_identical(span_filter(SS(c(-Inf, -Inf, 0, Inf)), max_length = 1e300), SS(c(-Inf, -Inf)))
})

test_that("the verbs take intervals, dates and date-times as span sets", {
  iv <- lubridate::interval(.POSIXct(c(0, 50, 100, NA), "UTC"), .POSIXct(c(60, 120, 100, 1), "UTC"))
  ss <- as_spanset(iv)
  pts <- .POSIXct(c(0, 30, 200), "UTC")
  days <- as.Date(c("2024-03-04", "2024-03-05"))
  expect_identical(span_squash(iv, TRUE, at_least = 2), span_squash(ss, TRUE, at_least = 2))
  expect_identical(span_squash_by(iv, c(1, 1, 1, 2), gap = 5, at_least = "all"),
                   span_squash_by(ss, c(1, 1, 1, 2), gap = 5, at_least = "all"))
  expect_identical(span_pad(iv, 10, -5), span_pad(ss, 10, -5))
  expect_identical(span_filter(iv, 20, 60), span_filter(ss, 20, 60))
  expect_identical(span_squash(pts, gap = 30), SS(c(0, 30, 200, 200)))
  expect_identical(span_pad(pts, 15, as.difftime(1, units = "mins")), SS(c(-15, 60), c(15, 90), c(185, 260)))
  expect_identical(span_filter(pts, 1), SS(numeric(0), numeric(0), numeric(0)))
  expect_identical(span_pad(days, after = lubridate::ddays(1)),
                   SS(c(19786, 19787) * 86400, c(19787, 19788) * 86400))
  # pads recycle by vctrs' rule, on either side
  expect_identical(span_pad(ss[1], c(0, 10)), c(ss[1], span_pad(ss[1], 10)))
  expect_identical(span_filter(ss[1:3], c(0, 100, 0), c(Inf, Inf, 0)), c(ss[1], SS(numeric(0)), ss[3]))
})

test_that("bad at_least, gap, pads and lengths are refused by name", {
  x <- SS(c(1, 2))
  for (bad in list(0, -1, NA, NA_real_, 1.5, Inf, "any", c(1, 2), TRUE, list(2))) {
    expect_error(span_squash(x, at_least = bad), "^`at_least` must be a whole number of at least 1 or \"all\"",
                 class = "chronoset_error_arg")
    expect_error(span_squash_by(x, 1, at_least = bad), "^`at_least` must", class = "chronoset_error_arg")
  }
  expect_error(span_squash(x, gap = -1), "^`gap` must be a single length of time of at least 0, not -1",
               class = "chronoset_error_arg")
  expect_error(span_squash(x, gap = c(1, 2)), "not of size 2", class = "chronoset_error_arg")
  expect_error(span_squash_by(x, 1, gap = NA), "^`gap\\[1\\]` is NA", class = "chronoset_error_arg")
  expect_error(span_squash(x, gap = "1 fortnight"), "^`gap` must be a number of seconds, a difftime, a lubridate Duration or text such as \"30 mins\"; \"1 fortnight\" is not a number followed by a unit",
               class = "chronoset_error_arg")
  expect_error(span_pad(x, lubridate::minutes(5)), "A Period has no fixed length", class = "chronoset_error_arg")
  expect_error(span_pad(c(x, x, x), c(1, 2, Inf)), "^`before\\[3\\]` is Inf, but must be a finite length of time")
  expect_error(span_pad(x, after = NA_real_), "^`after\\[1\\]` is NA")
  expect_error(span_filter(x, NaN), "^`min_length\\[1\\]` is NaN")
  expect_error(span_filter(c(x, x, x), max_length = c(1, 2)), "Can't recycle `max_length` \\(size 2\\) to match `x` \\(size 3\\)",
               class = "vctrs_error_incompatible_size")
  expect_error(span_pad(1:3), "^`x` must be a span set", class = "chronoset_error_arg")
  # a finite end padded past the largest double would read as unbounded
  big <- .Machine$double.xmax
  far <- SS(c(0, 1), c(0, big), c(-Inf, 5))
  expect_error(span_pad(far, after = big), "^`x\\[2\\]` padded would end at Inf", class = "chronoset_error")
  expect_error(span_pad(.POSIXct(c(0, -big), "UTC"), before = big), "^`x\\[2\\]` padded would start at -Inf",
               class = "chronoset_error")
  expect_error(span_pad(far[2], after = c(0, big)), "^`x\\[1\\]` padded would end at Inf")
  # ends that are infinite already stay where they are
  expect_identical(span_pad(far[3], before = big, after = 1), SS(c(-Inf, 6)))
  # the routines guard themselves too
  expect_error(cpp("range_squash_rule_cpp")(1, 2, FALSE, NaN, 1), "`gap` is NaN")
  expect_error(cpp("range_squash_rule_cpp")(1, 2, FALSE, 0, -2), "`at_least` is -2")
  expect_error(cpp("point_pad_cpp")(1, c(1, 2), 1), "`after` has 1 value but `before` has 2; they must have the same length.", fixed = TRUE)
  expect_error(cpp("point_filter_cpp")(1, NA_real_, 1), "`min_length[1]` is NA", fixed = TRUE)
})
