# A week of meetings for three people: who is busy when, where the free time
# inside working hours lies, whether new appointments fit and which meetings
# they clash with, how many meetings run at once, and the free time as a long
# data frame. Run with `Rscript tools/walkthrough.R` once the
# package is installed.
library(chronoset)

tz <- "Europe/Berlin"
at <- function(x) as.POSIXct(x, tz = tz, format = "%Y-%m-%d %H:%M")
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
meetings$when <- spanset(at(meetings$start), at(meetings$end))

section("Meetings (one span set per row)")
print(meetings[c("person", "when")])

# ---- busy time per person --------------------------------------------------

# One element per person, in sorted order of the names. Overlapping meetings
# (ann, Monday morning) and back-to-back ones (bob, Tuesday) merge.
people <- sort(unique(meetings$person))
busy <- span_squash_by(meetings$when, meetings$person)

section("Busy time per person")
print(data.frame(
  person = people,
  meetings = as.vector(table(meetings$person)[people]),
  blocks = lengths(span_lengths(busy)),
  busy_hours = hours(span_length(busy))
))
cat("\nBusy blocks on Monday and Tuesday (ann, bob, cem):\n")
mon_tue <- spanset(at("2024-03-04 00:00"), at("2024-03-06 00:00"))
print(span_intersect(busy, mon_tue, bounds = "()"), width = Inf)

# ---- free time inside working hours ----------------------------------------

# Working hours, Monday to Friday 09:00-17:00, as one span set.
days <- format(as.Date("2024-03-04") + 0:4)
work <- span_squash(spanset(at(paste(days, "09:00")), at(paste(days, "17:00"))))

section("Working hours")
print(work, width = Inf)

# Free = the working hours outside everything busy. The complement keeps the
# meetings' ends, so with closed bounds a meeting starting at 09:00 would leave
# an instant at 09:00 behind; open bounds keep only free time of positive
# length. The single working-week element is recycled against every person.
free <- span_intersect(span_complement(busy), work, bounds = "()")

section("Free time inside working hours")
print(data.frame(
  person = people,
  free_hours = hours(span_length(free)),
  longest_hours = hours(vapply(span_lengths(free), max, numeric(1))),
  first_free = span_start(free)
))

# When are all three free at once? The time covered by every element of
# `free`, then only the stretches of an hour or longer (which also leaves out
# the instants where one person's free time ends as another's begins).
together <- span_squash(free, at_least = "all")
slots <- span_unnest(span_filter(together, min_length = 3600))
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
own_busy <- busy[match(proposals$person, people)]
# Back to back is fine, so touching does not count as a clash.
proposals$clash <- span_overlaps(proposals$when, own_busy, bounds = "()")
proposals$in_hours <- span_within(proposals$when, work)
proposals$verdict <- ifelse(proposals$clash, "clashes",
                            ifelse(proposals$in_hours, "fits", "outside hours"))

section("Proposed appointments")
print(proposals[c("person", "when", "clash", "in_hours", "verdict")])

# Which meetings does each proposal clash with? One join of all proposals
# against all meetings, rather than every proposal paired with every meeting;
# the pairs then keep those where the meeting is the proposer's own.
hits <- span_locate_overlaps(proposals$when, meetings$when, bounds = "()", no_match = "drop")
hits <- hits[proposals$person[hits$needles] == meetings$person[hits$haystack], ]
cat("\nClashes, proposal against meeting:\n")
print(data.frame(
  person = proposals$person[hits$needles],
  proposal = proposals$when[hits$needles],
  meeting = meetings$when[hits$haystack]
), row.names = FALSE)

# How many meetings run at once, across all three people, on Monday? Spans
# are closed: where ann's meeting ends at 11:00 as cem's begins, both run at
# 11:00 itself, a piece of zero length.
depth <- span_coverage(meetings$when)
cat("\nMeetings running at once on Monday:\n")
print(depth[as.Date(depth$start, tz = tz) == as.Date("2024-03-04"), ], row.names = FALSE)

# ---- everyone's free time as a long table ----------------------------------

long <- span_unnest(free, with_size = TRUE)
long$person <- people[long$key]
long$hours <- hours(as.numeric(difftime(long$end, long$start, units = "secs")))

section("Free time as a data frame (first 8 of its rows)")
print(head(long[c("person", "start", "end", "hours", "size")], 8), row.names = FALSE)
cat(sprintf("\n%d free slots in all; per person: %s\n", nrow(long),
            paste(people, tabulate(long$key), sep = " ", collapse = ", ")))
