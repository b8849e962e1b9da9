/*
 * Runs a program under the reaper executable through one QProcess, with merged standard output and
 * error going to output.txt and report.txt passed to the reaper, both in the work directory. start
 * must come first. waitForAllEnded waits on the reaper alone. output and endedProcesses read the
 * two files back afterwards. The destructor first kills with SIGKILL each process whose executable
 * lies under the work directory, then kills the reaper.
 */
#include "reapedrun.h"

#include <QDir>
#include <QFile>

#include <csignal>

ReapedRun::ReapedRun(const QString &workDirectory)
    : m_workDirectory(workDirectory)
{
}

ReapedRun::~ReapedRun()
{
    // Processes are matched by executable path, not by parentage, so detached descendants that run
    // from below the work directory are caught as well.
    for (qint64 process : processesRunningFrom(m_workDirectory))
        ::kill(static_cast<pid_t>(process), SIGKILL);
    if (m_reaper.state() != QProcess::NotRunning) {
        m_reaper.kill();
        // Waits up to 5 seconds so the killed reaper is collected before the QProcess goes away.
        m_reaper.waitForFinished(5000);
    }
}

void ReapedRun::start(const QString &reaper, const QString &program, const QStringList &arguments,
                      const QProcessEnvironment &environment)
{
    const QDir work(m_workDirectory);
    m_reaper.setProcessEnvironment(environment);
    m_reaper.setProcessChannelMode(QProcess::MergedChannels);
    m_reaper.setStandardOutputFile(work.filePath(QStringLiteral("output.txt")));
    m_reaper.setWorkingDirectory(m_workDirectory);
    // The reaper expects REPORT PROGRAM ARGUMENT..., so the report path comes first.
    m_reaper.start(reaper, QStringList{work.filePath(QStringLiteral("report.txt")), program} + arguments);
}

bool ReapedRun::waitForAllEnded(int timeoutMs)
{
    // True only if the reaper ended in time, without a crash and with code 0; the reaper exits
    // with 2 when it cannot become a subreaper.
    return m_reaper.waitForFinished(timeoutMs) && m_reaper.exitStatus() == QProcess::NormalExit
        && m_reaper.exitCode() == 0;
}

QString ReapedRun::output() const
{
    QFile file(QDir(m_workDirectory).filePath(QStringLiteral("output.txt")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QStringList ReapedRun::endedProcesses() const
{
    QFile file(QDir(m_workDirectory).filePath(QStringLiteral("report.txt")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    // Sorted so that callers can compare with a fixed list whatever order the processes ended in.
    lines.sort();
    return lines;
}

QList<qint64> ReapedRun::processesRunningFrom(const QString &directory)
{
    // canonicalPath resolves links and is empty for a missing directory, which then yields no
    // processes.
    const QString canonical = QDir(directory).canonicalPath();
    QList<qint64> processes;
    if (canonical.isEmpty())
        return processes;
    // The trailing slash keeps a sibling such as /work2 from matching /work.
    const QString prefix = canonical + QLatin1Char('/');
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isProcess = false;
        // Only numeric /proc entries are process IDs; other entries are skipped.
        const qint64 process = entry.toLongLong(&isProcess);
        if (isProcess && QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(entry)).startsWith(prefix))
            processes << process;
    }
    return processes;
}
