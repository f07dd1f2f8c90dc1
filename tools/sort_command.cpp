#include "store/rebuild.h"
#include "tools/index_image.h"
#include "tools/library_commands.h"

namespace stepview::tools {

int sortCommand(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    if (!arguments.isEmpty()) {
        err << "sort: takes no arguments\n";
        return kExitRefused;
    }
    // A missing index is reported as the other commands report it, not created.
    IndexImage index;
    if (!index.load(err) || !repairLeftovers(err)) return kExitRefused;
    const store::RebuildResult result = store::rebuildIndex();
    if (!result.ok) {
        err << result.error << '\n';
        return kExitRefused;
    }
    out << "sorted " << result.lessons << (result.lessons == 1 ? " lesson" : " lessons") << '\n';
    return kExitOk;
}

}  // namespace stepview::tools
