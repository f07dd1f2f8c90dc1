#pragma once

#include "program/program.h"
#include "store/lesson_record.h"
#include "ui/form.h"
#include "ui/label.h"

namespace stepview {

// The main menu. Its loading is the program's start-up: the screen check, the settings
// record, and the viewer opened at once where the settings ask for it.
class MenuScreen final : public ui::Form {
    Q_OBJECT
public:
    explicit MenuScreen(Program& program);

    // Controls, topmost first.
    ui::Label* wrongScreenNotice;
    ui::Label* quitArea;
    ui::Label* getLessonsArea;
    ui::Label* viewLessonsArea;

    // The settings record as the start-up read it.
    const store::LessonRecord& settings() const { return settings_; }

protected:
    void onLoad() override;
    void onKeyPress(int charCode) override;

private:
    // Shows the other screen, hides the menu; a key also unloads and discards the menu.
    void open(ScreenId screen, bool unloadMenu);
    void quit();
    void prepareViewer();

    Program& program_;
    store::LessonRecord settings_;
};

}  // namespace stepview
