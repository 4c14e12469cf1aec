/*
 * Shows a model's rows as single-line coloured text and keeps the view on the newest line while
 * the reader stays at the bottom. Each row's text width is cached in m_widths: entries start at -1
 * on insert or reset, and MeasureLines fills them in batches behind a 100 ms single-shot timer.
 * The widest width feeds the delegate's sizeHint, so with uniform item sizes every row takes that
 * width. Following is tracked from the vertical scroll bar's value, and rowsInserted queues
 * ShowNewest when lines are appended while following. The constructor registers the copy,
 * select-all, find, save and clear actions that both shortcuts and the context menu use.
 */
#include "controls/ColorListBox.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QSaveFile>
#include <QScrollBar>
#include <QStyleOptionFocusRect>
#include <QTimer>

#include <algorithm>

CColorListBox::CColorListBox(QWidget* parent) : QListView(parent)
{
    // The delegate is parented to the view, so it lives as long as the list; its sizeHint reads
    // WidestLine back from this view through option.widget.
    setItemDelegate(new CColorItemDelegate(this));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // One size for all lines, the widest one's (see MeasureLines): laying out hundreds of
    // lines of their own sizes on every turn of a streaming listing is what made it slow.
    setUniformItemSizes(true);
    // Single-shot and only started when idle, so a burst of row changes arms it once and
    // MeasureLines runs 100 ms after the first change, not after each one.
    m_pMeasure = new QTimer(this);
    m_pMeasure->setSingleShot(true);
    m_pMeasure->setInterval(100);
    connect(m_pMeasure, &QTimer::timeout, this, &CColorListBox::MeasureLines);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    // Following the newest line is the reader's choice: scrolling up stops it, scrolling back
    // to the end resumes it; a resize or new lines keep it as it is.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int value) { m_bFollow = value >= verticalScrollBar()->maximum(); });
    // When a new line grows the range, say from 200 to 214, a following view jumps to 214. That
    // setValue fires valueChanged with value equal to the maximum, so m_bFollow stays true.
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int max) {
        if (m_bFollow)
            verticalScrollBar()->setValue(max);
    });

    // Copy must stay the first action added: contextMenuEvent enables m_ownActions.first()
    // according to whether anything is selected.
    AddOwnAction(tr("複製(&C)"), QKeySequence::Copy, &CColorListBox::CopySelection);
    AddOwnAction(tr("全選(&A)"), QKeySequence::SelectAll, &QListView::selectAll);
    AddOwnAction(tr("尋找(&F)..."), QKeySequence::Find, &CColorListBox::Find);
    AddOwnAction(tr("尋找下一個(&N)"), QKeySequence::FindNext, &CColorListBox::FindAgain);
    // An empty key sequence sets no shortcut, so Save and Clear are reached only from the context
    // menu.
    AddOwnAction(tr("另存新檔(&S)..."), QKeySequence(), &CColorListBox::Save);
    AddOwnAction(tr("清除(&L)"), QKeySequence(), &CColorListBox::Clear);
}

// Parents the action to the list, limits its shortcut to when the list itself has focus, and
// records it in m_ownActions so the context menu can tell these actions from ones an owner added.
QAction* CColorListBox::AddOwnAction(const QString& text, const QKeySequence& keys,
                                     void (CColorListBox::*slot)())
{
    auto* action = new QAction(text, this);
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WidgetShortcut);
    connect(action, &QAction::triggered, this, slot);
    // Shortcuts work only for actions the widget holds; the menu lists them from here.
    QWidget::addAction(action);
    m_ownActions.append(action);
    return action;
}

// Calling reset() after the base class sizes the width cache to the new model's rows and measures
// them at once.
void CColorListBox::setModel(QAbstractItemModel* model)
{
    QListView::setModel(model);
    reset();
}

// Drops every cached width and sizes the cache to the current row count, all -1, then measures
// right away rather than through the timer. With no model the cache is empty and m_nWidest stays
// 0.
void CColorListBox::reset()
{
    QListView::reset();
    m_widths.assign(size_t(model() ? model()->rowCount(rootIndex()) : 0), -1);
    // Zeroing first makes MeasureLines treat any nonzero widest as a change and lay the items out
    // again, even if the new rows are exactly as wide as the old.
    m_nWidest = 0;
    MeasureLines();
}

void CColorListBox::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    // Only direct rows of the root are cached; a range that reaches past the cache is left alone,
    // and the base class still handles it.
    if (parent == rootIndex() && end < int(m_widths.size())) {
        const auto first = m_widths.begin() + start;
        const auto last = m_widths.begin() + end + 1;
        // Only the loss of the widest line can narrow the list.
        const bool bWidestGoes = std::find(first, last, m_nWidest) != last;
        m_widths.erase(first, last);
        // Losing narrower rows cannot change m_nWidest, so no measurement is scheduled. For
        // example, widths {40, 90, 60} losing the 60 keep 90. If another row ties the widest, the
        // measurement finds the same value and does no relayout.
        if (bWidestGoes && !m_pMeasure->isActive())
            m_pMeasure->start();
    }
    QListView::rowsAboutToBeRemoved(parent, start, end);
}

// Measures only rows still at -1, in the view's font, and takes the maximum over all cached
// widths. Cached {40, -1, 60} with the new row measuring 75 gives 75. The cache has entries only
// while a model is set, so model() is not null here.
void CColorListBox::MeasureLines()
{
    const QFontMetrics metrics(font());
    int nWidest = 0;
    for (size_t row = 0; row < m_widths.size(); ++row) {
        int& width = m_widths[row];
        if (width < 0) {
            const QModelIndex index = model()->index(int(row), modelColumn(), rootIndex());
            width = metrics.horizontalAdvance(index.data(Qt::DisplayRole).toString());
        }
        nWidest = qMax(nWidest, width);
    }
    if (nWidest == m_nWidest)
        return;
    m_nWidest = nWidest;
    // The delayed layout asks the delegate for sizes again, which now returns the new widest
    // width.
    scheduleDelayedItemsLayout();
}

// Inserts a -1 per new row at its position and arms the timer. Then, if the view was following and
// the rows end at the last row, it queues one ShowNewest. With 10 rows and 3 appended, start is
// 10, end is 12 and the row count is 13, so the scroll is queued; an insertion at row 0 is not.
void CColorListBox::rowsInserted(const QModelIndex& parent, int start, int end)
{
    // Whether the reader was at the newest line is known only before the list grows.
    const bool bFollow = IsAtNewest();
    // start equal to the cache size is an append; a larger start would not fit the cache and is
    // skipped.
    if (parent == rootIndex() && start <= int(m_widths.size())) {
        m_widths.insert(m_widths.begin() + start, size_t(end - start + 1), -1);
        if (!m_pMeasure->isActive())
            m_pMeasure->start();
    }
    QListView::rowsInserted(parent, start, end);
    if (m_bShowNewestPending || !bFollow || parent != rootIndex() ||
        end != model()->rowCount(parent) - 1)
        return;
    // Once per turn of the event loop, as Qt lays out its views: a burst of lines is painted
    // only after it anyway.
    m_bShowNewestPending = true;
    QMetaObject::invokeMethod(this, &CColorListBox::ShowNewest, Qt::QueuedConnection);
}

// A queued ShowNewest also counts as being at the newest line, so every line of the same burst
// keeps the view heading for the end.
bool CColorListBox::IsAtNewest() const
{
    return m_bShowNewestPending || m_bFollow;
}

// Clears the flag first so the next append can queue again, then scrolls the last root row into
// view without changing the selection or the current index.
void CColorListBox::ShowNewest()
{
    m_bShowNewestPending = false;
    const int nRows = model() ? model()->rowCount(rootIndex()) : 0;
    if (nRows > 0)
        scrollTo(model()->index(nRows - 1, modelColumn(), rootIndex()));
}

// selectedRows need not come back in display order: after ctrl-clicking row 5 and then row 2,
// sorting gives row 2 then row 5. With no selection the result is an empty string.
QString CColorListBox::SelectedText() const
{
    QModelIndexList rows =
        selectionModel() ? selectionModel()->selectedRows(modelColumn()) : QModelIndexList();
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList lines;
    lines.reserve(rows.size());
    for (const QModelIndex& row : std::as_const(rows))
        lines.append(row.data(Qt::DisplayRole).toString());
    return lines.join(QLatin1Char('\n'));
}

void CColorListBox::CopySelection()
{
    const QString text = SelectedText();
    // An empty selection leaves the clipboard as it was.
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

bool CColorListBox::FindNext(const QString& text)
{
    const int nRows = model() ? model()->rowCount(rootIndex()) : 0;
    if (text.isEmpty() || nRows == 0)
        return false;
    // The search starts one past the current row and wraps modulo the row count, so the current
    // row is tried last. With 5 rows and row 3 current, the order is 4, 0, 1, 2, 3, so repeated
    // searches step through the matches.
    const int from = currentIndex().isValid() ? currentIndex().row() + 1 : 0;
    for (int i = 0; i < nRows; ++i) {
        const QModelIndex index = model()->index((from + i) % nRows, modelColumn(), rootIndex());
        if (index.data(Qt::DisplayRole).toString().contains(text, Qt::CaseInsensitive)) {
            // ClearAndSelect makes the match the only selected line, and it also becomes the
            // starting point for the next search.
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
            scrollTo(index);
            return true;
        }
    }
    return false;
}

// The dialog opens with the last search text. Cancelling, or an empty entry, keeps m_strFind as it
// was.
void CColorListBox::Find()
{
    bool bOk = false;
    const QString text = QInputDialog::getText(this, tr("尋找"), tr("尋找的文字："),
                                               QLineEdit::Normal, m_strFind, &bOk);
    if (!bOk || text.isEmpty())
        return;
    m_strFind = text;
    FindAgain();
}

void CColorListBox::FindAgain()
{
    // F3 before any search opens the dialog instead. Find calls back here only with non-empty
    // text, so the two cannot loop.
    if (m_strFind.isEmpty()) {
        Find();
        return;
    }
    if (!FindNext(m_strFind))
        QMessageBox::information(this, tr("尋找"), tr("找不到「%1」。").arg(m_strFind));
}

bool CColorListBox::SaveTo(const QString& fileName) const
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves an existing file intact. In text mode each newline becomes CRLF on Windows.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    const int nRows = model() ? model()->rowCount(rootIndex()) : 0;
    for (int i = 0; i < nRows; ++i) {
        const QModelIndex index = model()->index(i, modelColumn(), rootIndex());
        file.write(index.data(Qt::DisplayRole).toString().toUtf8());
        file.write("\n");
    }
    return file.commit();
}

void CColorListBox::Save()
{
    const QString fileName = QFileDialog::getSaveFileName(this, tr("儲存訊息"), QString(),
                                                          tr("文字檔 (*.txt);;所有檔案 (*)"));
    // An empty name means the dialog was cancelled; only a failed write shows a warning.
    if (!fileName.isEmpty() && !SaveTo(fileName))
        QMessageBox::warning(this, tr("儲存訊息"), tr("無法寫入 %1。").arg(fileName));
}

void CColorListBox::Clear()
{
    // Removal goes through the model, so a model that does not remove rows leaves the list
    // unchanged. The width cache follows through rowsAboutToBeRemoved.
    if (model())
        model()->removeRows(0, model()->rowCount(rootIndex()), rootIndex());
}

// The menu is built afresh on every opening. Every own action is enabled only when the list has
// lines, then Copy is enabled again only if something is selected.
void CColorListBox::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("logMenu"));
    const bool bHasLines = model() && model()->rowCount(rootIndex()) > 0;
    for (QAction* action : std::as_const(m_ownActions)) {
        action->setEnabled(bHasLines);
        menu.addAction(action);
    }
    m_ownActions.first()->setEnabled(selectionModel() && selectionModel()->hasSelection());
    // Whatever the owner added (About, for one) comes after the log's own.
    bool bSeparated = false;
    // A single separator goes before the first owner action and is left out when there are none.
    for (QAction* action : actions()) {
        if (m_ownActions.contains(action))
            continue;
        if (!bSeparated)
            menu.addSeparator();
        bSeparated = true;
        menu.addAction(action);
    }
    menu.exec(event->globalPos());
}

void CColorListBox::paintEvent(QPaintEvent* event)
{
    QListView::paintEvent(event);
    // An empty list with the focus shows where the first line would go.
    const bool bEmpty = !model() || model()->rowCount(rootIndex()) == 0;
    // Drawn after the base paint so it lies on top; the frame is one font line high at the top of
    // the viewport.
    if (bEmpty && hasFocus()) {
        QPainter painter(viewport());
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = QRect(0, 0, viewport()->width(), fontMetrics().height());
        option.backgroundColor = palette().color(QPalette::Base);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

// Fills the highlight behind a selected line and draws the focus frame, then the text. The text
// colour is the highlighted-text colour when selected, the disabled text colour when disabled, and
// otherwise the row's ForegroundRole colour. save and restore keep the pen and font from leaking
// into the next row.
void CColorItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const
{
    painter->save();
    const bool bSelected = option.state & QStyle::State_Selected;
    const bool bEnabled = option.state & QStyle::State_Enabled;
    const QPalette::ColorGroup group = bEnabled ? QPalette::Active : QPalette::Disabled;
    if (bSelected)
        painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));

    // The focus frame goes under the text: some styles fill it translucently.
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        // Copies the shared QStyleOption fields, such as state, palette and direction, from the
        // view option into the focus option.
        focus.QStyleOption::operator=(option);
        focus.rect = option.rect;
        // Some styles draw the focus frame only when this flag is set.
        focus.state |= QStyle::State_KeyboardFocusChange;
        focus.backgroundColor =
            option.palette.color(group, bSelected ? QPalette::Highlight : QPalette::Base);
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : nullptr;
        if (style)
            style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }
    QColor color;
    if (bSelected)
        color = option.palette.color(group, QPalette::HighlightedText);
    else if (!bEnabled)
        color = option.palette.color(QPalette::Disabled, QPalette::Text);
    else
        color = index.data(Qt::ForegroundRole).value<QColor>();
    painter->setPen(color);
    painter->setFont(option.font);
    const QString text = index.data(Qt::DisplayRole).toString();
    painter->drawText(option.rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);

    painter->restore();
}

// Every row reports the list's widest width plus 4 pixels, and the font height plus 2; widest 300
// and height 15 give 304 x 17. Before anything is measured, or outside a CColorListBox, the row's
// own text width is used.
QSize CColorItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    const QFontMetrics metrics(option.font);
    const auto* list = qobject_cast<const CColorListBox*>(option.widget);
    int nWidth = list ? list->WidestLine() : 0;
    if (nWidth == 0) // nothing measured yet
        nWidth = metrics.horizontalAdvance(index.data(Qt::DisplayRole).toString());
    return QSize(nWidth + 4, metrics.height() + 2);
}
