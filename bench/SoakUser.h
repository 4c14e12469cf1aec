#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

// Plays the user at whatever modal window the console opens during a soak round: it picks the
// files, names the folder, types the address, says yes to questions and reads every message
// box away. A transfer's progress window is left to end by itself.
class SoakUser : public QObject
{
    Q_OBJECT

public:
    explicit SoakUser(QObject* parent = nullptr);

    // Answers for the next dialogs.
    QString m_strUploadPath;
    QString m_strDownloadPath;
    QString m_strFolderName;
    QString m_strAddress = QStringLiteral("10.9.8.7");

    // Message boxes read since the last call.
    QStringList TakeMessages();

private:
    void Look();

    QTimer m_timer;
    QStringList m_messages;
};
