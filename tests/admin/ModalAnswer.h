#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

// Answers the next modal window of type T once it is the active modal widget: the answer runs
// on a timer inside the modal's own event loop. The returned flag tells whether it ran; a
// modal that never comes leaves it false after the deadline.
template <class T>
std::shared_ptr<bool> AnswerModal(std::function<void(T&)> answer, int timeoutMs = 5000)
{
    auto done = std::make_shared<bool>(false);
    auto* timer = new QTimer(qApp);
    const QDeadlineTimer deadline(timeoutMs);
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        if (auto* modal = qobject_cast<T*>(QApplication::activeModalWidget());
            modal && modal->isVisible()) {
            timer->stop();
            timer->deleteLater();
            *done = true;
            answer(*modal);
            return;
        }
        if (deadline.hasExpired()) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(10);
    return done;
}
