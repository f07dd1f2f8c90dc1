/*
 * Plays sections through the engine. start() stores the speed and repeats it is given, and
 * beginSection() settles both for each section. playRepeat() seeks to A and plays from there.
 * completeRepeat(), reached from a frame past B or from the file's end, logs the repeat and then
 * plays another, moves to the next section or stops. The single-shot gap_ timer waits between
 * repeats and calls playRepeat when it fires; while it runs, frames and the file's end are
 * ignored.
 */
#include "practice/section_runner.h"

#include <cmath>

#include "practice/practice_loop.h"

namespace stepview::practice {

SectionRunner::SectionRunner(player::MediaEngine& engine, QObject* parent)
    : QObject(parent), engine_(engine), clock_([] { return QDateTime::currentDateTime(); }) {
    gap_.setSingleShot(true);
    connect(&gap_, &QTimer::timeout, this, [this] { playRepeat(); });
}

void SectionRunner::start(const QString& lesson, const QList<store::Section>& sections, int index,
                          bool onlyOne, double speed, int repeats) {
    stop();
    // With an index out of range nothing starts, and any earlier play has already been stopped.
    if (index < 0 || index >= sections.size()) return;
    lesson_ = lesson;
    sections_ = sections;
    onlyOne_ = onlyOne;
    speedGiven_ = speed;
    repeatsGiven_ = repeats;
    running_ = true;
    beginSection(index);
}

void SectionRunner::beginSection(int index) {
    index_ = index;
    section_ = sections_[index];
    // A speed above 0, or repeats of 0 or more, override the section's own values.
    speed_ = speedGiven_ > 0 ? speedGiven_ : section_.speed;
    repeats_ = repeatsGiven_ >= 0 ? repeatsGiven_ : section_.repeats;
    repeat_ = 1;
    playRepeat();
}

void SectionRunner::playRepeat() {
    engine_.setRate(speed_);
    engine_.seek(section_.a);
    emit repeatStarted(lesson_, section_.name, speed_, repeat_);
    // While paused, the repeat is set at A and announced, but it plays only on resume().
    if (paused_) return;
    if (starter_) {
        // The starter takes care of the count-in; without one the engine simply plays.
        starter_(section_.a, section_.b, section_.countIn);
    } else if (engine_.state() != player::MediaEngine::State::Playing) {
        engine_.play();
    }
}

void SectionRunner::stop() {
    if (!running_) return;
    gap_.stop();
    running_ = false;
    paused_ = false;
    engine_.pause();
}

void SectionRunner::pause() {
    if (!running_ || paused_) return;
    paused_ = true;
    gap_.stop();
    engine_.pause();
}

void SectionRunner::resume() {
    if (!running_ || !paused_) return;
    paused_ = false;
    const qint64 at = engine_.position();
    if (starter_) {
        // The repeat goes on from where it was held, with no count-in.
        starter_(at, section_.b, false);
    } else {
        engine_.play();
    }
}

bool SectionRunner::frameShown(qint64 frameMs) {
    if (!running_ || paused_ || gap_.isActive()) return false;
    // A section with a B of -1 never ends on a frame, only through fileEnded().
    if (section_.b < 0 || frameMs <= section_.b) return false;
    completeRepeat();
    return true;
}

void SectionRunner::fileEnded() {
    if (running_ && !paused_ && !gap_.isActive()) completeRepeat();
}

void SectionRunner::completeRepeat() {
    emit repeatCompleted({lesson_, section_.name, speed_, clock_()});
    // The trainer raises the speed by kSpeedStep after each repeat, rounds it onto the 0.05 grid
    // and caps it at kTrainerTop; the 1e-9 keeps a speed already at the top from being raised.
    if (section_.trainer && speed_ < kTrainerTop - 1e-9)
        speed_ = qMin(kTrainerTop, std::round((speed_ + kSpeedStep) * 20) / 20);
    if (repeats_ == store::kEndless || repeat_ < repeats_) {
        ++repeat_;
        if (section_.gapSeconds > 0) {
            // During the gap the engine waits paused at A; gap_ firing starts the next repeat.
            engine_.pause();
            engine_.seek(section_.a);
            gap_.start(section_.gapSeconds * 1000);
        } else {
            playRepeat();
        }
        return;
    }
    // With onlyOne set, the play stops after this section.
    if (!onlyOne_ && index_ + 1 < sections_.size()) {
        beginSection(index_ + 1);
        return;
    }
    running_ = false;
    engine_.pause();
    emit finished();
}

QString SectionRunner::countdownText() const {
    if (!running_) return {};
    if (repeats_ == store::kEndless) return QStringLiteral("repeat %1").arg(repeat_);
    return QStringLiteral("%1 of %2").arg(repeat_).arg(repeats_);
}

}  // namespace stepview::practice
