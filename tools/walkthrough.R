# A week of meetings for three people: who is busy when, where the free time
# inside working hours lies, whether new appointments fit and which meetings
# they clash with, how many meetings run at once, and the free time as a long
# data frame. Run with `Rscript tools/walkthrough.R` once the
# package is installed. The README quotes the lines between the README marks
# and everything the script prints (`Rscript tools/readme.R` updates it).
# >> README
library(chronoset)

tz <- "Europe/Berlin"
at <- function(x) as.POSIXct(x, tz = tz, format = "%Y-%m-%d %H:%M")
# << README
section <- function(title) cat("\n==", title, "==\n\n")
hours <- function(seconds) round(seconds / 3600, 2)

# ---- the calendar, as it would come out of a spreadsheet -------------------

meetings <- read.csv(strip.white = TRUE, text = "
person, start,            end
ann,    2024-03-04 09:00, 2024-03-04 10:30
ann,    2024-03-04 10:00, 2024-03-04 11:00
ann,    2024-03-04 14:00, 2024-03-04 15:00
ann,    2024-03-05 09:30, 2024-03-05 12:00
ann,    2024-03-06 13:00, 2024-03-06 17:00
ann,    2024-03-07 11:00, 2024-03-07 11:30
ann,    2024-03-08 09:00, 2024-03-08 12:00
bob,    2024-03-04 08:30, 2024-03-04 09:30
bob,    2024-03-04 16:00, 2024-03-04 18:00
bob,    2024-03-05 10:00, 2024-03-05 11:00
bob,    2024-03-05 11:00, 2024-03-05 12:30
bob,    2024-03-06 09:00, 2024-03-06 10:00
bob,    2024-03-07 14:00, 2024-03-07 16:00
bob,    2024-03-08 13:00, 2024-03-08 15:00
cem,    2024-03-04 11:00, 2024-03-04 12:00
cem,    2024-03-05 09:00, 2024-03-05 17:00
cem,    2024-03-06 15:00, 2024-03-06 16:00
cem,    2024-03-07 09:00, 2024-03-07 10:00
cem,    2024-03-07 15:30, 2024-03-07 16:30
cem,    2024-03-08 10:00, 2024-03-08 11:00
")
# >> README
# one span per meeting, from the start and end columns
meetings$when <- spanset(at(meetings$start), at(meetings$end))
# << README

section("Meetings (one span set per row)")
print(meetings[c("person", "when")])

# ---- busy time per person --------------------------------------------------

# >> README
# One row per person, its name next to its busy time: overlapping meetings
# (ann, Monday morning) and back-to-back ones (bob, Tuesday) merge. The names
# come back with the spans, so nothing has to be lined up by hand.
busy <- span_squash_by(meetings$when, meetings$person, keys = TRUE)
# << README

section("Busy time per person")
print(data.frame(
  person = busy$person,
  meetings = as.vector(table(meetings$person)[busy$person]),
  blocks = lengths(span_lengths(busy$spans)),
  busy_hours = hours(span_length(busy$spans))
))
# >> README
# Busy hours per person per day: each person's busy time cut at Berlin's
# midnights; the period rows keep the position of their person in `busy`.
per_day <- span_by_period(busy$spans, "day")
# << README
cat("\nBusy hours per person per day:\n")
print(data.frame(person = busy$person[per_day$key], day = as.Date(per_day$period, tz = tz),
                 hours = hours(per_day$length)))
cat("\nBusy blocks on Monday and Tuesday (", paste(busy$person, collapse = ", "), "):\n", sep = "")
mon_tue <- spanset(at("2024-03-04 00:00"), at("2024-03-06 00:00"))
print(span_intersect(busy$spans, mon_tue, bounds = "()"), width = Inf)

# ---- free time inside working hours ----------------------------------------

# >> README
# Working hours, Monday to Friday 09:00-17:00 on Berlin's clock, as one span
# set; Friday 8 March (International Women's Day) is a public holiday in
# Berlin, so that day is taken out.
work <- span_recurring("09:00", "17:00", as.Date("2024-03-04"), as.Date("2024-03-08"),
                       days = 1:5, tzone = tz)
holiday <- spanset(at("2024-03-08 00:00"), at("2024-03-09 00:00"))
work <- span_setdiff(work, holiday)
# << README

section("Working hours")
print(work, width = Inf)

# >> README
# Free = the working hours outside everything busy. The complement keeps the
# meetings' ends, so with closed bounds a meeting starting at 09:00 would leave
# an instant at 09:00 behind; open bounds keep only free time of positive
# length. The single working-week element is recycled against every person.
free <- span_intersect(span_complement(busy$spans), work, bounds = "()")
# << README

section("Free time inside working hours")
print(data.frame(
  person = busy$person,
  free_hours = hours(span_length(free)),
  longest_hours = hours(vapply(span_lengths(free), max, numeric(1))),
  first_free = span_start(free)
))

# >> README
# When are all three free at once? The time covered by every element of
# `free`, then only the stretches of an hour or longer (which also leaves out
# the instants where one person's free time ends as another's begins).
together <- span_squash(free, at_least = "all")
slots <- span_unnest(span_filter(together, min_length = 3600))
# << README
slots$minutes <- as.numeric(difftime(slots$end, slots$start, units = "mins"))
cat("\nSlots when everyone is free, one hour or longer:\n")
print(slots[c("start", "end", "minutes")], row.names = FALSE)

# ---- do the new appointments fit? ------------------------------------------

proposals <- read.csv(strip.white = TRUE, text = "
person, start,            end
ann,    2024-03-04 11:00, 2024-03-04 12:00
bob,    2024-03-05 09:00, 2024-03-05 10:30
cem,    2024-03-06 16:00, 2024-03-06 17:00
ann,    2024-03-07 16:30, 2024-03-07 17:30
")
proposals$when <- spanset(at(proposals$start), at(proposals$end))
# >> README
own_busy <- busy$spans[match(proposals$person, busy$person)]
# Back to back is fine, so touching does not count as a clash.
proposals$clash <- span_overlaps(proposals$when, own_busy, bounds = "()")
proposals$in_hours <- span_within(proposals$when, work)
# << README
proposals$verdict <- ifelse(proposals$clash, "clashes",
                            ifelse(proposals$in_hours, "fits", "outside hours"))

section("Proposed appointments")
print(proposals[c("person", "when", "clash", "in_hours", "verdict")])

# >> README
# Which meetings does each proposal clash with? One join of all proposals
# against all meetings, matching only within each person.
hits <- span_locate_overlaps(proposals$when, meetings$when, bounds = "()", no_match = "drop",
                             needles_by = proposals$person, haystack_by = meetings$person)
# << README
cat("\nClashes, proposal against meeting:\n")
print(data.frame(
  person = proposals$person[hits$needles],
  proposal = proposals$when[hits$needles],
  meeting = meetings$when[hits$haystack]
), row.names = FALSE)

# >> README
# For each proposal that clashes, the next free slot of its person, at least
# as long as the proposal, from the proposed time on: the free slots as one
# span each, then a join "after" the proposal's start against the slots that
# qualify for it.
slots_long <- span_unnest(free)
slots <- spanset(slots_long$start, slots_long$end)
slot_person <- busy$person[slots_long$key]
clashing <- which(proposals$clash)
next_slot <- vapply(clashing, function(i) {
  fits <- which(slot_person == proposals$person[i] &
                  span_length(slots) >= span_length(proposals$when[i]))
  hit <- span_locate_nearest(span_start(proposals$when[i]), slots[fits],
                             direction = "after", multiple = "first")
  fits[hit$haystack]
}, integer(1))
# << README
cat("\nNext free slot of at least the same length, for each clashing proposal:\n")
print(data.frame(
  person = proposals$person[clashing],
  proposal = proposals$when[clashing],
  next_free = slots[next_slot],
  hours_later = hours(span_distance(span_start(proposals$when[clashing]), slots[next_slot]))
), row.names = FALSE)

# >> README
# How many meetings run at once, across all three people, on Monday? Spans
# are closed: where ann's meeting ends at 11:00 as cem's begins, both run at
# 11:00 itself, a piece of zero length.
depth <- span_coverage(meetings$when)
# << README
cat("\nMeetings running at once on Monday:\n")
print(depth[as.Date(depth$start, tz = tz) == as.Date("2024-03-04"), ], row.names = FALSE)

# ---- everyone's free time as a long table ----------------------------------

# >> README
# The free time goes next to the names; unnesting the two columns repeats
# each name along its person's slots.
busy$free <- free
long <- span_unnest(busy[c("person", "free")], with_size = TRUE)
# << README
long$hours <- hours(as.numeric(difftime(long$end, long$start, units = "secs")))

section("Free time as a data frame (first 8 of its rows)")
print(head(long[c("person", "start", "end", "hours", "size")], 8), row.names = FALSE)
cat(sprintf("\n%d free slots in all; per person: %s\n", nrow(long),
            paste(busy$person, tabulate(long$key), sep = " ", collapse = ", ")))
