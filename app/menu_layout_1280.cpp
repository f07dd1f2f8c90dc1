/*
 * Holds the 1280-build menu layout as a function-local static, built on the first call and shared
 * by every later caller. Its caption pads the second gap with 71 spaces where menuLayout1024 uses
 * 60.
 */
#include "app/menu_layout.h"

namespace stepview {

const MenuLayout& menuLayout1280() {
    static const MenuLayout layout{
        .wrongScreenNotice = {5280, 5280, 8055, 4815},
        .quitArea = {5640, 8280, 2535, 1095},
        .getLessonsArea = {5640, 7080, 6495, 975},
        .viewLessonsArea = {5640, 5760, 6135, 1095},
        .wrongScreenCaption = QStringLiteral("  Sorry!!!   This software is only suitable for") +
                              QString(57, u' ') +
                              QStringLiteral("Screen resolution  1024x768 or Higher") +
                              QString(71, u' ') + QStringLiteral("Click here to Close"),
    };
    return layout;
}

}  // namespace stepview
