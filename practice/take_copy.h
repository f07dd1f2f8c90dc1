#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>

#include "store/media_staging.h"
#include "store/takes.h"

class QThread;

// A video copied in as a take of a lesson on a thread of its own, so that the practice view
// goes on answering while a long file is read and flushed to disk. One copy at a time. The
// copy is let go with this object: it is asked to stop, and waited for, so that it ends
// whole or leaves nothing among the takes.
namespace stepview::practice {

class TakeCopy final : public QObject {
    Q_OBJECT

public:
    // What copies: store::addTake, or a stand-in in tests. It runs on the copy's thread and
    // asks keepGoing between pieces of the file.
    using Copier = std::function<bool(const QString& code, const QString& source, store::Take* take,
                                      QString* error, const store::KeepGoing& keepGoing)>;
    static Copier storeCopier();

    explicit TakeCopy(Copier copier, QObject* parent = nullptr);
    ~TakeCopy() override;

    // Starts copying source in as a take of the lesson of code; false while a copy runs.
    bool start(const QString& code, const QString& source);
    bool running() const { return worker_ != nullptr; }
    // The copy under way, or the last one.
    QString code() const { return code_; }
    QString source() const { return source_; }

signals:
    // The copy has ended: the take made, or why not (the message names the file).
    void finished(bool copied, const stepview::store::Take& take, const QString& error);

private:
    Copier copier_;
    QThread* worker_ = nullptr;
    std::atomic<bool> stop_{false};
    QString code_;
    QString source_;
};

}  // namespace stepview::practice
