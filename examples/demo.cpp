// The demo calling application. Without arguments it prints its version, which
// is what the updater's restart after an update shows. With --update it starts
// the updater that lies beside it as an ordinary child, so that the updater
// finds it as its parent, and waits for it.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <cstdio>

namespace {

QString installedVersion()
{
    QFile file(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("VERSION.txt")));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QStringLiteral("unknown");
    return QString::fromUtf8(file.readAll()).trimmed();
}

void say(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);

    if (arguments.isEmpty()) {
        say(QStringLiteral("Demo App %1").arg(installedVersion()));
        return 0;
    }
    if (arguments != QStringList{QStringLiteral("--update")}) {
        std::fputs("Usage: demo [--update]\n", stderr);
        return 2;
    }

    const QString updater = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("updater"));
    say(QStringLiteral("Demo App %1: starting %2 update").arg(installedVersion(), updater));
    const int exitCode = QProcess::execute(updater, {QStringLiteral("update")});
    say(QStringLiteral("Demo App: the updater ended with exit code %1").arg(exitCode));
    return exitCode < 0 ? 1 : exitCode;
}
