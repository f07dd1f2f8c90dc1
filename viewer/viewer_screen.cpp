/*
 * Builds the viewer window in a fixed order: the background, the three create steps, the player
 * and its notice, and last the signal connections, which need every widget to exist. Most clicks
 * go through runClick with a short text naming the action. The list's Enter key, the full-index
 * notice and the problem notice connect directly instead. Overlays, the splash and the player
 * start hidden. After the first paint, prepareFirstPlay hands the player the current lesson's
 * video.
 */
#include "viewer/viewer_screen.h"

#include "assets/assets.h"
#include "store/library_paths.h"
#include "ui/look.h"
#include "ui/startup_trace.h"

namespace stepview {

namespace {

const QString kArial = QStringLiteral("Arial");
const QString kSansSerif = QStringLiteral("MS Sans Serif");

// kLightOrange fills the list header, and kDarkGrey is the delete prompt's text colour.
const QColor kLightOrange{0xFF, 0xC0, 0x80};
const QColor kDarkGrey{0x40, 0x40, 0x40};

// A bordered label with a background colour and a font; the caller sets its caption and
// visibility.
ui::Label* captionBox(QWidget* parent, ui::TwipsRect place, const QColor& back, const QFont& font) {
    auto* label = new ui::Label(parent, place);
    label->setBackColor(back);
    label->setBorder(true);
    label->setFont(font);
    return label;
}

// The YES and NO buttons of the delete prompt: black, yellow text, sized to the caption.
ui::Label* promptButton(QWidget* parent, ui::TwipsRect place, const QString& caption) {
    auto* label = new ui::Label(parent, place);
    label->setBackColor(Qt::black);
    label->setForeColor(Qt::yellow);
    label->setBorder(true);
    label->setFont(ui::classicFont(kSansSerif, 13.5, true));
    label->setCaption(caption);
    label->setAutoSize(true);
    label->setVisible(false);
    return label;
}

}  // namespace

ViewerScreen::ViewerScreen(Program& program)
    : ui::Form(program.profile.windowCaption(), program.profile.windowSize), program_(program) {
    const ViewerLayout& layout = program.profile.viewer;
    setWindowIcon(assets::windowIcon());
    // The background is made before any child widget, from the size the base constructor gave the
    // window and from the pixel rectangles of the lesson picture and the right column.
    setBackground(assets::viewerBackground(program.profile.designScreen(), size(),
                                           ui::toPixels(layout.lessonPicture),
                                           ui::toPixels(layout.rightColumn())));

    // These must run before the connections below, which take the widgets they create.
    createRightColumn(layout);
    createPictureArea(layout);
    createIconRow(layout);

    // The player is made last and raised: while shown it lies in front of every picture
    // and label of the window.
    Q_ASSERT(program.makePlayer);
    // The player comes from the program's factory and is owned here through the unique_ptr.
    player = program.makePlayer(this);
    // A player without a video widget gets no geometry or raise, and the notice below is then
    // parented to the window instead.
    if (QWidget* video = player->widget()) {
        video->setGeometry(ui::toPixels(layout.player));
        video->raise();
    }
    player->setEnabled(false);
    player->setVisible(false);

    // Inside the player's area, so that it hides with the player.
    playerNotice = new ui::Label(player->widget() ? player->widget() : this);
    playerNotice->setBackColor(Qt::white);
    playerNotice->setBorder(true);
    playerNotice->setFont(ui::classicFont(kArial, 12, true));
    playerNotice->setVisible(false);

    // Every action that reaches the player runs through runClick(): a failing player
    // operation is reported, never a crash.
    const auto click = [this](ui::Label* area, void (ViewerScreen::*action)(), const char* what) {
        connect(area, &ui::Label::clicked, this,
                [this, action, what] { runClick(action, QString::fromLatin1(what)); });
    };
    // A list selection, however it is made, runs lessonSelected through runClick like the icon
    // clicks.
    connect(lessonList, &ui::ListBox::entryChosen, this, [this] {
        runClick(&ViewerScreen::lessonSelected, QStringLiteral("select the lesson"));
    });
    // Enter here, and the full-index notice below, are connected directly, outside runClick.
    connect(lessonList, &ui::ListBox::enterPressed, this, &ViewerScreen::enterPressed);
    click(previousButton, &ViewerScreen::previousClicked, "go to the previous lesson");
    click(nextButton, &ViewerScreen::nextClicked, "go to the next lesson");
    click(stopButton, &ViewerScreen::stopAction, "stop the lesson");
    click(mainMenuButton, &ViewerScreen::mainMenuClicked, "return to the main menu");
    connect(indexFullNotice, &ui::Label::clicked, this, &ViewerScreen::indexFullNoticeClicked);
    click(playButton, &ViewerScreen::playClicked, "play the lesson");
    click(pauseButton, &ViewerScreen::pauseClicked, "pause the lesson");
    click(continueButton, &ViewerScreen::continueClicked, "continue the lesson");
    click(muteButton, &ViewerScreen::muteClicked, "switch the sound off");
    click(unmuteButton, &ViewerScreen::unmuteClicked, "switch the sound on");
    click(repeatOnButton, &ViewerScreen::repeatOnClicked, "repeat the lesson");
    click(repeatOffButton, &ViewerScreen::repeatOffClicked, "end the repeat");
    click(advanceOnButton, &ViewerScreen::advanceOnClicked, "play all lessons");
    click(advanceOffButton, &ViewerScreen::advanceOffClicked, "end playing all lessons");
    click(sortButton, &ViewerScreen::sortClicked, "sort the lessons");
    click(deleteButton, &ViewerScreen::deleteClicked, "delete the lesson");
    click(deleteNo, &ViewerScreen::deleteNoClicked, "keep the lesson");
    click(homeLessonNotice, &ViewerScreen::homeLessonNoticeClicked, "close the message");
    click(deleteYes, &ViewerScreen::deleteYesClicked, "delete the lesson");
    // A click on the problem notice only hides it.
    connect(problemNotice, &ui::Label::clicked, problemNotice, &QWidget::hide);

    acceptDrops();
    // Preparing the first video waits for the window's first paint rather than running in the
    // constructor.
    connect(this, &ui::Form::firstPainted, this, &ViewerScreen::prepareFirstPlay);
    ui::noteStartupStep("viewer-made");
}

// Once the viewer is on the screen, the player gets ready for the lesson on show.
void ViewerScreen::prepareFirstPlay() {
    // When currentSlot has no entry there is no lesson to prepare, and the player stays as it was
    // made.
    const auto entry = store::entryOf(lessonTable, currentSlot);
    if (!entry) return;
    // The path is asked for from the trimmed code and the .mpg extension; an empty path skips
    // prepare.
    const QString video = store::mediaPath(entry->trimmedCode, QStringLiteral(".mpg"));
    if (!video.isEmpty()) player->prepare(video);
}

// The player goes before its window and the widget it lives in.
ViewerScreen::~ViewerScreen() {
    // Resetting in the body destroys the player before every other member, pictureDecoder_
    // included, and before the base Form is destroyed.
    player.reset();
}

void ViewerScreen::createRightColumn(const ViewerLayout& layout) {
    smallPicture = new ui::Picture(this, layout.smallPicture);
    smallPicture->setBorder(true);

    codeCaption = captionBox(this, layout.codeCaption, Qt::white,
                             ui::classicFont(kArial, layout.codeCaptionPoints, true));
    descriptionCaption = captionBox(this, layout.descriptionCaption, Qt::white,
                                    ui::classicFont(kArial, layout.descriptionPoints));
    descriptionCaption->setWordWrap(true);

    listHeader =
        captionBox(this, layout.listHeader, kLightOrange, ui::classicFont(kSansSerif, 9.75));
    // The header reads " Lessons Code", then 15 spaces, then "Short Description"; its first
    // capital S, at index 1 + 12 + 15 = 28, marks where the descriptions start.
    listHeader->setCaption(QStringLiteral(" Lessons Code") + QString(15, u' ') +
                           QStringLiteral("Short Description"));

    lessonList = new ui::ListBox(this, layout.lessonList);
    lessonList->setFont(ui::classicFont(QStringLiteral("Arial Narrow"), layout.listPoints));
    // The list's font is looked up with the window, not when the list is first shown.
    lessonList->tabStopDistance();
    // The text colour comes from the layout, dark grey in the 1024 build and black in the 1280
    // one, on a white base.
    QPalette palette = lessonList->palette();
    palette.setColor(QPalette::Text, layout.listText);
    palette.setColor(QPalette::Base, Qt::white);
    lessonList->setPalette(palette);
    lessonList->setToolTip(QStringLiteral("Click on Lesson Code to load the Lesson."));
    // Entries wider than the list are cut off, not scrolled sideways.
    lessonList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The descriptions line up under the header's "Short Description".
    const QString header = listHeader->caption();
    // The window x of that S: the header's left edge plus the caption offset of index 28.
    const int heading = listHeader->x() + listHeader->captionX(header.indexOf(u'S'));
    // Made relative to the list's text start so the descriptions line up under the heading; in
    // both layouts the header and the list share one left edge.
    lessonList->setColumnStop(heading - lessonList->x() - lessonList->textLeft());
    // The arrow keys move through the list as soon as the viewer opens.
    setFocusProxy(lessonList);
}

void ViewerScreen::createPictureArea(const ViewerLayout& layout) {
    // Created back to front: the last one lies on top.
    lessonPicture = new ui::Picture(this, layout.lessonPicture);
    lessonPicture->setBorder(true);

    // A red bordered box with dark grey text, created hidden.
    deletePrompt =
        captionBox(this, overlay::deletePrompt, Qt::red, ui::classicFont(kSansSerif, 13.5, true));
    deletePrompt->setForeColor(kDarkGrey);
    deletePrompt->setVisible(false);
    deleteYes = promptButton(this, overlay::deleteYes, QStringLiteral("YES"));
    deleteNo = promptButton(this, overlay::deleteNo, QStringLiteral("NO"));

    homeLessonNotice =
        captionBox(this, overlay::homeLessonNotice, Qt::yellow, ui::classicFont(kSansSerif, 18));
    homeLessonNotice->setCaption(QStringLiteral("Sorry this Page is not allowed to be deleted."));
    homeLessonNotice->setVisible(false);

    indexFullNotice = new ui::Label(this, overlay::indexFullNotice);
    indexFullNotice->setBackColor(Qt::red);
    indexFullNotice->setFont(ui::classicFont(kSansSerif, 24, true));
    indexFullNotice->setCaption(QString(6, u' ') + QStringLiteral("Data base is full!!") +
                                QString(17, u' ') + QStringLiteral("Please Delete some Lessons") +
                                QString(10, u' ') + QStringLiteral("Click Here to Continue."));
    indexFullNotice->setVisible(false);

    // Shares the full-index notice's rectangle but is made after it, so it lies in front when both
    // show.
    problemNotice =
        captionBox(this, overlay::indexFullNotice, Qt::white, ui::classicFont(kSansSerif, 12));
    problemNotice->setForeColor(Qt::red);
    problemNotice->setWordWrap(true);
    problemNotice->setVisible(false);

    // Made last in this area, the splash lies over every overlay, though the raised player still
    // covers it.
    splash = new ui::Picture(this, layout.splash);
    splash->setPicture(assets::splash());
    splash->setVisible(false);
}

// Loading fills the lesson list and shows the first lesson.
void ViewerScreen::onLoad() {
    loadLessons();
    ui::noteStartupStep("viewer-loaded");
}

}  // namespace stepview
