# One reading of every argument that groups the elements of a vector: `by` of
# span_squash_by() and the pieces verbs, `needles_by` and `haystack_by` of the
# joins. Reading it in one place is what keeps a clock date, a POSIXlt or a
# span set (all lists underneath) from being taken for positions by one verb
# and for values by another.
#
# * A plain list (no class) is position groups: integer vectors of rows, no
#   row named twice. A list of key columns in the aggregate() style would pass
#   every other test of positions and give nonsense groups, so the repeat is
#   what tells them apart, and it is refused with a pointer to a data frame.
# * A data frame groups by its columns together.
# * Any other vector vctrs knows (atomic, factor, records such as clock's
#   calendar types or POSIXlt, span sets) groups by value.
#
# The result is the groups as runs of one order vector (`order`, `runs`),
# with one key per group (`keys`) and whether they came as positions; with
# `sort = FALSE`, grouping values are only checked.
group_rows <- function(by, n, arg, of, call, sort = TRUE) {
  if (is.list(by) && !is.object(by)) return(position_rows(as.list(by), n, arg, of, call))
  if (!vctrs::vec_is(by)) {
    abort_arg(sprintf(
      "`%s` must be a grouping vector, a data frame of grouping columns or a plain list of row positions, not %s.",
      arg, describe(by)), call)
  }
  size <- vctrs::vec_size(by)
  if (size != n) {
    abort_arg(sprintf("`%s` must have the size of `%s` (%s) to group it, not size %s.",
                      arg, of, format(n), format(size)), call)
  }
  # The joins match keys of two sides themselves and need no order here.
  if (!sort) return(list(positions = FALSE))
  order <- c_order(by)
  u <- vctrs::vec_unrep(vctrs::vec_slice(by, order))
  list(order = order, runs = u$times, keys = u$key, positions = FALSE)
}

position_rows <- function(by, n, arg, of, call) {
  # The routine checks every position and flattens the groups in one pass;
  # only a refusal goes through the R-level check, for the message users read.
  g <- tryCatch(routine(position_groups_cpp(by, n), call), error = function(e) {
    check_positions(by, n, arg, of, call)
    stop(e)
  })
  r <- g$repeated
  if (r[[1]] != 0L) {
    first <- if (r[[3]] == r[[1]]) "earlier in the same group" else sprintf("in `%s[[%d]]`", arg, r[[3]])
    abort_arg(sprintf(paste0(
      "`%s[[%d]][%d]` names row %s of `%s` again, already %s: a plain list must be groups of row ",
      "positions that name each row at most once. To group by the values of several vectors, ",
      "pass them as a data frame."),
      arg, r[[1]], r[[2]], format(g$order[[sum(g$runs[seq_len(r[[1]] - 1L)]) + r[[2]]]]),
      of, first), call)
  }
  list(order = g$order, runs = g$runs, keys = names(by) %||% seq_along(by), positions = TRUE)
}

check_positions <- function(by, n, arg, of, call) {
  ok_type <- vapply(by, function(p) (is.integer(p) || is.double(p)) && !is.object(p), logical(1))
  if (!all(ok_type)) {
    g <- which(!ok_type)[[1]]
    abort_arg(sprintf(paste0(
      "`%s[[%d]]` must be a vector of row positions, not %s: a plain list groups by positions. ",
      "To group by values, pass a vector or a data frame."), arg, g, describe(by[[g]])), call)
  }
  all_pos <- unlist(by, use.names = FALSE) %||% integer()
  bad <- is.na(all_pos) | all_pos < 1 | all_pos > n | all_pos != trunc(all_pos)
  if (any(bad)) {
    first <- which(bad)[[1]]
    ends <- cumsum(lengths(by))
    g <- which(ends >= first)[[1]]
    j <- first - (ends[g] - length(by[[g]]))
    abort_arg(sprintf("`%s[[%d]][%d]` must be a position in `%s`, from 1 to %s, not %s.",
                      arg, g, j, of, format(n), format(all_pos[[first]])), call)
  }
}

# The group of every row as an integer id, for the join routines: rows in no
# group of a position list get ids of their own after `offset`, so that they
# match nothing.
group_ids <- function(g, n, offset = 0L) {
  id <- rep(NA_integer_, n)
  id[g$order] <- rep.int(seq_along(g$runs), g$runs)
  free <- which(is.na(id))
  id[free] <- length(g$runs) + as.integer(offset) + seq_along(free)
  id
}

# The order of `by` with strings compared byte by byte (the C locale), so that
# groups come out the same on every machine; base R's radix order does that.
c_order <- function(by) {
  p <- vctrs::vec_proxy_order(by)
  if (is.data.frame(p)) return(do.call(order, c(unname(as.list(p)), list(method = "radix"))))
  if (is.list(p)) return(vctrs::vec_order(by))
  order(p, method = "radix")
}
