#pragma once

// A viewer opened on a small library of lessons written for the test: codes and
// descriptions in slots 1, 2, ..., pictures where a test asks for them, and every selection
// event recorded.
#include <QImage>
#include <QSignalSpy>

#include "viewer_fixture.h"

namespace stepview::testing {

// A picture of one colour for a lesson.
inline void writePicture(const TestLibrary& drive, const QString& code, QColor colour) {
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(drive.filePath("cvglim/av/" + code + ".jpg"), "JPG"));
}

class LibraryViewerFixture : public ViewerFixture {
protected:
    // Opens a fresh viewer on lessons, recording every list position the selection event
    // ran for.
    void open(const QStringList& codes, const QString& valueB = QString()) {
        writeLessons(codes, valueB);
        viewer.reset();
        makeViewer();
        spy = std::make_unique<QSignalSpy>(viewer->lessonList, &ui::ListBox::entryChosen);
        showViewer();
    }

    QList<int> selectionEvents() {
        QList<int> rows;
        for (const QList<QVariant>& call : *spy) rows << call.at(0).toInt();
        spy->clear();
        return rows;
    }

    QString shownCode() const { return viewer->codeCaption->caption().trimmed(); }
    QString shownDescription() const { return viewer->descriptionCaption->caption().trimmed(); }

    std::unique_ptr<QSignalSpy> spy;
};

}  // namespace stepview::testing
