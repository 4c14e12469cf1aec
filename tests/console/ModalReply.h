#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

// Answers the next modal window of type T from inside its own event loop, as a user would.
// The watch stops at the deadline or when this object goes, so it never answers a later
// test's window.
class ModalReply
{
public:
    template <class T>
    static std::unique_ptr<ModalReply> Next(std::function<void(T&)> answer, int timeoutMs = 5000)
    {
        auto reply = std::unique_ptr<ModalReply>(new ModalReply);
        ModalReply* self = reply.get();
        const QDeadlineTimer deadline(timeoutMs);
        QObject::connect(&self->m_timer, &QTimer::timeout, &self->m_timer,
                         [self, answer, deadline] {
                             auto* modal = qobject_cast<T*>(QApplication::activeModalWidget());
                             if (modal && modal->isVisible()) {
                                 self->m_timer.stop();
                                 self->m_bAnswered = true;
                                 answer(*modal);
                             } else if (deadline.hasExpired()) {
                                 self->m_timer.stop();
                             }
                         });
        self->m_timer.start(10);
        return reply;
    }

    bool Answered() const { return m_bAnswered; }

private:
    ModalReply() = default;
    QTimer m_timer;
    bool m_bAnswered = false;
};
