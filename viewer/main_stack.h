#pragma once

// Auto-advance plays each following lesson one level deeper inside the play before it, over
// up to the whole list of 999 lessons, so the viewer needs a deep stack on the thread that
// runs the window (the main thread). Its stack grows on demand up to the limit in force at
// that moment, so raising the limit at start-up is enough.
#include <sys/resource.h>

#include <cstddef>

namespace stepview {

// Room for the deepest auto-advance run with at least four times that to spare.
inline constexpr std::size_t kMainStackBytes = std::size_t{64} << 20;

// Raises the limit of the main thread's stack to kMainStackBytes where it is lower and the
// system allows it. Returns the limit then in force (0: it cannot be read).
inline std::size_t reserveMainStack() {
    rlimit limit{};
    if (getrlimit(RLIMIT_STACK, &limit) != 0) return 0;
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < kMainStackBytes) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max == RLIM_INFINITY || limit.rlim_max >= kMainStackBytes
                              ? kMainStackBytes
                              : limit.rlim_max;
        if (setrlimit(RLIMIT_STACK, &raised) == 0) limit = raised;
    }
    return limit.rlim_cur == RLIM_INFINITY ? kMainStackBytes : std::size_t(limit.rlim_cur);
}

}  // namespace stepview
