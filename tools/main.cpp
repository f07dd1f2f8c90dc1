// stepview-library: sets up and inspects the StepView lesson library (index and media).
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <csignal>
#include <cstdio>

#include "store/host_names.h"
#include "tools/library_commands.h"

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

const QByteArray kName = "stepview-library: ";

// The standard error stream, each line of it beginning with the program's name; lines that
// begin with a carriage return (the progress bar) are left as they are.
class NamedErrors : public QIODevice {
public:
    NamedErrors() {
        stderr_.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered);
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    ~NamedErrors() override {
        if (!pending_.isEmpty()) decide(true);
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        for (qint64 n = 0; n < size; ++n) {
            const char c = data[n];
            if (!decided_) {
                pending_ += c;
                decide(c == '\n');
            } else {
                stderr_.write(&c, 1);
            }
            if (c == '\n') decided_ = false;
        }
        return size;
    }

private:
    // Writes the start of a line once it shows whether the name is needed.
    void decide(bool lineEnded) {
        const bool known = lineEnded || pending_.startsWith('\r') ||
                           pending_.size() >= kName.size() || !kName.startsWith(pending_);
        if (!known) return;
        if (!pending_.startsWith('\r') && !pending_.startsWith(kName) && pending_ != "\n") {
            stderr_.write(kName);
        }
        stderr_.write(pending_);
        pending_.clear();
        decided_ = !lineEnded;
    }

    QFile stderr_;
    QByteArray pending_;
    bool decided_ = false;
};

// The arguments as Qt decodes them, but a file named by bytes that are not valid UTF-8 (which
// Qt cannot hold) as a link of a name it can hold, so that the file is found.
QStringList argumentsOf(int argc, char** argv) {
    QStringList arguments;
    for (int n = 1; n < argc; ++n) {
        const QByteArray native(argv[n]);
        QString argument = QFile::decodeName(native);
#ifdef Q_OS_UNIX
        struct stat facts {};
        if (!stepview::store::isDecodable(native) && ::lstat(native.constData(), &facts) == 0) {
            const QByteArray name = native.mid(native.lastIndexOf('/') + 1);
            // The link lies elsewhere: it leads to the file from the root.
            const QByteArray absolute = native.startsWith('/')
                                            ? native
                                            : QFile::encodeName(QDir::currentPath()) + '/' + native;
            const QString link =
                stepview::store::linkTo(absolute, stepview::store::shownName(name), nullptr);
            if (!link.isEmpty()) argument = link;
        }
#endif
        arguments << argument;
    }
    return arguments;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(STEPVIEW_VERSION));
    // A stop request lets an import end after the lesson under way.
    std::signal(SIGINT, [](int) { stepview::tools::requestStop(); });
    std::signal(SIGTERM, [](int) { stepview::tools::requestStop(); });
    QTextStream out(stdout);
    NamedErrors errors;
    QTextStream err(&errors);
    const QStringList arguments = argumentsOf(argc, argv);
    int code = 0;
    if (arguments == QStringList{QStringLiteral("--version")}) {
        out << "stepview-library " << STEPVIEW_VERSION << '\n';
    } else {
        code = stepview::tools::runLibraryCommand(arguments, out, err);
    }
    out.flush();
    err.flush();
    return code;
}
