// Pieces of the serial link that the link's own source files share: the wait
// for a 36-byte reply, the bounded polled read and the line check with an
// exchangeable clock. Not for the rest of the program.
#pragma once

namespace linkdetail {

// Seconds on a monotonic clock. The link always measures with the engine's
// Timer; a test may pass a clock of its own to reach a chosen pass of a wait.
using Clock = double (*)();

// Waits for the receive callback to raise rx_flag, measuring from tstart on
// `clock`. Every pass runs ProcessSystemEvents (where the callback runs),
// then updates tdiff; more than TIMEOUT seconds sets szStatus to
// "Timeout-RS-232..." and ends the wait. The caller tests rx_flag afterwards,
// so a reply taken in during the pass that ran out of time still counts.
void AwaitReply(Clock clock);

// The line check of CheckComLine, measured on `clock`.
int CheckComLineOnClock(int port, Clock clock);

// Reads the `queued` bytes that GetInQLen reported into szReadBuf, but never
// more than szReadBuf holds: at most kBufSize bytes are read and whatever
// else is queued is dropped with FlushInQ. A negative `queued` (an error of
// GetInQLen) reads nothing. Sets and returns nBytesR.
int ReadQueued(int queued);

} // namespace linkdetail
