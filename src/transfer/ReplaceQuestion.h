#pragma once

#include "engine/BatchDisplay.h"

#include <QString>

class QWidget;

// The question a batch asks before it replaces an existing file: "是", "否", "全部皆是",
// "全部皆否", naming the file. No is the default, so that a key pressed by reflex keeps the
// file; Escape and the close box answer No as well.
class CReplaceQuestion
{
public:
    static CBatchDisplay::Answer Ask(QWidget* pParent, const QString& strName);
};
