/*
 * Maps the running build and the screen size to a start-up outcome: go on, show the
 * wrong-resolution notice, or start the other build's executable.
 */
#include "app/resolution_dispatch.h"

namespace stepview {

namespace {
const QString kStepview1 = QStringLiteral("c:\\cvglim\\stepview1.exe");
const QString kStepview2 = QStringLiteral("c:\\cvglim\\stepview2.exe");
}  // namespace

DispatchOutcome resolutionDispatch(Build build, int w, int h) {
    DispatchOutcome outcome;
    if (w == 800 && h == 600) outcome.showWrongScreenNotice = true;
    if (build == Build::Screen1280) {
        if (w == 1024 && h == 768) {
            outcome.startExecutable = kStepview1;
        } else if (!(w == 1280 && h == 1024)) {
            // Under the 1280 build, 1600 x 1200 starts stepview1 and 1024 x 600 shows the notice.
            if (w <= 1024) {
                outcome.showWrongScreenNotice = true;
            } else {
                outcome.startExecutable = kStepview1;
            }
        }
    } else if (!(w == 1024 && h == 768)) {
        // Under this build, 1600 x 1200 gets neither the notice nor a hand-over.
        if (w == 1280 && h == 1024) {
            outcome.startExecutable = kStepview2;
        } else if (w <= 1024) {
            outcome.showWrongScreenNotice = true;
        }
    }
    return outcome;
}

}  // namespace stepview
