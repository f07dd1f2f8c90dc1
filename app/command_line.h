#pragma once

// The options every program of StepView answers before it opens a window: --help and
// --version print their text and end the program. Returns the exit code then, or -1 when
// the program starts as usual (any other argument is left to Qt).
namespace stepview::app {

int answerCommandLine(int argc, char** argv, const char* program, const char* layout);

}  // namespace stepview::app
