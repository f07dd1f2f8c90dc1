#pragma once

namespace stepview::app {

// The toolkit looks into the user's runtime folder (XDG_RUNTIME_DIR) for a display server's
// socket as it connects to the display, and warns on every start where the variable is unset.
// While this lives, an unset XDG_RUNTIME_DIR names the folder the toolkit falls back on
// itself (made by it, owner-only, in the temporary folder); then it is unset again, so that
// the sound server's client and the programs started later find the environment as it was.
class RuntimeFolderWhileConnecting {
public:
    RuntimeFolderWhileConnecting();
    ~RuntimeFolderWhileConnecting();
    RuntimeFolderWhileConnecting(const RuntimeFolderWhileConnecting&) = delete;
    RuntimeFolderWhileConnecting& operator=(const RuntimeFolderWhileConnecting&) = delete;

private:
    bool set_ = false;
};

}  // namespace stepview::app
