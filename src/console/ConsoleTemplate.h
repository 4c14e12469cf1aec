#pragma once

#include "controls/DialogTemplate.h"
#include "controls/LayoutDialog.h"

// The main window's controls and how they follow its size.
namespace ConsoleTemplate {

const DialogTemplateDef& Template();
const LayoutTableRow* LayoutTable();
// The controls switched together by connect and disconnect, in switching order.
const int* OnlineControls(int& nCount);

} // namespace ConsoleTemplate
