/*
 * Shows an about box built from a control table: an icon picture, a title and a label filled with
 * VersionLine's text of the program's, Qt's, libcurl's and QtKeychain's versions.
 */
#include "console/AboutDlg.h"

#include "controls/Artwork.h"
#include "res/ControlIds.h"

#include <QLabel>

#include <curl/curl.h>

#ifndef COPPICE_VERSION
// Fallbacks used when the build does not define these macros.
#define COPPICE_VERSION "0"
#endif
#ifndef COPPICE_KEYCHAIN_VERSION
#define COPPICE_KEYCHAIN_VERSION "?"
#endif

namespace {

constexpr int IDC_ABOUT_ICON = 1100;
constexpr int IDC_ABOUT_TITLE = 1101;
constexpr int IDC_ABOUT_VERSIONS = 1102;

const DialogControl kAboutControls[] = {
    {IDC_ABOUT_ICON, ControlKind::Picture, "", 9, 9, 21, 20, CS_NONE, "iconLabel"},
    {IDC_ABOUT_TITLE, ControlKind::Label,
     QT_TRANSLATE_NOOP("CAboutDlg", "Bramble FTP 遠端管理工具 Version 1.0"), 38, 9, 190, 9, CS_NONE,
     "titleLabel"},
    {IDC_ABOUT_VERSIONS, ControlKind::Label, "", 38, 21, 190, 16, CS_NONE, "versionLabel"},
    {IDOK, ControlKind::DefaultButton, QT_TRANSLATE_NOOP("CAboutDlg", "確定"), 178, 37, 50, 14,
     CS_NONE, "okButton"},
};

const DialogTemplateDef kAboutTemplate = {
    "CAboutDlg", QT_TRANSLATE_NOOP("CAboutDlg", "關於 Coppice"), 235, 55, kAboutControls};

} // namespace

QString CAboutDlg::VersionLine()
{
    // A null result gives "?" in place of the libcurl version.
    const curl_version_info_data* curl = curl_version_info(CURLVERSION_NOW);
    return QStringLiteral("Coppice %1 · Qt %2 · libcurl %3 · QtKeychain %4")
        .arg(QLatin1String(COPPICE_VERSION), QLatin1String(qVersion()),
             QLatin1String(curl ? curl->version : "?"), QLatin1String(COPPICE_KEYCHAIN_VERSION));
}

CAboutDlg::CAboutDlg(QWidget* parent) : CTemplateDialog(parent)
{
    // The flags list only a title, system menu and close button, plus a fixed-size hint.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    Build(kAboutTemplate);
    setWindowIcon(Artwork::AppIcon());

    auto* icon = Control<QLabel>(IDC_ABOUT_ICON);
    // The icon takes the smaller side of the label as Build sized it.
    const int nSize = qMin(icon->width(), icon->height());
    icon->setPixmap(Artwork::AppIcon().pixmap(nSize, nSize));
    icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* versions = Control<QLabel>(IDC_ABOUT_VERSIONS);
    versions->setText(VersionLine());
    versions->setWordWrap(true);
    // Selectable by mouse so the line can be copied.
    versions->setTextInteractionFlags(Qt::TextSelectableByMouse);
    versions->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}
