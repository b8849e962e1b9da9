#pragma once

#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

// A program run under the reaper: its whole process tree writes into one
// output file, and the run is over only when every process of the tree has
// ended. Whatever still runs from the work directory when the object goes is
// killed.
class ReapedRun
{
public:
    explicit ReapedRun(const QString &workDirectory);
    ~ReapedRun();

    void start(const QString &reaper, const QString &program, const QStringList &arguments,
               const QProcessEnvironment &environment);
    // Whether the whole tree has ended within timeoutMs.
    bool waitForAllEnded(int timeoutMs);

    // The tree's standard output and standard error, interleaved as written.
    QString output() const;
    // One entry per ended process, as the reaper reports it, sorted.
    QStringList endedProcesses() const;

    // The IDs of the running processes whose executable lies under directory.
    static QList<qint64> processesRunningFrom(const QString &directory);

private:
    QString m_workDirectory;
    QProcess m_reaper;
};
