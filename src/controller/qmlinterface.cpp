#include "qmlinterface.h"

#include "checkexitcodes.h"
#include "filesystempaths.h"
#include "maintenancetoollocator.h"
#include "outputstreams.h"

#include <QByteArrayList>
#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QMutexLocker>

#ifdef __GLIBC__
#include <malloc.h>
#endif
#ifdef Q_OS_LINUX
#include <csignal>
#include <spawn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <vector>
#endif

namespace {

// The log of a long run grows to hundreds of megabytes; faulting that in page
// by page costs more than forwarding it. Only advice: the memory stays the
// allocator's. The whole pages of the block are advised, so that its mapping
// is not split and can still be grown in place.
void adviseLargePages(const void *p_data, qsizetype p_bytes)
{
#ifdef Q_OS_LINUX
    constexpr qsizetype largeBlock = 4 * 1024 * 1024;
    if (p_bytes < largeBlock)
        return;
    const quintptr page = quintptr(sysconf(_SC_PAGESIZE));
    const quintptr begin = quintptr(p_data) & ~(page - 1);
    const quintptr end = (quintptr(p_data) + quintptr(p_bytes) + page - 1) & ~(page - 1);
    madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#else
    Q_UNUSED(p_data);
    Q_UNUSED(p_bytes);
#endif
}

// Every chunk passes through buffers of its own size, several of them inside
// Qt's logging, and the window's reading of the log makes the next append copy
// it. By default glibc hands such buffers back to the system once freed and
// faults them in again for the next chunk, which costs more than the
// forwarding itself; keep them instead, up to the largest block glibc allows
// to come from the heap.
void keepChunkBuffers()
{
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
}

// Starts the program that process describes, in its working directory, as a
// process of its own that the updater does not wait for. On Linux through
// posix_spawn, which shares the updater's memory until the program runs:
// QProcess forks twice, and copying the window's whole address space twice
// made up most of the time between the tool's end and the restart.
bool startDetached(QProcess &p_process)
{
#ifdef Q_OS_LINUX
    const QByteArray program = QFile::encodeName(p_process.program());
    QByteArrayList arguments{program};
    for (const QString &argument : p_process.arguments())
        arguments << QFile::encodeName(argument);
    std::vector<char *> argv;
    for (QByteArray &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray workingDirectory = QFile::encodeName(p_process.workingDirectory());
    if (!workingDirectory.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.constData());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // As QProcess does: a session of its own, and SIGPIPE back to its default,
    // since Qt ignores it in the updater once a process has been started.
    sigset_t defaultSignals;
    sigemptyset(&defaultSignals);
    sigaddset(&defaultSignals, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaultSignals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF);

    pid_t child = 0;
    const int result = posix_spawnp(&child, program.constData(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return result == 0;
#else
    return p_process.startDetached();
#endif
}

} // namespace

QMLInterface *QMLInterface::instance()
{
    static QMLInterface controller;
    return &controller;
}

void QMLInterface::checkForUpdates(QStringList p_updateArguments, bool p_checkOnly)
{
    if (isRunActive()) {
        // Replacing m_process would orphan the running tool and lose its end.
        qDebug() << "Ignoring a second run while the maintenance tool runs:"
                 << p_updateArguments.join(u' ');
        return;
    }

    setLogs(QStringLiteral("Checking with arguments : %1").arg(p_updateArguments.join(u' ')));
    if (!p_updateArguments.isEmpty())
        p_updateArguments.removeFirst();

    m_process = new QProcess;
    m_callingApplication = p_updateArguments.isEmpty() ? QString() : p_updateArguments.takeFirst();
    m_checkOnly = p_checkOnly;
    m_standardOutputDecoder = QStringDecoder(QStringDecoder::Utf8);
    m_standardErrorDecoder = QStringDecoder(QStringDecoder::Utf8);

    const QString callingDirectory = directoryOf(m_callingApplication);
    const QString installationRoot = directoryOf(m_callingApplication + QStringLiteral("/../../"));
    m_process->setWorkingDirectory(p_checkOnly ? callingDirectory : installationRoot);

    // A check runs where the updater is installed, so its own directory is part of
    // the installation; an update runs from a relocated copy, whose directory is not.
    const QStringList searchedDirectories = maintenanceToolDirectories(
        callingDirectory, installationRoot,
        p_checkOnly ? QCoreApplication::applicationDirPath() : QString());
    const QString tool = findMaintenanceTool(searchedDirectories);
    m_process->setProgram(tool.isEmpty() ? maintenanceToolFileName() : tool);
    m_process->setArguments(p_updateArguments
                            << QStringLiteral("--confirm-command")
                            << QStringLiteral("--accept-messages")
                            << QStringLiteral("--accept-licenses"));
    setLogs(QStringLiteral("Starting : %1 %2")
                .arg(m_process->program(), m_process->arguments().join(u' ')));

    connect(m_process, &QProcess::finished, this, &QMLInterface::onFinished);
    connect(m_process, &QProcess::readyReadStandardOutput, this, &QMLInterface::onReadyReadStandardOutput);
    connect(m_process, &QProcess::readyReadStandardError, this, &QMLInterface::onReadyReadStandardError);
    // Without this a tool that cannot be started leaves the run waiting forever.
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError p_error) {
        if (p_error == QProcess::FailedToStart)
            failToStart(m_process->errorString());
    });

    if (tool.isEmpty()) {
        failToStart(QStringLiteral("%1 not found in %2")
                        .arg(maintenanceToolFileName(), searchedDirectories.join(QStringLiteral(", "))));
    } else {
        keepChunkBuffers();
        m_process->start(QIODevice::ReadWrite);
    }
    setUpdateState(Starting);
}

void QMLInterface::cancelUpdate()
{
    setUpdateState(Canceled);
}

void QMLInterface::terminateUpdate()
{
    // Until a completed update run has turned the process object into the calling
    // application, a restart would start the maintenance tool again instead.
    if (m_checkOnly || !m_process || m_process->program() != m_callingApplication)
        return;
    if (!startDetached(*m_process))
        return;
    qDebug() << "Quitting application...";
    QCoreApplication::quit();
}

QString QMLInterface::applicationVersion()
{
    return QCoreApplication::applicationVersion();
}

QMLInterface::UpdateState QMLInterface::updateState()
{
    return m_state;
}

void QMLInterface::setUpdateState(QMLInterface::UpdateState p_state)
{
    m_state = p_state;
    emit updateStateChanged(p_state);
    emit updateStateMessageChanged(updateStateMessage());
}

QString QMLInterface::updateStateMessage()
{
    switch (m_state) {
    case Undef:
        return tr("Init...");
    case Starting:
        return tr("Starting...");
    case Started:
        return tr("Started...");
    case Finished:
        return tr("Finished...");
    case Canceled:
        return tr("Canceled...");
    case Errored:
        break;
    }
    return QString();
}

QString QMLInterface::logs()
{
    return m_logs;
}

void QMLInterface::setLogs(const QString &p_logs)
{
    QMutexLocker locker(&m_logsMutex);
    if (p_logs.isEmpty())
        m_logs = QString();
    const qsizetype capacity = m_logs.capacity();
    m_logs.append(p_logs);
    if (m_logs.capacity() != capacity)
        adviseLargePages(m_logs.constData(), m_logs.capacity() * qsizetype(sizeof(QChar)));
    emit logsChanged();
}

void QMLInterface::onReadyReadStandardOutput()
{
    forwardChunk(m_standardOutputDecoder.decode(m_process->readAllStandardOutput()),
                 standardOutputStream(), QtDebugMsg, Started);
}

void QMLInterface::onReadyReadStandardError()
{
    forwardChunk(m_standardErrorDecoder.decode(m_process->readAllStandardError()),
                 standardErrorStream(), QtCriticalMsg, Errored);
}

void QMLInterface::onFinished(int p_code, QProcess::ExitStatus p_status)
{
    m_checkExitCode = checkExitCode(p_code, p_status);
    endRun();
}

bool QMLInterface::isRunActive() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

void QMLInterface::forwardChunk(const QString &p_chunk, QTextStream &p_stream,
                                QtMsgType p_logLevel, QMLInterface::UpdateState p_state)
{
    // An incomplete character decodes to nothing yet; an empty chunk would clear the log.
    if (p_chunk.isEmpty())
        return;
    // Flushed at once so that a reader on a pipe sees each line as it comes.
    p_stream << p_chunk;
    p_stream.flush();
    // Escaping a chunk costs more than forwarding it: skip it when the line
    // would be dropped anyway.
    if (QLoggingCategory::defaultCategory()->isEnabled(p_logLevel)) {
        if (p_logLevel == QtCriticalMsg)
            qCritical() << p_chunk;
        else
            qDebug() << p_chunk;
    }
    setUpdateState(p_state);
    setLogs(p_chunk);
}

void QMLInterface::failToStart(const QString &p_reason)
{
    // Queued, so that the run ends from the event loop and after the Starting
    // state that checkForUpdates sets, even when the start fails synchronously.
    QMetaObject::invokeMethod(this, [this, p_reason] {
        const QString message = QStringLiteral("Cannot start the maintenance tool: %1").arg(p_reason);
        qCritical().noquote() << message;
        setLogs(QLatin1Char('\n') + message + QLatin1Char('\n'));
        setUpdateState(Errored);
        m_checkExitCode = CheckExitCode::ToolNotStarted;
        endRun();
    }, Qt::QueuedConnection);
}

void QMLInterface::endRun()
{
    m_process->close();
    // From here the process object describes the calling application, whose
    // failed start must leave the updater open rather than end the run again.
    disconnect(m_process, &QProcess::errorOccurred, this, nullptr);

    if (m_checkOnly) {
        setUpdateState(Finished);
        qDebug() << "Quitting application...";
        QCoreApplication::exit(m_checkExitCode);
        return;
    }

    if (m_state == Canceled)
        return;

    setUpdateState(Finished);
    restartCallingApplication();
}

void QMLInterface::restartCallingApplication()
{
    m_process->setProgram(m_callingApplication);
    m_process->setArguments({});
    const QString restartText = QStringLiteral("Ready to restart %1 %2 (Calling : %3) ")
                                    .arg(m_process->program(),
                                         m_process->arguments().join(u' '),
                                         m_callingApplication);
    qDebug() << restartText;
    setLogs(restartText);
    terminateUpdate();
}
