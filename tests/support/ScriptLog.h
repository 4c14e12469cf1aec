/*
 * Declares the log shared by the scripted server's thread and the test thread. Mutators are called
 * by the runner and the const readers by tests, and every one of them locks m_mutex. The mutex is
 * mutable so the const readers can lock it.
 */
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMutex>
#include <QStringList>

// What the scripted server saw, shared between its thread and the test thread.
class ScriptLog
{
public:
    void addLine(const QByteArray& line);
    void addRaw(const QByteArray& bytes);
    void addFailure(const QString& text);
    void addReceivedData(const QByteArray& bytes);
    void addConnection();
    void setLastDataPeer(const QHostAddress& peer);
    void addStep();
    void stepDone();

    QList<QByteArray> transcript() const;
    QByteArray rawControlBytes() const;
    QStringList failures() const;
    QByteArray receivedData() const;
    int connectionCount() const;
    QHostAddress lastDataPeer() const;
    bool scriptEnded() const;

private:
    mutable QMutex m_mutex;
    QList<QByteArray> m_listLines;
    QByteArray m_baRaw;
    QStringList m_listFailures;
    QByteArray m_baData;
    int m_nConnections = 0;
    QHostAddress m_addrDataPeer;
    // m_nSteps is raised by whoever queues a step and m_nStepsDone by the runner as each step
    // ends, whether it passed or failed.
    int m_nSteps = 0;
    int m_nStepsDone = 0;
};
