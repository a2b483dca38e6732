# The native routines by the kinds of their arguments, in argument order, so
# that tests can build valid and malformed calls for every one of them.
#   ss   size, starts, ends        ss_s  size, starts      ss_e  size, ends
#   iv   start, span               rg    start, end        pt    x
#   str  a string (bounds, on_hole, tzone, on_empty)       flag  a logical
#   by   a list of position vectors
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
      spanset_invert_cpp = c("ss", "str"), intvl_invert_cpp = c("iv", "str")
    ),
    with_str(pair("intersect")), pair("union"), pair("setdiff"),
    with_str(pair("within")),
    list(point_spanset_within_cpp = c("pt", "ss", "str"), point_intvl_within_cpp = c("pt", "iv", "str")),
    with_str(pair("overlaps")),
    list(
      spanset_squash_cpp = c("ss", "flag"), intvl_squash_cpp = c("iv", "flag"),
      range_squash_cpp = c("rg", "flag"),
      spanset_squash_by_cpp = c("ss", "by", "flag"), intvl_squash_by_cpp = c("iv", "by", "flag"),
      range_squash_by_cpp = c("rg", "by", "flag"),
      tzone_is_valid_cpp = "str",
      spanset_unnest_cpp = c("ss", "str", "str", "flag"),
      intvl_unnest_cpp = c("iv", "str", "str", "flag")
    )
  )
})

# Argument names of one operand kind, with the routine's prefix.
kind_args <- function(kind, prefix) {
  base <- switch(kind,
    ss = c("size", "starts", "ends"), ss_s = c("size", "starts"), ss_e = c("size", "ends"),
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
    iv = list(s, c(5, NA, -3, rep(2, max(n - 3, 0)))[seq_len(n)]),
    rg = list(s, s + c(5, NA, -3, rep(2, max(n - 3, 0)))[seq_len(n)]),
    pt = list(s),
    str = list("[]"),
    flag = list(TRUE),
    by = list(list(seq_len(n), c(2L, 1L), integer()))
  )
}

# The arguments of a valid call of `routine` with operands of n elements.
valid_call <- function(routine, n = 20) {
  kinds <- routine_kinds[[routine]]
  args <- list()
  for (k in kinds) args <- c(args, valid_operand(k, n))
  if (routine == "tzone_is_valid_cpp") args <- list("UTC")
  if (grepl("unnest|start|end|points", routine)) {
    args[vapply(args, identical, logical(1), "[]")] <- list("UTC")
  }
  args
}
