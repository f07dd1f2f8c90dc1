// The import's plan: a file's code and description from its name, lessons.csv read.
#include <gtest/gtest.h>

#include <QSet>

#include "library/import_plan.h"

using stepview::library::codeFromFileName;
using stepview::library::freeCode;
using stepview::library::parseCsv;
using stepview::library::parseCsvRows;

namespace {

// Bracketed parts go, and runs of separators become one dash. Words are kept whole while the code
// stays within 12 characters: Cross-body-lead would be 15, so lead is dropped. A single word
// longer than that is cut to 12. A name with nothing usable left gives lesson.
TEST(ImportNames, CodesFromFileNames) {
    const struct {
        const char* name;
        const char* code;
    } cases[] = {
        {"B-12", "B-12"},
        {"Suzie Q (slow)", "Suzie-Q"},
        {"Cross body lead", "Cross-body"},
        {"cross_body_lead [1080p] {copy}", "cross-body"},
        {"Basic step - part 2", "Basic-step"},
        {"Mambo (unclosed", "Mambo"},
        {"1st:lesson*long", "-1st-lesson"},
        {"Superlongfirstwordhere", "Superlongfir"},
        {"a..b", "a-b"},
        {"CON", "CON-"},
        {"tr\xc3\xa8s \xe2\x98\x85 vite", "tr\xc3\xa8s-vite"},
        {"Gda\xc5\x84sk salsa", "Gdansk-salsa"},
        {"\xd0\xa1\xd0\xb0\xd0\xbb\xd1\x8c\xd1\x81\xd0\xb0 3", "3"},
        {"\xe3\x82\xb5\xe3\x83\xab\xe3\x82\xb5", "lesson"},
        {"(only brackets)", "lesson"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(codeFromFileName(QString::fromUtf8(c.name)), QString::fromUtf8(c.code)) << c.name;
    }
}

// A free code counts from 2, and a number already ending the code is raised: Basic-step-2 gives
// Basic-step-3. A-0 keeps its 0 as a word. To stay within 12 characters the suffix drops whole
// words (Salsa-Rueda1-2 would be 14, so Salsa-2) or cuts a lone word (Superlongf-2).
TEST(ImportNames, FreeCodesKeepWholeWords) {
    const QSet<QString> inUse{"Suzie-Q",      "Suzie-Q-2",    "Cross-body",
                              "Superlongfir", "Basic-step-2", "A-0"};
    const auto taken = [&](const QString& code) { return inUse.contains(code); };
    const struct {
        const char* code;
        const char* free;
    } cases[] = {
        {"Suzie-Q", "Suzie-Q-3"},         {"Cross-body", "Cross-body-2"},
        {"Superlongfir", "Superlongf-2"}, {"Basic-step-2", "Basic-step-3"},
        {"Salsa-Rueda1", "Salsa-2"},      {"A-0", "A-0-2"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(freeCode(QString::fromUtf8(c.code), taken), QString::fromUtf8(c.free)) << c.code;
    }
}

// A doubled quote inside quotes stands for one quote, a comma or newline inside quotes stays in
// the field, and both CRLF and LF end a row.
TEST(ImportNames, CsvFieldsMayBeQuoted) {
    const QList<QStringList> rows =
        parseCsv(QStringLiteral("code,description\r\n\"B-1\",\"Turn, then \"\"spin\"\"\"\n"
                                "C-2,plain,,\nD-3,\"two\nlines\"\n"));
    // The final newline ends the last row and does not start an empty fifth one.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0], QStringList({"code", "description"}));
    EXPECT_EQ(rows[1], QStringList({"B-1", "Turn, then \"spin\""}));
    // Empty trailing fields are kept, so this row has four fields.
    EXPECT_EQ(rows[2], QStringList({"C-2", "plain", "", ""}));
    EXPECT_EQ(rows[3], QStringList({"D-3", "two\nlines"}));
}

// A row that cannot be read is told by the line it begins on, and the reading goes on at the
// next line: the rows after it count.
TEST(ImportNames, CsvRowsThatCannotBeReadAreToldByTheirLine) {
    const struct {
        const char* text;
        QList<std::pair<int, QStringList>> rows;  // the rows read, by line
        QList<std::pair<int, QString>> bad;       // the rows that cannot be, by line
    } cases[] = {
        {"a,\"b\nc,d\n", {{2, {"c", "d"}}}, {{1, "a quote opened on this line is never closed"}}},
        {"a,\"b\"x,c\r\nd,e\r\n",
         {{2, {"d", "e"}}},
         {{1, "a quote inside a quoted field is not doubled"}}},
        // The quote of line 1 is taken to close on line 3, where text follows it.
        {"a,\"b\nc,d\ne,\"f\"g\nh,i\n",
         {{2, {"c", "d"}}, {4, {"h", "i"}}},
         {{1, "a quote opened on this line is never closed"},
          {3, "a quote inside a quoted field is not doubled"}}},
        {"a,\"b\nc\",d\ne\n", {{1, {"a", "b\nc", "d"}}, {3, {"e"}}}, {}},
        {"a,\"b\" ,c\n", {{1, {"a", "b", "c"}}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QList<std::pair<int, QStringList>> rows;
        QList<std::pair<int, QString>> bad;
        for (const stepview::library::CsvRow& row : parseCsvRows(QString::fromUtf8(c.text))) {
            // A row with an empty problem was read; any other row is reported only by its line and
            // its reason.
            if (row.problem.isEmpty()) {
                rows.append({row.line, row.fields});
            } else {
                bad.append({row.line, row.problem});
            }
        }
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(bad, c.bad);
    }
}

}  // namespace
