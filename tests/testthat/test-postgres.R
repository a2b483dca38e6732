# Span sets through a running PostgreSQL server (tools/postgres.sh starts a
# throwaway one and exports CHRONOSET_PG_*): a table with a tstzmultirange
# column written and read back, and the verbs against the server's own
# multirange operators on random data.

pg_connect <- function(env = parent.frame()) {
  skip_on_cran()
  skip_if_not_installed("DBI")
  skip_if_not_installed("RPostgres")
  port <- Sys.getenv("CHRONOSET_PG_PORT")
  if (!nzchar(port)) skip("no PostgreSQL server: CHRONOSET_PG_PORT is unset (tools/postgres.sh starts one)")
  con <- tryCatch(
    DBI::dbConnect(RPostgres::Postgres(), host = Sys.getenv("CHRONOSET_PG_HOST", "127.0.0.1"),
                   port = as.integer(port), user = Sys.getenv("CHRONOSET_PG_USER", "postgres"), dbname = "postgres"),
    error = function(e) skip(paste("no PostgreSQL server on port", port, "-", conditionMessage(e)))
  )
  # The server writes times in the session's zone: one with a half-hour
  # offset and clock changes makes every offset form appear.
  DBI::dbExecute(con, "SET TIME ZONE 'America/St_Johns'")
  withr::defer(DBI::dbDisconnect(con), envir = env)
  con
}

# Whole-second spans (the server keeps microseconds; whole seconds keep the
# brute-force comparison free of rounding), touching and overlapping ones,
# instants, empty and NA elements, open ends.
random_pg_spansets <- function(n, tz = "UTC") {
  els <- lapply(seq_len(n), function(i) {
    kind <- sample(c("na", "empty", "spans"), 1, prob = c(0.05, 0.1, 0.85))
    if (kind == "na") return(NA)
    if (kind == "empty") return(numeric(0))
    k <- sample(1:3, 1)
    v <- sort(1.7e9 + sample(0:40, 2 * k, replace = TRUE) * 900)
    if (runif(1) < 0.1) v[1] <- -Inf
    if (runif(1) < 0.1) v[2 * k] <- Inf
    v
  })
  # the constructor of the tests takes spans as given; a union with itself
  # puts each element in normal form
  x <- do.call(SS, c(els, list(tzone = tz)))
  span_union(x, x)
}

test_that("a data frame with a span-set column goes to a tstzmultirange column and back", {
  con <- pg_connect()
  set.seed(33)
  x <- random_text_spansets(500, "Europe/Berlin")
  us <- function(v) if (is.null(v)) v else round(v * 1e6) / 1e6
  rec <- rec_of(x)
  x <- new_spanset_record(list(size = rec$size, starts = lapply(rec$starts, us), ends = lapply(rec$ends, us)),
                          "Europe/Berlin")
  df <- data.frame(id = seq_along(x), booked = x)

  # The driver quotes no span-set column itself: it goes as literals, and the
  # column type says what they are.
  out <- df
  out$booked <- format(out$booked, style = "postgres")
  DBI::dbWriteTable(con, "bookings", out, field.types = c(id = "integer", booked = "tstzmultirange"),
                    temporary = TRUE, overwrite = TRUE)
  type <- DBI::dbGetQuery(con, "SELECT format_type(atttypid, atttypmod) AS type FROM pg_attribute
                                WHERE attrelid = 'bookings'::regclass AND attname = 'booked'")$type
  expect_identical(type, "tstzmultirange")

  back <- DBI::dbGetQuery(con, "SELECT id, booked FROM bookings ORDER BY id")
  expect_s3_class(back$booked, "pq_tstzmultirange")
  back$booked <- as_spanset(back$booked, tzone = "Europe/Berlin")
  expect_identical(back, df)

  # the same rows appended to a table that exists
  DBI::dbExecute(con, "CREATE TEMPORARY TABLE more (id integer, booked tstzmultirange)")
  DBI::dbAppendTable(con, "more", out)
  again <- DBI::dbGetQuery(con, "SELECT id, booked FROM more ORDER BY id")
  expect_identical(as_spanset(again$booked, tzone = "Europe/Berlin"), x)

  # a tstzrange column, as the server writes it: half-open ranges, read as
  # their closures
  r <- DBI::dbGetQuery(con, "SELECT tstzrange('2024-03-04 09:00+01', '2024-03-04 17:00+01') AS r,
                                    tstzrange(NULL, '2024-03-04 17:00+01', '(]') AS open_start,
                                    'empty'::tstzrange AS nothing")
  expect_identical(as_spanset(r$r, tzone = "UTC"), spanset(.POSIXct(1709539200, "UTC"), .POSIXct(1709568000, "UTC")))
  expect_identical(rec_of(as_spanset(r$open_start)), S(c(-Inf, 1709568000)))
  expect_identical(rec_of(as_spanset(r$nothing)), S(numeric(0)))
})

test_that("the verbs agree with the server's multirange operators", {
  con <- pg_connect()
  set.seed(2024)
  n <- 2000
  x <- random_pg_spansets(n)
  y <- random_pg_spansets(n)
  g <- sample(1:40, n, replace = TRUE)
  DBI::dbWriteTable(con, "pairs",
                    data.frame(id = seq_len(n), x = format(x, style = "postgres"), y = format(y, style = "postgres"), g = g),
                    field.types = c(id = "integer", x = "tstzmultirange", y = "tstzmultirange", g = "integer"),
                    temporary = TRUE, overwrite = TRUE)
  db <- DBI::dbGetQuery(con, "SELECT x + y AS u, x * y AS i, x - y AS d, x && y AS o, x @> y AS c
                              FROM pairs ORDER BY id")
  read <- function(v) as_spanset(v, tzone = "UTC")

  # Spans are closed and the server's ranges here are too, so union,
  # intersection, overlap and containment are the same sets.
  expect_identical(read(db$u), span_union(x, y))
  expect_identical(read(db$i), span_intersect(x, y))
  expect_identical(db$o, span_overlaps(x, y))
  # The server finds the empty multirange in every multirange; the verb
  # finds an empty element within none.
  within <- span_within(y, x)
  empty_y <- rec_of(y)$size %in% 0L & !is.na(within)
  expect_true(!any(within[empty_y]))
  within[empty_y] <- TRUE
  expect_identical(db$c, within)

  # The difference subtracts the spans of y without their ends: what is left
  # is its own closure, so an instant of x on an end of a span of y stays,
  # where the server's difference of point sets drops it. Without instants
  # the two agree (the server's half-open pieces read as their closures).
  ours <- span_setdiff(x, y)
  expect_identical(span_sift(read(db$d)), span_sift(ours))

  # range_agg() of each group's ranges is the squash by group
  agg <- DBI::dbGetQuery(con, "SELECT g, range_agg(r) AS s FROM pairs, unnest(x) AS r GROUP BY g ORDER BY g")
  sq <- span_squash_by(x, g, na_rm = TRUE, keys = TRUE)
  sq <- sq[sq$g %in% agg$g, ]
  expect_identical(read(agg$s), sq$spans)
})

test_that("the position tests agree with the server's multirange operators", {
  con <- pg_connect()
  set.seed(2027)
  n <- 2000
  x <- random_pg_spansets(n)
  y <- random_pg_spansets(n)
  DBI::dbWriteTable(con, "positions",
                    data.frame(id = seq_len(n), x = format(x, style = "postgres"), y = format(y, style = "postgres")),
                    field.types = c(id = "integer", x = "tstzmultirange", y = "tstzmultirange"),
                    temporary = TRUE, overwrite = TRUE)
  db <- DBI::dbGetQuery(con, "SELECT x << y AS sb, x >> y AS sa, x &< y AS ner, x &> y AS nel
                              FROM positions ORDER BY id")
  # closed ranges on the server, closed spans here: the same tests
  expect_identical(db$sb, span_strictly_before(x, y))
  expect_identical(db$sa, span_strictly_after(x, y))
  expect_identical(db$ner, span_not_extend_right(x, y))
  expect_identical(db$nel, span_not_extend_left(x, y))

  # Closed ranges that touch overlap on the server, so its -|- holds between
  # the half-open ranges [start, end) of the same spans. Instants are empty
  # ranges there: without them the two readings agree.
  xs <- span_sift(x)
  ys <- span_sift(y)
  # half of y begins where x ends, one way round or the other
  ends <- span_end(xs)
  starts <- span_start(xs)
  after <- is.finite(ends) & runif(n) < 0.25
  before <- !after & is.finite(starts) & runif(n) < 0.33
  ys[after] <- spanset(ends[after], ends[after] + 1800)
  ys[before] <- spanset(starts[before] - 3600, starts[before])
  half_open <- function(v) gsub("]", ")", format(v, style = "postgres"), fixed = TRUE)
  DBI::dbWriteTable(con, "touching", data.frame(id = seq_len(n), x = half_open(xs), y = half_open(ys)),
                    field.types = c(id = "integer", x = "tstzmultirange", y = "tstzmultirange"),
                    temporary = TRUE, overwrite = TRUE)
  adj <- DBI::dbGetQuery(con, "SELECT x -|- y AS adj FROM touching ORDER BY id")$adj
  expect_identical(adj, span_adjacent(xs, ys))
  expect_true(sum(adj, na.rm = TRUE) > n / 4)
})

test_that("edge literals mean to the reader what they mean to the server", {
  con <- pg_connect()
  lits <- c(
    "[infinity,)", "(infinity,)", "(,-infinity]", "{[,-INFINITY)}", "[infinity,infinity)",
    "(-infinity,-infinity]", "[-infinity,infinity]", "(,infinity)",
    "[2024-01-01 00:00:00.1234565+00,2024-01-01 00:00:00.1234575+00]",
    "[2024-01-01 00:00:00.0000005+00,2024-01-01 00:00:00.0000025+00]",
    "[2024-01-01 00:00:00.12345678901234+00,2024-01-01 00:00:00.9999995+00)",
    "(2024-01-01 00:00:00.1234561+00,2024-01-01 00:00:00.1234564+00)",
    "[1969-12-31 23:59:59.0000015+00,1969-12-31 23:59:59.9999995+00]",
    "[294277-01-01 00:30:00+01,294276-12-31 23:59:59+00]", "[294276-12-31 23:59:59.9999995+00,)",
    "[294276-12-31 23:00:00-01,)", "[294277-01-01 00:00:00+00,)", "[12345678-01-01 00:00:00+00,)",
    "[4714-11-24 00:00:00+00 BC,)", "[4714-11-23 23:00:00-01 BC,)", "[4714-11-24 00:00:00+01 BC,)",
    "[4714-11-23 23:59:59.999999+00 BC,)", "[0000-01-01 00:00:00+00,)", "[0000-06-01 00:00:00+00 BC,)",
    "[2024-01-01 00:00:00+15:59:59,2024-01-02 00:00:00-15:59]", "[2024-01-01 00:00:00+16,)",
    "[2024-01-01 00:00:00-16:00,)", "[2024-01-01 00:00:00+15:60,)"
  )
  # The server's closure of each literal, in whole microseconds (an
  # unbounded side is the infinite time on its side), or its reason to
  # refuse it.
  server <- lapply(lits, function(lit) {
    mr <- if (startsWith(lit, "{")) lit else paste0("{", lit, "}")
    q <- sprintf("SELECT CASE WHEN lower_inf(r) THEN '-Infinity'::float8
                              ELSE (extract(epoch FROM lower(r)) * 1000000)::float8 END AS lo,
                         CASE WHEN upper_inf(r) THEN 'Infinity'::float8
                              ELSE (extract(epoch FROM upper(r)) * 1000000)::float8 END AS hi
                  FROM unnest(%s::tstzmultirange) AS r", DBI::dbQuoteString(con, mr))
    tryCatch(DBI::dbGetQuery(con, q), error = function(e) {
      sub('^.*ERROR:\\s+(.*?): ".*$', "\\1", conditionMessage(e))
    })
  })
  for (i in seq_along(lits)) {
    ours <- tryCatch(as_spanset(lits[[i]]), chronoset_error_text = function(e) conditionMessage(e))
    if (is.character(server[[i]])) {
      expect_identical(ours, sprintf('`x[1]` has a bound that PostgreSQL refuses ("%s"), at character %d of "%s".',
                                     server[[i]], regexpr("[0-9]", lits[[i]])[[1]], lits[[i]]), label = lits[[i]])
    } else {
      expect_s3_class(ours, "chronoset_spanset")
      rec <- rec_of(ours)
      micros <- function(v) {
        v <- as.double(v)
        v[is.finite(v)] <- round(v[is.finite(v)] * 1e6)
        v
      }
      expect_identical(micros(c(unlist(rec$starts), unlist(rec$ends))), c(server[[i]]$lo, server[[i]]$hi),
                       label = lits[[i]])
    }
  }
})
