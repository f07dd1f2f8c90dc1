/*
 * Builds the lesson viewer's window: the background, the right column with caption boxes and the
 * lesson list, the large picture area with the delete prompt, messages and splash, the icon row,
 * and last the video player. Siblings made later lie in front, so the creation order is the
 * stacking order. Three clicks are wired, to the stop action and the two ways out. onLoad empties
 * the list and hides the player each time the form loads.
 */
#include "viewer/frm_spell.h"

#include "assets/assets.h"
#include "ui/look.h"

namespace stepview {

namespace {

const QString kArial = QStringLiteral("Arial");
const QString kSansSerif = QStringLiteral("MS Sans Serif");

const QColor kLightOrange{0xFF, 0xC0, 0x80};
const QColor kDarkGrey{0x40, 0x40, 0x40};

// A bordered label with the given back colour and font; its caption, text colour and visibility
// are left to the caller.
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
    // 13.5 points becomes qRound(13.5 * 96 / 72) = 18 pixels.
    label->setFont(ui::classicFont(kSansSerif, 13.5, true));
    label->setCaption(caption);
    label->setAutoSize(true);
    label->setVisible(false);
    return label;
}

}  // namespace

FrmSpell::FrmSpell(Program& program)
    : ui::Form(program.profile.windowCaption(), program.profile.windowSize), program_(program) {
    const ViewerLayout& layout = program.profile.viewer;
    setWindowIcon(assets::windowIcon());
    setBackground(assets::viewerBackground(program.profile.designScreen(), size(),
                                           ui::toPixels(layout.Image1),
                                           ui::toPixels(layout.rightColumn())));

    // The right column, the picture area and the icon row are made in this order; where they
    // overlap, the later one lies in front.
    createRightColumn(layout);
    createPictureArea(layout);
    createIconRow(layout);

    // The player is made last and raised: while shown it lies in front of every picture
    // and label of the window.
    Q_ASSERT(program.makePlayer);
    WindowsMediaPlayer1 = program.makePlayer(this);
    // With no video widget the player is still kept; only its placement and raise are skipped.
    if (QWidget* video = WindowsMediaPlayer1->widget()) {
        video->setGeometry(ui::toPixels(layout.WindowsMediaPlayer1));
        video->raise();
    }
    WindowsMediaPlayer1->setEnabled(false);
    WindowsMediaPlayer1->setVisible(false);

    connect(stop, &ui::Label::clicked, this, &FrmSpell::stopAction);
    connect(Label4, &ui::Label::clicked, this, &FrmSpell::mainMenuClicked);
    connect(datafull, &ui::Label::clicked, this, &FrmSpell::datafullClicked);
}

// The player goes before its window and the widget it lives in.
FrmSpell::~FrmSpell() {
    WindowsMediaPlayer1.reset();
}

void FrmSpell::createRightColumn(const ViewerLayout& layout) {
    Image2 = new ui::Picture(this, layout.Image2);
    Image2->setBorder(true);

    Label1 = captionBox(this, layout.Label1, Qt::white,
                        ui::classicFont(kArial, layout.label1Points, true));
    Label3 =
        captionBox(this, layout.Label3, Qt::white, ui::classicFont(kArial, layout.label3Points));
    // Long descriptions wrap inside the fixed box rather than running past it.
    Label3->setWordWrap(true);

    Label11 = captionBox(this, layout.Label11, kLightOrange, ui::classicFont(kSansSerif, 9.75));
    // The headings are spaced with blanks, so the gap follows the width of a blank in this
    // 9.75-point face, which is 13 pixels high.
    Label11->setCaption(QStringLiteral(" Lessons Code") + QString(15, u' ') +
                        QStringLiteral("Short Description"));

    List1 = new QListWidget(this);
    List1->setGeometry(ui::toPixels(layout.List1));
    List1->setFont(ui::classicFont(QStringLiteral("Arial Narrow"), layout.list1Points));
    QPalette palette = List1->palette();
    palette.setColor(QPalette::Text, layout.list1Text);
    palette.setColor(QPalette::Base, Qt::white);
    List1->setPalette(palette);
    List1->setToolTip(QStringLiteral("Click on Lesson Code to load the Lesson."));
    // With no horizontal scroll bar, entries wider than the list are cut off at its edge.
    List1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    List1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Every entry is one line in one font, so the view may give them all the same size.
    List1->setUniformItemSizes(true);
}

void FrmSpell::createPictureArea(const ViewerLayout& layout) {
    // Created back to front: the last one lies on top.
    Image1 = new ui::Picture(this, layout.Image1);
    Image1->setBorder(true);

    // A red box with dark grey text, hidden like its two buttons until the prompt is shown.
    Wordel = captionBox(this, overlay::Wordel, Qt::red, ui::classicFont(kSansSerif, 13.5, true));
    Wordel->setForeColor(kDarkGrey);
    Wordel->setVisible(false);
    Wordelyes = promptButton(this, overlay::Wordelyes, QStringLiteral("YES"));
    Wordelno = promptButton(this, overlay::Wordelno, QStringLiteral("NO"));

    WordNo = captionBox(this, overlay::WordNo, Qt::yellow, ui::classicFont(kSansSerif, 18));
    WordNo->setCaption(QStringLiteral("Sorry this Page is not allowed to be deleted."));
    WordNo->setVisible(false);

    // It has no border, unlike the caption boxes.
    datafull = new ui::Label(this, overlay::datafull);
    datafull->setBackColor(Qt::red);
    datafull->setFont(ui::classicFont(kSansSerif, 24, true));
    datafull->setCaption(QString(6, u' ') + QStringLiteral("Data base is full!!") +
                         QString(17, u' ') + QStringLiteral("Please Delete some Lessons") +
                         QString(10, u' ') + QStringLiteral("Click Here to Continue."));
    datafull->setVisible(false);

    // Made last in the area, so the splash lies in front of the prompt and messages; the player,
    // raised later, lies in front of it in turn.
    Image3 = new ui::Picture(this, layout.Image3);
    Image3->setPicture(assets::splash());
    Image3->setVisible(false);
}

// Loading: the player is stopped, disabled and hidden. The lesson list is filled by the
// lesson table's load.
void FrmSpell::onLoad() {
    WindowsMediaPlayer1->controls().stop();
    List1->clear();
    WindowsMediaPlayer1->setEnabled(false);
    WindowsMediaPlayer1->setVisible(false);
    WindowsMediaPlayer1->controls().stop();
}

}  // namespace stepview
