#include "ui/look.h"

#include <QtMath>

namespace stepview::ui {

QFont classicFont(const QString& family, double points, bool bold) {
    QFont font;
    // The designed faces are not installed everywhere; each stands beside a metric-compatible
    // face so that captions wrap at the same places.
    if (family == u"Arial Narrow") {
        font.setFamilies(
            {family, QStringLiteral("Liberation Sans Narrow"), QStringLiteral("Liberation Sans")});
    } else if (family == u"MS Sans Serif") {
        font.setFamilies({QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Liberation Sans"),
                          QStringLiteral("Arial")});
    } else {
        font.setFamilies({family, QStringLiteral("Liberation Sans")});
    }
    font.setPixelSize(qRound(points * 96.0 / 72.0));
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

}  // namespace stepview::ui
