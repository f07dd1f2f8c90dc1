#pragma once

#include <atomic>

namespace stepview::library {

// A request to stop a long operation, from any thread (or a signal handler): the operation
// ends after the lesson under way, which goes in whole or not at all.
class CancelToken {
public:
    void cancel() { cancelled_.store(true, std::memory_order_relaxed); }
    bool cancelled() const { return cancelled_.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> cancelled_{false};
};

}  // namespace stepview::library
