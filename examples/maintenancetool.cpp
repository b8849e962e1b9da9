// A sample maintenance tool for the demo installation. It follows the command
// line of the real tool as far as the updater uses it:
//   maintenancetool check-updates|update [--confirm-command] [--accept-messages] [--accept-licenses]
// Every message goes to standard output as "[<ms since start>] <text>" in one
// write. The installation is the tool's own directory; "maintenancetool.ini"
// beside it names the repository ("repository=", relative to the tool's
// directory) and an optional pause between steps ("stepDelayMs=") so that a
// window following the output has something to show. The repository is a
// directory whose files are the next version of the installation, including
// its VERSION.txt; a missing repository directory is an unreachable one.

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QThread>
#include <QVersionNumber>

#include <cstdio>
#include <iostream>
#include <string>

#ifdef Q_OS_WIN
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace {

enum ExitCode { Success = 0, Failure = 1, NothingToUpdate = 3 };

QElapsedTimer sinceStart;

void writeOut(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

void say(const QString &text)
{
    writeOut(QStringLiteral("[%1] %2\n").arg(sinceStart.elapsed()).arg(text));
}

void warn(const QString &text)
{
    say(QStringLiteral("Warning: ") + text);
}

void critical(const QString &text)
{
    say(QStringLiteral("Critical: ") + text);
}

class Installation
{
public:
    Installation()
        : m_directory(QCoreApplication::applicationDirPath())
    {
        const QSettings settings(m_directory.filePath(QStringLiteral("maintenancetool.ini")),
                                 QSettings::IniFormat);
        const QString repository = settings.value(QStringLiteral("repository")).toString();
        m_repositoryConfigured = !repository.isEmpty();
        m_repository = QDir(m_directory.filePath(repository));
        m_stepDelayMs = settings.value(QStringLiteral("stepDelayMs"), 0).toInt();
    }

    void pause() const { QThread::msleep(static_cast<unsigned long>(m_stepDelayMs)); }
    bool repositoryReachable() const { return m_repositoryConfigured && m_repository.exists(); }
    QString repositoryPath() const { return QDir::toNativeSeparators(m_repository.absolutePath()); }
    QVersionNumber installedVersion() const { return versionIn(m_directory); }
    QVersionNumber availableVersion() const { return versionIn(m_repository); }
    bool updateAvailable() const { return availableVersion() > installedVersion(); }

    qint64 updateSize() const
    {
        qint64 size = 0;
        for (const QString &file : repositoryFiles())
            size += QFileInfo(m_repository.filePath(file)).size();
        return size;
    }

    // Replaces each installed file by the repository's; a file is written
    // beside its target first, so a failed copy leaves the old one in place.
    bool install() const
    {
        for (const QString &file : repositoryFiles()) {
            const QString target = m_directory.filePath(file);
            const QString staged = target + QStringLiteral(".new");
            QDir().mkpath(QFileInfo(target).absolutePath());
            QFile::remove(staged);
            if (!QFile::copy(m_repository.filePath(file), staged)
                || (QFile::exists(target) && !QFile::remove(target))
                || !QFile::rename(staged, target)) {
                critical(QStringLiteral("Cannot install %1.").arg(QDir::toNativeSeparators(target)));
                return false;
            }
        }
        return true;
    }

private:
    static QVersionNumber versionIn(const QDir &directory)
    {
        QFile file(directory.filePath(QStringLiteral("VERSION.txt")));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return QVersionNumber();
        return QVersionNumber::fromString(QString::fromUtf8(file.readAll()).trimmed());
    }

    QStringList repositoryFiles() const
    {
        QStringList files;
        QDirIterator iterator(m_repository.path(), QDir::Files, QDirIterator::Subdirectories);
        while (iterator.hasNext())
            files << m_repository.relativeFilePath(iterator.next());
        return files;
    }

    QDir m_directory;
    QDir m_repository;
    bool m_repositoryConfigured = false;
    int m_stepDelayMs = 0;
};

bool fetchUpdateInformation(const Installation &installation)
{
    say(QStringLiteral("Fetching latest update information..."));
    installation.pause();
    if (!installation.repositoryReachable()) {
        critical(QStringLiteral("Cannot retrieve remote tree: the repository %1 is not reachable.")
                     .arg(installation.repositoryPath()));
        return false;
    }
    return true;
}

int checkUpdates(const Installation &installation)
{
    if (!fetchUpdateInformation(installation))
        return Failure;
    if (!installation.updateAvailable()) {
        warn(QStringLiteral("There are currently no updates available."));
        return Success;
    }
    writeOut(QStringLiteral("<?xml version=\"1.0\"?>\n<updates>\n"
                            "    <update name=\"Demo App\" version=\"%1\" size=\"%2\" id=\"com.demo.app\"/>\n"
                            "</updates>\n")
                 .arg(installation.availableVersion().toString())
                 .arg(installation.updateSize()));
    return Success;
}

bool userConfirms()
{
    if (!isatty(fileno(stdout))) {
        critical(QStringLiteral("User input is required but the output device is not associated with a terminal."));
        return false;
    }
    writeOut(QStringLiteral("Do you want to continue? (Y/n) "));
    std::string answer;
    std::getline(std::cin, answer);
    return answer.empty() || answer == "y" || answer == "Y";
}

int update(const Installation &installation, bool confirmed)
{
    if (!confirmed && !userConfirms())
        return Failure;
    if (!fetchUpdateInformation(installation))
        return Failure;
    if (!installation.updateAvailable()) {
        say(QStringLiteral("No updates available."));
        return NothingToUpdate;
    }
    say(QStringLiteral("Preparing meta information download..."));
    installation.pause();
    say(QStringLiteral("Installing component Demo App %1").arg(installation.availableVersion().toString()));
    installation.pause();
    if (!installation.install())
        return Failure;
    say(QStringLiteral("Components updated successfully."));
    return Success;
}

} // namespace

int main(int argc, char *argv[])
{
    sinceStart.start();
    QCoreApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    const bool confirmed = arguments.removeAll(QStringLiteral("--confirm-command")) > 0;
    // The sample has no messages or licences to accept.
    arguments.removeAll(QStringLiteral("--accept-messages"));
    arguments.removeAll(QStringLiteral("--accept-licenses"));

    const Installation installation;
    if (arguments == QStringList{QStringLiteral("check-updates")})
        return checkUpdates(installation);
    if (arguments == QStringList{QStringLiteral("update")})
        return update(installation, confirmed);
    critical(QStringLiteral("Usage: maintenancetool check-updates|update [--confirm-command]"
                            " [--accept-messages] [--accept-licenses]"));
    return Failure;
}
