#pragma once

#include <QString>

#include "program/layout_profile.h"

namespace stepview {

// What the start-up makes of the screen size: go on (with or without the wrong-resolution
// message), or start the other build and end.
struct DispatchOutcome {
    bool showWrongScreenNotice = false;
    QString startExecutable;  // empty: the start-up goes on
};

DispatchOutcome resolutionDispatch(Build build, int width, int height);

}  // namespace stepview
