#pragma once

#include <QString>
#include <QWidget>

#include <array>

class QLabel;
class QLineEdit;

// An IPv4 address entry of four fields of 0 to 255, behaving like the address control users
// know: "." in a field that holds digits, or a third digit, moves to the next field;
// Backspace at the start of a field (and the arrow keys at its edges) move back; a dotted
// address pasted into a field fills it and the fields after it. Fields hold digits only and
// an empty field reads as 0.
class CIpAddressEdit : public QWidget
{
    Q_OBJECT
    // What a dialog's binding table reads and writes.
    Q_PROPERTY(QString address READ Address WRITE SetAddress USER true)

public:
    static constexpr int kFields = 4;

    explicit CIpAddressEdit(QWidget* parent = nullptr);

    // 0 to 255; an empty field is 0.
    int Field(int nIndex) const;
    void SetField(int nIndex, int nValue);
    // "a.b.c.d" from the four fields.
    QString Address() const;
    // Fills the fields from a dotted text, as a paste would.
    void SetAddress(const QString& strAddress);
    void ClearAddress();
    bool IsBlank() const;
    // Every field holds a number.
    bool IsComplete() const;

    QLineEdit* FieldEdit(int nIndex) const { return m_fields[size_t(nIndex)]; }

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int IndexOf(QObject* object) const;
    void OnFieldEdited(int nIndex);
    // Puts digits into field nIndex: at most three, at most 255; returns what did not fit.
    QString PutDigits(int nIndex, const QString& strText);
    void FocusField(int nIndex, bool bSelectAll, bool bAtEnd);
    void LayoutFields();

    std::array<QLineEdit*, kFields> m_fields{};
    std::array<QLabel*, kFields - 1> m_dots{};
};
