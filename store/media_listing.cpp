/*
 * Lists one folder's files once and answers many name lookups from memory. load() maps the Windows
 * folder to its host path, reads its file names and builds two lookups: the exact names, and each
 * name's case-folded form. find() tries those two lookups in that order. isLeftoverOfReplacement()
 * recognises a stranded temporary file by its name alone.
 */
#include "store/media_listing.h"

#include <QDir>
#include <QRegularExpression>

#include "platform/paths.h"

namespace stepview::store {

void FolderListing::load(const QString& windowsFolder) {
    hostPath_ = platform::findPath(windowsFolder);
    while (hostPath_.size() > 1 && hostPath_.endsWith(u'/')) hostPath_.chop(1);
    names_ = QDir(hostPath_).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    exactNames_ = QSet<QString>(names_.begin(), names_.end());
    byFoldedName_.clear();
    for (const QString& name : std::as_const(names_)) {
        // The first in name order wins, as a listing would find it.
        const QString folded = name.toCaseFolded();
        // Of names that differ only in case, the first in name order is the one find() returns.
        if (!byFoldedName_.contains(folded)) byFoldedName_.insert(folded, name);
    }
}

QString FolderListing::find(const QString& name) const {
    if (exactNames_.contains(name)) return hostPath_ + u'/' + name;
    const auto found = byFoldedName_.constFind(name.toCaseFolded());
    if (found == byFoldedName_.constEnd()) return {};
    return hostPath_ + u'/' + found.value();
}

bool isLeftoverOfReplacement(const QString& name) {
    static const QRegularExpression kPattern(
        QStringLiteral("^.+\\.(ddt|jpg|mpg)\\.[A-Za-z0-9]{6}$"),
        QRegularExpression::CaseInsensitiveOption);
    return kPattern.match(name).hasMatch();
}

}  // namespace stepview::store
