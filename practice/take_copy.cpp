/*
 * Runs the copier on a QThread and reports its outcome on this object's thread. start() creates a
 * shared Outcome that the worker fills in and the finished handler reads. The atomic stop_ is what
 * keepGoing checks, and the destructor sets it and joins the thread.
 */
#include "practice/take_copy.h"

#include <QThread>

#include <memory>

namespace stepview::practice {

namespace {

// Both the thread's lambda and the finished handler hold this through a shared_ptr, so it lives
// until the later of the two ends.
struct Outcome {
    bool copied = false;
    store::Take take;
    QString error;
};

}  // namespace

TakeCopy::Copier TakeCopy::storeCopier() {
    return [](const QString& code, const QString& source, store::Take* take, QString* error,
              const store::KeepGoing& keepGoing) {
        return store::addTake(code, source, take, error, keepGoing);
    };
}

TakeCopy::TakeCopy(Copier copier, QObject* parent) : QObject(parent), copier_(std::move(copier)) {}

TakeCopy::~TakeCopy() {
    if (!worker_) return;
    // The copy stops after the piece it is on; what it staged is deleted, never placed half.
    stop_ = true;
    // The thread is waited for before delete, so the copier never reads stop_ after this object is
    // gone.
    worker_->wait();
    delete worker_;
}

bool TakeCopy::start(const QString& code, const QString& source) {
    // A second start while a copy runs, or one with no copier, is refused.
    if (worker_ || !copier_) return false;
    code_ = code;
    source_ = source;
    // stop_ is cleared, since an earlier destructor-free run may have left it untouched, and
    // keepGoing must read true from the start.
    stop_ = false;
    auto outcome = std::make_shared<Outcome>();
    // The lambda captures a copy of the copier, and a pointer to stop_ that stays valid because
    // the destructor waits.
    worker_ = QThread::create([outcome, copier = copier_, code, source, stop = &stop_] {
        outcome->copied =
            copier(code, source, &outcome->take, &outcome->error, [stop] { return !stop->load(); });
    });
    // With this as the context, the handler runs on this object's thread; worker_ is cleared
    // before the emit, so a receiver may start another copy.
    connect(worker_, &QThread::finished, this, [this, outcome] {
        worker_->deleteLater();
        worker_ = nullptr;
        emit finished(outcome->copied, outcome->take, outcome->error);
    });
    worker_->start();
    return true;
}

}  // namespace stepview::practice
