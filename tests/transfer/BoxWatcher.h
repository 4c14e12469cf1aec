#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>

// Answers every message box that comes up while it lives, with one button, and keeps their
// texts, so a test both answers the boxes it expects and sees the ones it must not get.
class BoxWatcher
{
public:
    explicit BoxWatcher(QMessageBox::StandardButton eAnswer = QMessageBox::Ok) : m_eAnswer(eAnswer)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || box == m_pLast)
                return;
            m_pLast = box;
            m_listTexts.append(box->text());
            QAbstractButton* button = box->button(m_eAnswer);
            if (!button)
                button = box->buttons().value(0);
            if (button)
                button->click();
        });
        m_timer.start(10);
    }

    QStringList texts() const { return m_listTexts; }

private:
    QTimer m_timer;
    QMessageBox::StandardButton m_eAnswer;
    QPointer<QMessageBox> m_pLast;
    QStringList m_listTexts;
};
