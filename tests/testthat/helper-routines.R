# The native routines by the kinds of their arguments, in argument order, so
# that tests can build valid and malformed calls for every one of them.
#   ss   size, starts, ends        ss_s  size, starts      ss_e  size, ends
#   rec  a span-set record as one argument: the class's fields (size, start,
#        end, starts, ends) or, just as valid, the three parts of an ss
#   iv   start, span               rg    start, end        pt    x
#   str  a string (bounds, on_hole, tzone, on_empty, type, multiple)
#   flag a logical
#   by   a list of position vectors          runs  an order vector and run lengths
#   keys x_group, y_group, n_groups (a join within groups)
#   key  group, n_groups (a self-join within groups)
#   num  a double vector, one value per element (a shift)
#   fmt  start_offset, end_offset, start_marked, end_marked, width (after an ss)
#   iso  start_offset, end_offset (after an ss)
#   txt  a character vector of span sets in text form
#   dist a single distance limit in seconds
#   gap  a single gap in seconds (pieces of an identify)
#   tol  max_gap, min_overlap (tolerances of an overlap join)
#   tod  times of day (strings)
#   sched from, to, start, end, days, size, tzone, nonexistent, ambiguous, except
#   period tzone, unit, step, week_start (after an ss)
#   round tzone, unit, step, direction, week_start (after an ss)
routine_kinds <- local({
  pair <- function(op) {
    k <- list(ss = c("ss", "ss"), ss_iv = c("ss", "iv"), iv_ss = c("iv", "ss"), iv = c("iv", "iv"))
    nm <- c(ss = "spanset_spanset", ss_iv = "spanset_intvl", iv_ss = "intvl_spanset",
            iv = "intvl_intvl")
    setNames(lapply(k, function(x) x), paste0(nm, "_", op, "_cpp"))
  }
  with_str <- function(l) lapply(l, c, "str")
  c(
    list(
      spanset_start_cpp = c("ss_s", "str"), spanset_end_cpp = c("ss_e", "str"),
      intvl_start_cpp = c("iv", "str"), intvl_end_cpp = c("iv", "str"),
      spanset_points_cpp = c("ss_s", "str"),
      spanset_length_cpp = "ss", spanset_lengths_cpp = "ss",
      as_spanset_intvl_cpp = "iv", as_spanset_range_cpp = "rg", as_spanset_point_cpp = "pt",
      spanset_sift_cpp = "ss", intvl_sift_cpp = "iv",
      spanset_complement_cpp = "ss", intvl_complement_cpp = "iv",
      spanset_invert_cpp = c("ss", "str"), intvl_invert_cpp = c("iv", "str"),
      spanset_rank_cpp = "ss", spanset_key_cpp = "ss",
      spanset_format_cpp = c("ss", "fmt"),
      spanset_iso_cpp = c("ss", "iso", "flag"), spanset_parse_cpp = c("txt", "str"),
      spanset_pg_cpp = c("ss", "iso"), spanset_parse_text_cpp = c("txt", "str", "flag", "str"),
      spanset_parse_local_cpp = c("txt", "str", "flag", "str", "str", "str", "str"),
      range_reversed_cpp = "rg"
    ),
    with_str(pair("intersect")), pair("union"), pair("setdiff"),
    # the normal-form routines; intervals alone are served by the plain ones
    with_str(pair("intersect_exact")[1:3]), pair("union_exact")[1:3], pair("setdiff_exact")[1:3],
    list(
      spanset_complement_exact_cpp = "ss", spanset_sift_exact_cpp = "ss",
      spanset_invert_exact_cpp = c("ss", "str"),
      spanset_hull_cpp = "ss", intvl_hull_cpp = "iv"
    ),
    # these return normal form for every pairing, intervals alone too
    pair("symdiff"), pair("complement_within"),
    with_str(pair("within")),
    list(point_spanset_within_cpp = c("pt", "ss", "str"), point_intvl_within_cpp = c("pt", "iv", "str")),
    with_str(pair("overlaps")),
    list(
      spanset_squash_cpp = c("ss", "flag"), intvl_squash_cpp = c("iv", "flag"),
      range_squash_cpp = c("rg", "flag"),
      spanset_squash_by_cpp = c("ss", "by", "flag"), intvl_squash_by_cpp = c("iv", "by", "flag"),
      range_squash_by_cpp = c("rg", "by", "flag"),
      spanset_squash_rule_cpp = c("ss", "flag", "rule"), intvl_squash_rule_cpp = c("iv", "flag", "rule"),
      range_squash_rule_cpp = c("rg", "flag", "rule"),
      spanset_squash_by_rule_cpp = c("ss", "by", "flag", "rule"),
      intvl_squash_by_rule_cpp = c("iv", "by", "flag", "rule"),
      range_squash_by_rule_cpp = c("rg", "by", "flag", "rule"),
      spanset_squash_runs_cpp = c("ss", "runs", "flag", "rule"),
      intvl_squash_runs_cpp = c("iv", "runs", "flag", "rule"),
      range_squash_runs_cpp = c("rg", "runs", "flag", "rule"),
      spanset_squash_bounds_cpp = c("ss", "flag", "rule", "str"),
      intvl_squash_bounds_cpp = c("iv", "flag", "rule", "str"),
      range_squash_bounds_cpp = c("rg", "flag", "rule", "str"),
      spanset_squash_runs_bounds_cpp = c("ss", "runs", "flag", "rule", "str"),
      intvl_squash_runs_bounds_cpp = c("iv", "runs", "flag", "rule", "str"),
      range_squash_runs_bounds_cpp = c("rg", "runs", "flag", "rule", "str"),
      position_groups_cpp = c("by", "count"),
      tzone_is_valid_cpp = "str",
      spanset_unnest_cpp = c("ss", "str", "str", "flag"),
      intvl_unnest_cpp = c("iv", "str", "str", "flag"),
      spanset_spanset_locate_overlaps_cpp = c("ss", "ss", "str", "str", "str", "flag"),
      spanset_spanset_count_overlaps_cpp = c("ss", "ss", "str", "str"),
      spanset_spanset_detect_overlaps_cpp = c("ss", "ss", "str", "str"),
      spanset_spanset_locate_overlaps_by_cpp = c("ss", "ss", "keys", "str", "str", "str", "flag"),
      spanset_spanset_count_overlaps_by_cpp = c("ss", "ss", "keys", "str", "str"),
      spanset_spanset_detect_overlaps_by_cpp = c("ss", "ss", "keys", "str", "str"),
      spanset_locate_overlaps_self_cpp = c("ss", "key", "str", "str", "str", "flag"),
      spanset_count_overlaps_self_cpp = c("ss", "key", "str", "str"),
      spanset_detect_overlaps_self_cpp = c("ss", "key", "str", "str"),
      spanset_spanset_locate_overlaps_tol_cpp = c("ss", "ss", "keys", "str", "str", "str", "flag", "tol"),
      spanset_spanset_count_overlaps_tol_cpp = c("ss", "ss", "keys", "str", "str", "tol"),
      spanset_spanset_detect_overlaps_tol_cpp = c("ss", "ss", "keys", "str", "str", "tol"),
      spanset_locate_overlaps_self_tol_cpp = c("ss", "key", "str", "str", "str", "flag", "tol"),
      spanset_count_overlaps_self_tol_cpp = c("ss", "key", "str", "str", "tol"),
      spanset_detect_overlaps_self_tol_cpp = c("ss", "key", "str", "str", "tol"),
      spanset_splits_cpp = c("ss", "str"), spanset_coverage_cpp = c("ss", "str", "str"),
      spanset_splits_runs_cpp = c("ss", "runs", "str"),
      spanset_coverage_runs_cpp = c("ss", "runs", "str", "str"),
      spanset_shift_cpp = c("ss", "num"), intvl_shift_cpp = c("iv", "num"),
      point_spanset_advance_cpp = c("pt", "ss", "num", "str"),
      point_spanset_elapsed_cpp = c("pt", "pt", "ss"),
      spanset_identify_cpp = c("ss", "gap"), spanset_identify_runs_cpp = c("ss", "runs", "gap"),
      point_identify_cpp = c("pt", "gap"), point_identify_runs_cpp = c("pt", "runs", "gap")
    ),
    pair("distance"),
    list(
      spanset_spanset_locate_nearest_cpp = c("ss", "ss", "str", "dist", "str", "flag"),
      point_spanset_locate_nearest_cpp = c("pt", "ss", "str", "dist", "str", "flag"),
      spanset_spanset_locate_nearest_by_cpp = c("ss", "ss", "keys", "str", "dist", "str", "flag"),
      point_spanset_locate_nearest_by_cpp = c("pt", "ss", "keys", "str", "dist", "str", "flag"),
      time_of_day_cpp = c("tod", "str"), span_recurring_cpp = "sched",
      spanset_by_period_cpp = c("ss", "period"),
      spanset_round_cpp = c("ss", "round")
    ),
    list(
      spanset_pad_cpp = c("ss", "pads"), intvl_pad_cpp = c("iv", "pads"), point_pad_cpp = c("pt", "pads"),
      spanset_filter_cpp = c("ss", "limits"), intvl_filter_cpp = c("iv", "limits"),
      point_filter_cpp = c("pt", "limits")
    ),
    list(
      spanset_spanset_relates_cpp = c("ss", "ss", "str"),
      spanset_spanset_locate_relates_cpp = c("ss", "ss", "keys", "str", "str", "flag"),
      spanset_spanset_count_relates_cpp = c("ss", "ss", "keys", "str"),
      spanset_spanset_detect_relates_cpp = c("ss", "ss", "keys", "str"),
      spanset_locate_relates_self_cpp = c("ss", "key", "str", "str", "flag"),
      spanset_count_relates_self_cpp = c("ss", "key", "str"),
      spanset_detect_relates_self_cpp = c("ss", "key", "str")
    )
  )
})

# The routines of the registered interface take a span set as three parts;
# every other routine takes it as one record, and so do the record-taking
# twins of interface routines (named with "_rec").
interface_routines <- c(
  "spanset_start_cpp", "spanset_end_cpp", "intvl_start_cpp", "intvl_end_cpp", "spanset_points_cpp",
  "spanset_length_cpp", "spanset_lengths_cpp", "as_spanset_intvl_cpp", "as_spanset_range_cpp",
  "as_spanset_point_cpp", "spanset_sift_cpp", "intvl_sift_cpp", "spanset_complement_cpp",
  "intvl_complement_cpp", "spanset_invert_cpp", "intvl_invert_cpp", "spanset_spanset_intersect_cpp",
  "spanset_intvl_intersect_cpp", "intvl_spanset_intersect_cpp", "intvl_intvl_intersect_cpp",
  "spanset_spanset_union_cpp", "spanset_intvl_union_cpp", "intvl_spanset_union_cpp", "intvl_intvl_union_cpp",
  "spanset_spanset_setdiff_cpp", "spanset_intvl_setdiff_cpp", "intvl_spanset_setdiff_cpp",
  "intvl_intvl_setdiff_cpp", "spanset_spanset_within_cpp", "spanset_intvl_within_cpp",
  "intvl_spanset_within_cpp", "intvl_intvl_within_cpp", "point_spanset_within_cpp", "point_intvl_within_cpp",
  "spanset_spanset_overlaps_cpp", "spanset_intvl_overlaps_cpp", "intvl_spanset_overlaps_cpp",
  "intvl_intvl_overlaps_cpp", "spanset_squash_cpp", "intvl_squash_cpp", "range_squash_cpp",
  "spanset_squash_by_cpp", "intvl_squash_by_cpp", "range_squash_by_cpp", "tzone_is_valid_cpp",
  "spanset_unnest_cpp", "intvl_unnest_cpp"
)
routine_kinds <- local({
  k <- routine_kinds
  twins <- c("spanset_start_cpp", "spanset_end_cpp", "spanset_points_cpp", "spanset_length_cpp",
             "spanset_lengths_cpp", "as_spanset_intvl_cpp", "as_spanset_range_cpp", "as_spanset_point_cpp",
             "intvl_sift_cpp", "intvl_complement_cpp", "intvl_invert_cpp", "intvl_intvl_union_cpp",
             "intvl_intvl_intersect_cpp", "intvl_intvl_setdiff_cpp", "spanset_spanset_within_cpp",
             "spanset_intvl_within_cpp", "intvl_spanset_within_cpp", "point_spanset_within_cpp",
             "spanset_spanset_overlaps_cpp", "spanset_intvl_overlaps_cpp", "intvl_spanset_overlaps_cpp",
             "spanset_unnest_cpp")
  tw <- k[twins]
  names(tw) <- sub("_cpp$", "_rec_cpp", twins)
  k <- c(k, tw, list(spanset_compact_cpp = "rec", spanset_record_cpp = "rec"))
  mine <- !names(k) %in% interface_routines
  k[mine] <- lapply(k[mine], function(x) replace(x, x %in% c("ss", "ss_s", "ss_e"), "rec"))
  k
})

# A three-part record in the class's layout: an element of at most one span
# flat, NULL in both lists there.
as_compact <- function(v) {
  size <- v[[1]]
  one <- which(size %in% 1L)
  start <- end <- rep(NA_real_, length(size))
  start[one] <- vapply(v[[2]][one], `[`, 0, 1)
  end[one] <- vapply(v[[3]][one], `[`, 0, 1)
  starts <- v[[2]]
  ends <- v[[3]]
  flat <- which(is.na(size) | size <= 1L)
  starts[flat] <- list(NULL)
  ends[flat] <- list(NULL)
  list(size = size, start = start, end = end, starts = starts, ends = ends)
}

# Argument names of one operand kind, with the routine's prefix.
kind_args <- function(kind, prefix) {
  base <- switch(kind,
    ss = c("size", "starts", "ends"), ss_s = c("size", "starts"), ss_e = c("size", "ends"),
    rec = c("size", "starts", "ends", "start", "end"),
    iv = c("start", "span"), rg = c("start", "end"), pt = "x", NULL)
  if (is.null(base)) return(NULL)
  if (kind == "pt") return("x")
  paste0(prefix, base)
}

# Valid values for one operand of n elements: one span each, some NA, some
# empty, and one element of several spans.
valid_operand <- function(kind, n) {
  s <- as.double(seq_len(n)) * 10
  switch(kind,
    ss = , ss_s = , ss_e = {
      size <- rep(1L, n)
      starts <- as.list(s)
      ends <- as.list(s + 5)
      if (n >= 3) {
        size[2] <- NA_integer_; starts[2] <- list(NULL); ends[2] <- list(NULL)
        size[3] <- 0L; starts[[3]] <- numeric(); ends[[3]] <- numeric()
      }
      if (n >= 4) { size[4] <- 3L; starts[[4]] <- c(1, 4, 7); ends[[4]] <- c(2, 5, 8) }
      r <- list(size, starts, ends)
      if (kind == "ss_s") r[-3] else if (kind == "ss_e") r[-2] else r
    },
    rec = list(as_compact(valid_operand("ss", n))),
    iv = list(s, c(5, NA, -3, rep(2, max(n - 3, 0)))[seq_len(n)]),
    rg = list(s, s + c(5, NA, -3, rep(2, max(n - 3, 0)))[seq_len(n)]),
    pt = list(s),
    str = list("[]"),
    flag = list(TRUE),
    dist = list(Inf),
    by = list(list(seq_len(n), c(2L, 1L), integer())),
    num = list(rep(c(60, NA, -1.5), length.out = n)),
    # the number of rows position groups index
    count = list(as.double(n)),
    # gap and at_least of a squash, off their defaults
    rule = list(60, 2),
    gap = list(60),
    tol = list(60, 0),
    pads = list(rep(c(60, -1.5, 0), length.out = n), rep(c(-30, 2, 0), length.out = n)),
    limits = list(rep(c(0, 1, 3), length.out = n), rep(c(Inf, 4, 3), length.out = n)),
    runs = list(rev(seq_len(n)), c(n - 3L, 0L, 3L)),
    iso = {
      spans <- if (n == 3) 1L else n
      list(rep(3600L, spans), rep(-18000L, spans))
    },
    txt = list(rep(c("2024-03-04T09:00:00Z/2024-03-04T10:00:00+01:00", NA, "{}", "-Inf/@1e300|Inf"),
                   length.out = n)),
    keys = list(rep(1:2, length.out = n), rep(c(2L, 2L, 1L), length.out = n), 3L),
    key = list(rep(c(1L, 3L), length.out = n), 3L),
    tod = list(rep(c("09:00", NA, "24:00", "12:30:15"), length.out = n)),
    sched = list(rep(9 * 3600, n), rep(c(17 * 3600, 3600), length.out = n), rep(19800, n),
                 19800 + seq_len(n) %% 9 - 1, as.list(rep(c(1, 6, 3), length.out = n)), n,
                 "Europe/Berlin", "roll-forward", "earliest",
                 rep(list(c(19801, 19805), NULL, 19800.5), length.out = n)),
    period = list("Europe/Berlin", "month", 3, 1L),
    round = list("Australia/Lord_Howe", "seconds", 900, "nearest", 1L),
    fmt = {
      # one value per span of the "ss" operand above
      spans <- if (n == 3) 1L else n
      list(rep(3600L, spans), rep(0L, spans), rep(FALSE, spans), rep(c(TRUE, NA), length.out = spans), 80)
    }
  )
}

# The arguments of a valid call of `routine` with operands of n elements.
# Routines whose string arguments must each be one particular kind of value.
fixed_strings <- list(spanset_parse_text_cpp = list("x", "error"),
                      spanset_parse_local_cpp = list("x", "UTC", "roll-forward", "earliest", "error"),
                      spanset_spanset_relates_cpp = list("during"),
                      spanset_spanset_locate_relates_cpp = list("meets", "all"),
                      spanset_spanset_count_relates_cpp = list("overlaps"),
                      spanset_spanset_detect_relates_cpp = list("starts"),
                      spanset_locate_relates_self_cpp = list("equals", "first"),
                      spanset_count_relates_self_cpp = list("precedes"),
                      spanset_detect_relates_self_cpp = list("contains"))

valid_call <- function(routine, n = 20) {
  kinds <- routine_kinds[[routine]]
  parts <- lapply(kinds, valid_operand, n = n)
  if (!is.null(fixed_strings[[routine]])) parts[kinds == "str"] <- lapply(fixed_strings[[routine]], list)
  args <- do.call(c, parts)
  if (routine == "tzone_is_valid_cpp") args <- list("UTC")
  if (grepl("unnest|start|end|points", routine)) {
    args[vapply(args, identical, logical(1), "[]")] <- list("UTC")
  }
  args
}

operand_prefixes <- function(routine, kinds) {
  ops <- kinds[kinds %in% c("ss", "ss_s", "ss_e", "rec", "iv", "rg", "pt")]
  if (length(ops) == 2) c("x_", "y_") else rep("", max(length(ops), 1))
}

# Rows for one routine: list(label, args, message or NULL for "any error").
# `thin` keeps, of the rows for a record operand, one of each kind of check
# (its shape, a part that is converted, a list's length, an element in two
# places, a flat field that disagrees): every routine reads its records
# through the same view, whose every check the full rows cover.
malformed_rows <- function(routine, n = 20, thin = FALSE) {
  kinds <- routine_kinds[[routine]]
  parts <- lapply(kinds, valid_operand, n = n)
  prefixes <- operand_prefixes(routine, kinds)
  if (routine %in% c("point_spanset_within_cpp", "point_intvl_within_cpp",
                     "point_spanset_locate_nearest_cpp", "point_spanset_locate_nearest_by_cpp",
                     "point_spanset_advance_cpp")) {
    prefixes <- c("", "y_")
  }
  if (grepl("unnest|_start_|_end_|points", routine)) {
    parts[kinds == "str"] <- list(list("UTC"))
  }
  # the text routine names its argument in its messages
  if (routine %in% c("spanset_parse_cpp", "spanset_parse_text_cpp")) parts[kinds == "str"] <- list(list("x"))
  if (!is.null(fixed_strings[[routine]])) parts[kinds == "str"] <- lapply(fixed_strings[[routine]], list)
  rows <- list()
  add <- function(label, k, value, msg) {
    p <- parts
    p[[k]] <- value
    rows[[length(rows) + 1]] <<- list(label = paste(routine, label), args = do.call(c, p), msg = msg)
  }
  op <- 0
  for (k in seq_along(kinds)) {
    kind <- kinds[[k]]
    v <- parts[[k]]
    if (kind %in% c("ss", "ss_s", "ss_e", "rec", "iv", "rg", "pt")) {
      op <- op + 1
      nm <- kind_args(kind, prefixes[[op]])
    }
    if (kind == "rec") {
      r <- v[[1]]
      size <- nm[1]
      keep <- c("record not a list", "size of type character", "three parts, element of type character",
                paste(nm[2], c("shorter than size", "one span in both places")), paste(nm[4], "NA for one span"))
      put <- function(label, rec, msg) if (!thin || label %in% keep) add(label, k, list(rec), msg)
      whole <- if (prefixes[[op]] == "y_") "y" else "x"
      shape <- sprintf(paste0("`%s` must be a span-set record: a list of the fields size, start, end, starts ",
                              "and ends, or of size, starts and ends."), whole)
      put("record not a list", as.character(r$start), shape)
      put("record unnamed", unname(r), shape)
      put("record fields reordered", r[c(2, 1, 3, 4, 5)], shape)
      # the three parts are a record too: only their checks are repeated
      legacy <- valid_operand("ss", n)
      names(legacy) <- c("size", "starts", "ends")
      w <- legacy; w$starts[[5]] <- "a"
      put("three parts, element of type character", w,
          sprintf("`%s[[5]]` must be a double vector, not of type character.", nm[2]))
      for (j in c("starts", "ends")) {
        lst <- nm[match(j, c("size", "starts", "ends"))]
        w <- r; w[[j]] <- w[[j]][-n]
        put(paste(lst, "shorter than size"), w, sprintf("`%s` has %d elements but `%s` has %d.", lst, n - 1, size, n))
        w <- r; w[[j]] <- c(1, 2)
        put(paste(lst, "not a list"), w, sprintf("`%s` must be a list, not of type double.", lst))
        w <- r; w[[j]][[4]] <- "a"
        put(paste(lst, "element of type character"), w,
            sprintf("`%s[[4]]` must be a double vector, not of type character.", lst))
        w <- r; w[[j]][[4]] <- c(1, 2)
        put(paste(lst, "element shorter than its size"), w, sprintf("`%s[[4]]` has 2 values but `%s[4]` is 3.", lst, size))
        w <- r; w[[j]][5] <- list(c(50))
        put(paste(lst, "one span in both places"), w,
            sprintf("`%s[[5]]` must be NULL, since `%s[5]` is 1: such an element is kept in `%s` and `%s`.",
                    lst, size, nm[4], nm[5]))
      }
      for (j in c("start", "end")) {
        flat <- nm[match(j, c("size", "starts", "ends", "start", "end"))]
        w <- r; w[[j]] <- w[[j]][-1]
        put(paste(flat, "shorter than size"), w, sprintf("`%s` has %d elements but `%s` has %d.", flat, n - 1, size, n))
        w <- r; w[[j]] <- as.character(w[[j]])
        put(paste(flat, "of type character"), w, sprintf("`%s` must be a double vector, not of type character.", flat))
        w <- r; w[[j]][5] <- NA
        put(paste(flat, "NA for one span"), w, sprintf("`%s[5]` is NA, but `%s[5]` is 1.", flat, size))
        w <- r; w[[j]][4] <- 1
        put(paste(flat, "set for three spans"), w, sprintf("`%s[4]` must be NA, since `%s[4]` is 3.", flat, size))
        w <- r; w[[j]][3] <- 1
        put(paste(flat, "set for an empty element"), w, sprintf("`%s[3]` must be NA, since `%s[3]` is 0.", flat, size))
      }
      for (s in list(-1L, -.Machine$integer.max)) {
        w <- r; w$size[5] <- s
        put(paste("size", s), w, sprintf("`%s[5]` is %d, but a size must be NA or at least 0.", size, s))
      }
      w <- r; w$size[5] <- 2L
      put("size 2 for a flat span", w, sprintf("`%s[5]` must be NA, since `%s[5]` is 2.", nm[4], size))
      w <- r; w$size[5] <- 0L
      put("size 0 for a flat span", w, sprintf("`%s[5]` must be NA, since `%s[5]` is 0.", nm[4], size))
      w <- r; w$size <- as.character(w$size)
      put("size of type character", w, sprintf("`%s` must be an integer vector, not of type character.", size))
    }
    if (kind %in% c("ss", "ss_s", "ss_e")) {
      size <- nm[1]
      for (j in 2:length(nm)) {
        lst <- nm[j]
        w <- v; w[[j]] <- w[[j]][-n]
        add(paste(lst, "shorter than size"), k, w, sprintf("`%s` has %d elements but `%s` has %d.", lst, n - 1, size, n))
        w <- v; w[[j]] <- c(w[[j]], list(1))
        add(paste(lst, "longer than size"), k, w, sprintf("`%s` has %d elements but `%s` has %d.", lst, n + 1, size, n))
        for (bad in list(NULL, "a", 1L, TRUE, list(1))) {
          w <- v; w[j] <- list(replace(w[[j]], 5, list(bad)))
          add(paste(lst, "element of type", typeof(bad)), k, w,
              sprintf("`%s[[5]]` must be a double vector, not of type %s.", lst, typeof(bad)))
        }
        w <- v; w[[j]][[5]] <- as.double(1:17)
        add(paste(lst, "element longer than its size"), k, w,
            sprintf("`%s[[5]]` has 17 values but `%s[5]` is 1.", lst, size))
      }
      first <- nm[2]
      for (s in list(-1L, -.Machine$integer.max, .Machine$integer.max, 2L, 0L)) {
        w <- v; w[[1]][5] <- s
        msg <- if (s < 0) sprintf("`%s[5]` is %d, but a size must be NA or at least 0.", size, s) else
          sprintf("`%s[[5]]` has 1 value but `%s[5]` is %d.", first, size, s)
        add(paste("size", s), k, w, msg)
      }
      w <- v; w[[1]][5] <- 40L; w[[2]][[5]] <- as.double(1:17)
      if (length(w) == 3) w[[3]][[5]] <- as.double(1:17)
      add("size past a 17-value element", k, w, sprintf("`%s[[5]]` has 17 values but `%s[5]` is 40.", first, size))
      w <- v; w[[1]] <- as.character(w[[1]])
      add("size of type character", k, w, "Not compatible with requested type: [type=character; target=integer].")
      w <- v; w[[2]] <- quote(f(x))
      add("starts not a list", k, w, NULL)
    }
    if (kind %in% c("iv", "rg")) {
      w <- v; w[[2]] <- w[[2]][seq_len(n - 3)]
      add("second vector shorter", k, w, sprintf("`%s` has %d values but `%s` has %d.", nm[2], n - 3, nm[1], n))
      w <- v; w[[2]] <- numeric()
      add("second vector empty", k, w, sprintf("`%s` has 0 values but `%s` has %d.", nm[2], nm[1], n))
      w <- v; w[[1]] <- as.character(w[[1]])
      add("start of type character", k, w, "Not compatible with requested type: [type=character; target=double].")
      w <- v; w[[2]] <- as.list(w[[2]])
      add("second of type list", k, w, "Not compatible with requested type: [type=list; target=double].")
    }
    if (kind == "pt") {
      add("points of type character", k, list(as.character(v[[1]])),
          "Not compatible with requested type: [type=character; target=double].")
    }
    if (kind == "str") {
      add("string of length 0", k, list(character()), "Expecting a single string value: [type=character; extent=0].")
      add("string of type integer", k, list(1L), "Expecting a single string value: [type=integer; extent=1].")
      add("string NULL", k, list(NULL), "Expecting a single string value: [type=NULL; extent=0].")
    }
    if (kind == "dist") {
      add("distance of length 0", k, list(numeric()), "`max_distance` must be a single number, not 0 of them.")
      add("distance of length 2", k, list(c(1, 2)), "`max_distance` must be a single number, not 2 of them.")
      for (bad in c(-1, NA, NaN)) {
        add(paste("distance", bad), k, list(bad), "`max_distance` must be a number of seconds at least 0.")
      }
      add("distance of type character", k, list("1"), "Not compatible with requested type: [type=character; target=double].")
    }
    if (kind == "flag") {
      add("flag of length 0", k, list(logical()), "Expecting a single value: [extent=0].")
      add("flag of length 2", k, list(c(TRUE, FALSE)), "Expecting a single value: [extent=2].")
    }
    if (kind == "fmt") {
      nm <- c("start_offset", "end_offset", "start_marked", "end_marked")
      for (j in 1:4) {
        w <- v; w[[j]] <- w[[j]][-1]
        add(paste(nm[j], "one short"), k, w, sprintf("`%s` has %d values for %d spans.", nm[j], n - 1, n))
        w <- v; w[[j]] <- c(w[[j]], w[[j]])
        add(paste(nm[j], "twice as long"), k, w, sprintf("`%s` has %d values for %d spans.", nm[j], 2 * n, n))
      }
      w <- v; w[[5]] <- c(10, 20)
      add("width of length 2", k, w, "`width` must be a single number, not 2 of them.")
      w <- v; w[[1]] <- as.character(w[[1]])
      add("offsets of type character", k, w, "Not compatible with requested type: [type=character; target=integer].")
    }
    if (kind == "iso") {
      w <- v; w[[1]] <- w[[1]][-1]
      add("start_offset one short", k, w, sprintf("`start_offset` and `end_offset` have %d and %d values for %d spans.", n - 1, n, n))
      w <- v; w[[2]] <- c(w[[2]], w[[2]])
      add("end_offset twice as long", k, w, sprintf("`start_offset` and `end_offset` have %d and %d values for %d spans.", n, 2 * n, n))
    }
    if (kind == "txt") {
      add("text of type double", k, list(seq_len(n) + 0.5), "`x` must be a character vector.")
      add("text of type list", k, list(as.list(v[[1]])), "`x` must be a character vector.")
      add("text with a stray character", k, list(replace(v[[1]], 5, "2024-03-04T09:00:00Z?")),
          "`x[5]` is not a span set in text form: expected '/', '|' or the end of the text at character 21 of \"2024-03-04T09:00:00Z?\".")
      add("text cut short", k, list(replace(v[[1]], 17, "2024-03-04T09:00:00Z/")),
          "`x[17]` is not a span set in text form: expected a date-time such as 2024-03-04T09:00:00Z at character 22 of \"2024-03-04T09:00:00Z/\".")
    }
    if (kind == "by") {
      for (pos in list(0L, -1L, n + 1L, NA_integer_, .Machine$integer.max)) {
        add(paste("by position", pos), k, list(list(1:3, c(1L, pos))), NULL)
      }
      add("by position 1.5", k, list(list(1:3, c(1, 1.5))), NULL)
      add("by group of type character", k, list(list(1:3, "1")), NULL)
      add("by group of type list", k, list(list(1:3, list(1L))), NULL)
      add("by group NULL", k, list(list(1:3, NULL)), NULL)
    }
    if (kind %in% c("keys", "key")) {
      groups <- if (kind == "keys") c("x_group", "y_group") else "group"
      sizes <- if (kind == "keys") c("x_size", "y_size") else "size"
      if (kinds[[1]] == "pt") sizes[1] <- "x"
      count <- length(v)
      for (j in seq_along(groups)) {
        w <- v; w[[j]] <- w[[j]][-1]
        add(paste(groups[j], "one short"), k, w,
            sprintf("`%s` has %d values but `%s` has %d elements.", groups[j], n - 1, sizes[j], n))
        for (bad in list(0L, 4L, -1L, NA_integer_)) {
          w <- v; w[[j]][5] <- bad
          add(paste(groups[j], bad), k, w,
              sprintf("`%s[5]` is %s, but must be a group from 1 to 3.", groups[j], format(bad)))
        }
        w <- v; w[[j]] <- as.character(w[[j]])
        add(paste(groups[j], "of type character"), k, w,
            "Not compatible with requested type: [type=character; target=integer].")
      }
      for (bad in list(NA_integer_, -1L, integer(), 1:2)) {
        w <- v; w[count] <- list(bad)
        add(paste("n_groups", format(bad), collapse = " "), k, w, "`n_groups` must be a single count of at least 0.")
      }
      w <- v; w[[count]] <- 1L
      add("n_groups below the ids", k, w, NULL)
    }
    if (kind == "num") {
      first <- kind_args(kinds[[1]], "")[1]
      what <- if (grepl("advance", routine)) "a duration" else "a shift"
      add("shift of type character", k, list(as.character(v[[1]])),
          "Not compatible with requested type: [type=character; target=double].")
      add("shift of length 3", k, list(v[[1]][1:3]),
          sprintf("`%s` has %d elements and `by` has 3; lengths must be equal unless one is 0 or 1.", first, n))
      for (bad in c(Inf, -Inf, NaN)) {
        add(paste("shift", bad), k, list(replace(v[[1]], 5, bad)),
            sprintf("`by[5]` is %s, but %s must be a finite number of seconds or NA.", format(bad), what))
      }
    }
    if (kind == "tod") {
      add("time 25:00", k, list(replace(v[[1]], 5, "25:00")),
          "`[][5]` is \"25:00\", not a time of day from \"00:00\" to \"24:00\" (\"HH:MM\", \"HH:MM:SS\" or seconds after midnight).")
      add("times as a list", k, list(as.list(v[[1]])), "`[]` must be times of day, not a list vector.")
    }
    if (kind == "sched") {
      nm <- c("from", "to", "start", "end", "days")
      for (j in 1:5) {
        w <- v; w[[j]] <- w[[j]][1:3]
        add(paste(nm[j], "of length 3"), k, w, sprintf("`%s` has size 3, but the rows number %d.", nm[j], n))
      }
      w <- v; w[[5]][[4]] <- c(1, 8)
      add("weekday 8", k, w, "`days[[4]][2]` is 8, not an ISO weekday from 1 (Monday) to 7 (Sunday).")
      w <- v; w[[5]][[4]] <- "1"
      add("weekday of type character", k, w, "`days[[4]]` must hold weekday numbers from 1 to 7, not a character vector.")
      w <- v; w[[5]] <- c(1, 0)
      add("shared weekday 0", k, w, "`days[2]` is 0, not an ISO weekday from 1 (Monday) to 7 (Sunday).")
      w <- v; w[[3]][5] <- 1e7
      add("start past year 9999", k, w, "`start[5]` is 1e+07 days after 1970-01-01, outside the years 1 to 9999.")
      w <- v; w[[6]] <- -1
      add("negative size", k, w, "`size` must be a row count.")
      w <- v; w[[7]] <- "Not/AZone"
      add("unknown zone", k, w, "`tzone` is \"Not/AZone\", which is not a known time zone name.")
      w <- v; w[[7]] <- NA_character_
      add("NA zone", k, w, "`tzone` must be a time zone name, not NA.")
      w <- v; w[[8]] <- "skip"
      add("nonexistent skip", k, w, "`nonexistent` must be one of \"roll-forward\", \"roll-backward\", \"NA\" or \"error\".")
      w <- v; w[[9]] <- NA_character_
      add("ambiguous NA", k, w, "`ambiguous` must be one of \"earliest\", \"latest\", \"NA\" or \"error\".")
      w <- v; w[[10]] <- w[[10]][1:3]
      add("except of length 3", k, w, sprintf("`except` has size 3, but the rows number %d.", n))
      w <- v; w[[10]][[4]] <- "2024-03-04"
      add("holiday of type character", k, w,
          "`except[[4]]` must hold dates (days since 1970-01-01), not a character vector.")
      w <- v; w[[10]] <- c(TRUE, NA)
      add("shared holiday TRUE", k, w, "`except` must hold dates, not logical values.")
    }
    if (kind == "period") {
      w <- v; w[[2]] <- "fortnight"
      add("unit fortnight", k, w, "`unit` must be \"seconds\", \"day\", \"week\" or \"month\".")
      w <- v; w[[3]] <- 2
      add("two months", k, w, "`step` must be 1, 3 or 12 months.")
      w <- v; w[[2]] <- "seconds"; w[[3]] <- 1
      add("one second", k, w, "`step` must be from 60 to 86400 seconds.")
      w <- v; w[[2]] <- "week"; w[[4]] <- 8L
      add("week_start 8", k, w, "`week_start` must be a weekday from 1 to 7.")
      w <- v; w[[1]] <- "Not/AZone"
      add("unknown zone", k, w, "`tzone` is \"Not/AZone\", which is not a known time zone name.")
    }
    if (kind == "round") {
      w <- v; w[[2]] <- "fortnight"
      add("unit fortnight", k, w, "`unit` must be \"seconds\", \"day\", \"week\" or \"month\".")
      w <- v; w[[2]] <- NA_character_
      add("unit NA", k, w, "`unit` must be \"seconds\", \"day\", \"week\" or \"month\".")
      w <- v; w[[2]] <- "month"; w[[3]] <- 2
      add("two months", k, w, "`step` must be 1, 3 or 12 months.")
      for (bad in c(0, 1.5, 86401, NaN)) {
        w <- v; w[[3]] <- bad
        add(paste("step", bad), k, w, "`step` must be a whole number of seconds from 1 to 86400.")
      }
      w <- v; w[[4]] <- "sideways"
      add("direction sideways", k, w, "`direction` must be one of \"out\", \"in\" or \"nearest\".")
      w <- v; w[[2]] <- "week"; w[[5]] <- 0L
      add("week_start 0", k, w, "`week_start` must be a weekday from 1 to 7.")
      w <- v; w[[1]] <- "Not/AZone"
      add("unknown zone", k, w, "`tzone` is \"Not/AZone\", which is not a known time zone name.")
      w <- v; w[[1]] <- NA_character_
      add("zone NA", k, w, "`tzone` must be a time zone name, not NA.")
    }
    if (kind == "rule") {
      for (bad in c(-1, NaN)) {
        add(paste("gap", bad), k, list(bad, 2), sprintf("`gap` is %s, but must be a length of time of at least 0 seconds.", format(bad)))
      }
      for (bad in c(-1, 1.5, Inf, NA)) {
        add(paste("at_least", bad), k, list(0, bad),
            sprintf("`at_least` is %s, but must be a whole number of at least 1 (0 for every element).", format(bad)))
      }
      add("gap of length 0", k, list(numeric(), 2), "Expecting a single value: [extent=0].")
    }
    if (kind == "gap") {
      for (bad in c(-1, NaN)) {
        add(paste("gap", bad), k, list(bad),
            sprintf("`gap` is %s, but must be a length of time of at least 0 seconds.", format(bad)))
      }
      add("gap of length 0", k, list(numeric()), "Expecting a single value: [extent=0].")
      add("gap of length 2", k, list(c(1, 2)), "Expecting a single value: [extent=2].")
    }
    if (kind == "tol") {
      for (j in 1:2) {
        arg <- c("max_gap", "min_overlap")[j]
        for (bad in c(-1, NaN)) {
          w <- v; w[[j]] <- bad
          add(paste(arg, bad), k, w,
              sprintf("`%s` is %s, but must be a length of time of at least 0 seconds.", arg, format(bad)))
        }
        w <- v; w[[j]] <- numeric()
        add(paste(arg, "of length 0"), k, w, "Expecting a single value: [extent=0].")
      }
      add("both tolerances", k, list(60, 30), "`max_gap` and `min_overlap` cannot both be above 0.")
    }
    if (kind %in% c("pads", "limits")) {
      nm <- if (kind == "pads") c("before", "after") else c("min_length", "max_length")
      add(paste(nm[2], "shorter"), k, list(v[[1]], v[[2]][-1]),
          sprintf("`%s` has %d values but `%s` has %d; they must have the same length.", nm[2], n - 1, nm[1], n))
      add(paste(nm[1], "of length 3"), k, list(v[[1]][1:3], v[[2]][1:3]),
          sprintf("`%s` has %d elements and `%s` has 3; lengths must be equal unless one is 0 or 1.",
                  kind_args(kinds[[1]], "")[1], n, nm[1]))
      bads <- if (kind == "pads") c(Inf, -Inf, NaN, NA) else c(NaN, NA)
      for (bad in bads) {
        what <- if (kind == "pads") "a finite number of seconds" else "a number of seconds"
        add(paste(nm[2], bad), k, list(v[[1]], replace(v[[2]], 5, bad)),
            sprintf("`%s[5]` is %s, but must be %s.", nm[2], format(bad), what))
      }
      add(paste(nm[1], "of type character"), k, list(as.character(v[[1]]), v[[2]]),
          "Not compatible with requested type: [type=character; target=double].")
    }
    if (kind == "runs") {
      for (pos in list(0L, -1L, n + 1L, NA_integer_)) {
        add(paste("order position", pos), k, list(replace(v[[1]], 5, pos), v[[2]]), NULL)
      }
      add("runs past the order vector", k, list(v[[1]], c(n, 1L)),
          sprintf("`runs` adds up to more than the %d positions of `order`.", n))
      add("order shorter than the runs", k, list(v[[1]][-1], c(n, 0L)), NULL)
      add("negative run", k, list(v[[1]], c(-1L, 2L)), "`runs[1]` is -1, but a run length must be at least 0.")
      add("NA run", k, list(v[[1]], c(2L, NA)), "`runs[2]` is NA, but a run length must be at least 0.")
      add("order of type character", k, list(as.character(v[[1]]), v[[2]]),
          "Not compatible with requested type: [type=character; target=integer].")
    }
  }
  # Operands of different lengths, neither 0 nor 1.
  # Joins pair every element with every other, so any two lengths go.
  if (length(prefixes) == 2 && !grepl("_(locate|count|detect)_(overlaps|nearest|relates)(_by|_tol)?_cpp$", routine)) {
    for (m in c(2, 3)) {
      ops <- which(kinds %in% c("ss", "rec", "iv", "pt"))
      p <- parts
      p[[ops[2]]] <- valid_operand(kinds[[ops[2]]], m)
      rows[[length(rows) + 1]] <- list(
        label = paste(routine, "operand lengths", n, "and", m), args = do.call(c, p),
        msg = sprintf("`%s` has %d elements and `%s` has %d; lengths must be equal unless one is 0 or 1.",
                      kind_args(kinds[[ops[1]]], prefixes[1])[1], n,
                      kind_args(kinds[[ops[2]]], prefixes[2])[1], m))
    }
  }
  rows
}


# Valid calls of `routine` with its operands at the edges: of size 0 or 1,
# all missing or all empty, on either side. Joins take every pair of shapes
# (they pair any sizes), with keys of two forms: ids shared by both sides,
# and ids found on one side only; a side of size 0 has an empty key vector.
# Element-wise routines take pairs whose sizes recycle. One list per call:
# label, args, msg = NULL. `thin` keeps, for runs where every call is dear
# (GC torture, valgrind), all operands of size 0, all of them empty (or
# missing, where there is no empty), and for the joins one side of size 0
# against one of size 1, the shape of a join with keys on one side only.
edge_shapes <- function(kind) {
  switch(kind, ss = , ss_s = , ss_e = , rec = c("zero", "one", "na", "empty"), iv = , rg = , pt = , txt = ,
         tod = c("zero", "one", "na"), sched = c("zero", "one"), NULL)
}

edge_operand <- function(kind, shape, n) {
  m <- switch(shape, zero = 0L, one = 1L, n)
  if (kind == "rec") return(list(as_compact(edge_operand("ss", shape, n))))
  if (kind %in% c("ss", "ss_s", "ss_e")) {
    v <- if (shape %in% c("zero", "one")) valid_operand("ss", m) else
      list(rep(if (shape == "na") NA_integer_ else 0L, m),
           rep(list(if (shape == "na") NULL else numeric()), m),
           rep(list(if (shape == "na") NULL else numeric()), m))
    return(if (kind == "ss_s") v[-3] else if (kind == "ss_e") v[-2] else v)
  }
  v <- valid_operand(kind, m)
  if (shape == "na") {
    v[[1]][] <- NA
    if (kind %in% c("iv", "rg")) v[[2]][] <- NA
  }
  v
}

edge_sizes <- function(shape, n) as.integer(switch(shape, zero = 0L, one = 1L, n))

edge_calls <- function(routine, n = 6, thin = FALSE) {
  kinds <- routine_kinds[[routine]]
  ops <- which(vapply(kinds, function(k) !is.null(edge_shapes(k)), logical(1)))
  if (!length(ops) || routine %in% names(fixed_strings)) return(list())
  join <- grepl("_(locate|count|detect)_(overlaps|nearest)", routine)
  combos <- if (length(ops) == 1) {
    as.list(edge_shapes(kinds[ops]))
  } else {
    # the first operand against the last; any between them (the `to` of an
    # elapsed time) takes the shape of the first
    last <- ops[length(ops)]
    grid <- expand.grid(a = edge_shapes(kinds[ops[1]]), b = edge_shapes(kinds[last]), stringsAsFactors = FALSE)
    sa <- vapply(grid$a, edge_sizes, 1L, n = n)
    sb <- vapply(grid$b, edge_sizes, 1L, n = n)
    keep <- if (join) rep(TRUE, nrow(grid)) else sa == sb | sa == 1L | sb == 1L
    Map(function(a, b) c(rep(a, length(ops) - 1), b), grid$a[keep], grid$b[keep])
  }
  if (thin) {
    blank <- if ("empty" %in% edge_shapes(kinds[ops[1]])) "empty" else "na"
    combos <- Filter(function(sh) all(sh == "zero") || all(sh == blank) ||
                       (join && setequal(sh, c("zero", "one"))), combos)
  }
  key_forms <- if ("keys" %in% kinds) c("shared", "apart") else "none"
  calls <- list()
  for (shape in combos) {
    sizes <- vapply(shape, edge_sizes, 1L, n = n)
    # one size for the arguments that go with every element
    common <- if (any(sizes == 0L)) 0L else max(sizes)
    for (form in key_forms) {
      parts <- lapply(seq_along(kinds), function(k) {
        kind <- kinds[[k]]
        at <- match(k, ops)
        if (!is.na(at)) return(edge_operand(kind, shape[[at]], n))
        switch(kind,
          by = list(list(seq_len(common), integer())),
          runs = list(rev(seq_len(common)), c(common, 0L)),
          count = list(as.double(common)),
          keys = if (form == "shared") {
            list(rep(1:2, length.out = sizes[1]), rep(c(2L, 2L, 1L), length.out = sizes[2]), 3L)
          } else {
            list(rep(1L, sizes[1]), rep(2:3, length.out = sizes[2]), 3L)
          },
          key = list(rep(c(1L, 3L), length.out = sizes[1]), 3L),
          fmt = , iso = NULL,
          valid_operand(kind, common))
      })
      # offsets and marks go with the spans of the record before them
      spans <- function() {
        first <- parts[[ops[1]]][[1]]
        sum(if (is.list(first)) first$size else first, na.rm = TRUE)
      }
      for (k in which(kinds == "fmt")) {
        s <- spans()
        parts[[k]] <- list(rep(3600L, s), rep(0L, s), rep(FALSE, s), rep(TRUE, s), 80)
      }
      for (k in which(kinds == "iso")) parts[[k]] <- list(rep(3600L, spans()), rep(-18000L, spans()))
      # the joins' choices cycle from call to call, so that each meets
      # several shapes: directions of the nearest join, types (empty
      # elements equal each other), bounds and `multiple` of the others
      i <- length(calls)
      choices <- if (grepl("nearest", routine)) {
        list(c("any", "before", "after"), c("all", "first", "last", "any"))
      } else if (join) {
        list(c("any", "equals", "within", "contains", "starts"), c("[]", "()"), c("all", "first", "last", "any"))
      }
      strs <- which(kinds == "str")
      for (q in seq_along(choices)) {
        if (q <= length(strs)) parts[[strs[q]]] <- list(choices[[q]][i %% length(choices[[q]]) + 1])
      }
      # a gap is for "any" alone; the other types take an overlap
      if ("tol" %in% kinds && !identical(parts[[strs[1]]], list("any"))) parts[[which(kinds == "tol")]] <- list(0, 60)
      args <- do.call(c, parts)
      if (grepl("unnest|start|end|points", routine)) {
        args[vapply(args, identical, logical(1), "[]")] <- list("UTC")
      }
      label <- paste(routine, "edge", paste(shape, collapse = " x "), if (form != "none") paste("keys", form))
      calls[[length(calls) + 1]] <- list(label = label, args = args, msg = NULL)
    }
  }
  calls
}

# How many arguments each kind stands for.
kind_width <- c(ss = 3, ss_s = 2, ss_e = 2, rec = 1, iv = 2, rg = 2, pt = 1, str = 1, flag = 1, by = 1,
                runs = 2, keys = 3, key = 2, num = 1, fmt = 5, iso = 2, txt = 1, dist = 1, gap = 1,
                tol = 2, tod = 1, sched = 10, period = 4, round = 5, rule = 2, pads = 2, limits = 2, count = 1)

# A routine by name. Routines that take a span set as one record also take
# it, here, as the three parts size, starts and ends, which are then passed
# as one record of those parts; and the span sets they give in the class's
# layout come back as three-part records (through the conversion, which
# checks every element of them). The reference calls of the tests are
# written against the three parts.
cpp <- function(name) {
  f <- getFromNamespace(name, "chronoset")
  kinds <- routine_kinds[[name]]
  if (is.null(kinds) || name %in% interface_routines) return(f)
  compact_names <- c("size", "start", "end", "starts", "ends")
  as_parts <- function(res) {
    if (!is.list(res) || is.data.frame(res)) return(res)
    if (identical(names(res), compact_names)) return(getFromNamespace("spanset_record_cpp", "chronoset")(res))
    if (is.list(res$spans) && identical(names(res$spans), compact_names)) res$spans <- as_parts(res$spans)
    res
  }
  function(...) {
    args <- list(...)
    if (length(args) <= length(formals(f))) return(as_parts(do.call(f, args)))
    out <- list()
    at <- 1L
    for (k in kinds) {
      if (k == "rec") {
        out <- c(out, list(setNames(args[at + 0:2], c("size", "starts", "ends"))))
        at <- at + 3L
      } else {
        w <- kind_width[[k]]
        out <- c(out, args[seq_len(w) + at - 1L])
        at <- at + w
      }
    }
    as_parts(do.call(f, c(out, args[seq_len(length(args) - at + 1L) + at - 1L])))
  }
}
