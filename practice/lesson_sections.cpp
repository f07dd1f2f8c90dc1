/*
 * Keeps a lesson's list of sections, the one on show and a stack of changes that undo() takes
 * back. load() resets the list, the stack and the selection together. remove() and update() each
 * push a Change holding the section as it was, and undo() pops the newest first. Names stay unique
 * within the list: add() and undo() give a taken name a free one, and rename() refuses it.
 */
#include "practice/lesson_sections.h"

namespace stepview::practice {

namespace {

// True when a section other than the one at except has this name; the default -1 matches no index,
// so every section is checked.
bool named(const QList<store::Section>& sections, const QString& name, int except = -1) {
    for (int n = 0; n < sections.size(); ++n) {
        if (n != except && sections[n].name == name) return true;
    }
    return false;
}

}  // namespace

void LessonSections::load(const QString& code, const QList<store::Section>& sections) {
    code_ = code;
    sections_ = sections;
    changes_.clear();
    // A new lesson starts with nothing on show and nothing to undo, since old changes hold indexes
    // into the lesson before.
    current_ = -1;
}

void LessonSections::setCurrent(int index) {
    // Any index out of range, such as -1 or size(), means none.
    current_ = index >= 0 && index < sections_.size() ? index : -1;
}

int LessonSections::neighbour(int direction) const {
    if (sections_.isEmpty()) return -1;
    // From none, forward starts at the first and back at the last: with 4 sections, -1 gives 3.
    if (current_ < 0) return direction > 0 ? 0 : int(sections_.size()) - 1;
    const int next = current_ + (direction > 0 ? 1 : -1);
    // No wrap at either end: forward from the last section gives -1.
    return next >= 0 && next < sections_.size() ? next : -1;
}

QString LessonSections::freeName() const {
    // Returns the first number no section uses: with "Section 1" and "Section 3" taken it gives
    // "Section 2".
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("Section %1").arg(n);
        if (!named(sections_, name)) return name;
    }
}

int LessonSections::add(store::Section section) {
    section.name = section.name.trimmed();
    // A duplicate name is replaced whole by a free one, not suffixed.
    if (section.name.isEmpty() || named(sections_, section.name)) section.name = freeName();
    sections_ << section;
    current_ = int(sections_.size()) - 1;
    return current_;
}

bool LessonSections::rename(int index, const QString& name) {
    const QString trimmed = name.trimmed();
    if (index < 0 || index >= sections_.size() || trimmed.isEmpty() ||
        named(sections_, trimmed, index)) {
        return false;
    }
    sections_[index].name = trimmed;
    return true;
}

bool LessonSections::update(int index, const store::Section& section) {
    if (index < 0 || index >= sections_.size()) return false;
    store::Section changed = section;
    // The name takes no part in an update, so only a change of settings counts, and an equal
    // section records no undo step.
    changed.name = sections_[index].name;
    if (changed == sections_[index]) return false;
    // rename() pushes no Change, so undo() never takes a name back.
    changes_ << Change{index, sections_[index], false};
    sections_[index] = changed;
    return true;
}

void LessonSections::remove(int index) {
    if (index < 0 || index >= sections_.size()) return;
    // takeAt hands the whole section, name included, to the Change.
    changes_ << Change{index, sections_.takeAt(index), true};
    // Keeps current_ on the same section: a later one moves down by one, and the deleted one
    // leaves none on show.
    if (current_ == index) {
        current_ = -1;
    } else if (current_ > index) {
        --current_;
    }
}

int LessonSections::undo(bool* removal) {
    if (changes_.isEmpty()) return -1;
    Change back = changes_.takeLast();
    if (removal) *removal = back.removal;
    // Each change is taken back in the reverse order, so the index is the section's; its
    // name, changed since, stays.
    if (!back.removal) {
        // An index past the end, left by later deletions, gives -1 with nothing put back; the
        // change is dropped all the same.
        if (back.index >= sections_.size()) return -1;
        back.section.name = sections_[back.index].name;
        sections_[back.index] = back.section;
        return back.index;
    }
    // A section of that name added since keeps it; the one brought back takes a free one.
    if (named(sections_, back.section.name)) back.section.name = freeName();
    // qMin puts it at the end when the list has shrunk: with 2 sections left and index 5, it goes
    // in at 2.
    const int index = qMin(back.index, int(sections_.size()));
    sections_.insert(index, back.section);
    // Sections from index on move up one, so the one on show moves with them.
    if (current_ >= index) ++current_;
    return index;
}

}  // namespace stepview::practice
