#pragma once

#include "engine/BatchDisplay.h"

#include <QDialog>
#include <QString>

class QTreeWidget;

// How a batch ended, when it was not a plain success: the counts of files done, skipped and
// failed (or that it was cancelled, and what was done before), why the batch stopped when it
// could not go on, and a read-only table of the entries that were not moved with their reasons.
// The table copies with Ctrl+C (the selected rows) and the "複製" button (everything).
class CBatchSummaryDlg : public QDialog
{
    Q_OBJECT

public:
    CBatchSummaryDlg(const BatchSummary& summary, bool bDownload, QWidget* parent = nullptr);

    // The heading line(s): the counts, and why the batch stopped.
    QString Heading() const { return m_strHeading; }
    // All of it as plain text: the heading, then a line per note, name, result and reason
    // separated by tabs, then the line saying the list was cut, when it was.
    QString PlainText() const;
    QTreeWidget* NotesTable() const { return m_pNotes; }

private:
    void CopySelected() const;
    QString RowText(int nRow) const;

    QString m_strHeading;
    QString m_strCut;
    QTreeWidget* m_pNotes = nullptr;
};
