#pragma once

#include <QMutex>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include "utf8streamdecoder.h"

// The update controller: runs the maintenance tool, collects its output into
// the log, keeps the update state, and restarts the calling application when
// an update run is over. The window and the launcher talk only to this object.
class QMLInterface : public QObject
{
    Q_OBJECT
    Q_PROPERTY(UpdateState updateState READ updateState WRITE setUpdateState NOTIFY updateStateChanged)
    Q_PROPERTY(QString updateStateMessage READ updateStateMessage NOTIFY updateStateMessageChanged FINAL)
    Q_PROPERTY(QString applicationVersion READ applicationVersion CONSTANT)
    Q_PROPERTY(QString logs READ logs WRITE setLogs NOTIFY logsChanged)

public:
    enum UpdateState {
        Undef = -1,
        Starting = 0,
        Started = 1,
        Finished = 2,
        Errored = 3,
        Canceled = 4,
    };
    Q_ENUM(UpdateState)

    static QMLInterface *instance();

signals:
    void updateStateChanged(QMLInterface::UpdateState p_state);
    void updateStateMessageChanged(QString p_stateMessage);
    void logsChanged();

public slots:
    void checkForUpdates(QStringList p_updateArguments, bool p_checkOnly);
    void cancelUpdate();
    void terminateUpdate();
    QString applicationVersion();
    QMLInterface::UpdateState updateState();
    void setUpdateState(QMLInterface::UpdateState p_state);
    QString updateStateMessage();
    QString logs();
    void setLogs(const QString &p_logs);

private slots:
    void onReadyReadStandardOutput();
    void onReadyReadStandardError();
    void onFinished(int p_code, QProcess::ExitStatus p_status);

private:
    QMLInterface() = default;

    bool isRunActive() const;
    void forwardChunk(const QString &p_chunk, QTextStream &p_stream, QtMsgType p_logLevel,
                      QMLInterface::UpdateState p_state);
    void failToStart(const QString &p_reason);
    void endRun();
    void restartCallingApplication();

    QProcess *m_process = nullptr;
    QString m_callingApplication;
    UpdateState m_state = Undef;
    QMutex m_logsMutex;
    QString m_logs;
    bool m_checkOnly = false;

    // Each stream keeps its own decoder so that a character split between
    // two reads is joined instead of turned into replacement characters.
    Utf8StreamDecoder m_standardOutputDecoder;
    Utf8StreamDecoder m_standardErrorDecoder;
    int m_checkExitCode = 0;
};
