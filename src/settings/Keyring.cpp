/*
 * Wraps QKeychain jobs for one service name, either waiting for them or not. Read, Write and
 * Remove build a job and hand it to Run, which spins a nested event loop until the job finishes or
 * the time-out fires. The ...Later calls hand the job to RunLater, which lets it free itself and
 * forwards its outcome to a callback. ResultOf turns a job's error into the three-way Result used
 * by both paths, and both paths refuse an insecure fallback.
 */
#include "settings/Keyring.h"

#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

CKeyring::CKeyring(const QString& service, int nTimeoutMs)
    : m_strService(service), m_nTimeoutMs(nTimeoutMs)
{
}

CKeyring::Result CKeyring::Run(QKeychain::Job* job) const
{
    // Kept alive past finished so the caller can read textData and the error after Run returns;
    // the caller deletes it unless a time-out hands ownership back to the job.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    QEventLoop loop;
    bool bFinished = false;
    // The lambda captures the locals by reference, so it must never run after Run returns; the
    // disconnect below guards the time-out case.
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&] {
        bFinished = true;
        loop.quit();
    });
    // Tied to the loop, so the timer goes away with it; with the default 5000 ms, a keyring still
    // asking its user for a password after five seconds counts as unavailable.
    QTimer::singleShot(m_nTimeoutMs, &loop, &QEventLoop::quit);
    job->start();
    // The job may finish inside start(), in which case the loop is never entered.
    if (!bFinished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!bFinished) {
        // The job still runs; it frees itself when the keyring answers at last.
        QObject::disconnect(job, nullptr, &loop, nullptr);
        // Read, Write and Remove check autoDelete() for this case and leave the job alone.
        job->setAutoDelete(true);
        return Result::Unavailable;
    }
    return ResultOf(job);
}

CKeyring::Result CKeyring::ResultOf(const QKeychain::Job* job)
{
    const QKeychain::Error error = job->error();
    if (error == QKeychain::NoError)
        return Result::Ok;
    // Every error other than EntryNotFound, whatever its cause, maps to Unavailable.
    return error == QKeychain::EntryNotFound ? Result::NotFound : Result::Unavailable;
}

void CKeyring::RunLater(QKeychain::Job* job, QObject* context, Done done)
{
    // The job frees itself after finished, so nothing here keeps a pointer to it.
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    if (context && done) {
        // With context as receiver the answer arrives on its thread and is dropped once it is
        // destroyed; without context or done the job still runs, its result unread.
        QObject::connect(job, &QKeychain::Job::finished, context,
                         [done = std::move(done)](QKeychain::Job* finished) {
                             const Result result = ResultOf(finished);
                             QString value;
                             // Only a successful read carries a value; writes, removals and
                             // failures pass an empty string, and why is empty on success.
                             if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(finished);
                                 read && result == Result::Ok)
                                 value = read->textData();
                             done(result, value,
                                  result == Result::Ok ? QString() : finished->errorString());
                         });
    }
    job->start();
}

void CKeyring::ReadLater(const QString& key, QObject* context, Done done) const
{
    auto* job = new QKeychain::ReadPasswordJob(m_strService);
    job->setKey(key);
    RunLater(job, context, std::move(done));
}

void CKeyring::WriteLater(const QString& key, const QString& value, QObject* context,
                          Done done) const
{
    auto* job = new QKeychain::WritePasswordJob(m_strService);
    job->setKey(key);
    job->setTextData(value);
    RunLater(job, context, std::move(done));
}

void CKeyring::RemoveLater(const QString& key, QObject* context, Done done) const
{
    auto* job = new QKeychain::DeletePasswordJob(m_strService);
    job->setKey(key);
    RunLater(job, context, std::move(done));
}

CKeyring::Result CKeyring::Read(const QString& key, QString& value) const
{
    auto* job = new QKeychain::ReadPasswordJob(m_strService);
    job->setKey(key);
    const Result result = Run(job);
    if (result == Result::Ok)
        value = job->textData();
    // After a time-out Run set autoDelete and the job deletes itself later, so deleting it here
    // too would free it twice.
    if (!job->autoDelete())
        delete job;
    return result;
}

CKeyring::Result CKeyring::Write(const QString& key, const QString& value) const
{
    auto* job = new QKeychain::WritePasswordJob(m_strService);
    job->setKey(key);
    job->setTextData(value);
    const Result result = Run(job);
    if (!job->autoDelete())
        delete job;
    return result;
}

CKeyring::Result CKeyring::Remove(const QString& key) const
{
    auto* job = new QKeychain::DeletePasswordJob(m_strService);
    job->setKey(key);
    const Result result = Run(job);
    if (!job->autoDelete())
        delete job;
    return result;
}
