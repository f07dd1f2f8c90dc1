#pragma once

#include "app/program.h"
#include "ui/form.h"
#include "ui/label.h"
#include "ui/picture.h"

namespace stepview {

// The information screen: links to the vendor's pages, the documentation, and the ways
// back to the main menu.
class FrmReg final : public ui::Form {
    Q_OBJECT
public:
    explicit FrmReg(Program& program);

    ui::Label* Label12;
    ui::Label* Label3;
    ui::Label* MemDown;
    ui::Label* viewlessons;
    ui::Label* freeDown;
    ui::Label* Membership;
    ui::Picture* Image1;
    ui::Label* Label1;
    ui::Picture* Image2;
    ui::Label* Read;
    ui::Label* nointernet;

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
};

}  // namespace stepview
