// Renders the look to PNG files for a person to inspect: the strips, the icon at each desktop
// size, the banner, and the main window's template built with the painted controls in its
// resting, connected, hot and pressed states.
//
//     coppice_look_preview OUT_DIR
#include "console/ConsoleTemplate.h"
#include "console/LogModel.h"
#include "controls/Artwork.h"
#include "controls/ColorListBox.h"
#include "controls/DialogTemplate.h"
#include "controls/LinkLabel.h"
#include "controls/RoundGroupBox.h"
#include "controls/SkinButton.h"
#include "controls/SkinHeaderCtrl.h"
#include "controls/SkinItemDelegate.h"
#include "res/ControlIds.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QStandardItemModel>
#include <QTest>
#include <QTextStream>
#include <QTreeView>

namespace {

// The main window's push buttons in the order they get their look.
const int kSkinnedButtons[] = {
    IDC_CHANGE_PASSWORD, IDC_NEW_FOLDER, IDC_LIST_USERS, IDC_LIST_IPS,     IDC_KICK_USER,
    IDC_REFRESH,         IDC_UPLOAD,     IDC_DOWNLOAD,   IDC_DISCONNECT,   IDC_USER_PROPERTIES,
    IDC_DELETE_USER,     IDC_DELETE_IP,  IDC_CONNECT,    IDC_ADD_USER,     IDC_ADD_IP,
    IDC_LIST_ONLINE,     IDC_EDIT_USER,  IDC_SEND,       IDC_DELETE_ENTRY,
};

// Saves one PNG and reports "wrote" or "failed" on stdout; the result lets main turn any failure
// into a non-zero exit.
bool Write(const QImage& image, const QDir& dir, const QString& name)
{
    const QString path = dir.filePath(name + QStringLiteral(".png"));
    const bool ok = image.save(path);
    QTextStream(stdout) << (ok ? "wrote " : "failed ") << path << Qt::endl;
    return ok;
}

// FastTransformation scales by nearest neighbour, so each pixel becomes a crisp block for
// inspection.
QImage Enlarged(const QImage& image, int nTimes)
{
    return image.scaled(image.size() * nTimes, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

// Builds the main window from the console template, routing the controls Create handles to painted
// ones, then fills them with sample folders and log lines.
class PreviewDialog : public QDialog
{
public:
    PreviewDialog()
    {
        // The lambda hands each control description the template passes in to Create.
        m_template.Build(this, ConsoleTemplate::Template(),
                         [this](const DialogControl& control, QWidget* parent) {
                             return Create(control, parent);
                         });
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, Qt::white);
        setPalette(palette);
        setAutoFillBackground(true);
        // The logo is drawn at the label's own size and at the screen's pixel ratio, and only if a
        // label with that name exists.
        if (auto* logo = findChild<QLabel*>(QStringLiteral("logoLabel")))
            logo->setPixmap(Artwork::Logo(logo->size(), devicePixelRatioF()));

        // One strip is built and shared by every button in kSkinnedButtons.
        const QImage strip = Artwork::ButtonStrip();
        for (int id : kSkinnedButtons) {
            auto* button = m_template.Control<CSkinButton>(id);
            button->LoadSkin(strip, 4, 6, 6, 6, 6);
            button->SetSkinTextColor(QColor(0, 0, 0));
            button->ModifySkinStyle(CSkinButton::SKIN_HOVER, 0);
        }
        // This has to follow Build, because m_pFolders and m_pLog are set only inside Create and
        // would still be null before it.
        FillFolders();
        FillLog();
    }

    QWidget* Control(int id) const { return m_template.Control(id); }

    // Enables each control in the template's online list and sets Connect to the opposite state,
    // so exactly one side is usable.
    void SetOnline(bool bOnline)
    {
        int nCount = 0;
        // nCount is an out-parameter holding the length of the returned array.
        const int* ids = ConsoleTemplate::OnlineControls(nCount);
        for (int i = 0; i < nCount; ++i)
            Control(ids[i])->setEnabled(bOnline);
        Control(IDC_CONNECT)->setEnabled(!bOnline);
    }

private:
    QWidget* Create(const DialogControl& control, QWidget* parent)
    {
        // Only a non-null, non-empty caption is translated, in the "CConsoleDlg" context;
        // otherwise the caption is empty.
        const QString caption = control.caption && *control.caption
                                    ? QCoreApplication::translate("CConsoleDlg", control.caption)
                                    : QString();
        if (control.kind == ControlKind::GroupBox)
            return new CRoundGroupBox(caption, parent);
        if (control.kind == ControlKind::Button || control.kind == ControlKind::DefaultButton) {
            auto* button = new CSkinButton(caption, parent);
            button->setDefault(control.kind == ControlKind::DefaultButton);
            return button;
        }
        if (control.id == IDC_MAKER_LINK)
            return new CLinkLabel(caption, parent);
        // The assignment also records the log widget for FillLog.
        if (control.id == IDC_LOG)
            return m_pLog = new CColorListBox(parent);
        // Rows read as one line across all columns, without tree decoration, and the headers do
        // not react to clicks.
        if (control.id == IDC_FOLDER_LIST) {
            m_pFolders = new QTreeView(parent);
            m_pFolders->setRootIsDecorated(false);
            m_pFolders->setAllColumnsShowFocus(true);
            m_pFolders->header()->setSectionsClickable(false);
            return m_pFolders;
        }
        // Returns nullptr for every other control.
        return nullptr;
    }

    void FillFolders()
    {
        auto* model = new QStandardItemModel(0, 3, this);
        model->setHorizontalHeaderLabels({QString::fromUtf8("檔案名稱"),
                                          QString::fromUtf8("檔案大小"),
                                          QString::fromUtf8("更新時間")});
        const QIcon dir = style()->standardIcon(QStyle::SP_DirIcon);
        const QIcon file = style()->standardIcon(QStyle::SP_FileIcon);
        // Each row holds a name, a size or label, a time, and 'd' or 'f' for the icon.
        const char* rows[][4] = {
            {"..", "[回上層]", "", "d"},
            {"pub", "[資料夾]", "2024/5/2 10:32", "d"},
            {"上傳區", "[資料夾]", "2024/5/2 10:33", "d"},
            {"readme.txt", "1536", "2024/5/2 10:32", "f"},
            {"報表.csv", "20480", "2024/5/3 09:05", "f"},
        };
        for (const auto& row : rows) {
            QList<QStandardItem*> items;
            items << new QStandardItem(*row[3] == 'd' ? dir : file, QString::fromUtf8(row[0]));
            items << new QStandardItem(QString::fromUtf8(row[1]));
            items << new QStandardItem(QString::fromUtf8(row[2]));
            model->appendRow(items);
        }
        m_pFolders->setIconSize(QSize(24, 24));
        m_pFolders->setModel(model);
        CSkinHeaderCtrl::Install(m_pFolders, Artwork::HeaderStrip());
        CSkinItemDelegate::Apply(m_pFolders);
        for (int column = 0; column < 3; ++column)
            m_pFolders->resizeColumnToContents(column);
        // Row 3, readme.txt, is made current so the selection look shows.
        m_pFolders->setCurrentIndex(model->index(3, 0));
    }

    // One line of each kind; the listing line has no time.
    void FillLog()
    {
        auto* log = new CLogModel(this);
        m_pLog->setModel(log);
        log->AddLine(LogKind::Command, QStringLiteral("USER admin"), QTime(10, 32, 1));
        log->AddLine(LogKind::Reply, QStringLiteral("331 Password required"), QTime(10, 32, 1));
        log->AddLine(LogKind::Listing, QStringLiteral("drwxr-xr-x 1 ftp ftp 0 May 2 10:32 pub"));
        log->AddLine(LogKind::Error, QStringLiteral("Not connected"), QTime(10, 32, 4));
    }

    CDialogTemplate m_template;
    CColorListBox* m_pLog = nullptr;
    QTreeView* m_pFolders = nullptr;
};

} // namespace

// Renders the strips, the icons at each size, the button states and the console in several states,
// returning 1 if any PNG failed to save.
int main(int argc, char** argv)
{
    // Defaults to the offscreen platform so no display is needed, unless the caller already chose
    // one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // Without an argument, the images go to "look-preview" in the working directory, which mkpath
    // creates if missing.
    QDir out(args.size() > 1 ? args.at(1) : QStringLiteral("look-preview"));
    out.mkpath(QStringLiteral("."));

    // `&=` does not short-circuit, so every image is still written after a failure.
    bool ok = Write(Enlarged(Artwork::ButtonStrip(), 3), out, QStringLiteral("button-strip-x3"));
    ok &= Write(Enlarged(Artwork::HeaderStrip(), 3), out, QStringLiteral("header-strip-x3"));
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        ok &= Write(Artwork::IconImage(size), out, QStringLiteral("icon-%1").arg(size));

    {
        // The four states side by side at a main-window button's size, enlarged.
        QWidget sheet;
        sheet.setAutoFillBackground(true);
        QPalette palette = sheet.palette();
        palette.setColor(QPalette::Window, Qt::white);
        sheet.setPalette(palette);
        sheet.resize(4 * 64 + 8, 40);
        QList<CSkinButton*> buttons;
        // Four copies of the same button: 0 resting, 1 pressed, 2 disabled, 3 hot.
        for (int i = 0; i < 4; ++i) {
            auto* button = new CSkinButton(QString::fromUtf8("連線"), &sheet);
            button->setGeometry(4 + i * 64, 6, 58, 28);
            button->LoadSkin(Artwork::ButtonStrip(), 4, 6, 6, 6, 6);
            button->SetSkinTextColor(Qt::black);
            button->ModifySkinStyle(CSkinButton::SKIN_HOVER, 0);
            buttons << button;
        }
        buttons[2]->setEnabled(false);
        sheet.show();
        // Moving the pointer onto button 3 makes it hot; pressing button 1 holds it down until
        // after the grab.
        QTest::mouseMove(buttons[3], buttons[3]->rect().center());
        QTest::mousePress(buttons[1], Qt::LeftButton, {}, buttons[1]->rect().center());
        QCoreApplication::processEvents();
        ok &= Write(Enlarged(sheet.grab().toImage(), 5), out, QStringLiteral("button-states-x5"));
        // The release comes only after the grab, so the image shows button 1 while pressed.
        QTest::mouseRelease(buttons[1], Qt::LeftButton, {}, buttons[1]->rect().center());
    }

    PreviewDialog dialog;
    dialog.show();
    QCoreApplication::processEvents();
    ok &= Write(dialog.grab().toImage(), out, QStringLiteral("console-start"));
    // Enabling the online controls before hovering Send shows it hot, not disabled.
    dialog.SetOnline(true);
    QWidget* send = dialog.Control(IDC_SEND);
    QTest::mouseMove(send, send->rect().center());
    QCoreApplication::processEvents();
    ok &= Write(dialog.grab().toImage(), out, QStringLiteral("console-online-send-hot"));
    QWidget* refresh = dialog.Control(IDC_REFRESH);
    QTest::mouseMove(refresh, refresh->rect().center());
    // Refresh is hovered and then pressed, and released only after the grab.
    QTest::mousePress(refresh, Qt::LeftButton, {}, refresh->rect().center());
    QCoreApplication::processEvents();
    ok &= Write(dialog.grab().toImage(), out, QStringLiteral("console-refresh-pressed"));
    QTest::mouseRelease(refresh, Qt::LeftButton, {}, refresh->rect().center());
    // Growing the dialog by a quarter shows how the layout stretches; only the top-left 360×200 is
    // grabbed and then doubled.
    dialog.resize(dialog.width() * 5 / 4, dialog.height() * 5 / 4);
    QCoreApplication::processEvents();
    ok &= Write(Enlarged(dialog.grab(QRect(0, 0, 360, 200)).toImage(), 2), out,
                QStringLiteral("console-top-left-x2"));
    return ok ? 0 : 1;
}
