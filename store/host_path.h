#pragma once

#include <QString>

namespace stepview::store {

// The host path under which a file named by its Windows path is read, or created where it
// does not exist yet: an existing file is found whatever the letter case of its name; for a
// new file, the folder is found that way and the name kept as given.
QString pathForWriting(const QString& windowsPath);

}  // namespace stepview::store
