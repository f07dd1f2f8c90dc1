#pragma once

#include <QStringList>

// The options every program of StepView answers before it opens a window: --help and
// --version print their text and end the program. Returns the exit code then, or -1 when
// the program starts as usual (any other argument is left to Qt).
namespace stepview::app {

int answerCommandLine(int argc, char** argv, const char* program, const char* layout);

// The video files to practise that the command line names (stepview FILE...), as absolute
// paths, from the arguments Qt left (the program's name not included): every argument but
// options ("-x"; "--" ends them), a file: URL taken as its file. Each one that is no file
// is named, with why, in *problems.
QStringList filesToPractise(const QStringList& arguments, QStringList* problems);

}  // namespace stepview::app
