/*
 * Builds a dialog reporting a batch from a BatchSummary: a heading with the counts and any
 * stopping error, an optional table of notes, a line when the notes are fewer than the skipped and
 * failed entries, and OK and copy buttons. The heading and the cut line are kept as strings so
 * PlainText can rebuild the whole report from them and the table rows. CopySelected reuses RowText
 * for the selected rows only. The table exists only when there are notes, and CopySelected is
 * connected only then.
 */
#include "transfer/BatchSummaryDlg.h"

#include "res/StringTable.h"
#include "transfer/TransferText.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString Tr(const char* text)
{
    // The context must match the one given to QT_TRANSLATE_NOOP below, or the extracted
    // translations are never found.
    return QCoreApplication::translate("CBatchSummaryDlg", text);
}

// A reason on one line: the server's reply follows libcurl's text on a line of its own.
QString OneLine(QString text)
{
    // For example "550 Denied\r\nNo such file" becomes "550 Denied No such file"; simplified()
    // then trims and collapses runs of whitespace.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(u'\n', u' ');
    return text.simplified();
}

} // namespace

CBatchSummaryDlg::CBatchSummaryDlg(const BatchSummary& summary, bool bDownload, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("batchSummaryDialog"));
    setWindowTitle(
        StringTable::Text(bDownload ? IDS_BATCH_DOWNLOAD_TITLE : IDS_BATCH_UPLOAD_TITLE));
    const int nCountsId =
        summary.bCancelled ? (bDownload ? IDS_BATCH_DOWNLOAD_CANCELLED : IDS_BATCH_UPLOAD_CANCELLED)
                           : (bDownload ? IDS_BATCH_DOWNLOAD_ENDED : IDS_BATCH_UPLOAD_ENDED);
    // The three counts fill the string's placeholders in the order done, skipped, failed.
    m_strHeading =
        StringTable::Text(nCountsId).arg(summary.nDone).arg(summary.nSkipped).arg(summary.nFailed);
    if (summary.failure.Failed())
        m_strHeading +=
            u'\n' +
            StringTable::Text(IDS_BATCH_STOPPED).arg(TransferText::ErrorText(summary.failure));

    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(m_strHeading, this);
    heading->setObjectName(QStringLiteral("summaryHeading"));
    heading->setWordWrap(true);
    heading->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(heading);

    // Summed in 64 bits so two large int counts cannot overflow.
    const qint64 nNoted = qint64(summary.nSkipped) + summary.nFailed;
    if (!summary.notes.empty()) {
        m_pNotes = new QTreeWidget(this);
        m_pNotes->setObjectName(QStringLiteral("summaryNotes"));
        m_pNotes->setRootIsDecorated(false);
        m_pNotes->setUniformRowHeights(true);
        m_pNotes->setAlternatingRowColors(true);
        m_pNotes->setSelectionMode(QAbstractItemView::ExtendedSelection);
        m_pNotes->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // Long names keep both their start and their end visible.
        m_pNotes->setTextElideMode(Qt::ElideMiddle);
        m_pNotes->setHeaderLabels({Tr(QT_TRANSLATE_NOOP("CBatchSummaryDlg", "名稱")),
                                   Tr(QT_TRANSLATE_NOOP("CBatchSummaryDlg", "結果")),
                                   Tr(QT_TRANSLATE_NOOP("CBatchSummaryDlg", "原因"))});
        QList<QTreeWidgetItem*> items;
        items.reserve(int(summary.notes.size()));
        for (const BatchNote& note : summary.notes) {
            const QString reason = OneLine(TransferText::BatchNoteReason(note.failure));
            auto* item = new QTreeWidgetItem(
                {note.strName,
                 StringTable::Text(note.bSkipped ? IDS_BATCH_SKIPPED : IDS_BATCH_FAILED), reason});
            item->setToolTip(0, note.strName);
            // The tip keeps the reason's original line breaks, which the cell flattens.
            item->setToolTip(2, TransferText::BatchNoteReason(note.failure));
            items.append(item);
        }
        m_pNotes->addTopLevelItems(items);
        // Names elide in the middle, whole in their tip; a long reason scrolls instead.
        m_pNotes->header()->setStretchLastSection(false);
        for (int column = 0; column < 3; ++column)
            m_pNotes->resizeColumnToContents(column);
        // Only the name column is capped: a 500-pixel name column shrinks to 320, and a 120-pixel
        // one stays.
        m_pNotes->setColumnWidth(0, qMin(m_pNotes->columnWidth(0), 320));
        auto* copy = new QAction(m_pNotes);
        copy->setShortcut(QKeySequence::Copy);
        // Ctrl+C copies rows only while the table has focus, leaving Ctrl+C elsewhere, such as in
        // the selectable heading, to its usual behaviour.
        copy->setShortcutContext(Qt::WidgetShortcut);
        connect(copy, &QAction::triggered, this, &CBatchSummaryDlg::CopySelected);
        m_pNotes->addAction(copy);
        layout->addWidget(m_pNotes, 1);
    }
    // For example 3 skipped and 200 failed with 100 notes fills the cut line with 100 and 203.
    if (nNoted > qint64(summary.notes.size())) {
        m_strCut = StringTable::Text(IDS_BATCH_NOTES_CUT).arg(summary.notes.size()).arg(nNoted);
        auto* cut = new QLabel(m_strCut, this);
        cut->setObjectName(QStringLiteral("summaryNotesCut"));
        layout->addWidget(cut);
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)
        ->setText(Tr(QT_TRANSLATE_NOOP("CBatchSummaryDlg", "確定")));
    QPushButton* copyAll = buttons->addButton(Tr(QT_TRANSLATE_NOOP("CBatchSummaryDlg", "複製")),
                                              QDialogButtonBox::ActionRole);
    copyAll->setObjectName(QStringLiteral("summaryCopyButton"));
    // Keeps Enter on OK instead of the copy button.
    copyAll->setAutoDefault(false);
    connect(copyAll, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(PlainText()); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);

    if (m_pNotes) {
        // A few notes need no tall window; many scroll in one of at most 360 pixels.
        const int nRows = qMin(m_pNotes->topLevelItemCount(), 12);
        // With a 24-pixel header, 20-pixel rows, 5 rows, a 1-pixel frame and a 16-pixel scroll
        // bar, this gives 24 + 100 + 2 + 16 = 142 pixels.
        const int nTable = m_pNotes->header()->sizeHint().height() +
                           m_pNotes->sizeHintForRow(0) * nRows + 2 * m_pNotes->frameWidth() +
                           m_pNotes->horizontalScrollBar()->sizeHint().height();
        // The table's own size hint is swapped for the computed height in the dialog's hint, and
        // the result is capped at 360.
        resize(640, qMin(360, sizeHint().height() - m_pNotes->sizeHint().height() + nTable));
    } else
        setMinimumWidth(360);
}

QString CBatchSummaryDlg::RowText(int nRow) const
{
    const QTreeWidgetItem* item = m_pNotes->topLevelItem(nRow);
    // Needs a table and a row inside it; the columns come out as three tab-separated fields.
    return item->text(0) + u'\t' + item->text(1) + u'\t' + item->text(2);
}

QString CBatchSummaryDlg::PlainText() const
{
    QStringList lines{m_strHeading};
    if (m_pNotes) {
        for (int row = 0; row < m_pNotes->topLevelItemCount(); ++row)
            lines.append(RowText(row));
    }
    if (!m_strCut.isEmpty())
        lines.append(m_strCut);
    // A newline also follows the last line.
    return lines.join(u'\n') + u'\n';
}

void CBatchSummaryDlg::CopySelected() const
{
    QStringList lines;
    for (int row = 0; row < m_pNotes->topLevelItemCount(); ++row) {
        // Rows come out in table order, whatever order they were selected in.
        if (m_pNotes->topLevelItem(row)->isSelected())
            lines.append(RowText(row));
    }
    // With nothing selected the clipboard keeps its contents.
    if (!lines.isEmpty())
        QApplication::clipboard()->setText(lines.join(u'\n') + u'\n');
}
