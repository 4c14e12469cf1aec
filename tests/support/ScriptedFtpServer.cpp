/*
 * Wraps ScriptRunner for tests. Steps are queued with chained calls, and start moves the runner to
 * its own thread, after which every call to the runner is posted to that thread. m_mutex orders
 * those calls against start, so each step is either appended directly before the thread exists or
 * posted after it. Results come back through the shared ScriptLog, whose readers the test thread
 * may call at any time.
 */
#include "ScriptedFtpServer.h"

#include <QEventLoop>
#include <QMutexLocker>
#include <QThread>
#include <QTimer>

// The runner gets no parent, because moveToThread refuses an object that has one; this class
// deletes it in its destructor.
ScriptedFtpServer::ScriptedFtpServer(QObject* parent)
    : QObject(parent), m_pRunner(new ScriptRunner(&m_log))
{
}

ScriptedFtpServer::~ScriptedFtpServer()
{
    // Before start, the runner still belongs to this thread and is deleted directly.
    if (!m_pThread) {
        delete m_pRunner;
        return;
    }
    // The runner and its sockets are deleted on their own thread as it finishes.
    connect(m_pThread, &QThread::finished, m_pRunner, &QObject::deleteLater);
    // wait blocks until the runner thread has finished, so the runner is no longer running when
    // this object's members, the log among them, are destroyed.
    m_pThread->quit();
    m_pThread->wait();
    delete m_pThread;
}

void ScriptedFtpServer::setListenAddress(const QHostAddress& address)
{
    QMutexLocker lock(&m_mutex);
    m_addrListen = address;
}

void ScriptedFtpServer::setStepTimeout(int ms)
{
    QMutexLocker lock(&m_mutex);
    // Once started, the runner lives on the other thread, so the setter is posted to it instead of
    // writing its field from here.
    if (m_pThread)
        QMetaObject::invokeMethod(m_pRunner, [r = m_pRunner, ms] { r->setStepTimeout(ms); });
    else
        m_pRunner->setStepTimeout(ms);
}

ScriptedFtpServer& ScriptedFtpServer::add(ScriptStep::Kind eKind, const QByteArray& arg, int ms)
{
    QMutexLocker lock(&m_mutex);
    const ScriptStep step{eKind, arg, ms};
    // Counted on the caller's thread before the runner sees the step, so a waitForScriptEnd right
    // after add cannot report an end that the new step has not reached.
    m_log.addStep();
    if (m_pThread)
        QMetaObject::invokeMethod(m_pRunner, [r = m_pRunner, step] { r->appendStep(step); });
    else
        m_pRunner->appendStep(step);
    return *this;
}

ScriptedFtpServer& ScriptedFtpServer::reply(const QByteArray& line)
{
    return add(ScriptStep::Reply, line);
}

ScriptedFtpServer& ScriptedFtpServer::send(const QByteArray& bytes)
{
    return add(ScriptStep::Send, bytes);
}

ScriptedFtpServer& ScriptedFtpServer::expect(const QByteArray& command)
{
    return add(ScriptStep::Expect, command);
}

ScriptedFtpServer& ScriptedFtpServer::expectAny()
{
    return add(ScriptStep::ExpectAny);
}

ScriptedFtpServer& ScriptedFtpServer::delay(int ms)
{
    return add(ScriptStep::Delay, {}, ms);
}

ScriptedFtpServer& ScriptedFtpServer::closeControl()
{
    return add(ScriptStep::CloseControl);
}

ScriptedFtpServer& ScriptedFtpServer::replyPasv(const QByteArray& format)
{
    return add(ScriptStep::ReplyPasv, format);
}

ScriptedFtpServer& ScriptedFtpServer::replyEpsv(const QByteArray& format)
{
    return add(ScriptStep::ReplyEpsv, format);
}

ScriptedFtpServer& ScriptedFtpServer::acceptData()
{
    return add(ScriptStep::AcceptData);
}

ScriptedFtpServer& ScriptedFtpServer::connectData()
{
    return add(ScriptStep::ConnectData);
}

ScriptedFtpServer& ScriptedFtpServer::sendData(const QByteArray& bytes)
{
    return add(ScriptStep::SendData, bytes);
}

ScriptedFtpServer& ScriptedFtpServer::closeData()
{
    return add(ScriptStep::CloseData);
}

ScriptedFtpServer& ScriptedFtpServer::readDataUntilClosed()
{
    return add(ScriptStep::ReadDataUntilClosed);
}

bool ScriptedFtpServer::start()
{
    QMutexLocker lock(&m_mutex);
    // A second call only reports whether the first one got a port.
    if (m_pThread)
        return m_nPort != 0;
    m_pThread = new QThread;
    m_pThread->setObjectName(QStringLiteral("ScriptedFtpServer"));
    // Moved before the thread starts, so the listener that listen creates belongs to the runner
    // thread.
    m_pRunner->moveToThread(m_pThread);
    m_pThread->start();
    bool bOk = false;
    quint16 nPort = 0;
    const QHostAddress address = m_addrListen;
    // BlockingQueuedConnection runs listen on the runner thread and waits for it, so the captured
    // locals stay valid and the port is known on return. The mutex stays held meanwhile, and the
    // lambda does not take it.
    QMetaObject::invokeMethod(
        m_pRunner,
        [&, r = m_pRunner] {
            bOk = r->listen(address);
            nPort = r->serverPort();
        },
        Qt::BlockingQueuedConnection);
    m_nPort = bOk ? nPort : 0;
    return bOk;
}

quint16 ScriptedFtpServer::port() const
{
    QMutexLocker lock(&m_mutex);
    return m_nPort;
}

QHostAddress ScriptedFtpServer::address() const
{
    QMutexLocker lock(&m_mutex);
    return m_addrListen;
}

bool ScriptedFtpServer::waitForScriptEnd(int ms)
{
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // Connected before the check, so an end in between still wakes the loop.
    connect(m_pRunner, &ScriptRunner::scriptEnded, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    timer.start(ms);
    // The log is checked again after every wake, because a wake may come from an end signalled
    // before more steps were queued; the loop also ends when the timer expires.
    while (!m_log.scriptEnded() && timer.isActive())
        loop.exec();
    return m_log.scriptEnded();
}
