#include <QApplication>
#include <QTreeWidget>

#include "practice/practice_sections.h"
#include "practice/routine_panel.h"
#include "practice/sections_panel.h"
#include "store/routines.h"
#include "store/sections.h"
#include "tests/practice/practice_window_fixture.h"

namespace stepview::testing {

namespace {

using practice::PracticeSections;

class PracticeSectionsViewTest : public PracticeWindowFixture {
protected:
    PracticeSections* sections() const { return view->sections(); }
    practice::SectionsPanel* sectionsPanel() const { return sections()->sectionsPanel(); }
    practice::RoutinePanel* routinePanel() const { return sections()->routinePanel(); }

    // Marks A and B at the frames given, then N and the name typed in place.
    void saveSection(qint64 a, qint64 b, const QString& name) {
        engine->showFrame(a);
        press(Qt::Key_A);
        engine->showFrame(b);
        press(Qt::Key_B);
        press(Qt::Key_N);
        typeName(name);
    }
    void typeName(const QString& name) {
        QLineEdit* editor = sectionsPanel()->nameEditor();
        ASSERT_NE(editor, nullptr) << "no name being typed";
        EXPECT_EQ(editor->selectedText(), editor->text());  // typing replaces the name
        QTest::keyClicks(editor, name);
        QTest::keyClick(editor, Qt::Key_Return);
        EXPECT_EQ(sectionsPanel()->nameEditor(), nullptr);
    }
    QStringList namesOnDisk(const QString& code) const {
        sections()->waitForSaves();
        QStringList names;
        for (const store::Section& s : store::readSections().lessons.value(code)) names << s.name;
        return names;
    }
    QStringList shownNames() const {
        QStringList names;
        QTreeWidget* list = sectionsPanel()->list();
        for (int n = 0; n < list->topLevelItemCount(); ++n)
            names << list->topLevelItem(n)->text(0) + " | " + list->topLevelItem(n)->text(1);
        return names;
    }
    // The play reaches the frame past the section's end.
    void playPast(qint64 b) { engine->showFrame(b + 40); }
};

// N keeps the loop as a section, named where it shows; S shows and hides the panel; a
// section gone to takes effect at once and counts its repeats down.
TEST_F(PracticeSectionsViewTest, ASectionSavedFromTheLoopIsNamedInPlaceAndPlaysItsRepeats) {
    open(1);
    EXPECT_FALSE(sectionsPanel()->isVisible());
    saveSection(1000, 3000, "Turn");
    EXPECT_TRUE(sectionsPanel()->isVisible());
    press(Qt::Key_M);  // the second section is mirrored, slower
    press(Qt::Key_BracketLeft);
    saveSection(4000, 5200, "Outro");
    EXPECT_EQ(namesOnDisk("B-12"), (QStringList{"Turn", "Outro"}));
    EXPECT_EQ(shownNames(), (QStringList{"Turn | 0:01.0\u20130:03.0, 1.00\u00d7",
                                         "Outro | 0:04.0\u20130:05.2, 0.95\u00d7"}));

    engine->clearLog();
    press(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(view->loop().a(), 1000);
    EXPECT_EQ(view->loop().b(), 3000);
    EXPECT_FALSE(view->mirrored());
    EXPECT_DOUBLE_EQ(view->loop().speed(), 1.0);
    EXPECT_TRUE(engine->log.contains("seek 1000")) << engine->log.join(", ").toStdString();
    EXPECT_EQ(engine->state(), Engine::State::Playing);
    EXPECT_EQ(sectionsPanel()->countdownText(), "1 of 4");
    playPast(3000);
    EXPECT_EQ(sectionsPanel()->countdownText(), "2 of 4");
    EXPECT_EQ(engine->position(), 1000);

    press(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(view->loop().a(), 4000);
    EXPECT_TRUE(view->mirrored());
    EXPECT_DOUBLE_EQ(view->loop().speed(), 0.95);
    EXPECT_EQ(sectionsPanel()->countdownText(), "1 of 4");
    // After the last repeat of the last section the play stops.
    for (int n = 0; n < 4; ++n) playPast(5200);
    EXPECT_EQ(engine->state(), Engine::State::Paused);
    EXPECT_EQ(sectionsPanel()->countdownText(), QString());

    press(Qt::Key_S);
    EXPECT_FALSE(sectionsPanel()->isVisible());
    // A click on a section goes to it.
    press(Qt::Key_S);
    QTreeWidget* list = sectionsPanel()->list();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->topLevelItem(0)).center());
    EXPECT_EQ(view->loop().a(), 1000);

    // Back another time, the sections are there.
    open(1);
    EXPECT_EQ(sections()->sections().sections().size(), 2);
}

// Space in the gap between a section's repeats holds the repeat at A, as it holds a loop's
// gap; the next Space plays it, once: the gap called off starts nothing later. A count-in
// before a repeat is held alike.
TEST_F(PracticeSectionsViewTest, SpaceInASectionsGapOrCountInHoldsTheRepeatThenPlaysItOnce) {
    open(1);
    press(Qt::Key_G);  // a gap of 1 s between repeats
    saveSection(1000, 3000, "Turn");
    emit sectionsPanel()->chosen(0);
    playPast(3000);
    ASSERT_EQ(engine->state(), Engine::State::Paused);
    EXPECT_EQ(sectionsPanel()->countdownText(), "2 of 4");

    engine->clearLog();
    press(Qt::Key_Space);
    EXPECT_EQ(engine->state(), Engine::State::Paused);
    EXPECT_FALSE(engine->log.contains("play")) << engine->log.join(", ").toStdString();
    press(Qt::Key_Space);
    EXPECT_EQ(engine->state(), Engine::State::Playing);
    EXPECT_EQ(engine->position(), 1000);
    playFrames(3);
    engine->clearLog();
    // Past the gap's end: the repeat under way plays on, not sent back to A.
    QTest::qWait(1300);
    EXPECT_EQ(engine->state(), Engine::State::Playing);
    EXPECT_EQ(engine->position(), 1120);
    EXPECT_TRUE(engine->log.isEmpty()) << engine->log.join(", ").toStdString();
    EXPECT_EQ(sectionsPanel()->countdownText(), "2 of 4");
    playPast(3000);
    EXPECT_EQ(sectionsPanel()->countdownText(), "3 of 4");

    // 180 BPM, the one at 1000 ms, the count-in on: the section is counted in (1333 ms).
    view->counts()->setSettings({180, 1000, true, true});
    saveSection(1000, 3667, "Counted");
    engine->clearLog();
    emit sectionsPanel()->chosen(1);
    ASSERT_TRUE(view->counts()->countingIn());
    press(Qt::Key_Space);
    EXPECT_FALSE(view->counts()->countingIn());
    QTest::qWait(1500);
    EXPECT_FALSE(engine->log.contains("play")) << engine->log.join(", ").toStdString();
    press(Qt::Key_Space);
    EXPECT_TRUE(view->counts()->countingIn());
}

TEST_F(PracticeSectionsViewTest, F2RenamesDeleteDeletesAndCtrlZBringsBack) {
    open(1);
    saveSection(1000, 3000, "Turn");
    saveSection(4000, 5000, "Outro");
    // A name another section has is refused, with a notice; the old one stays.
    press(Qt::Key_F2);
    typeName("Turn");
    EXPECT_EQ(namesOnDisk("B-12"), (QStringList{"Turn", "Outro"}));
    press(Qt::Key_F2);
    typeName("Ending");
    EXPECT_EQ(namesOnDisk("B-12"), (QStringList{"Turn", "Ending"}));

    press(Qt::Key_Up, Qt::ControlModifier);
    press(Qt::Key_Delete);
    EXPECT_EQ(namesOnDisk("B-12"), QStringList{"Ending"});
    EXPECT_EQ(sectionsPanel()->list()->topLevelItemCount(), 1);
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(namesOnDisk("B-12"), (QStringList{"Turn", "Ending"}));
    EXPECT_EQ(sectionsPanel()->list()->currentItem()->text(0), "Turn");
}

// Shift+N or the panel's button gives the section chosen the loop's A-B, snapped to the
// counts as N snaps a new one; Ctrl+Z puts its marks back, and undoes a deletion as before.
TEST_F(PracticeSectionsViewTest, ASectionTakesTheLoopsMarksAndCtrlZPutsThemBack) {
    const auto marksOnDisk = [this] {
        sections()->waitForSaves();
        QStringList marks;
        for (const store::Section& s : store::readSections().lessons.value("B-12"))
            marks << QStringLiteral("%1 %2-%3").arg(s.name).arg(s.a).arg(s.b);
        return marks;
    };
    open(1);
    saveSection(1000, 3000, "Turn");
    saveSection(4000, 5000, "Outro");
    // Without a section chosen (the one on show deleted) Shift+N changes nothing.
    emit sectionsPanel()->chosen(0);
    press(Qt::Key_Delete);
    press(Qt::Key_N, Qt::ShiftModifier);
    EXPECT_TRUE(view->videoView()->notices()->text().contains("Choose the section"))
        << view->videoView()->notices()->text().toStdString();
    press(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(marksOnDisk(), (QStringList{"Turn 1000-3000", "Outro 4000-5000"}));

    engine->showFrame(1200);
    press(Qt::Key_A);
    engine->showFrame(2400);
    press(Qt::Key_B);
    press(Qt::Key_N, Qt::ShiftModifier);
    EXPECT_EQ(marksOnDisk(), (QStringList{"Turn 1200-2400", "Outro 4000-5000"}));
    EXPECT_EQ(shownNames().value(0), "Turn | 0:01.2\u20130:02.4, 1.00\u00d7");
    EXPECT_EQ(sectionsPanel()->list()->currentItem()->text(0), "Turn");
    // Played, it runs its new marks.
    emit sectionsPanel()->chosen(0);
    EXPECT_EQ(engine->position(), 1200);
    playPast(2400);
    EXPECT_EQ(sectionsPanel()->countdownText(), "2 of 4");

    // With a tempo (120, the one at 1000 ms) the marks snap as a new section's do: A to the
    // nearest one, B to the end of the count 4 or 8.
    view->counts()->setSettings({.bpm = 120, .one = 1000});
    emit sectionsPanel()->chosen(1);
    engine->showFrame(2400);
    press(Qt::Key_A);  // on the count at 2500
    engine->showFrame(6900);
    press(Qt::Key_B);  // on the count at 7000
    sectionsPanel()->takeLoopButton()->click();
    EXPECT_EQ(marksOnDisk(), (QStringList{"Turn 1200-2400", "Outro 1000-7000"}));

    // Undone the later first: Outro's marks, then Turn's.
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(marksOnDisk(), (QStringList{"Turn 1200-2400", "Outro 4000-5000"}));
    EXPECT_EQ(sectionsPanel()->list()->currentItem()->text(0), "Outro");
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(marksOnDisk(), (QStringList{"Turn 1000-3000", "Outro 4000-5000"}));
    EXPECT_EQ(sectionsPanel()->list()->currentItem()->text(0), "Turn");

    // A deletion and an update taken back in turn; the name given since stays.
    press(Qt::Key_N, Qt::ShiftModifier);  // Turn takes 1000-7000
    press(Qt::Key_F2);
    typeName("Spin");
    emit sectionsPanel()->chosen(1);
    press(Qt::Key_Delete);
    press(Qt::Key_Z, Qt::ControlModifier);
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(marksOnDisk(), (QStringList{"Spin 1000-3000", "Outro 4000-5000"}));
}

// The routine panel builds a routine of sections across lessons; it runs with its status
// shown, Space pauses it and Page Down skips to the next step, opening its lesson.
TEST_F(PracticeSectionsViewTest, ARoutineRunsAcrossLessonsPausesAndSkips) {
    open(1);
    saveSection(1000, 3000, "Turn");
    press(Qt::Key_W);
    ASSERT_TRUE(routinePanel()->isVisible());
    emit routinePanel()->addStep();  // the section on show
    press(Qt::Key_PageDown);         // no routine runs: the next lesson
    ASSERT_EQ(view->code(), "C-3");
    saveSection(2000, 4000, "Step");
    emit routinePanel()->addStep();
    // Moved up, and back down.
    press(Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(store::readRoutines().routines.value(0).steps.value(0).lesson, "C-3");
    press(Qt::Key_Down, Qt::AltModifier);
    // A drag moves a step as the keys do.
    QAbstractItemModel* dragged = routinePanel()->steps()->model();
    ASSERT_TRUE(dragged->moveRow({}, 1, {}, 0));
    QCoreApplication::processEvents();
    EXPECT_EQ(store::readRoutines().routines.value(0).steps.value(0).lesson, "C-3");
    EXPECT_EQ(routinePanel()->steps()->item(0)->text(), "C-3 / Step \u00b7 \u00d74");
    ASSERT_TRUE(dragged->moveRow({}, 1, {}, 0));
    QCoreApplication::processEvents();
    const store::Routine routine = store::readRoutines().routines.value(0);
    ASSERT_EQ(routine.steps.size(), 2);
    EXPECT_EQ(routine.steps[0].lesson, "B-12");
    EXPECT_EQ(routine.steps[1].section, "Step");
    // The second step twice at 0.75×.
    emit routinePanel()->stepSelected(1);
    routinePanel()->repeats()->setValue(2);
    routinePanel()->speed()->setValue(0.75);
    EXPECT_EQ(store::readRoutines().routines.value(0).steps[1].repeats, 2);
    EXPECT_DOUBLE_EQ(store::readRoutines().routines.value(0).steps[1].speed, 0.75);

    routinePanel()->runButton()->click();
    EXPECT_EQ(view->code(), "B-12");
    EXPECT_EQ(routinePanel()->statusText(), "Routine 1 \u00b7 step 1 of 2 \u00b7 repeat 1 of 4");
    playPast(3000);
    EXPECT_EQ(routinePanel()->statusText(), "Routine 1 \u00b7 step 1 of 2 \u00b7 repeat 2 of 4");
    press(Qt::Key_Space);
    EXPECT_EQ(engine->state(), Engine::State::Paused);
    EXPECT_TRUE(routinePanel()->statusText().endsWith("paused"));
    press(Qt::Key_Space);
    EXPECT_EQ(engine->state(), Engine::State::Playing);
    press(Qt::Key_PageDown);
    EXPECT_EQ(view->code(), "C-3");
    EXPECT_EQ(routinePanel()->statusText(), "Routine 1 \u00b7 step 2 of 2 \u00b7 repeat 1 of 2");
    EXPECT_DOUBLE_EQ(view->loop().speed(), 0.75);
    playPast(4000);
    playPast(4000);
    EXPECT_EQ(routinePanel()->statusText(), QString());
    EXPECT_EQ(engine->state(), Engine::State::Paused);
}

// A speed ramp set in the panel is added for the section on show; selected, the ramp's boxes
// edit it, and not a plain step; run, the section plays its repeats at each speed in turn.
TEST_F(PracticeSectionsViewTest, ARampIsAddedInThePanelEditedAndRunThroughItsSpeeds) {
    using store::SpeedRamp;
    const auto stepsOnDisk = [] { return store::readRoutines().routines.value(0).steps; };
    open(1);
    saveSection(1000, 3000, "Turn");
    press(Qt::Key_W);
    practice::RoutinePanel* panel = routinePanel();
    // As the panel offers it: 0.6× to 0.9× in 0.05 steps, one repeat each.
    panel->addRampButton()->click();
    ASSERT_EQ(stepsOnDisk().size(), 1);
    EXPECT_EQ(stepsOnDisk()[0].section, "Turn");
    EXPECT_EQ(stepsOnDisk()[0].ramp, (SpeedRamp{.from = 0.6, .to = 0.9, .step = 0.05}));
    EXPECT_EQ(panel->steps()->item(0)->text(),
              "B-12 / Turn \u00b7 0.60\u20130.90\u00d7 by 0.05 \u00b7 \u00d71 each");
    EXPECT_FALSE(panel->repeats()->isEnabled());
    panel->rampTo()->setValue(0.7);
    panel->rampEach()->setValue(2);
    EXPECT_EQ(stepsOnDisk()[0].ramp,
              (SpeedRamp{.from = 0.6, .to = 0.7, .step = 0.05, .repeatsEach = 2}));

    // A plain step selected: the ramp's boxes change no step.
    emit panel->addStep();
    EXPECT_TRUE(panel->repeats()->isEnabled());
    panel->rampTo()->setValue(0.8);
    ASSERT_EQ(stepsOnDisk().size(), 2);
    EXPECT_DOUBLE_EQ(stepsOnDisk()[0].ramp.to, 0.7);
    EXPECT_FALSE(stepsOnDisk()[1].ramp.isSet());
    emit panel->removeStep(1);
    // Selected again, the ramp step shows its own ramp.
    emit panel->stepSelected(0);
    EXPECT_DOUBLE_EQ(panel->rampTo()->value(), 0.7);

    panel->runButton()->click();
    for (const double speed : {0.6, 0.6, 0.65, 0.65, 0.7, 0.7}) {
        SCOPED_TRACE(::testing::Message() << "at " << speed << "x");
        EXPECT_DOUBLE_EQ(view->loop().speed(), speed);
        EXPECT_EQ(engine->state(), Engine::State::Playing);
        playPast(3000);
    }
    EXPECT_EQ(panel->statusText(), QString());
    EXPECT_EQ(engine->state(), Engine::State::Paused);
}

// A step of a lesson not in the library shows greyed and is skipped, with a notice; export
// and import go through the file the dancer picks.
TEST_F(PracticeSectionsViewTest, AMissingLessonIsGreyedAndSkippedExportAndImportWork) {
    using store::Field;
    writeIndexRecords({{1, record({{Field::Code, "A-0"}})},
                       {2, record({{Field::Code, "B-12"}})},
                       {3, record({{Field::Code, "C-3"}})}});
    ASSERT_TRUE(store::saveSections("C-3", {{.name = "All", .a = 0, .b = 2000}}));
    ASSERT_TRUE(store::saveRoutine(
        {.name = "Warm-up",
         .steps = {{.lesson = "Z-9", .section = "Gone"}, {.lesson = "C-3", .section = "All"}}}));
    open(1);
    press(Qt::Key_W);
    QListWidget* steps = routinePanel()->steps();
    ASSERT_EQ(steps->count(), 2);
    EXPECT_NE(steps->item(0)->foreground().color(), steps->item(1)->foreground().color());
    routinePanel()->runButton()->click();
    EXPECT_EQ(view->code(), "C-3");
    EXPECT_EQ(routinePanel()->statusText(), "Warm-up \u00b7 step 2 of 2 \u00b7 repeat 1 of 1");
    EXPECT_TRUE(view->videoView()->notices()->text().contains("Z-9 is no longer in the library"))
        << view->videoView()->notices()->text().toStdString();
    routinePanel()->runButton()->click();  // stops

    QTemporaryDir elsewhere;
    const QString file = elsewhere.filePath("warm-up.json");
    sections()->setFileAsker([&](bool) { return file; });
    routinePanel()->exportButton()->click();
    ASSERT_TRUE(QFile::exists(file));
    routinePanel()->importButton()->click();
    EXPECT_TRUE(view->videoView()->notices()->text().contains("not in this library: Z-9"))
        << view->videoView()->notices()->text().toStdString();
    EXPECT_EQ(routinePanel()->routines()->currentText(), "Warm-up (2)");
    EXPECT_EQ(store::readRoutines().routines.size(), 2);
}

// A garbled sections file shows no sections and is told once, naming it, not at each lesson;
// the first save sets it aside.
TEST_F(PracticeSectionsViewTest, AGarbledSectionsFileIsToldOnceAndSetAsideOnSave) {
    QFile garbled(drive.filePath("cvglim/wd/sections.json"));
    ASSERT_TRUE(garbled.open(QIODevice::WriteOnly));
    garbled.write("{\"lessons\": ");
    garbled.close();
    open(1);
    EXPECT_TRUE(view->videoView()->notices()->text().contains("sections.json"))
        << view->videoView()->notices()->text().toStdString();
    view->videoView()->notices()->pass(QString());
    press(Qt::Key_PageDown);
    EXPECT_FALSE(view->videoView()->notices()->text().contains("sections.json"));
    saveSection(1000, 3000, "Turn");
    EXPECT_EQ(namesOnDisk("C-3"), QStringList{"Turn"});
    EXPECT_TRUE(QFile::exists(drive.filePath("cvglim/wd/sections.json.bad")));
}

}  // namespace

}  // namespace stepview::testing
