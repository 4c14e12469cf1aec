/*
 * Shows a modal four-button box over the given parent that asks whether to replace the named file,
 * and turns the pressed button into a CBatchDisplay answer.
 */
#include "transfer/ReplaceQuestion.h"

#include "res/StringTable.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>

namespace {

// Translated at run time in the "CReplaceQuestion" context, the one the button texts below are
// marked in.
QString Tr(const char* text)
{
    return QCoreApplication::translate("CReplaceQuestion", text);
}

} // namespace

CBatchDisplay::Answer CReplaceQuestion::Ask(QWidget* pParent, const QString& strName)
{
    using Answer = CBatchDisplay::Answer;
    QMessageBox box(
        QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(),
        StringTable::Text(IDS_ASK_REPLACE).arg(strName),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::YesToAll | QMessageBox::NoToAll, pParent);
    box.setObjectName(QStringLiteral("batchReplaceQuestionBox"));
    // Set here, not left to Qt's own translation, which may not be installed.
    const struct
    {
        QMessageBox::StandardButton eButton;
        const char* text;
    } texts[] = {
        {QMessageBox::Yes, QT_TRANSLATE_NOOP("CReplaceQuestion", "是(&Y)")},
        {QMessageBox::No, QT_TRANSLATE_NOOP("CReplaceQuestion", "否(&N)")},
        {QMessageBox::YesToAll, QT_TRANSLATE_NOOP("CReplaceQuestion", "全部皆是(&A)")},
        {QMessageBox::NoToAll, QT_TRANSLATE_NOOP("CReplaceQuestion", "全部皆否(&L)")},
    };
    // Each button exists, since all four were added to the box above.
    for (const auto& entry : texts)
        box.button(entry.eButton)->setText(Tr(entry.text));
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    // Every result other than the three listed, the No button and Escape included, answers No.
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::YesToAll:
        return Answer::YesToAll;
    case QMessageBox::NoToAll:
        return Answer::NoToAll;
    default:
        return Answer::No;
    }
}
