#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Video files from outside the library, opened to practise as they are (stepview FILE...):
// each is shown by its name and remembered in the practice memory by what it holds
// (store/content_key.h), so that a file moved or renamed keeps its settings, until it is
// added to the library; then it is the lesson of its code.
namespace stepview::practice {

class OutsideFiles {
public:
    explicit OutsideFiles(const QStringList& paths);

    int count() const { return int(files_.size()); }
    QString path(int index) const { return files_.value(index).path; }
    // The file's name, or the lesson's code once it is added.
    QString title(int index) const;
    // The practice memory's key: the lesson's code once the file is added, else the file's
    // content key, read the first time it is asked for; empty where the file cannot be read
    // (problem() says why).
    QString key(int index);
    QString problem(int index) const { return files_.value(index).problem; }
    // The file is now the lesson of this code.
    void addedAs(int index, const QString& code);
    QString lessonCode(int index) const { return files_.value(index).code; }

private:
    struct File {
        QString path;
        QString key;
        QString problem;
        QString code;
        bool keyRead = false;
    };
    QList<File> files_;
};

}  // namespace stepview::practice
