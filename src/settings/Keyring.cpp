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
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    QEventLoop loop;
    bool bFinished = false;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&] {
        bFinished = true;
        loop.quit();
    });
    QTimer::singleShot(m_nTimeoutMs, &loop, &QEventLoop::quit);
    job->start();
    if (!bFinished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!bFinished) {
        // The job still runs; it frees itself when the keyring answers at last.
        QObject::disconnect(job, nullptr, &loop, nullptr);
        job->setAutoDelete(true);
        return Result::Unavailable;
    }
    const QKeychain::Error error = job->error();
    if (error == QKeychain::NoError)
        return Result::Ok;
    return error == QKeychain::EntryNotFound ? Result::NotFound : Result::Unavailable;
}

CKeyring::Result CKeyring::Read(const QString& key, QString& value) const
{
    auto* job = new QKeychain::ReadPasswordJob(m_strService);
    job->setKey(key);
    const Result result = Run(job);
    if (result == Result::Ok)
        value = job->textData();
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
