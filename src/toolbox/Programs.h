// Other programs of the system, always started with an argument vector
// (posix_spawnp), never through a shell: no name or text handed to them is
// ever read as shell syntax.
#pragma once

#include <cstddef>
#include <string>

#include <sys/types.h>

// Runs a program (found on PATH) and waits for it; its exit status, or -1
// when it could not be run or did not end normally. A wait for a program
// ends it once SIGINT or SIGTERM is noted (QvStopChild), so the run ends at
// once (-1).
int QvRunProgram(const char* const* argv);
// The same, keeping at most limit bytes of its standard output in out (the
// rest is read and dropped so that the program never blocks on a full pipe);
// standard error goes where ours goes.
int QvRunProgramOutput(const char* const* argv, std::string* out, size_t limit);
// Ends a child: SIGTERM (at once when now, else after a grace for it to end
// by itself, its input closed by the caller), then SIGKILL after half a
// second; reaped in any case. Its wait status (-1 when it could not be
// reaped).
int QvStopChild(pid_t pid, bool now);
// Hands a file, folder or address (UTF-8) to the desktop's opener,
// xdg-open, which opens it with the user's chosen program. It does not wait:
// the opener may keep that program in the foreground for as long as it runs.
// false when the opener could not be started at all. Whether a watched
// opener failed (it found nothing to open the target with, say) is learnt
// from QvCollectOpeners once it has ended.
bool QvOpenWithDesktop(const std::string& target, bool watched = false);
// Collects the openers that have ended (with wait, waits for every one
// still running first): the number of watched ones among them that failed.
int QvCollectOpeners(bool wait);
