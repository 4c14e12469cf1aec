#pragma once

#include "console/FolderItem.h"

#include <QString>

#include <vector>

// Puts the rows of a folder into the view's order (CompareFolderItems, stable) while the
// listing still arrives, so that little is left to do once its last line is in: each chunk of
// rows is sorted as it fills, and sorted runs of equal length are merged at once, as the digits
// of a binary counter carry. Take() sorts the last chunk and merges the few runs that remain.
class CFolderSorter
{
public:
    // What the view's order compares: the ".." row, folders, files; then the case-folded name.
    struct Key
    {
        int nRank = 0;
        QString strFolded;
    };
    static Key MakeKey(const FolderItem& item);
    // Two ".." rows keep their order, as CompareFolderItems leaves them.
    static bool Less(const Key& a, const Key& b);

    explicit CFolderSorter(int nChunk = 4096);

    // Rows in the order they were listed.
    void Add(FolderItem item);
    // The rows in the view's order. nFirstAt is where the row added first went, -1 for none.
    // The sorter is empty afterwards.
    std::vector<FolderItem> Take(int& nFirstAt);

private:
    using Run = std::vector<int>; // indices of m_items, sorted
    void CloseChunk();
    void MergeLastTwo();

    int m_nChunk;
    std::vector<FolderItem> m_items;
    std::vector<Key> m_keys;
    std::vector<Run> m_runs; // in arrival order: each holds earlier rows than the next
    int m_nChunkStart = 0;
};
