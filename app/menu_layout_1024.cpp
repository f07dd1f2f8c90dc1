/*
 * Holds the 1024-build menu layout as a function-local static, built on the first call and shared
 * by every later caller. The caption's phrases are joined by runs of spaces that are part of the
 * shown text.
 */
#include "app/menu_layout.h"

namespace stepview {

const MenuLayout& menuLayout1024() {
    static const MenuLayout layout{
        .wrongScreenNotice = {3600, 3840, 7695, 4215},
        .quitArea = {4440, 6240, 2535, 735},
        .getLessonsArea = {4440, 5280, 5295, 735},
        .viewLessonsArea = {4440, 4320, 5775, 735},
        .wrongScreenCaption = QStringLiteral("  Sorry!!!   This software is only suitable for") +
                              QString(57, u' ') +
                              QStringLiteral("Screen resolution  1024x768  or higher") +
                              QString(60, u' ') + QStringLiteral("Click here to Close"),
    };
    return layout;
}

}  // namespace stepview
