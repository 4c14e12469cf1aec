/*
 * Records what the scripted server observes: control lines, raw control bytes, failures, data
 * received, connection count and the last data peer. The server thread writes while the test
 * thread reads, so every method takes the one mutex. Readers return by value, so a caller keeps a
 * snapshot that later additions do not change. Step progress has two sides: addStep counts a step
 * when it is queued, stepDone when the runner finishes one.
 */
#include "ScriptLog.h"

#include <QMutexLocker>

void ScriptLog::addLine(const QByteArray& line)
{
    QMutexLocker lock(&m_mutex);
    m_listLines.append(line);
}

void ScriptLog::addRaw(const QByteArray& bytes)
{
    QMutexLocker lock(&m_mutex);
    m_baRaw.append(bytes);
}

void ScriptLog::addFailure(const QString& text)
{
    QMutexLocker lock(&m_mutex);
    m_listFailures.append(text);
}

void ScriptLog::addReceivedData(const QByteArray& bytes)
{
    QMutexLocker lock(&m_mutex);
    m_baData.append(bytes);
}

void ScriptLog::addConnection()
{
    QMutexLocker lock(&m_mutex);
    ++m_nConnections;
}

void ScriptLog::setLastDataPeer(const QHostAddress& peer)
{
    QMutexLocker lock(&m_mutex);
    m_addrDataPeer = peer;
}

void ScriptLog::addStep()
{
    QMutexLocker lock(&m_mutex);
    ++m_nSteps;
}

void ScriptLog::stepDone()
{
    QMutexLocker lock(&m_mutex);
    ++m_nStepsDone;
}

QList<QByteArray> ScriptLog::transcript() const
{
    QMutexLocker lock(&m_mutex);
    return m_listLines;
}

QByteArray ScriptLog::rawControlBytes() const
{
    QMutexLocker lock(&m_mutex);
    return m_baRaw;
}

QStringList ScriptLog::failures() const
{
    QMutexLocker lock(&m_mutex);
    return m_listFailures;
}

QByteArray ScriptLog::receivedData() const
{
    QMutexLocker lock(&m_mutex);
    return m_baData;
}

int ScriptLog::connectionCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_nConnections;
}

QHostAddress ScriptLog::lastDataPeer() const
{
    QMutexLocker lock(&m_mutex);
    return m_addrDataPeer;
}

bool ScriptLog::scriptEnded() const
{
    QMutexLocker lock(&m_mutex);
    // Queued steps are counted apart from the runner's own list, so a step just added by the test
    // thread already counts as unfinished. For example, 5 queued and 3 done gives false; with none
    // queued the script counts as ended.
    return m_nStepsDone >= m_nSteps;
}
