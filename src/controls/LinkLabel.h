#pragma once

#include <QColor>
#include <QLabel>
#include <QString>

// A label that acts as a web link: blue text underlined in the font it is given, the pointing
// hand over it, and a left click that opens its address in the desktop's browser. A label
// without an address opens its own text, which then stays its address.
class CLinkLabel : public QLabel
{
    Q_OBJECT

public:
    static constexpr QRgb kLinkColor = 0xFF0000FF; // RGB(0, 0, 255)
    static constexpr const char* kMakerAddress = "https://larkspur.example/";

    explicit CLinkLabel(QWidget* parent = nullptr);
    explicit CLinkLabel(const QString& text, QWidget* parent = nullptr,
                        const QString& address = QString::fromLatin1(kMakerAddress));

    QString Address() const { return m_strAddress; }
    void SetAddress(const QString& address) { m_strAddress = address; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Underline();

    QString m_strAddress;
};
