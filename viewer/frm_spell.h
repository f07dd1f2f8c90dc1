#pragma once

#include "app/program.h"
#include "ui/form.h"

namespace stepview {

// The lesson viewer.
class FrmSpell final : public ui::Form {
    Q_OBJECT
public:
    explicit FrmSpell(Program& program);

protected:
    void onUnload() override;

private:
    Program& program_;
};

}  // namespace stepview
