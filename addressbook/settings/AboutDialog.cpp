#include "AboutDialog.h"

#include "DialogLook.h"
#include "LinkLabel.h"
#include "MakerAddresses.h"

#include "Launcher.h"

#include <QFrame>
#include <QPushButton>
#include <QStringList>
#include <QStyle>
#include <QUrl>

#include <algorithm>

namespace settings {
namespace {

const QStringList kNotice = {QStringLiteral("© Разработчики Vellumar, 2026."),
                             QStringLiteral("Программа распространяется"),
                             QStringLiteral("бесплатно, «как есть», без каких-"),
                             QStringLiteral("либо гарантий. Авторы не отвечают"),
                             QStringLiteral("за утрату данных и иной ущерб от"),
                             QStringLiteral("её использования. Копировать и"),
                             QStringLiteral("передавать программу можно"),
                             QStringLiteral("только целиком, без изменений"),
                             QStringLiteral("и без взимания платы.")};

// Nine lines must fit the 117 pixels of the label whatever face stands in for "MS Sans Serif",
// so the line pitch is fixed at the 13 pixels the layout was drawn with.
QString noticeHtml() {
    QStringList lines;
    for (const QString& line : kNotice) {
        lines.append(line.toHtmlEscaped());
    }
    return QStringLiteral("<p style=\"margin:0; line-height:13px; -qt-line-height-type:fixed\">%1</p>")
        .arg(lines.join(QStringLiteral("<br>")));
}

template <typename Label> Label* place(Label* label, const char* name, const QRect& place) {
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(place);
    return label;
}

// A label is as wide as its text needs, up to the panel's right edge: the designed widths were
// measured with "MS Sans Serif", and the face standing in for it may be wider.
void fitText(QLabel& label, int right) {
    const int width = std::max(label.width(), label.sizeHint().width());
    label.resize(std::min(width, right - label.x()), label.height());
}

} // namespace

// Every widget keeps the object name it had in the first version of the program: the tests and
// assistive technology find the widgets by those names, so they stay while the members are named by role.
AboutDialog::AboutDialog(platform::Launcher& launcher, QWidget* parent) : QDialog(parent), launcher_(launcher) {
    setObjectName(QStringLiteral("TFormAbaut"));
    setWindowTitle(QStringLiteral("О программе"));
    platform::makeFixedDialog(*this, 238, 241);

    contentPanel_ = new QFrame(this);
    contentPanel_->setObjectName(QStringLiteral("RzPanel1"));
    contentPanel_->setFrameStyle(QFrame::Box | QFrame::Sunken); // the grooved frame
    contentPanel_->setGeometry(0, 0, 238, 241);
    makeLabels();

    closeButton_ =
        new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("Закрыть"), contentPanel_);
    place(closeButton_, "FlatButtonClose", QRect(144, 208, 81, 25));
    closeButton_->setFlat(true);
    closeButton_->setAutoDefault(false);

    connect(webLink_, &LinkLabel::clicked, this, &AboutDialog::webAddressClicked);
    connect(mailLink_, &LinkLabel::clicked, this, &AboutDialog::mailAddressClicked);
    connect(closeButton_, &QPushButton::clicked, this, &AboutDialog::closeClicked);
}

void AboutDialog::makeLabels() {
    holderLabel_ =
        place(new QLabel(QStringLiteral("Сайт программы:"), contentPanel_), "RzLabel3", QRect(16, 24, 89, 13));
    webLink_ =
        place(new LinkLabel(QString::fromLatin1(kMakerWebText), contentPanel_), "RzLabel5", QRect(112, 24, 118, 13));
    mailCaption_ = place(new QLabel(QStringLiteral("E-Mail:"), contentPanel_), "RzLabel4", QRect(16, 40, 32, 13));
    mailLink_ =
        place(new LinkLabel(QString::fromLatin1(kMakerMailAddress), contentPanel_), "RzLabel6", QRect(56, 40, 95, 13));
    noticeLabel_ = place(new QLabel(noticeHtml(), contentPanel_), "RzLabel2", QRect(8, 72, 221, 117));
    noticeLabel_->setTextFormat(Qt::RichText);
    noticeLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    for (QLabel* label :
         {holderLabel_, static_cast<QLabel*>(webLink_), mailCaption_, static_cast<QLabel*>(mailLink_)}) {
        fitText(*label, contentPanel_->width() - 4);
    }
}

void AboutDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    platform::centreOverOwner(*this);
}

// The addresses are the program's own constants, never the labels' texts; the outcome is not examined.
void AboutDialog::webAddressClicked() {
    launcher_.openUrl(QUrl(QString::fromLatin1(kMakerWebAddress)));
}

void AboutDialog::mailAddressClicked() {
    launcher_.openUrl(QUrl(QStringLiteral("mailto:%1?subject=%2")
                               .arg(QString::fromLatin1(kMakerMailAddress), QString::fromLatin1(kMakerMailSubject))));
}

void AboutDialog::closeClicked() {
    reject();
}

} // namespace settings
