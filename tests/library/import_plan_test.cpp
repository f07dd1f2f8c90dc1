// The import's plan: a file's code and description from its name, lessons.csv read.
#include <gtest/gtest.h>

#include "library/import_plan.h"

using stepview::library::codeFromFileName;
using stepview::library::parseCsv;

namespace {

TEST(ImportNames, CodesFromFileNames) {
    const struct {
        const char* name;
        const char* code;
    } cases[] = {
        {"B-12", "B-12"},
        {"Cross body lead", "Cross body l"},
        {"1st:lesson*long", "-st-lesson-l"},
        {"a..b", "a-.b"},
        {"CON", "CON-"},
        {"tr\xc3\xa8s \xe2\x98\x85", "tr\xc3\xa8s -"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(codeFromFileName(QString::fromUtf8(c.name)), QString::fromUtf8(c.code)) << c.name;
    }
}

TEST(ImportNames, CsvFieldsMayBeQuoted) {
    const QList<QStringList> rows =
        parseCsv(QStringLiteral("code,description\r\n\"B-1\",\"Turn, then \"\"spin\"\"\"\n"
                                "C-2,plain,,\nD-3,\"two\nlines\"\n"));
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0], QStringList({"code", "description"}));
    EXPECT_EQ(rows[1], QStringList({"B-1", "Turn, then \"spin\""}));
    EXPECT_EQ(rows[2], QStringList({"C-2", "plain", "", ""}));
    EXPECT_EQ(rows[3], QStringList({"D-3", "two\nlines"}));
}

}  // namespace
