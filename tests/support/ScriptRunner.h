#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>

class QTcpServer;
class QTcpSocket;
class QTimer;
class ScriptLog;

struct ScriptStep
{
    enum Kind
    {
        Reply,
        Send,
        Expect,
        ExpectAny,
        Delay,
        CloseControl,
        ReplyPasv,
        ReplyEpsv,
        AcceptData,
        ConnectData,
        SendData,
        CloseData,
        ReadDataUntilClosed
    };
    Kind eKind;
    QByteArray baArg;
    int nMs = 0;
};

// Lives on the scripted server's thread and plays the script against the first control
// connection. Every wait is a state left by a socket signal or the step timer, so nothing
// here ever blocks the thread.
class ScriptRunner : public QObject
{
    Q_OBJECT
public:
    explicit ScriptRunner(ScriptLog* pLog, QObject* parent = nullptr);
    ~ScriptRunner() override;

    bool listen(const QHostAddress& address);
    quint16 serverPort() const;
    void setStepTimeout(int ms) { m_nTimeoutMs = ms; }
    void appendStep(const ScriptStep& step);

signals:
    void scriptEnded();

private:
    enum class Wait
    {
        None,
        Line,
        Delay,
        DataAccept,
        DataConnect,
        DataFlush,
        DataEof
    };

    void onNewConnection();
    void onControlReadyRead();
    void onControlDisconnected();
    void advance();
    void beginStep(const ScriptStep& step);
    bool tryFinishWait();
    void startWait(Wait eWait, int ms);
    void fail(const QString& text);
    QString stepName(int nIndex) const;
    void writeControl(const QByteArray& bytes);
    void takeLines(const QByteArray& bytes);
    void notePortCommand(const QByteArray& line);
    void openPassive(const QByteArray& format, bool bExtended);
    void connectData();
    void setDataSocket(QTcpSocket* pSocket);
    bool requireData();
    QHostAddress localAddress() const;

    ScriptLog* m_pLog;
    QTcpServer* m_pServer = nullptr;
    QTcpSocket* m_pControl = nullptr;
    QTcpServer* m_pPassive = nullptr;
    QTcpSocket* m_pData = nullptr;
    QTimer* m_pTimer;
    QHostAddress m_addrListen;
    int m_nTimeoutMs = 10000;

    QList<ScriptStep> m_listSteps;
    int m_nStep = 0;
    Wait m_eWait = Wait::None;
    bool m_bTimerFired = false;
    bool m_bAdvancing = false;

    QByteArray m_baPartial;
    QList<QByteArray> m_listPending;
    bool m_bControlClosed = false;

    // Target of the last PORT/EPRT; m_strPortError says why it was unusable.
    QHostAddress m_addrActive;
    quint16 m_nActivePort = 0;
    QString m_strPortError = QStringLiteral("no PORT or EPRT command received");
};
