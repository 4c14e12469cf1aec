#pragma once

#include "controls/TemplateDialog.h"

#include <QList>
#include <QPointer>
#include <QRect>

// Layout flags of a table row.
constexpr quint32 LAYOUT_SIZE_X = 0x01;        // the right edge follows the width change
constexpr quint32 LAYOUT_SIZE_Y = 0x02;        // the bottom edge follows the height change
constexpr quint32 LAYOUT_MOVE_X = 0x04;        // moves with the width change
constexpr quint32 LAYOUT_MOVE_Y = 0x08;        // moves with the height change
constexpr quint32 LAYOUT_REPAINT = 0x10;       // repainted on every relayout
constexpr quint32 LAYOUT_BEGIN_GROUP = 0x1000; // marker row (id -1): opens a proportional group
constexpr quint32 LAYOUT_END_GROUP = 0x2000;   // marker row (id -1): closes it

// One row of a layout table: a control id with its flags, or a marker (id -1). A row
// {-1, 0} ends the table.
struct LayoutTableRow
{
    int id;
    quint32 flags;
};

// One control found at initialisation, with its rectangle then (right and bottom exclusive).
struct LayoutEntry
{
    int id = 0;
    quint32 flags = 0; // bit 0x1000 marks a group's first member; bits 16-23 its size
    int left = 0, top = 0, right = 0, bottom = 0;
    QPointer<QWidget> widget;
};

// A resizable template dialog that keeps its children in place from a static table.
//
// Derive from it, override GetLayoutTable() to return your table, build the children at
// their initial places (the template sets the "controlId" property this class looks them up
// by) and call InitLayout() once. Every resize then moves the listed controls from their
// recorded rectangles by the change of the client size: alone, or proportionally within a
// group between BEGIN/END markers, where neighbouring stretching members keep their gaps.
class CLayoutDialog : public CTemplateDialog
{
    Q_OBJECT

public:
    explicit CLayoutDialog(QWidget* parent = nullptr,
                           const QFont& font = CDialogUnits::DialogFont());

    virtual const LayoutTableRow* GetLayoutTable() const;

    // Records every listed control's rectangle and the client size. With bMinTrack the dialog
    // cannot be made smaller than it is now. Missing window flags are added.
    void InitLayout(bool bMinTrack, Qt::WindowFlags requiredFlags = {});
    // Places every recorded control for a client area of cx x cy pixels.
    void UpdateLayout(int cx, int cy);

    const QList<LayoutEntry>& LayoutEntries() const { return m_layout; }
    QSize InitialClientSize() const { return QSize(m_nInitialWidth, m_nInitialHeight); }
    QSize MinTrackSize() const { return QSize(m_nMinTrackWidth, m_nMinTrackHeight); }

    // The direct child whose "controlId" property is id, or null.
    QWidget* FindControl(int id) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceControl(int cx, int cy, const QRect* group, const LayoutEntry& entry, bool bMember,
                      int nNeighbourX, int nNeighbourY);
    int Neighbour(const LayoutEntry& a, const LayoutEntry& b, bool& bHorizontal) const;

    QList<LayoutEntry> m_layout;
    int m_nInitialWidth = 0;
    int m_nInitialHeight = 0;
    int m_nMinTrackWidth = -1;
    int m_nMinTrackHeight = -1;
};
