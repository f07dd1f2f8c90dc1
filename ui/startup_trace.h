#pragma once

// Start-up timing for measuring, off unless asked for: with the environment variable
// STEPVIEW_STARTUP_TRACE naming a file, the process appends one line per event to it:
//
//   <monotonic clock in ns> <pid> app                  the application object is made
//   <monotonic clock in ns> <pid> key                  a key press reached a window
//   <monotonic clock in ns> <pid> mapped <class>       a window is first on the screen
//   <monotonic clock in ns> <pid> painted <class>      its first picture has been sent
//
// <class> is the class name of the window's widget. The clock is the system's monotonic
// clock, so lines of several processes (a hand-over) compare.
namespace stepview::ui {

// Call once, right after the application object is made. Does nothing when the variable
// is unset.
void installStartupTrace();

// Adds "step <step>" to the trace, where it is on.
void noteStartupStep(const char* step);

}  // namespace stepview::ui
