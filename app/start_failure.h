#pragma once

// A program that cannot start says what and why, and ends with exit status 1: never by an
// abort with nothing but a core dump to show for it.
namespace stepview::app {

// While it lives (the making of the application object), a fatal message of the toolkit,
// such as no display to be had, ends the program with one line on the error stream:
// "PROGRAM: cannot start: REASON", the reason being the toolkit's last warning before it
// gave up (which names the display) and where the program looked for a display. Other
// messages go where they went before.
class StartFailureReport {
public:
    explicit StartFailureReport(const char* program);
    ~StartFailureReport();
    StartFailureReport(const StartFailureReport&) = delete;
    StartFailureReport& operator=(const StartFailureReport&) = delete;
};

// Ends the program with "PROGRAM: cannot start: REASON" on the error stream, exit status 1.
[[noreturn]] void failToStart(const char* program, const char* reason);

}  // namespace stepview::app
