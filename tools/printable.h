#pragma once

#include <QString>

namespace stepview::tools {

// A text from the index as it can be shown on one line: control characters appear as \xNN.
inline QString printable(const QString& text) {
    QString shown;
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
            shown += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar(u'0'));
        } else {
            shown += c;
        }
    }
    return shown;
}

}  // namespace stepview::tools
