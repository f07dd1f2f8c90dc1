/*
 * Tests that a lesson's practice settings survive a round trip through JSON without losing keys
 * they don't know. Any missing, mistyped or out-of-range value falls back to its default: bpm 0,
 * one −1, counts on, count-in off.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include "store/practice_memory.h"

using namespace stepview::store;

namespace {

// Text that fails to parse gives a null document, whose object() is empty.
QJsonObject json(const char* text) {
    return QJsonDocument::fromJson(text).object();
}

TEST(BeatMemoryTest, TheCountsAreRememberedWithTheLessonsPractice) {
    LessonPractice practice;
    practice.speed = 0.75;
    practice.bpm = 182.4;
    practice.one = 1240;
    practice.counts = false;
    practice.countIn = true;
    // The existing entry is passed in so that keys outside the practice settings, like "later",
    // are carried over.
    const QJsonObject entry = practiceToJson(practice, json(R"({"later": "kept"})"));
    EXPECT_EQ(practiceFromJson(entry), practice);
    EXPECT_EQ(entry.value("later").toString(), "kept");
}

TEST(BeatMemoryTest, AnythingUnusableIsTheDefault) {
    struct {
        const char* entry;
        double bpm;
        qint64 one;
        bool counts, countIn;
    } const cases[] = {
        {R"({})", 0, -1, true, false},
        {R"({"bpm": 182, "one": 0, "counts": true, "countIn": true})", 182, 0, true, true},
        {R"({"bpm": "fast", "one": "soon", "counts": 1, "countIn": "yes"})", 0, -1, true, false},
        {R"({"bpm": -180, "one": -40})", 0, -1, true, false},
        {R"({"bpm": 4000, "one": 1e300})", 0, -1, true, false},
    };
    // Each field is checked on its own: "counts": 1 is a number, not a boolean, so it falls back
    // to true.
    for (const auto& c : cases) {
        const LessonPractice p = practiceFromJson(json(c.entry));
        EXPECT_EQ(p.bpm, c.bpm) << c.entry;
        EXPECT_EQ(p.one, c.one) << c.entry;
        EXPECT_EQ(p.counts, c.counts) << c.entry;
        EXPECT_EQ(p.countIn, c.countIn) << c.entry;
    }
}

}  // namespace
