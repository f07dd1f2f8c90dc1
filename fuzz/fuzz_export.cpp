// The export file reader: any text is read line by line without any line's fields moving into
// another's, and what the writer wrote comes back, a double quote in a field never shifting
// the records after it.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>

#include "fuzz/fuzz_check.h"
#include "store/export_file.h"
#include "store/library_paths.h"

using namespace stepview::store;

namespace {

QTemporaryDir* drive = nullptr;

// The fields of a text read field by field.
QStringList fieldsOf(const QByteArray& text) {
    ExportReader reader;
    reader.openText(text);
    QStringList fields;
    QString field;
    while (reader.readField(field)) {
        FUZZ_CHECK(!field.contains(u'\r') && !field.contains(u'\n'));
        fields << field;
        FUZZ_CHECK(fields.size() <= text.size());
    }
    FUZZ_CHECK(reader.atEnd());
    return fields;
}

// Any text: its fields are those of its lines read one by one (each with its line end), at
// most two a line.
void checkAnyText(QByteArray text) {
    // Each line is taken with its line end, the last one too.
    if (!text.isEmpty() && !text.endsWith('\n') && !text.endsWith('\r')) text += "\r\n";
    ExportReader lines;
    lines.openText(text);
    QStringList byLine;
    QString line;
    while (lines.readLine(line)) {
        const QStringList fields = fieldsOf(line.toLatin1() + "\r\n");
        FUZZ_CHECK(fields.size() <= 2);
        byLine += fields;
    }
    FUZZ_CHECK(fieldsOf(text) == byLine);
}

// Pairs taken from the input, written by the writer and read back.
void checkRoundTrip(const QByteArray& input) {
    QList<QPair<QString, QString>> pairs;
    qsizetype at = 0;
    while (at + 2 <= input.size() && pairs.size() < 20) {
        const int codeLength = quint8(input[at]) % 14;
        const int descriptionLength = quint8(input[at + 1]) % 82;
        at += 2;
        QByteArray code = input.mid(at, codeLength);
        at += code.size();
        QByteArray description = input.mid(at, descriptionLength);
        at += description.size();
        // Line ends cannot be carried by a line.
        code.replace('\r', ' ').replace('\n', ' ');
        description.replace('\r', ' ').replace('\n', ' ');
        pairs.append({QString::fromLatin1(code), QString::fromLatin1(description)});
    }
    ExportWriter writer;
    QString error;
    FUZZ_CHECK(writer.create(kExportPath, &error));
    for (const auto& [code, description] : pairs)
        FUZZ_CHECK(writer.writePairLine(code, description, &error));
    FUZZ_CHECK(writer.close(&error));

    ExportReader reader;
    FUZZ_CHECK(reader.open(kExportPath, &error));
    for (const auto& [code, description] : pairs) {
        const QString padded = code.left(12).leftJustified(12);
        const QString paddedDescription = description.left(80).leftJustified(80);
        QString codeRead, descriptionRead;
        FUZZ_CHECK(reader.readField(codeRead));
        FUZZ_CHECK(reader.readField(descriptionRead));
        // Exact unless the code itself holds the separator of the two fields.
        if ((padded + QLatin1String("\",\"")).indexOf(QLatin1String("\",\"")) == 12) {
            FUZZ_CHECK(codeRead == padded);
            FUZZ_CHECK(descriptionRead == paddedDescription);
        }
    }
    FUZZ_CHECK(reader.atEnd());
    // Line by line, every line comes back whole.
    FUZZ_CHECK(reader.open(kExportPath, &error));
    for (const auto& [code, description] : pairs) {
        QString line;
        FUZZ_CHECK(reader.readLine(line));
        FUZZ_CHECK(line == QLatin1Char('"') + code.left(12).leftJustified(12) +
                               QLatin1String("\",\"") + description.left(80).leftJustified(80) +
                               QLatin1Char('"'));
    }
    FUZZ_CHECK(reader.atEnd());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    drive = new QTemporaryDir;
    qputenv("STEPVIEW_DRIVE_C", QFile::encodeName(drive->path()));
    QDir(drive->path()).mkpath(QStringLiteral("cvglim/wd"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    checkAnyText(input);
    checkRoundTrip(input);
    return 0;
}
