/*
 * Tests the routine subcommand of the library tool end to end: export writes a routine, or one
 * lesson's sections, to a JSON file, and import reads that file into a library on the same drive.
 * Each test builds a library by hand through the fixture, drives the tool with run(), and checks
 * the printed lines, the exit code and what the section and routine stores then hold. Between
 * export and import, useOtherDrive removes the first library so that the import meets a different
 * one. The exported file lives in transfer_, apart from the drive, so it outlives that removal.
 */
#include <gtest/gtest.h>

#include "store/routines.h"
#include "store/sections.h"
#include "tests/tool/tool_fixture.h"

using namespace stepview::store;

namespace {

class RoutineToolTest : public ToolTest {
protected:
    // Each section spans 2000 from a and repeats 4 times; section("Turn", 1000, 0.5) gives a =
    // 1000, b = 3000, speed 0.5. The expected lists below are built with the same helper, so they
    // rely on these defaults.
    static Section section(const QString& name, qint64 a, double speed = 1.0) {
        return {.name = name, .a = a, .b = a + 2000, .speed = speed, .repeats = 4};
    }
    // Clears the other field of each section so that comparing with expected values built without
    // it looks only at the named fields.
    static QList<Section> plain(QList<Section> sections) {
        for (Section& s : sections) s.other = {};
        return sections;
    }
    // The same for routine steps, so the steps read back can be compared with steps_ directly.
    static QList<RoutineStep> plain(QList<RoutineStep> steps) {
        for (RoutineStep& s : steps) s.other = {};
        return steps;
    }
    // The library goes: the next one made is another.
    void useOtherDrive() { ASSERT_TRUE(QDir(onDrive("cvglim")).removeRecursively()); }
    // Paths inside transfer_, a temporary folder apart from the drive, so an exported file is
    // still there after useOtherDrive.
    QString file(const QString& name) const { return transfer_.filePath(name); }

    QTemporaryDir transfer_;
    // The steps cover a section with repeats and speed, an endless repeat, a speed ramp with no
    // section, and a section "Gone" of lesson D-4, which no library here holds.
    const QList<RoutineStep> steps_ = {
        {.lesson = "B-12", .section = "Turn", .repeats = 2, .speed = 0.75},
        {.lesson = "C-3", .section = "All", .repeats = kEndless},
        {.lesson = "C-3", .ramp = {.from = 0.6, .to = 0.9}},
        {.lesson = "D-4", .section = "Gone"},
    };
};

// A routine goes with the sections its steps name. In another library lessons are matched by
// code: a lesson it holds takes the sections in (one of the same name replaced, its others
// kept), the steps of a lesson it does not hold are kept, and the import says which; a
// routine of the same name already there stays, the import taking a free name.
TEST_F(RoutineToolTest, ARoutineExportedImportsIntoAnotherLibrary) {
    // The first library holds C-3 and B-12, so every section the steps name except those of D-4
    // can be exported.
    makeLibrary({"A-0", "B-12", "C-3"});
    // "Unused" is named by no step, and the expected B-12 after import lacks it: only named
    // sections travel.
    ASSERT_TRUE(saveSections("B-12", {section("Turn", 1000, 0.5), section("Unused", 9000)}));
    ASSERT_TRUE(saveSections("C-3", {section("All", 0)}));
    ASSERT_TRUE(saveRoutine({.name = "Warm-up", .steps = steps_}));
    const CommandRun exported = run({"routine", "export", "Warm-up", file("warm-up.json")});
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    EXPECT_EQ(exported.outLines(),
              QStringList{"exported routine \"Warm-up\" to " + file("warm-up.json")});

    // Removes the first library before the import.
    useOtherDrive();
    // The second library lacks C-3 and D-4, so the import lists both as not held.
    makeLibrary({"A-0", "B-12"});
    ASSERT_TRUE(saveSections("B-12", {section("Turn", 7000), section("Mine", 3000)}));
    // A routine named Warm-up already exists here, so the imported one takes "Warm-up (2)".
    ASSERT_TRUE(saveRoutine({.name = "Warm-up", .steps = {{.lesson = "A-0"}}}));
    const CommandRun imported = run({"routine", "import", file("warm-up.json")});
    ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    EXPECT_EQ(imported.outLines(),
              QStringList({"imported routine \"Warm-up (2)\"", "imported the sections of \"B-12\"",
                           "not in this library (steps kept, skipped when played): C-3, D-4"}));
    // Turn takes the imported bounds and speed (1000, 0.5) in place of 7000; Mine, which the file
    // does not name, stays after it.
    EXPECT_EQ(plain(readSections().lessons.value("B-12")),
              (QList<Section>{section("Turn", 1000, 0.5), section("Mine", 3000)}));
    // C-3 is not held here, so its section "All" is not stored.
    EXPECT_FALSE(readSections().lessons.contains("C-3"));
    const QList<Routine> routines = readRoutines().routines;
    // The routine already there comes first and the imported one follows it.
    ASSERT_EQ(routines.size(), 2);
    EXPECT_EQ(routines[0].steps.size(), 1);
    EXPECT_EQ(routines[1].name, "Warm-up (2)");
    // Steps of lessons this library lacks come back unchanged, so all four steps match steps_.
    EXPECT_EQ(plain(routines[1].steps), steps_);
    // The list prints each name with its step count, "1 steps" included.
    EXPECT_EQ(run({"routine", "list"}).outLines(),
              QStringList({"Warm-up (1 steps)", "Warm-up (2) (4 steps)"}));
}

// --lesson exports one lesson's sections with no routine, and import matches codes exactly: b-12
// does not take the sections of B-12.
TEST_F(RoutineToolTest, ALessonsSectionsGoAloneAndMatchByExactCode) {
    makeLibrary({"A-0", "B-12"});
    ASSERT_TRUE(saveSections("B-12", {section("Turn", 1000), section("Outro", 5000)}));
    ASSERT_EQ(run({"routine", "export", "--lesson", "B-12", file("b12.json")}).exitCode, 0);

    useOtherDrive();
    // Only the letter case differs from the exported B-12.
    makeLibrary({"A-0", "b-12"});
    const CommandRun imported = run({"routine", "import", file("b12.json")});
    ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    EXPECT_EQ(imported.outLines(),
              QStringList{"not in this library (steps kept, skipped when played): B-12"});
    // Nothing is stored, and no routine appears because the file held sections only.
    EXPECT_TRUE(readSections().lessons.isEmpty());
    EXPECT_TRUE(readRoutines().routines.isEmpty());
}

// Each refusal must give exit code 2 and exactly one error line that contains its reason, and it
// must leave every file on the drive as it was.
TEST_F(RoutineToolTest, RefusalsSayWhyInOneLineAndChangeNothing) {
    makeLibrary({"A-0", "B-12"});
    ASSERT_TRUE(saveRoutine({.name = "Warm-up", .steps = steps_}));
    // An empty lessons object is the case refused as not a file of sections or a routine.
    writeFile("other.json", R"({"lessons": {}})");
    // A snapshot of all files, compared after each case.
    const QStringList before = allFiles();
    // The cases are missing arguments, an unknown routine, a lesson with no sections (B-12 has
    // none saved here), an export into a folder that does not exist, a missing import file, and a
    // file of the wrong shape.
    const struct {
        QStringList arguments;
        const char* reason;
    } cases[] = {
        {{"routine"}, "expects"},
        {{"routine", "export", "Warm-up"}, "expects"},
        {{"routine", "export", "Cool-down", file("x.json")}, "no routine \"Cool-down\""},
        {{"routine", "export", "--lesson", "B-12", file("x.json")}, "has no sections"},
        {{"routine", "export", "Warm-up", file("missing/x.json")}, "x.json"},
        {{"routine", "import", file("none.json")}, "none.json"},
        {{"routine", "import", onDrive("other.json")}, "not a file of sections or a routine"},
    };
    for (const auto& c : cases) {
        // Names the failing argument list in gtest output.
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const CommandRun refused = run(c.arguments);
        EXPECT_EQ(refused.exitCode, 2);
        ASSERT_EQ(refused.errLines().size(), 1) << refused.err.toStdString();
        // The reason only has to appear inside the message, so wording around it may vary.
        EXPECT_TRUE(refused.err.contains(QString::fromUtf8(c.reason))) << refused.err.toStdString();
        // Checked after every case, so a case that writes anything fails at that case and not at
        // the end.
        EXPECT_EQ(allFiles(), before);
    }
}

}  // namespace
