#pragma once

#include <QList>
#include <QString>

#include "store/sections.h"

// The named sections of the lesson on show, as the practice view edits them: added from the
// loop, renamed, given new marks, deleted, the last deletions and updates taken back, gone
// through one by one. Apart from any window;
// the caller writes them to the store after each change.
namespace stepview::practice {

class LessonSections {
public:
    void load(const QString& code, const QList<store::Section>& sections);
    const QString& code() const { return code_; }
    const QList<store::Section>& sections() const { return sections_; }
    int size() const { return int(sections_.size()); }
    bool isEmpty() const { return sections_.isEmpty(); }

    // The section on show; -1 for none.
    int current() const { return current_; }
    void setCurrent(int index);
    // The next (1) or previous (-1) section from the one on show (from none: the first or
    // the last); -1 when there is none that way.
    int neighbour(int direction) const;

    // A name no section of the lesson has: "Section 1", "Section 2", ...
    QString freeName() const;
    // Adds the section at the end (a name taken, or empty, is made free) and makes it the
    // one on show; its index.
    int add(store::Section section);
    // False, with nothing changed, for an empty name or one another section has.
    bool rename(int index, const QString& name);
    // Replaces a section's settings, its name kept; undo() puts back those it had. False,
    // with nothing changed, for an index out of range or the settings it has already.
    bool update(int index, const store::Section& section);
    // Deletes the section; undo() brings it back in its place.
    void remove(int index);
    bool canUndo() const { return !changes_.isEmpty(); }
    // Takes the last deletion or update back, the later first: the index of the section
    // brought back or put back as it was, or -1 for none. removal: which of the two it was.
    int undo(bool* removal = nullptr);

private:
    // A section deleted from index, or the settings of the one at index before an update.
    struct Change {
        int index;
        store::Section section;
        bool removal;
    };
    QString code_;
    QList<store::Section> sections_;
    QList<Change> changes_;
    int current_ = -1;
};

}  // namespace stepview::practice
