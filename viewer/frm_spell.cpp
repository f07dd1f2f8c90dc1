#include "viewer/frm_spell.h"

namespace stepview {

FrmSpell::FrmSpell(Program& program)
    : ui::Form(program.profile.windowCaption(), program.profile.windowSize), program_(program) {}

void FrmSpell::onUnload() { program_.endOnUnloadTest(); }

}  // namespace stepview
