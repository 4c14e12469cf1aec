#pragma once

#include <QLineEdit>
#include <QStringList>

// A line edit that remembers the lines entered in it: Up brings back the one before, Down the
// one after, and Down past the newest returns to what was being typed. Escape clears the line.
//
//     edit->AddToHistory(edit->text()); // when the line is entered
class CHistoryLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    static constexpr int kMaxHistory = 100;

    explicit CHistoryLineEdit(QWidget* parent = nullptr);

    // Remembers an entered line (not an empty one, nor the same line twice in a row) and
    // starts browsing afresh from the newest.
    void AddToHistory(const QString& line);
    const QStringList& History() const { return m_history; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Browse(int step);

    QStringList m_history;
    qsizetype m_nPosition = 0; // == size(): not browsing
    QString m_strDraft;
};
