# Whatever R code passes, every routine gives a result or a clear R error.
# Each row breaks one argument of an otherwise valid call. Vectors have at
# least 17 values so that an overread would leave R's small-vector pools and
# show under a sanitizer.

n <- 20

operand_prefixes <- function(routine, kinds) {
  ops <- kinds[kinds %in% c("ss", "ss_s", "ss_e", "iv", "rg", "pt")]
  if (length(ops) == 2) c("x_", "y_") else ""
}

# Rows for one routine: list(label, args, message or NULL for "any error").
malformed_rows <- function(routine) {
  kinds <- routine_kinds[[routine]]
  parts <- lapply(kinds, valid_operand, n = n)
  prefixes <- operand_prefixes(routine, kinds)
  if (routine %in% c("point_spanset_within_cpp", "point_intvl_within_cpp")) prefixes <- c("", "y_")
  if (grepl("unnest|_start_|_end_|points", routine)) {
    parts[kinds == "str"] <- list(list("UTC"))
  }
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
    if (kind %in% c("ss", "ss_s", "ss_e", "iv", "rg", "pt")) {
      op <- op + 1
      nm <- kind_args(kind, prefixes[[op]])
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
    if (kind == "flag") {
      add("flag of length 0", k, list(logical()), "Expecting a single value: [extent=0].")
      add("flag of length 2", k, list(c(TRUE, FALSE)), "Expecting a single value: [extent=2].")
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
  }
  # Operands of different lengths, neither 0 nor 1.
  if (length(prefixes) == 2) {
    for (m in c(2, 3)) {
      ops <- which(kinds %in% c("ss", "iv", "pt"))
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
    if (!"str" %in% kinds) next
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
