#include "engine/BatchEngine.h"

#include "engine/TransferEngine.h"

#include <system_error>

CBatchEngine::CBatchEngine(const TransferBatch& batch) : m_batch(batch) {}

CBatchEngine::~CBatchEngine()
{
    Cancel();
    Wait();
}

bool CBatchEngine::Start(CBatchDisplay* pDisplay)
{
    if (m_bStarted || !pDisplay)
        return false;
    m_bStarted = true;
    m_pDisplay = pDisplay;
    try {
        m_worker = std::thread(&CBatchEngine::Run, this);
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void CBatchEngine::Cancel()
{
    m_bCancel.store(true);
}

void CBatchEngine::SkipCurrent() {}

void CBatchEngine::Wait()
{
    if (m_worker.joinable() && m_worker.get_id() != std::this_thread::get_id())
        m_worker.join();
}

void CBatchEngine::Run()
{
    BatchSummary summary;
    summary.bCancelled = m_bCancel.load();
    summary.failure.eError = TransferError::Session;
    m_pDisplay->BatchDone(summary);
}
