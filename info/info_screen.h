#pragma once

#include "program/program.h"
#include "ui/form.h"
#include "ui/label.h"
#include "ui/picture.h"

namespace stepview {

// The information screen: links to the vendor's pages, the documentation, and the ways
// back to the main menu.
class InfoScreen final : public ui::Form {
    Q_OBJECT
public:
    explicit InfoScreen(Program& program);

    ui::Label* heading;
    ui::Label* internetNote;
    ui::Label* membersDownloadLink;
    ui::Label* membersLessonsLink;
    ui::Label* freeDownloadLink;
    ui::Label* siteLink;
    ui::Picture* mainMenuPicture;
    ui::Label* mainMenuButton;
    ui::Picture* readDocsPicture;
    ui::Label* readDocsButton;
    ui::Label* noInternetNotice;

    // The white panel of the background, in the window's client area.
    QRect panelArea() const { return panel_; }

    // The page addresses of the link buttons.
    static QString pageAddress(const QString& path);

protected:
    void onKeyPress(int charCode) override;
    void onUnload() override;

private:
    void openPage(const QString& path);
    void readDocumentation();
    void returnToMenu();

    Program& program_;
    QRect panel_;
};

}  // namespace stepview
