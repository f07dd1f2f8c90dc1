/*
 * Keeps the three screens in slots indexed by ScreenId. form() creates each screen on first use
 * and connects its unloaded signal, and the program ends once no screen is loaded. The object
 * registers itself in the Program for its lifetime.
 */
#include "app/screens.h"

#include "app/menu_screen.h"
#include "info/info_screen.h"
#include "practice/practice_opener.h"
#include "viewer/viewer_screen.h"

namespace stepview {

namespace {
std::size_t slot(ScreenId id) {
    return static_cast<std::size_t>(id);
}
}  // namespace

Screens::Screens(Program& program) : program_(program) {
    program_.screens = this;
    // The probe lets forms ask whether the program is ending; the destructor clears it, so it
    // never outlives this object.
    ui::Form::setEndingProbe([this] { return program_.os.exit.ending(); });
}

Screens::~Screens() {
    for (auto& form : forms_) delete form.data();
    ui::Form::setEndingProbe({});
    program_.screens = nullptr;
}

ui::Form* Screens::create(ScreenId id) {
    switch (id) {
        case ScreenId::Menu:
            return new MenuScreen(program_);
        case ScreenId::Viewer: {
            auto* viewer = new ViewerScreen(program_);
            // A practice opener is attached only when the program supplies a media engine maker.
            if (program_.makeMediaEngine)
                new practice::PracticeOpener(*viewer, program_.makeMediaEngine);
            return viewer;
        }
        case ScreenId::Information:
            return new InfoScreen(program_);
    }
    return nullptr;
}

ui::Form& Screens::form(ScreenId id) {
    QPointer<ui::Form>& form = forms_[slot(id)];
    // A null QPointer covers both a screen never made and one already deleted, so a discarded
    // screen is made afresh on the next call.
    if (!form) {
        form = create(id);
        connect(form.data(), &ui::Form::unloaded, this, &Screens::screenUnloaded);
    }
    return *form;
}

ui::Form* Screens::existing(ScreenId id) const {
    return forms_[slot(id)].data();
}

bool Screens::isLoaded(ScreenId id) const {
    const ui::Form* form = existing(id);
    return form && form->isLoaded();
}

void Screens::discard(ScreenId id) {
    QPointer<ui::Form>& form = forms_[slot(id)];
    if (!form) return;
    // The screen may be discarding itself from one of its own handlers.
    form->deleteLater();
    form = nullptr;
}

void Screens::screenUnloaded() {
    if (program_.os.exit.ending()) return;
    for (const auto& form : forms_) {
        if (form && form->isLoaded()) return;
    }
    program_.os.exit.endNow();
}

}  // namespace stepview
