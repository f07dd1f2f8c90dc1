#pragma once

#include <QString>

#include "ui/twips.h"

namespace stepview {

// The main menu's controls in one build.
struct MenuLayout {
    ui::TwipsRect wrongres;
    ui::TwipsRect lblQuit;
    ui::TwipsRect lblhelp;
    ui::TwipsRect lblSpell;
    QString wrongresCaption;
};

const MenuLayout& menuLayout1024();
const MenuLayout& menuLayout1280();

}  // namespace stepview
