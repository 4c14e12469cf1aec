/*
 * Builds the two custom controls the transfer dialog templates name, the animation and a
 * percentage progress bar, and the font both transfer dialogs share; any other template control id
 * gets null from Create.
 */
#include "transfer/TransferControls.h"

#include "controls/DialogTemplate.h"
#include "controls/DialogUnits.h"
#include "res/ControlIds.h"
#include "transfer/TransferAnimation.h"

#include <QProgressBar>

namespace TransferControls {

QFont Font()
{
    QFont font = CDialogUnits::DialogFont();
    font.setPointSize(8);
    return font;
}

QWidget* Create(const DialogControl& control, QWidget* parent)
{
    if (control.id == IDC_TRANSFER_ANIMATION)
        return new CTransferAnimation(parent);
    if (control.id == IDC_TRANSFER_PROGRESS) {
        auto* bar = new QProgressBar(parent);
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setTextVisible(false);
        return bar;
    }
    return nullptr;
}

} // namespace TransferControls
