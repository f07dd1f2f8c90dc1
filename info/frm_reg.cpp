/*
 * Builds the information screen as a form whose controls take their places, captions and font
 * sizes from the profile's info layout, then wires their clicks. The background is drawn once, in
 * the constructor, around a panel computed from the control rectangles. The four link labels open
 * vendor pages through the shell, and a failed open reveals a red notice that hides again when
 * clicked. The documentation label minimizes the form and opens the readme, the menu label hands
 * over to the profile's return target, and Escape shows the menu form, unloads this one and
 * discards its screen entry.
 */
#include "info/frm_reg.h"

#include <QUrl>

#include "app/vendor_site.h"
#include "assets/assets.h"
#include "store/library_paths.h"
#include "ui/look.h"

namespace stepview {

namespace {

const QString kArial = QStringLiteral("Arial");
constexpr int kPanelMargin = 24;

// Gives a link label the look all link buttons share: caption, background colour, a border, the
// font and a tooltip.
ui::Label* linkButton(QWidget* parent, ui::TwipsRect place, const QString& caption,
                      const QColor& back, const QFont& font, const QString& tooltip) {
    auto* label = new ui::Label(parent, place);
    label->setCaption(caption);
    label->setBackColor(back);
    label->setBorder(true);
    label->setFont(font);
    label->setToolTip(tooltip);
    return label;
}

}  // namespace

// The path is appended as given, so callers pass it with its leading slash, as in "/index.html".
QString FrmReg::pageAddress(const QString& path) {
    return kVendorRoot + path;
}

FrmReg::FrmReg(Program& program)
    : ui::Form(program.profile.windowCaption(), program.profile.windowSize), program_(program) {
    const InfoLayout& layout = program.profile.info;
    setWindowIcon(assets::windowIcon());
    // box spans the internet note and the outer link buttons, and is passed to the background
    // along with the wider panel.
    const QRect box = ui::toPixels(layout.Label3)
                          .united(ui::toPixels(layout.MemDown))
                          .united(ui::toPixels(layout.freeDown));
    // The white panel holds every control with a margin around them.
    const QRect panel = box.united(ui::toPixels(layout.Label12))
                            .united(ui::toPixels(layout.Membership))
                            .united(ui::toPixels(layout.Image1))
                            .united(ui::toPixels(layout.Image2))
                            .united(ui::toPixels(layout.nointernet))
                            .adjusted(-kPanelMargin, -kPanelMargin, kPanelMargin, kPanelMargin);
    // Needs panel and box, so it comes after both are computed and before any control is placed.
    setBackground(assets::infoBackground(program.profile.designScreen(), size(), panel, box,
                                         layout.backgroundInternetNote));

    Label12 = new ui::Label(this, layout.Label12);
    Label12->setCaption(QStringLiteral("    Download Level A Lessons for FREE"));
    Label12->setForeColor(Qt::red);
    Label12->setBackColor(Qt::white);
    Label12->setFont(ui::classicFont(kArial, 20.25));

    Label3 = new ui::Label(this, layout.Label3);
    Label3->setCaption(QString(30, u' ') +
                       QStringLiteral("Option Buttons Below require the internet"));
    Label3->setForeColor(QColor(0x80, 0x00, 0x00));
    Label3->setBackColor(QColor(0xFF, 0xFF, 0x80));
    Label3->setBorder(true);
    Label3->setFont(ui::classicFont(kArial, layout.label3Points));

    // One bold font at the layout's link size serves the three lesson links; the site link gets
    // its own size and weight from the layout.
    const QFont linkFont = ui::classicFont(kArial, layout.linkPoints, true);
    MemDown = linkButton(this, layout.MemDown, layout.memDownCaption, QColor(0xFF, 0xC0, 0xC0),
                         linkFont, QStringLiteral("Members Online Login to download Lessons"));
    viewlessons =
        linkButton(this, layout.viewlessons, layout.viewlessonsCaption, QColor(0xC0, 0xFF, 0xFF),
                   linkFont, QStringLiteral("View Lessons available to Members"));
    freeDown = linkButton(this, layout.freeDown, layout.freeDownCaption, QColor(0xE0, 0xE0, 0xE0),
                          linkFont, QStringLiteral("Download FREE Lessons"));
    // The caption is the layout's lead text, then the layout's count of blanks, then the vendor
    // host.
    Membership =
        linkButton(this, layout.Membership,
                   layout.membershipLead + QString(layout.membershipGap, u' ') + kVendorHost,
                   QColor(0xFF, 0xC0, 0x80),
                   ui::classicFont(kArial, layout.membershipPoints, layout.membershipBold),
                   QStringLiteral("Visit our internet site. ") + kVendorHost);

    // Each icon picture lies under its click label.
    Image1 = new ui::Picture(this, layout.Image1);
    Image1->setPicture(assets::mainMenuIcon());
    Label1 = new ui::Label(this, layout.Label1);
    Label1->setToolTip(QStringLiteral("Return to Main Menu"));
    Image2 = new ui::Picture(this, layout.Image2);
    Image2->setPicture(assets::readDocsIcon());
    Read = new ui::Label(this, layout.Read);
    Read->setToolTip(QStringLiteral("Read Documentation"));

    nointernet = new ui::Label(this, layout.nointernet);
    nointernet->setCaption(
        QStringLiteral(" Sorry unable to connect to the      internet. Click here to continue."));
    nointernet->setForeColor(Qt::white);
    nointernet->setBackColor(Qt::red);
    nointernet->setBorder(true);
    nointernet->setFont(ui::classicFont(QStringLiteral("MS Sans Serif"), 12));
    // Starts hidden: openPage shows it when the shell fails to open a page, and clicking it hides
    // it again.
    nointernet->setVisible(false);

    connect(freeDown, &ui::Label::clicked, this,
            [this] { openPage(QStringLiteral("/memglimmet/download.htm")); });
    connect(MemDown, &ui::Label::clicked, this,
            [this] { openPage(QStringLiteral("/memglimmet/indexp.htm")); });
    connect(viewlessons, &ui::Label::clicked, this,
            [this] { openPage(QStringLiteral("/memglimmet/glimmetlist.htm")); });
    connect(Membership, &ui::Label::clicked, this,
            [this] { openPage(QStringLiteral("/index.html")); });
    connect(Read, &ui::Label::clicked, this, &FrmReg::readDocumentation);
    connect(Label1, &ui::Label::clicked, this, &FrmReg::returnToMenu);
    connect(nointernet, &ui::Label::clicked, this, [this] { nointernet->setVisible(false); });
}

void FrmReg::openPage(const QString& path) {
    // A false return from openUrl reveals the notice; a success leaves the notice as it was.
    if (!program_.os.shell.openUrl(QUrl(pageAddress(path)))) nointernet->setVisible(true);
}

void FrmReg::readDocumentation() {
    // The form is minimized first, then the readme at store::kReadmePath is opened through the
    // shell.
    program_.os.shell.minimize(this);
    program_.os.shell.openFile(store::kReadmePath);
}

void FrmReg::returnToMenu() {
    // Leaves the screen by passing the profile's menu return target to startAndEnd.
    program_.startAndEnd(program_.profile.menuReturnTarget);
}

// Only character code 27, Escape, acts. The menu form is shown before this one hides, and
// EndOnUnload is cleared before unloadForm is called, so the flag is already false when unloading
// runs; the screen entry is discarded last.
void FrmReg::onKeyPress(int charCode) {
    if (charCode != 27) return;
    program_.screens->form(ScreenId::Menu).showForm();
    hideForm();
    program_.EndOnUnload = false;
    unloadForm();
    program_.screens->discard(ScreenId::Information);
}

// Unloading defers to the program's endOnUnloadTest, which the Escape path prepares by clearing
// EndOnUnload first.
void FrmReg::onUnload() {
    program_.endOnUnloadTest();
}

}  // namespace stepview
