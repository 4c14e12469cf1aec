#pragma once

#include "ModalAnswer.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

#include <functional>
#include <memory>

// Answers a transfer command's dialogs as a user would: the file dialog with a whole path,
// then the message box that tells how it ended, with its first button. Keeps the box's text.
class TransferAnswers
{
public:
    // `atEnd` runs when the box is up, before it is answered.
    explicit TransferAnswers(const QString& path, std::function<void()> atEnd = {})
    {
        m_pFile = answerModal<QFileDialog>(
            [path](QFileDialog& dialog) {
                // Typed as a whole path: the dialog's own folder loads asynchronously, and a
                // bare name could be looked up in the folder it showed before.
                if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                    name->setText(path);
                else
                    dialog.selectFile(path);
                static_cast<QDialog&>(dialog).accept();
            },
            10000);
        m_pBox = answerModal<QMessageBox>(
            [this, atEnd](QMessageBox& message) {
                m_texts.append(message.text());
                if (atEnd)
                    atEnd();
                message.buttons().value(0)->click();
            },
            20000);
    }
    TransferAnswers(const TransferAnswers&) = delete;
    TransferAnswers& operator=(const TransferAnswers&) = delete;

    bool fileAnswered() const { return m_pFile->answered(); }
    QStringList texts() const { return m_texts; }

private:
    std::unique_ptr<ModalAnswer> m_pFile;
    std::unique_ptr<ModalAnswer> m_pBox;
    QStringList m_texts;
};
