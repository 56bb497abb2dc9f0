// What a command did, as its caller needs to know it.  The window and the
// batch tool decide what follows from this answer, not from the check marks
// or arrays the command happened to leave behind.
#pragma once

namespace corvan {

enum class CommandOutcome {
  // The command did its work: a data set was loaded, or a fit was made and
  // its result file written.
  Done,
  // The command told the user why it did not do its work (a notice) and
  // left no data set, fit or result file of its own behind.
  Refused,
};

}  // namespace corvan
