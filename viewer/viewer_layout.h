#pragma once

#include <QColor>
#include <QString>

#include <array>

#include "ui/twips.h"

namespace stepview {

// The icon row of the viewer, left to right.
enum class IconSlot {
    MainMenu,
    Previous,
    Next,
    Play,
    Pause,
    Stop,
    Mute,
    AutoRepeat,
    AutoAdvance,
    Sort,
    Delete,
};
inline constexpr int kIconSlotCount = 11;

// Every icon picture is 885 x 885 twips, its click area 855 x 855, at the same left and top.
inline constexpr int kIconPictureSize = 885;
inline constexpr int kIconClickSize = 855;

// The viewer's controls and fonts in one build.
struct ViewerLayout {
    // Right-hand column.
    ui::TwipsRect smallPicture;
    ui::TwipsRect codeCaption;
    ui::TwipsRect descriptionCaption;
    ui::TwipsRect listHeader;
    ui::TwipsRect lessonList;
    // Large picture area.
    ui::TwipsRect lessonPicture;
    ui::TwipsRect player;
    ui::TwipsRect splash;

    // Icon row: the left of each slot (indexed by IconSlot) and the common top.
    std::array<int, kIconSlotCount> iconLeft;
    int iconTop;

    double codeCaptionPoints;  // "Arial" bold
    double descriptionPoints;  // "Arial"
    double listPoints;         // "Arial Narrow"
    QColor listText;

    ui::TwipsRect iconPicture(IconSlot slot) const {
        return {iconLeft[static_cast<int>(slot)], iconTop, kIconPictureSize, kIconPictureSize};
    }
    ui::TwipsRect iconClickArea(IconSlot slot) const {
        return {iconLeft[static_cast<int>(slot)], iconTop, kIconClickSize, kIconClickSize};
    }
    // The rectangle the right-hand column's panel is drawn around: smallPicture down to lessonList.
    ui::TwipsRect rightColumn() const {
        return {smallPicture.left, smallPicture.top, smallPicture.width,
                lessonList.top + lessonList.height - smallPicture.top};
    }
};

// The messages over the large picture area lie at the same place in both builds.
namespace overlay {
inline constexpr ui::TwipsRect indexFullNotice{1920, 4800, 7215, 1935};
inline constexpr ui::TwipsRect homeLessonNotice{2760, 5880, 5655, 1095};
inline constexpr ui::TwipsRect deletePrompt{3480, 5400, 4215, 1335};
inline constexpr ui::TwipsRect deleteYes{4440, 6000, 720, 435};
inline constexpr ui::TwipsRect deleteNo{6120, 6000, 735, 435};
}  // namespace overlay

const ViewerLayout& viewerLayout1024();
const ViewerLayout& viewerLayout1280();

}  // namespace stepview
