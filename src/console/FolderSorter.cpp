#include "console/FolderSorter.h"

#include <algorithm>
#include <iterator>
#include <numeric>

CFolderSorter::Key CFolderSorter::MakeKey(const FolderItem& item)
{
    return {item.IsParent() ? 0 : item.IsFolder() ? 1 : 2, item.m_strDisplayName.toCaseFolded()};
}

bool CFolderSorter::Less(const Key& a, const Key& b)
{
    if (a.nRank != b.nRank)
        return a.nRank < b.nRank;
    return a.nRank != 0 && a.strFolded < b.strFolded;
}

CFolderSorter::CFolderSorter(int nChunk) : m_nChunk(std::max(1, nChunk)) {}

void CFolderSorter::Add(FolderItem item)
{
    m_keys.push_back(MakeKey(item));
    m_items.push_back(std::move(item));
    if (int(m_items.size()) - m_nChunkStart >= m_nChunk)
        CloseChunk();
}

void CFolderSorter::CloseChunk()
{
    const int nEnd = int(m_items.size());
    if (nEnd == m_nChunkStart)
        return;
    Run run(size_t(nEnd - m_nChunkStart));
    std::iota(run.begin(), run.end(), m_nChunkStart);
    std::stable_sort(run.begin(), run.end(),
                     [this](int a, int b) { return Less(m_keys[size_t(a)], m_keys[size_t(b)]); });
    m_runs.push_back(std::move(run));
    m_nChunkStart = nEnd;
    // A run no longer than the one after it is merged with it, so the runs halve in length
    // from the first to the last and there are never more than about log2(n / chunk) of them.
    while (m_runs.size() >= 2 && m_runs[m_runs.size() - 2].size() <= m_runs.back().size())
        MergeLastTwo();
}

void CFolderSorter::MergeLastTwo()
{
    Run later = std::move(m_runs.back());
    m_runs.pop_back();
    Run& earlier = m_runs.back();
    Run merged;
    merged.reserve(earlier.size() + later.size());
    // On equal keys std::merge takes from the first range: the earlier rows stay first.
    std::merge(earlier.begin(), earlier.end(), later.begin(), later.end(),
               std::back_inserter(merged),
               [this](int a, int b) { return Less(m_keys[size_t(a)], m_keys[size_t(b)]); });
    earlier = std::move(merged);
}

std::vector<FolderItem> CFolderSorter::Take(int& nFirstAt)
{
    CloseChunk();
    while (m_runs.size() >= 2)
        MergeLastTwo();
    std::vector<FolderItem> sorted;
    sorted.reserve(m_items.size());
    nFirstAt = -1;
    if (!m_runs.empty()) {
        for (int index : m_runs.front()) {
            if (index == 0)
                nFirstAt = int(sorted.size());
            sorted.push_back(std::move(m_items[size_t(index)]));
        }
    }
    m_items.clear();
    m_keys.clear();
    m_runs.clear();
    m_nChunkStart = 0;
    return sorted;
}
