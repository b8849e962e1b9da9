#include "qmlinterface.h"

#include "checkexitcodes.h"
#include "detachedstart.h"
#include "filesystempaths.h"
#include "maintenancetoollocator.h"
#include "memoryadvice.h"
#include "outputstreams.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QMutexLocker>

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
    m_standardOutputDecoder = Utf8StreamDecoder();
    m_standardErrorDecoder = Utf8StreamDecoder();

    const QString callingDirectory = directoryOf(m_callingApplication);
    const QString installationRoot = directoryOf(m_callingApplication + QStringLiteral("/../../"));
    m_process->setWorkingDirectory(p_checkOnly ? callingDirectory : installationRoot);

    // Only an absolute path locates the installation: a relative one would make
    // the current directory, which whoever starts the updater chooses, part of it.
    // A check runs where the updater is installed, so its own directory is part of
    // the installation; an update runs from a relocated copy, whose directory is not.
    const bool installationKnown = QFileInfo(m_callingApplication).isAbsolute();
    const QStringList searchedDirectories = maintenanceToolDirectories(
        installationKnown ? callingDirectory : QString(), installationKnown ? installationRoot : QString(),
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
        failToStart(searchedDirectories.isEmpty()
                        ? QStringLiteral("%1 not searched for: the calling application's path \"%2\" is not absolute")
                              .arg(maintenanceToolFileName(), m_callingApplication)
                        : QStringLiteral("%1 not found in %2")
                              .arg(maintenanceToolFileName(), searchedDirectories.join(QStringLiteral(", "))));
    } else {
        keepFreedChunkBuffers();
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
        adviseLargeBlock(m_logs.constData(), m_logs.capacity() * qsizetype(sizeof(QChar)));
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
    // A character the tool left unfinished still shows, as a replacement character.
    forwardChunk(m_standardOutputDecoder.finish(), standardOutputStream(), QtDebugMsg, Started);
    forwardChunk(m_standardErrorDecoder.finish(), standardErrorStream(), QtCriticalMsg, Errored);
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
