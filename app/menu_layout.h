#pragma once

#include <QString>

#include "ui/twips.h"

namespace stepview {

// The main menu's controls in one build.
struct MenuLayout {
    ui::TwipsRect wrongScreenNotice;
    ui::TwipsRect quitArea;
    ui::TwipsRect getLessonsArea;
    ui::TwipsRect viewLessonsArea;
    QString wrongScreenCaption;
};

const MenuLayout& menuLayout1024();
const MenuLayout& menuLayout1280();

}  // namespace stepview
