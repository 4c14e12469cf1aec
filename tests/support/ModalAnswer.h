#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

// Answers the next modal window of a type once it is the active modal widget: the answer runs
// on a timer inside the modal's own event loop. answered() tells whether it ran. The watch
// ends at the deadline or when this object dies, so it can never answer a later test's modal.
class ModalAnswer
{
public:
    ModalAnswer() : m_pTimer(new QTimer) {}
    ~ModalAnswer() { delete m_pTimer; }
    ModalAnswer(const ModalAnswer&) = delete;
    ModalAnswer& operator=(const ModalAnswer&) = delete;

    bool answered() const { return m_bAnswered; }

    template <class T> void watch(std::function<void(T&)> answer, int timeoutMs)
    {
        const QDeadlineTimer deadline(timeoutMs);
        QObject::connect(m_pTimer, &QTimer::timeout, m_pTimer, [this, answer, deadline] {
            auto* modal = qobject_cast<T*>(QApplication::activeModalWidget());
            if (modal && modal->isVisible()) {
                m_pTimer->stop();
                m_bAnswered = true;
                answer(*modal);
            } else if (deadline.hasExpired()) {
                m_pTimer->stop();
            }
        });
        m_pTimer->start(10);
    }

private:
    QPointer<QTimer> m_pTimer;
    bool m_bAnswered = false;
};

template <class T>
std::unique_ptr<ModalAnswer> answerModal(std::function<void(T&)> answer, int timeoutMs = 5000)
{
    auto watch = std::make_unique<ModalAnswer>();
    watch->watch<T>(std::move(answer), timeoutMs);
    return watch;
}
