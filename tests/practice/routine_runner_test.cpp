/*
 * Tests RoutineRunner as it drives a SectionRunner over a StandInEngine, with a Library host that
 * decides which lessons open and what sections they hold. Each case starts a routine and then
 * plays scripted actions: frames past a section's end or the file's end, pause, resume and skips.
 * The runners' signals are recorded as strings and compared with the expected list. The section
 * clock is pinned to one moment plus a second per completed repeat, so each repeat's time stamp
 * can be checked. A second test reads the status text after skips and after a stop.
 */
#include <gtest/gtest.h>

#include <QHash>

#include "practice/routine_runner.h"
#include "stand_in_engine.h"

using namespace stepview::practice;
using stepview::store::kEndless;
using stepview::store::Routine;
using stepview::store::RoutineStep;
using stepview::store::Section;

namespace {

// The library as the routine finds it: B-12 with its sections, C-3 with none; any other
// lesson is gone.
class Library final : public RoutineHost {
public:
    // B-12's Turn runs 1000–3000 at 0.5 with 2 repeats, Drill is a trainer section at 0.9, and
    // Intro is counted in. C-3 has no sections, so a step on it with an empty section name plays
    // the whole lesson ("C-3/ 1.00 1").
    QHash<QString, QList<Section>> lessons{
        {"B-12",
         {Section{.name = "Turn", .a = 1000, .b = 3000, .speed = 0.5, .repeats = 2},
          Section{.name = "Drill", .a = 4000, .b = 5000, .speed = 0.9, .trainer = true},
          Section{.name = "Intro", .a = 0, .b = 800, .countIn = true}}},
        {"C-3", {}},
    };
    // Only the codes in the hash open; any other code is skipped as "is no longer in the library".
    bool openRoutineLesson(const QString& code) override { return lessons.contains(code); }
    // value() gives an empty list for an unknown code.
    QList<Section> routineSections(const QString& code) override { return lessons.value(code); }
};

// A speed of 0 leaves the section's own speed: step("B-12", "Turn", 2) plays at Turn's 0.50.
RoutineStep step(const QString& lesson, const QString& section, int repeats = 1, double speed = 0) {
    return {.lesson = lesson, .section = section, .repeats = repeats, .speed = speed};
}

// As the cases show, a ramp plays one repeat per 0.05 from from to to: 0.6→0.7 gives 0.60, 0.65,
// 0.70, and 1.0→0.9 gives 1.00, 0.95, 0.90.
RoutineStep ramp(const QString& lesson, const QString& section, double from, double to) {
    return {.lesson = lesson, .section = section, .ramp = {.from = from, .to = to}};
}

// A routine played with the actions given ("done": the repeat under way plays to its end,
// as a frame past the section or the file's end; "pause", "resume", "next", "back") gives
// the events: each repeat as it starts ("lesson/section speed repeat"), a count-in, a step
// skipped, the routine's end.
TEST(RoutineRunnerTest, ARoutinePlaysItsStepsRepeatsAndRampsAcrossLessons) {
    const struct {
        const char* what;
        QList<RoutineStep> steps;
        QStringList actions;
        // Repeats appear as "lesson/section speed repeat" with the speed to two places; the other
        // entries are "count-in", "skip <why>" and "end".
        QStringList events;
    } cases[] = {
        {"repeats counted down, a whole lesson, a ramp",
         {step("B-12", "Turn", 2, 0.75), step("C-3", ""), ramp("B-12", "Turn", 0.6, 0.7)},
         {"done", "done", "done", "done", "done", "done"},
         {"B-12/Turn 0.75 1", "B-12/Turn 0.75 2", "C-3/ 1.00 1", "B-12/Turn 0.60 1",
          "B-12/Turn 0.65 1", "B-12/Turn 0.70 1", "end"}},
        {"the section's own speed and repeats; a ramp down",
         {step("B-12", "Turn", 2), ramp("C-3", "", 1.0, 0.9)},
         {"done", "done", "done", "done", "done"},
         {"B-12/Turn 0.50 1", "B-12/Turn 0.50 2", "C-3/ 1.00 1", "C-3/ 0.95 1", "C-3/ 0.90 1",
          "end"}},
        {"a missing lesson and a section gone are skipped",
         {step("C-9", "Turn"), step("B-12", "Gone"), step("B-12", "Turn", 1)},
         {"done"},
         {"skip C-9 is no longer in the library", "skip B-12 has no section \"Gone\"",
          "B-12/Turn 0.50 1", "end"}},
        {"a routine of missing lessons ends at once",
         {step("X-1", ""), step("X-2", "")},
         {},
         {"skip X-1 is no longer in the library", "skip X-2 is no longer in the library", "end"}},
        {"endless repeats go on until the step is skipped",
         {step("B-12", "Turn", kEndless), step("C-3", "")},
         {"done", "done", "next", "done"},
         {"B-12/Turn 0.50 1", "B-12/Turn 0.50 2", "B-12/Turn 0.50 3", "C-3/ 1.00 1", "end"}},
        {"a pause holds the repeat: its end while paused is no end",
         {step("B-12", "Turn", 2)},
         {"pause", "done", "resume", "done", "done"},
         {"B-12/Turn 0.50 1", "B-12/Turn 0.50 2", "end"}},
        {"back plays the step again from its first repeat; next past the last ends",
         {step("B-12", "Turn", 2), step("C-3", "", 3)},
         {"done", "done", "back", "done", "next", "next"},
         {"B-12/Turn 0.50 1", "B-12/Turn 0.50 2", "C-3/ 1.00 1", "B-12/Turn 0.50 1",
          "B-12/Turn 0.50 2", "C-3/ 1.00 1", "end"}},
        {"the trainer raises the speed each repeat, up to 1.00",
         {step("B-12", "Drill", 4)},
         {"done", "done", "done", "done"},
         {"B-12/Drill 0.90 1", "B-12/Drill 0.95 2", "B-12/Drill 1.00 3", "B-12/Drill 1.00 4",
          "end"}},
        {"a section counted in is counted in before each repeat",
         {step("B-12", "Intro", 2), step("C-3", "")},
         {"done", "done", "done"},
         {"B-12/Intro 1.00 1", "count-in", "B-12/Intro 1.00 2", "count-in", "C-3/ 1.00 1", "end"}},
    };
    // Each case gets a fresh engine, library and pair of runners, so no state carries from one
    // case to the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StandInEngine engine;
        Library library;
        SectionRunner sections(engine);
        RoutineRunner routine(sections, library);
        QStringList events;
        QList<RepeatDone> done;
        const QDateTime now(QDate(2026, 12, 14), QTime(21, 0));
        // The n-th completed repeat is stamped now + (n−1) s, because done.size() counts only the
        // repeats before it.
        sections.setClock([&] { return now.addSecs(done.size()); });
        // Replaces the runner's own start: a count-in is logged, then the engine plays from from.
        // The end argument is unused here.
        sections.setStarter([&](qint64 from, qint64, bool countIn) {
            if (countIn) events << "count-in";
            engine.playAt(from);
        });
        QObject::connect(
            &sections, &SectionRunner::repeatStarted,
            [&](const QString& lesson, const QString& section, double speed, int repeat) {
                events << QStringLiteral("%1/%2 %3 %4")
                              .arg(lesson, section)
                              .arg(speed, 0, 'f', 2)
                              .arg(repeat);
            });
        QObject::connect(&sections, &SectionRunner::repeatCompleted,
                         [&](const RepeatDone& repeat) { done << repeat; });
        QObject::connect(&routine, &RoutineRunner::stepSkipped,
                         [&](int, const QString& why) { events << "skip " + why; });
        QObject::connect(&routine, &RoutineRunner::finished, [&] { events << "end"; });

        routine.start({.name = "Warm-up", .steps = c.steps});
        for (const QString& action : c.actions) {
            if (action == "done") {
                const int before = done.size();
                const Section& section = sections.section();
                // The name and speed are copied before the frame is shown, since the runner may
                // move on to the next repeat or step.
                const QString playing = section.name;
                const double speed = sections.speed();
                // A frame 40 ms past B ends the repeat, and the call returns true, unless paused.
                // A frame at B itself ends nothing.
                if (section.b >= 0) {
                    EXPECT_EQ(sections.frameShown(section.b + 40), !sections.paused());
                    EXPECT_FALSE(sections.frameShown(section.b));
                } else {
                    // A whole-lesson step has no B (b < 0), so the file's end completes the
                    // repeat.
                    sections.fileEnded();
                }
                // While paused no repeat completes, so nothing is checked.
                if (sections.paused()) continue;
                // Each repeat done is told once, with what was played and when.
                ASSERT_EQ(done.size(), before + 1);
                EXPECT_EQ(done.last().section, playing);
                EXPECT_DOUBLE_EQ(done.last().speed, speed);
                // before completed repeats came earlier, so this one is stamped now + before
                // seconds.
                EXPECT_EQ(done.last().at, now.addSecs(before));
            } else if (action == "pause") {
                routine.pause();
                EXPECT_EQ(engine.state(), StandInEngine::State::Paused);
                EXPECT_TRUE(routine.statusText().endsWith("paused"));
            } else if (action == "resume") {
                routine.resume();
                EXPECT_EQ(engine.state(), StandInEngine::State::Playing);
            } else {
                // next is +1 and back is −1. Back from C-3 replays B-12/Turn from repeat 1.
                routine.skip(action == "next" ? 1 : -1);
            }
        }
        EXPECT_EQ(events, c.events);
        // Every case ends with "end", so the routine is no longer running.
        EXPECT_FALSE(routine.running());
    }
}

TEST(RoutineRunnerTest, TheStatusTellsTheRoutineTheStepAndTheRepeat) {
    StandInEngine engine;
    Library library;
    SectionRunner sections(engine);
    RoutineRunner routine(sections, library);
    routine.start({.name = "Warm-up",
                   .steps = {step("C-9", ""), step("C-3", ""), step("B-12", "Turn", 4),
                             step("B-12", "Turn", kEndless)}});
    // C-9 is skipped, yet the position counts it: step 2 of 4 is C-3, whole and once.
    EXPECT_EQ(routine.statusText(), "Warm-up \u00b7 step 2 of 4 \u00b7 repeat 1 of 1");
    routine.skip(1);
    // 3040 is past Turn's B of 3000, so repeat 1 completes and repeat 2 of 4 begins.
    sections.frameShown(3040);
    EXPECT_EQ(routine.statusText(), "Warm-up \u00b7 step 3 of 4 \u00b7 repeat 2 of 4");
    EXPECT_EQ(sections.countdownText(), "2 of 4");
    routine.skip(1);
    sections.frameShown(3040);
    // An endless step shows its repeat with no total.
    EXPECT_EQ(routine.statusText(), "Warm-up \u00b7 step 4 of 4 \u00b7 repeat 2");
    // Only C-9 was skipped; the steps left by skip(1) are not listed.
    EXPECT_EQ(routine.skipped(), QStringList{"C-9"});
    routine.stop();
    EXPECT_EQ(routine.statusText(), QString());
}

}  // namespace
