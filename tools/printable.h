#pragma once

#include <QString>

namespace stepview::tools {

// A text from the index as it can be shown on one line of a terminal: every control
// character (C0, DEL and the C1 controls 0x80 to 0x9F) appears as \xNN, so that none can
// move the cursor, ring, or start a line that looks like another lesson.
inline QString printable(const QString& text) {
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F)) {
            shown += QStringLiteral("\\x%1").arg(uint(u), 2, 16, QChar(u'0'));
        } else {
            shown += c;
        }
    }
    return shown;
}

// A lesson's code as a report line names it: in quotes when it holds a blank, so that
// where the code ends and the description begins can be read.
inline QString shownCode(const QString& code) {
    return code.contains(u' ') ? u'"' + code + u'"' : code;
}

}  // namespace stepview::tools
