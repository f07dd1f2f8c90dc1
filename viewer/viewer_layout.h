#pragma once

#include <QString>

#include "ui/twips.h"

namespace stepview {

// The viewer's controls and fonts in one build.
struct ViewerLayout {
    ui::TwipsRect Image1;
};

const ViewerLayout& viewerLayout1024();
const ViewerLayout& viewerLayout1280();

}  // namespace stepview
