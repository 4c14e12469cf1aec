#pragma once

#include <QFont>

class QWidget;
struct DialogControl;

// What the single and the batch transfer dialogs build alike.
namespace TransferControls {

// The 8-point dialog font both are laid out in.
QFont Font();

// The animation and the progress bar of a template; null for every other control.
QWidget* Create(const DialogControl& control, QWidget* parent);

} // namespace TransferControls
