/*
 * Tests the two JSON files beside the index: sections.json, keyed by lesson code, and
 * routines.json, a list of routines. Each save changes only its own lesson or routine in the file
 * as it stands and keeps keys this code does not know. Reads give out-of-range or wrongly typed
 * fields their defaults. A file that cannot be read shows nothing and gives a notice; the next
 * save moves it to the first free .bad name. Deletion, rebuild and child processes killed mid-save
 * are checked for what they leave in these files.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include "library/lesson_deletion.h"
#include "store/deletion.h"
#include "store/rebuild.h"
#include "store/routines.h"
#include "store/sections.h"
#include "tests/store/index_fixture.h"

using namespace stepview::store;

namespace {

const QString kSections = QStringLiteral("cvglim/wd/sections.json");
const QString kRoutines = QStringLiteral("cvglim/wd/routines.json");

class SectionsTest : public IndexTest {
protected:
    // Every field is set away from its default, so a round trip that dropped any of them would
    // show.
    static Section turn() {
        Section s;
        s.name = "Turn";
        s.a = 1200;
        s.b = 3400;
        s.speed = 0.75;
        s.mirror = true;
        s.zoom = 2;
        s.zoomX = 0.25;
        s.gapSeconds = 2;
        s.trainer = true;
        s.countIn = true;
        s.repeats = 4;
        return s;
    }
    // A section with only a start point and endless repeats.
    static Section endless(const QString& name) {
        Section s;
        s.name = name;
        s.a = 5000;
        s.repeats = kEndless;
        return s;
    }
    // Three steps: a section at a set speed and count, a whole lesson repeated without end, and a
    // section under a speed ramp.
    static Routine warmUp() {
        Routine r;
        r.name = "Warm-up";
        r.steps << RoutineStep{.lesson = "B-12", .section = "Turn", .repeats = 4, .speed = 0.75};
        r.steps << RoutineStep{.lesson = "C-3", .repeats = kEndless};
        r.steps << RoutineStep{.lesson = "B-12",
                               .section = "Turn",
                               .ramp = {.from = 0.6, .to = 0.9, .step = 0.05, .repeatsEach = 1}};
        return r;
    }
    // The objects as read back carry what was written; compare what matters.
    static QList<Section> plain(QList<Section> sections) {
        for (Section& s : sections) s.other = {};
        return sections;
    }
    static QList<Routine> plain(QList<Routine> routines) {
        for (Routine& r : routines) {
            r.other = {};
            for (RoutineStep& s : r.steps) s.other = {};
        }
        return routines;
    }
    // A file that is not a JSON object gives an empty object here.
    QJsonObject onDisk(const QString& file) const {
        return QJsonDocument::fromJson(readFile(file)).object();
    }
};

TEST_F(SectionsTest, SectionsAndRoutinesComeBackAsSaved) {
    ASSERT_TRUE(saveSections("B-12", {turn(), endless("Outro")}));
    ASSERT_TRUE(saveSections("C-3", {endless("All")}));
    ASSERT_TRUE(saveRoutine(warmUp()));
    Routine second{.name = "Cool-down", .steps = {{.lesson = "C-3", .section = "All"}}};
    ASSERT_TRUE(saveRoutine(second));

    const SectionsRead sections = readSections();
    EXPECT_EQ(sections.notice, QString());
    EXPECT_EQ(plain(sections.lessons.value("B-12")), (QList<Section>{turn(), endless("Outro")}));
    EXPECT_EQ(plain(sections.lessons.value("C-3")), QList<Section>{endless("All")});
    // Lesson codes are matched with their case.
    EXPECT_FALSE(sections.lessons.contains("b-12"));
    const RoutinesRead routines = readRoutines();
    EXPECT_EQ(plain(routines.routines), (QList<Routine>{warmUp(), second}));

    // Renamed in its place; removed; a lesson without sections leaves the file.
    Routine renamed = warmUp();
    renamed.name = "Morning";
    // The third argument names the routine to replace, and the renamed routine keeps first place.
    ASSERT_TRUE(saveRoutine(renamed, nullptr, "Warm-up"));
    EXPECT_EQ(plain(readRoutines().routines), (QList<Routine>{renamed, second}));
    ASSERT_TRUE(removeRoutine("Cool-down"));
    EXPECT_EQ(plain(readRoutines().routines), QList<Routine>{renamed});
    ASSERT_TRUE(saveSections("C-3", {}));
    EXPECT_EQ(onDisk(kSections).value("lessons").toObject().keys(), QStringList{"B-12"});
    // No temporary file is left beside them.
    EXPECT_EQ(QDir(onDrive("cvglim/wd")).entryList(QDir::Files),
              (QStringList{"routines.json", "sections.json"}));
}

TEST_F(SectionsTest, KeysNotKnownHereStayAndOtherLessonsAreLeftAsAnotherProgramWroteThem) {
    // version, colour and tag are keys this code does not read, so they must survive a save.
    writeFile(kSections, R"({"version": 3, "lessons": {
        "B-12": {"colour": "red", "sections": [{"name": "Turn", "a": 10, "tag": [1, 2]}]},
        "C-3": {"sections": [{"name": "All"}]}}})");
    writeFile(kRoutines, R"({"routines": [{"name": "Warm-up", "icon": 7, "steps": [
        {"lesson": "C-3", "note": "slow", "ramp": {"from": 0.5, "to": 0.7, "curve": "ease"}}]}]})");
    QList<Section> sections = readSections().lessons.value("B-12");
    ASSERT_EQ(sections.size(), 1);
    sections[0].speed = 0.5;
    // Another program changes C-3 meanwhile.
    QJsonObject top = onDisk(kSections);
    QJsonObject lessons = top.value("lessons").toObject();
    lessons.insert("C-3", QJsonObject{{"sections", QJsonArray{QJsonObject{{"name", "Changed"}}}}});
    top.insert("lessons", lessons);
    // The other program writes after the read above, so the save must keep this C-3 and not the
    // one read earlier.
    writeFile(kSections, QJsonDocument(top).toJson());
    ASSERT_TRUE(saveSections("B-12", sections));

    const QJsonObject written = onDisk(kSections);
    EXPECT_EQ(written.value("version").toInt(), 3);
    const QJsonObject b12 = written.value("lessons").toObject().value("B-12").toObject();
    EXPECT_EQ(b12.value("colour").toString(), "red");
    const QJsonObject section = b12.value("sections").toArray().at(0).toObject();
    EXPECT_EQ(section.value("tag").toArray().size(), 2);
    // The changed speed is written into the same section object that still holds its unknown tag.
    EXPECT_DOUBLE_EQ(section.value("speed").toDouble(), 0.5);
    EXPECT_EQ(readSections().lessons.value("C-3").at(0).name, "Changed");

    Routine routine = readRoutines().routines.value(0);
    ASSERT_EQ(routine.steps.size(), 1);
    // No step is given; five speeds from 0.5 to 0.7 show a step of 0.05.
    EXPECT_EQ(routine.steps[0].ramp.speeds(), (QList<double>{0.5, 0.55, 0.6, 0.65, 0.7}));
    routine.steps[0].repeats = 3;
    ASSERT_TRUE(saveRoutine(routine));
    const QJsonObject saved = onDisk(kRoutines).value("routines").toArray().at(0).toObject();
    EXPECT_EQ(saved.value("icon").toInt(), 7);
    const QJsonObject step = saved.value("steps").toArray().at(0).toObject();
    EXPECT_EQ(step.value("note").toString(), "slow");
    // Unknown keys survive at the routine, step and ramp levels alike.
    EXPECT_EQ(step.value("ramp").toObject().value("curve").toString(), "ease");
}

TEST_F(SectionsTest, FieldsOutOfRangeOrOfTheWrongTypeTakeTheirDefaults) {
    // Case 1: speed, gap, zoom and repeats are out of range, so only the name stays. Case 2: a
    // negative a, a huge b, a number for mirror and a word for repeats all fall back. Case 3: b
    // before a is dropped and 1000 repeats are too many, so only a stays. Case 4: 0.7501 reads as
    // 0.75 and the word endless as kEndless.
    const struct {
        const char* object;
        Section expected;
    } cases[] = {
        {R"({"name": "x", "speed": 3, "gap": 3, "zoom": 9, "repeats": 0})", {.name = "x"}},
        {R"({"a": -5, "b": 1e20, "mirror": 1, "repeats": "many"})", {}},
        {R"({"a": 3000, "b": 1000, "repeats": 1000})", {.a = 3000}},
        {R"({"speed": 0.7501, "repeats": "endless"})", {.speed = 0.75, .repeats = kEndless}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.object);
        Section read = sectionFromJson(QJsonDocument::fromJson(c.object).object());
        read.other = {};
        EXPECT_EQ(read, c.expected);
    }
    const struct {
        // Ramps step toward the end speed in either direction and end on it exactly: 0.6 to 0.75
        // by 0.1 gives 0.6, 0.7, then 0.75. Equal ends give one speed, and the default ramp gives
        // none.
        SpeedRamp ramp;
        QList<double> speeds;
    } ramps[] = {
        {{.from = 0.6, .to = 0.9, .step = 0.05}, {0.6, 0.65, 0.7, 0.75, 0.8, 0.85, 0.9}},
        {{.from = 1.0, .to = 0.8, .step = 0.1}, {1.0, 0.9, 0.8}},
        {{.from = 0.6, .to = 0.75, .step = 0.1}, {0.6, 0.7, 0.75}},
        {{.from = 0.8, .to = 0.8}, {0.8}},
        {{}, {}},
    };
    for (const auto& r : ramps) EXPECT_EQ(r.ramp.speeds(), r.speeds);
}

// A garbled file (cut short, not an object, not ours, not text, a link) shows nothing, says
// which file, is left as it is until the next write, and is then set aside beside any file
// set aside before; the write goes on.
TEST_F(SectionsTest, AGarbledFileIsSetAsideNeverOverwritten) {
    // A file cut short, an array, an object without the expected key, and bytes that are not text.
    const QByteArray cases[] = {"{\"lessons\": {\"B-12\": ", "[1, 2]", "{\"other\": 1}",
                                QByteArray("\xff\xfe\x00", 3)};
    for (const QByteArray& garbled : cases) {
        SCOPED_TRACE(garbled.toStdString());
        // Set-aside files from the previous round are removed, so each round starts with only the
        // .bad written below.
        for (const QString& name : QDir(onDrive("cvglim/wd")).entryList({"*.bad*"}))
            QFile::remove(onDrive("cvglim/wd/" + name));
        for (const QString& file : {kSections, kRoutines}) {
            // An existing .bad makes the next file set aside take .bad2.
            writeFile(file + ".bad", "an older one");
            writeFile(file, garbled);
        }
        const SectionsRead sections = readSections();
        EXPECT_TRUE(sections.notice.contains("sections.json")) << sections.notice.toStdString();
        EXPECT_TRUE(sections.lessons.isEmpty());
        const RoutinesRead routines = readRoutines();
        EXPECT_TRUE(routines.notice.contains("routines.json")) << routines.notice.toStdString();
        EXPECT_TRUE(routines.routines.isEmpty());
        // Reading left the garbled file as it was.
        EXPECT_EQ(readFile(kSections), garbled);

        ASSERT_TRUE(saveSections("B-12", {turn()}));
        ASSERT_TRUE(saveRoutine(warmUp()));
        for (const QString& file : {kSections, kRoutines}) {
            EXPECT_EQ(readFile(file + ".bad"), "an older one");
            // The save moved the garbled content to .bad2 and left the older .bad untouched.
            EXPECT_EQ(readFile(file + ".bad2"), garbled);
        }
        EXPECT_EQ(plain(readSections().lessons.value("B-12")), QList<Section>{turn()});
        EXPECT_EQ(plain(readRoutines().routines), QList<Routine>{warmUp()});
    }

    // A link in the file's place is never followed: what it points to stays untouched.
    QTemporaryDir outside;
    const QString target = outside.filePath("elsewhere.json");
    QFile(target).open(QIODevice::WriteOnly);
    QFile::remove(onDrive(kSections));
    // sections.json is now a link to an empty file outside the drive.
    ASSERT_TRUE(QFile::link(target, onDrive(kSections)));
    EXPECT_TRUE(readSections().notice.contains("a link"));
    ASSERT_TRUE(saveSections("B-12", {turn()}));
    EXPECT_EQ(QFileInfo(target).size(), 0);
    // The link itself is set aside, as .bad3, because .bad and .bad2 are still there from the last
    // round.
    EXPECT_TRUE(QFileInfo(onDrive(kSections + ".bad3")).isSymLink());
}

// A deleted lesson takes its sections with it; its routines' steps stay. A sort, which
// moves lessons between slots, changes nothing.
TEST_F(SectionsTest, ADeletedLessonLosesItsSectionsRoutinesKeepTheirSteps) {
    writeIndex(makeIndex({lesson("A-0", "Home"), lesson("C-3", "Three"), lesson("B-12", "One")}));
    // The working copy starts equal to the index.
    writeFile("cvglim/wd/wc.ddt", index());
    ASSERT_TRUE(saveSections("B-12", {turn()}));
    ASSERT_TRUE(saveSections("C-3", {endless("All")}));
    ASSERT_TRUE(saveRoutine(warmUp()));
    const QByteArray routinesBefore = readFile(kRoutines);

    // A sort moves lessons between slots, yet both lessons keep their sections.
    ASSERT_TRUE(rebuildIndex().ok);
    EXPECT_EQ(readSections().lessons.keys().size(), 2);

    const DeletionResult deleted = stepview::library::deleteLesson("B-12");
    ASSERT_EQ(deleted.outcome, DeletionResult::Outcome::Deleted) << deleted.error.toStdString();
    EXPECT_EQ(readSections().lessons.keys(), QStringList{"C-3"});
    // Routine steps naming the deleted B-12 stay, byte for byte.
    EXPECT_EQ(readFile(kRoutines), routinesBefore);
}

// A writer killed while it saves (at the moment before the new file takes the old one's
// place, and after random delays while it saves over and over) leaves the old file or the
// new one, whole.
TEST_F(SectionsTest, AKillDuringASaveLeavesTheOldFileOrTheNewOneWhole) {
    ASSERT_TRUE(saveSections("B-12", {turn()}));
    const QByteArray old = readFile(kSections);
    // Starts the library child on this drive with the given arguments. The caller owns the
    // returned process.
    const auto run = [&](const QStringList& arguments) {
        auto* process = new QProcess;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("STEPVIEW_DRIVE_C", drive_.path());
        process->setProcessEnvironment(environment);
        process->start(QStringLiteral(STEPVIEW_LIBRARY_CHILD), arguments);
        EXPECT_TRUE(process->waitForStarted(60000));
        return process;
    };
    {
        std::unique_ptr<QProcess> child(run({"1", "sections", "B-12", "1"}));
        ASSERT_TRUE(child->waitForFinished(60000));
        // The child ends in a crash, and sections.json is still the one saved above.
        EXPECT_EQ(child->exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(readFile(kSections), old);
    }
    // A fixed seed gives the same delays on every run.
    QRandomGenerator random(20261214);
    for (int round = 0; round < 12; ++round) {
        // This child saves over and over until it is killed at a random moment.
        std::unique_ptr<QProcess> child(run({"0", "sections", "B-12", "100000"}));
        child->waitForReadyRead(60000);  // it has begun to save
        // Waits between 1 and 30 ms before the kill.
        QThread::usleep(random.bounded(1000, 30000));
        child->kill();
        child->waitForFinished(60000);
        const QList<Section> read = readSections().lessons.value("B-12");
        EXPECT_EQ(readSections().notice, QString());
        // A notice or an empty list here would mean a half-written file.
        ASSERT_FALSE(read.isEmpty());
        // Old: one section; new: the many the child writes, all of them.
        if (read.size() > 1) {
            // The new content has 200 sections, so any other count above one would be a partial
            // write.
            EXPECT_EQ(read.size(), 200);
        }
        // The killed child's lock file is removed so the next child does not find the library in
        // use.
        QFile::remove(onDrive("cvglim/wd/wd.lock"));
    }
}

}  // namespace
