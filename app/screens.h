#pragma once

#include <QObject>
#include <QPointer>

#include <array>

#include "program/program.h"
#include "ui/form.h"

namespace stepview {

// The program's three screens, each created on first use. When the last loaded screen has
// been unloaded, the program ends by itself.
class Screens final : public QObject, public ScreenDirectory {
    Q_OBJECT
public:
    explicit Screens(Program& program);
    ~Screens() override;

    ui::Form& form(ScreenId id) override;
    bool isLoaded(ScreenId id) const override;
    void discard(ScreenId id) override;
    // The screen's instance where one exists.
    ui::Form* existing(ScreenId id) const;

private:
    ui::Form* create(ScreenId id);
    void screenUnloaded();

    Program& program_;
    std::array<QPointer<ui::Form>, 3> forms_;
};

}  // namespace stepview
